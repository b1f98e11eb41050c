/*
 * Packs one savegame folder into a ZIP archive and answers with the archive's path, or with null
 * once a failure has been reported. read_files_as_zip resolves and checks both paths, then
 * create_zip_archive walks the source tree and feeds each regular file to the writer, one entry at
 * a time. Errors that end the work travel up as Result texts and are reported at the entry point,
 * while a failure to start or write a single entry is reported on the spot and the walk goes on.
 */
#include "file_utils/savegame_zip.h"

#include "app/report.h"
#include "support/crash/capture.h"
#include "support/log/log.h"
#include "support/zip/zip.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace file_utils {
namespace {

constexpr std::string_view target = app::target_file_utils;

// u8string gives UTF-8 whatever the platform's native path encoding; its characters may be
// char8_t, hence the cast to reach a plain std::string.
std::string path_text(const fs::path& path) {
    auto text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The size is asked first and exactly that many bytes must arrive, so a file that shrinks in
// between is a failure, not a short result. An empty file gives an empty vector.
support::Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (!in || ec) {
        return support::fail("cannot open " + path_text(path) + ": " +
                             (ec ? ec.message() : std::strerror(errno)));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        return support::fail("cannot read " + path_text(path));
    }
    return bytes;
}

// is_plain_name
//
// A single folder name: no separator, no drive, not "." or "..".
bool is_plain_name(std::string_view name) {
    fs::path path(name);
    // "savegame1" is its own filename and passes. "a/b" has the filename "b" and "a/" an empty
    // one, so neither equals its path; "." and ".." do equal theirs and need tests of their own.
    return !name.empty() && path.filename() == path && !path.has_root_path() && name != "." &&
           name != "..";
}

} // namespace

support::Result<std::string> create_zip_archive(const fs::path& source, const fs::path& archive) {
    support::log::info(target,
                       "create_zip_archive " + app::quoted(source) + " " + app::quoted(archive));
    auto writer = support::zip::Writer::create(
        archive, support::zip::dos_date_time(std::chrono::system_clock::now()));
    if (!writer) {
        return support::fail(writer.error().text);
    }
    std::error_code ec;
    fs::recursive_directory_iterator walk(source, ec), end;
    // Both the constructor and increment report through ec instead of throwing, and either error
    // ends the loop, so ec has to be looked at again after it.
    for (; !ec && walk != end; walk.increment(ec)) {
        const fs::path& path = walk->path();
        // Kept apart from ec, so that a file whose type cannot be read is skipped without ending
        // the walk.
        std::error_code type_error;
        // Folders get no entry of their own but are still descended into; an empty one leaves no
        // trace in the archive.
        if (!fs::is_regular_file(path, type_error)) {
            continue;
        }
        fs::path relative = path.lexically_relative(source);
        if (relative.empty() || relative.is_absolute()) {
            app::report(target, "Error stripping prefix: ",
                        app::quoted(path) + " is not below " + app::quoted(source));
            continue;
        }
        std::string name = path_text(relative.make_preferred());
        support::log::info(target, "entry " + app::quoted(std::string_view(name)));
        if (auto started = writer->start_entry(name); !started) {
            app::report(target, "Error starting file in zip: ", started.error().text);
            continue;
        }
        auto bytes = read_whole_file(path);
        // Unlike an entry the writer refuses, a file that cannot be read gives up the whole
        // archive.
        if (!bytes) {
            return support::fail(bytes.error());
        }
        if (auto written = writer->write_entry(*bytes); !written) {
            app::report(target, "Error writing file to zip: ", written.error().text);
        }
    }
    if (ec) {
        return support::fail("cannot walk " + path_text(source) + ": " + ec.message());
    }
    if (auto finished = writer->finish(); !finished) {
        return support::fail(finished.error().text);
    }
    std::string text = path_text(archive);
    support::log::info(target, "Created ZIP archive: " + text);
    return text;
}

app::Json read_files_as_zip(const app::AppHandle& app, std::string_view path,
                            std::string_view filename) {
    support::log::info(target,
                       "read_files_as_zip " + std::string(path) + " " + std::string(filename));
    auto folder = app.resolve(path, app::BaseDirectory::Document);
    if (!folder) {
        // The crash report and the log line word this one differently.
        support::crash::capture_message(support::crash::MessageLevel::Error,
                                        "Error reading the files at the specified path: " +
                                            folder.error());
        support::log::error(target, "Error reading the files at the specified path " +
                                        std::string(path) + ": " + folder.error());
        return nullptr;
    }
    fs::path source = *folder / fs::path(filename);
    std::error_code ec;
    // This runs before the name check, so a name that is both missing and malformed is reported as
    // missing.
    if (auto status = fs::status(source, ec); ec || !fs::exists(status)) {
        app::report(target, "DocPath to be read does not exist: ", app::quoted(source));
        return nullptr;
    }
    // The archive lands in our own folder: a name that climbs out of it or
    // names another folder would let the caller overwrite any file.
    if (!is_plain_name(filename)) {
        app::report(target, "Error creating a zip path in AppLocalData: ",
                    "the savegame name must be a single folder name: " + app::quoted(filename));
        return nullptr;
    }
    auto archive = app.resolve(std::string(filename) + ".zip", app::BaseDirectory::AppLocalData);
    if (!archive) {
        app::report(target, "Error creating a zip path in AppLocalData: ", archive.error());
        return nullptr;
    }
    auto created = create_zip_archive(source, *archive);
    if (!created) {
        app::report(target, "Error creating zip archive: ", created.error());
        return nullptr;
    }
    return *created;
}

} // namespace file_utils
