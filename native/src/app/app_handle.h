#pragma once

#include "common/result/result.h"
#include "common/values/values.h"
#include "platform/known_folders.h"


#include <filesystem>
#include <functional>
#include <string_view>

namespace app {

using support::Json;

// The folders a relative path can be resolved against.
enum class BaseDirectory {
    Document,     // the user's Documents folder
    Config,       // the roaming configuration folder itself
    AppLocalData, // the app's own folder in the local application data
};

// EventSink
//
// Delivers one event to every web view. The shell's sink hands it to the main
// thread; a tool's sink may print it.
using EventSink =
    std::function<support::Result<void>(std::string_view name, const Json& payload)>;

// AppHandle
//
// What a command body may ask of the application: resolving paths against the
// three base folders and sending events. Cheap to copy; safe to use from the
// worker threads of asynchronous commands.
class AppHandle {
  public:
    AppHandle(platform::KnownFolders folders, EventSink events);

    // resolve
    //
    // The base folder with `path` appended by the system's path rules, so an
    // absolute path replaces the base. Touches nothing on disk. Fails with
    // "unknown path" when the base folder cannot be determined.
    support::Result<std::filesystem::path> resolve(std::string_view path,
                                                   BaseDirectory base) const;

    // base_folder
    //
    // The base folder itself, or "unknown path".
    support::Result<std::filesystem::path> base_folder(BaseDirectory base) const;

    // emit
    //
    // Sends the event to every web view.
    support::Result<void> emit(std::string_view name, const Json& payload) const;

  private:
    platform::KnownFolders folders_;
    EventSink events_;
};

} // namespace app
