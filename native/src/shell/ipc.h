#pragma once

#include "dispatch/dispatcher.h"
#include "shell/plugin_registry.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace shell {

// The path below which the page posts its calls.
inline constexpr std::string_view ipc_path_prefix = "/__ipc/";

// IpcRequest
//
// One request to the app's scheme as the web view handed it over. Header names
// are lower case. The body is `body`, or, when set, `body_stream`: a backend
// hands it over as it arrives, so that a raw bytes body for an app command
// reaches the command unread. `window_label` is the window whose web view sent
// it, as the backend knows it; any window header the page sends is ignored.
struct IpcRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string, std::less<>> headers;
    Bytes body;
    support::ByteStream body_stream;
    std::string window_label;
};

// IpcResponse
//
// The status, media type and body to answer with.
struct IpcResponse {
    int status = 200;
    std::string content_type;
    Bytes body;
};

// IpcReply
//
// Answers one request, exactly once, from any thread; the backend hands the
// answer to its main thread.
using IpcReply = std::function<void(IpcResponse)>;

// AppCommands
//
// The app's own command table (the dispatcher): false when no command has the
// call's name.
using AppCommands = std::function<bool(dispatch::Call call)>;

// IpcBridge
//
// Turns a posted call into a command or plugin call and its answer into a
// response: JSON (200, application/json), bytes (200, application/octet-stream)
// or a rejection (400, its text as text/plain; also for a body that stopped
// arriving before the call could be read). A request from another origin
// (its Origin header, or without one its Referer) is refused with 403 before
// anything is run.
class IpcBridge {
  public:
    IpcBridge(AppCommands commands, const PluginRegistry& plugins)
        : commands_(std::move(commands)), plugins_(plugins) {}

    void handle(IpcRequest request, IpcReply reply) const;

  private:
    AppCommands commands_;
    const PluginRegistry& plugins_;
};

// percent_decode
//
// The text that encodeURIComponent encoded; malformed escapes are kept as they stand.
std::string percent_decode(std::string_view text);

} // namespace shell
