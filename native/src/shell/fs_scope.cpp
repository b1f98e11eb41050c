/*
 * Turns permission patterns into a list of canonical folders and tests paths against that list.
 * from_patterns resolves the patterns once, when the scope is built, and check puts the path it is
 * given through the same canonical form, so both sides of the comparison have their links
 * resolved.
 */
#include "shell/fs_scope.h"

#include <algorithm>
#include <appconfig/permissions.h>

namespace shell {
namespace fs = std::filesystem;
namespace {

struct Variable {
    std::string_view name;
    app::BaseDirectory base;
};

constexpr Variable variables[] = {
    {"$DOCUMENT", app::BaseDirectory::Document},
    {"$CONFIG", app::BaseDirectory::Config},
    {"$APPLOCALDATA", app::BaseDirectory::AppLocalData},
};

// True for `base` itself and for what lies below it, as mismatch has to use up each component of
// `base`. "/a/b" holds "/a/b/c" but not "/a/bc", because "bc" and "b" are different components.
bool is_within(const fs::path& path, const fs::path& base) {
    auto [base_end, path_end] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return base_end == base.end();
}

support::Error forbidden(const fs::path& path, std::string_view reason) {
    return support::fail("forbidden path: " + path.string() + " (" + std::string(reason) + ")");
}

} // namespace

FsScope FsScope::from_patterns(const app::AppHandle& app,
                               const std::vector<std::string_view>& patterns) {
    std::vector<Entry> entries;
    for (std::string_view pattern : patterns) {
        bool recursive = pattern.ends_with("/**");
        std::string_view name = recursive ? pattern.substr(0, pattern.size() - 3) : pattern;
        for (const auto& variable : variables) {
            if (variable.name != name) {
                continue;
            }
            auto folder = app.base_folder(variable.base);
            if (!folder) {
                break;
            }
            std::error_code ec;
            fs::path canonical = fs::weakly_canonical(*folder, ec);
            if (!ec) {
                entries.push_back({canonical, recursive});
            }
        }
    }
    return FsScope(std::move(entries));
}

FsScope FsScope::of_app(const app::AppHandle& app) {
    return from_patterns(app, {appconfig::fs_scope.begin(), appconfig::fs_scope.end()});
}

support::Result<fs::path> FsScope::check(const fs::path& path) const {
    if (!path.is_absolute()) {
        return forbidden(path, "not an absolute path");
    }
    fs::path prefix;
    for (const auto& part : path) {
        if (part == "..") {
            return forbidden(path, "\"..\" is not allowed");
        }
        prefix /= part;
        std::error_code ec;
        // weakly_canonical accepts a path whose tail does not exist, so a dangling link could pass
        // for a missing name and be compared unresolved. Testing each prefix catches it first.
        if (fs::is_symlink(fs::symlink_status(prefix, ec)) && !fs::exists(prefix, ec)) {
            return forbidden(path, "a link on the way leads nowhere");
        }
    }
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec) {
        return forbidden(path, ec.message());
    }
    for (const auto& entry : entries_) {
        // Without `recursive` the entry admits the folder itself, not the files in it.
        if (canonical == entry.base || (entry.recursive && is_within(canonical, entry.base))) {
            return canonical;
        }
    }
    return forbidden(path, "outside the folders the app may use");
}

} // namespace shell
