#pragma once

#include <functional>
#include <string_view>

// The process-wide entry to crash reporting. Code that reports a handled
// failure calls capture_message; it does nothing while no client is active.
namespace support::crash {

enum class MessageLevel { Error, Warning, Info };

using MessageSink = std::function<void(MessageLevel, std::string_view)>;

// set_message_sink
//
// Installs the active client's message capture (an empty function removes it).
void set_message_sink(MessageSink sink);

// capture_message
//
// Sends a message event to the active client, if there is one.
void capture_message(MessageLevel level, std::string_view text);

} // namespace support::crash
