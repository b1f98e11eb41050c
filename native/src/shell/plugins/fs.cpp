#include "shell/plugins/builtin.h"
#include "support/files/whole_file.h"

namespace shell {
namespace fs = std::filesystem;
namespace {

// The absolute path a call names: `path` on its own, or below `options.baseDir`.
support::Result<fs::path> call_path(const app::AppHandle& app, const Json& args) {
    auto path = text_arg(args, "path");
    if (!path) {
        return support::fail(path.error());
    }
    auto options = args.find("options");
    if (options != args.end() && options->is_object()) {
        auto base_name = optional_text_arg(*options, "baseDir");
        if (!base_name) {
            return support::fail(base_name.error());
        }
        if (base_name->has_value()) {
            auto base = base_directory_arg(**base_name);
            if (!base) {
                return support::fail(base.error());
            }
            return app.resolve(*path, *base);
        }
    }
    fs::path plain(*path);
    if (!plain.is_absolute()) {
        return support::fail("forbidden path: " + *path +
                             " (a path without a base directory must be absolute)");
    }
    return plain;
}

bool recursive_option(const Json& args) {
    auto options = args.find("options");
    if (options == args.end() || !options->is_object()) {
        return false;
    }
    auto recursive = options->find("recursive");
    return recursive != options->end() && recursive->is_boolean() && recursive->get<bool>();
}

support::Error io_error(std::string_view what, const fs::path& path, std::string_view reason) {
    return support::fail("failed to " + std::string(what) + " " + path.string() + ": " +
                         std::string(reason));
}

PluginAnswer read_whole_file(const fs::path& path) {
    auto bytes = support::files::read_unchanged(path);
    if (!bytes) {
        return io_error("read file", path, bytes.error());
    }
    return std::move(*bytes);
}

// A failed or cut write must not destroy the file that was there (a mod the
// download was replacing): the bytes go to a temporary file that is renamed over it.
PluginAnswer write_whole_file(const fs::path& path, const Bytes& bytes) {
    auto written = support::files::write_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
        return io_error("write file", path, written.error());
    }
    return Json(nullptr);
}

PluginAnswer remove_path(const fs::path& path, bool recursive) {
    std::error_code ec;
    if (recursive) {
        fs::remove_all(path, ec);
    } else if (!fs::remove(path, ec) && !ec) {
        return io_error("remove", path, "it does not exist");
    }
    if (ec) {
        return io_error("remove", path, ec.message());
    }
    return Json(nullptr);
}

PluginAnswer make_directory(const fs::path& path, bool recursive) {
    std::error_code ec;
    if (recursive) {
        fs::create_directories(path, ec);
    } else if (!fs::create_directory(path, ec) && !ec) {
        return io_error("create folder", path, "it exists already");
    }
    if (ec) {
        return io_error("create folder", path, ec.message());
    }
    return Json(nullptr);
}

PluginAnswer list_directory(const fs::path& path) {
    std::error_code ec;
    Json entries = Json::array();
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        auto link = it->symlink_status(entry_ec);
        auto target = it->status(entry_ec);
        entries.push_back({{"name", it->path().filename().string()},
                           {"isDirectory", fs::is_directory(target)},
                           {"isFile", fs::is_regular_file(target)},
                           {"isSymlink", fs::is_symlink(link)}});
    }
    if (ec) {
        return io_error("read folder", path, ec.message());
    }
    return entries;
}

using PathWork = std::function<PluginAnswer(const fs::path& path, PluginCall& call)>;

// Every fs command: resolve, check the scope on the canonical path, then do
// the work on a worker so large files never stall the window.
void add_fs_command(PluginRegistry& registry, PluginContext& context, std::string command,
                    PathWork work) {
    registry.add("plugin:fs|" + command, [&context, work](PluginCall call, PluginReply reply) {
        auto path = call_path(context.app, call.args);
        if (!path) {
            return reply(support::fail(path.error()));
        }
        if (auto admitted = context.fs_scope.check(*path); !admitted) {
            return reply(support::fail(admitted.error()));
        }
        // The work names the path as given, so removing a link removes the
        // link and not what it points to.
        context.workers.post([work, path = *path, call = std::move(call),
                              reply = std::move(reply)]() mutable { reply(work(path, call)); });
    });
}

} // namespace

void add_fs_plugin(PluginRegistry& registry, PluginContext& context) {
    add_fs_command(registry, context, "exists", [](const fs::path& path, PluginCall&) {
        std::error_code ec;
        return PluginAnswer(Json(fs::exists(fs::symlink_status(path, ec))));
    });
    add_fs_command(registry, context, "read_file",
                   [](const fs::path& path, PluginCall&) { return read_whole_file(path); });
    add_fs_command(registry, context, "write_file", [](const fs::path& path, PluginCall& call) {
        auto bytes = bytes_arg(call, "data");
        if (!bytes) {
            return PluginAnswer(support::fail(bytes.error()));
        }
        return write_whole_file(path, *bytes);
    });
    add_fs_command(registry, context, "remove", [](const fs::path& path, PluginCall& call) {
        return remove_path(path, recursive_option(call.args));
    });
    add_fs_command(registry, context, "mkdir", [](const fs::path& path, PluginCall& call) {
        return make_directory(path, recursive_option(call.args));
    });
    add_fs_command(registry, context, "read_dir",
                   [](const fs::path& path, PluginCall&) { return list_directory(path); });
}

} // namespace shell
