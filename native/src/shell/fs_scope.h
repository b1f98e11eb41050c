#pragma once

#include "app/app_handle.h"
#include "common/result/result.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace shell {

// FsScope
//
// The trees the page's file-system calls may reach. Paths are compared as
// canonical paths, component by component, never as glob text: a "*" or "["
// in a folder name is just a character, and links are followed before the
// comparison, so a link inside a tree that points outside it is refused.
class FsScope {
  public:
    struct Entry {
        std::filesystem::path base; // canonical
        bool recursive = false;     // everything below `base` too
    };

    explicit FsScope(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // from_patterns
    //
    // Entries like "$DOCUMENT" or "$APPLOCALDATA/**", with the variables
    // resolved through `app`. A variable whose folder is unknown admits nothing.
    static FsScope from_patterns(const app::AppHandle& app,
                                 const std::vector<std::string_view>& patterns);

    // of_app
    //
    // The scope the app grants its page (the compiled-in permission set).
    static FsScope of_app(const app::AppHandle& app);

    // check
    //
    // The canonical form of the absolute `path` when the scope admits it;
    // otherwise "forbidden path: " and the reason. A path with a ".."
    // component, or that runs through a link which leads nowhere, is refused.
    support::Result<std::filesystem::path> check(const std::filesystem::path& path) const;

  private:
    std::vector<Entry> entries_;
};

} // namespace shell
