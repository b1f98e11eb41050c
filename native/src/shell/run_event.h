#pragma once

#include <optional>

namespace shell {

enum class RunEventKind { Ready, ExitRequested, Exit };

// RunEvent
//
// What the event loop reports about itself. An exit request carries the code
// it asked for; the one the loop raises when its last window has closed has none.
struct RunEvent {
    RunEventKind kind = RunEventKind::Ready;
    std::optional<int> code;
};

} // namespace shell
