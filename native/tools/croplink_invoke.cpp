// croplink-invoke COMMAND [JSON-ARGS] [--bytes KEY=FILE]...
//                [--known-folders DOCUMENTS ROAMING_APP_DATA LOCAL_APP_DATA]
//
// Runs one call through the app's dispatcher with the user's folders (on Linux
// those of the current HOME; --known-folders names them instead, as tests do
// on Windows, where no variable moves them), prints log lines and events as
// they happen, then the answer as the last line (compact JSON). A rejection
// prints "rejected: TEXT" and exits 2. A bytes file reaches the command as a
// raw body from the page does: as a stream read while the command runs.
#include "app/logging.h"
#include "commands/app_commands.h"
#include "common/log/log.h"
#include "common/text/utf8_path.h"
#include "platform/known_folders.h"
#include "support/json/write_compact.h"

#include <cstdio>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>

namespace {

int usage() {
    std::cerr << "usage: croplink-invoke COMMAND [JSON-ARGS] [--bytes KEY=FILE]... "
                 "[--known-folders DOCUMENTS ROAMING_APP_DATA LOCAL_APP_DATA]\n";
    return 64;
}

// The file as the page's raw body would arrive: in pieces, never read whole.
support::Result<dispatch::ByteStream> stream_file(const std::string& path) {
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), [](std::FILE* f) {
        if (f != nullptr) {
            std::fclose(f);
        }
    });
    if (!file) {
        return support::fail("cannot open " + path);
    }
    return dispatch::ByteStream(
        [file, path](std::span<std::uint8_t> into) -> support::Result<std::size_t> {
            std::size_t got = std::fread(into.data(), 1, into.size(), file.get());
            if (got == 0 && std::ferror(file.get())) {
                return support::fail("cannot read " + path);
            }
            return got;
        });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    std::string json_args = "{}";
    std::vector<std::pair<std::string, std::string>> byte_files;
    platform::KnownFolders folders = platform::known_folders();
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--known-folders" && i + 3 < argc) {
            folders = {support::text::utf8_path(argv[i + 1]), support::text::utf8_path(argv[i + 2]),
                       support::text::utf8_path(argv[i + 3])};
            i += 3;
        } else if (arg == "--bytes" && i + 1 < argc) {
            std::string spec = argv[++i];
            auto eq = spec.find('=');
            if (eq == std::string::npos) {
                return usage();
            }
            byte_files.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
        } else if (i == 2) {
            json_args = arg;
        } else {
            return usage();
        }
    }

    app::AppHandle app(folders,
                       [](std::string_view name, const app::Json&) -> support::Result<void> {
                           support::log::print("event: " + std::string(name));
                           return {};
                       });
    if (auto logging = app::init_logging(app); !logging) {
        std::cerr << "logging not set up: " << logging.error() << "\n";
    }

    auto args = dispatch::CallArgs::from_json_text(json_args);
    if (!args) {
        std::cerr << "arguments are not JSON: " << args.error() << "\n";
        return 64;
    }
    for (auto& [key, path] : byte_files) {
        auto stream = stream_file(path);
        if (!stream) {
            std::cerr << stream.error() << "\n";
            return 66;
        }
        args->put_stream(key, std::move(stream).value());
    }

    dispatch::WorkerPool workers(dispatch::WorkerPool::default_size());
    dispatch::Dispatcher dispatcher(app, commands::app_commands(), workers);
    std::promise<support::Result<dispatch::Json>> answer;
    auto answered = answer.get_future();
    bool found = dispatcher.dispatch(dispatch::Call{
        command, std::move(args).value(), [&answer](support::Result<dispatch::Json> result) {
            answer.set_value(std::move(result));
        }});
    if (!found) {
        support::log::print("rejected: " + dispatch::Dispatcher::not_found_text(command));
        return 2;
    }
    auto result = answered.get();
    if (!result) {
        support::log::print("rejected: " + result.error());
        return 2;
    }
    support::log::print(support::json::compact_text(*result));
    return 0;
}
