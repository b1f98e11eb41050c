#include "file_utils/read_files_as_zip.h"

#include "app/report.h"
#include "common/log/log.h"
#include "common/text/utf8_path.h"
#include "crash_report/capture.h"
#include "support/files/path_text.h"
#include "support/files/private_folders.h"
#include "support/files/whole_file.h"
#include "support/zip/zip.h"

#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <thread>
#include <variant>

namespace fs = std::filesystem;

namespace file_utils {
namespace {

constexpr std::string_view target = app::target_file_utils;

using support::files::path_text;

using Compressed = support::zip::Result<support::zip::Writer::Compressed>;

// A file read and compressed, or why it could not be read.
using Packed = std::variant<std::string, Compressed>;

Packed read_and_compress(const fs::path& path) {
    auto bytes = support::files::read_unchanged(path);
    if (!bytes) {
        return "cannot read " + app::quoted(path) + ": " + bytes.error();
    }
    return support::zip::Writer::compress(*bytes);
}

// InFlight
//
// Files being read and compressed on their own threads, oldest first. Full
// when as many files as twice the cores, or more than max_bytes of them, are
// in flight, so memory stays bounded whatever the folder holds.
class InFlight {
  public:
    void add(const fs::path& path, std::uintmax_t size) {
        std::future<Packed> packed;
        try {
            packed = std::async(std::launch::async, read_and_compress, path);
        } catch (const std::system_error&) {
            // No thread to spare: do the work when the result is taken.
            packed = std::async(std::launch::deferred, read_and_compress, path);
        }
        files_.push_back({std::move(packed), size});
        bytes_ += size;
    }
    bool full() const {
        return files_.size() >= max_files_ || (files_.size() > 1 && bytes_ > max_bytes);
    }
    bool empty() const { return files_.empty(); }

    Packed take_oldest() {
        auto [packed, size] = std::move(files_.front());
        files_.pop_front();
        bytes_ -= size;
        return packed.get();
    }

  private:
    static constexpr std::uintmax_t max_bytes = 256u << 20;
    std::size_t max_files_ = 2 * std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::deque<std::pair<std::future<Packed>, std::uintmax_t>> files_;
    std::uintmax_t bytes_ = 0;
};

// is_plain_name
//
// A single folder name: no separator, no drive, not "." or "..".
bool is_plain_name(std::string_view name) {
    fs::path path(name);
    return !name.empty() && path.filename() == path && !path.has_root_path() && name != "." &&
           name != "..";
}

// pack_into
//
// Writes the whole archive of `source` into the file `archive`.
support::Result<void> pack_into(const fs::path& source, const fs::path& archive) {
    auto writer = support::zip::Writer::create(
        archive, support::zip::dos_date_time(std::chrono::system_clock::now()));
    if (!writer) {
        return support::fail(writer.error().text);
    }
    // Files are read and compressed on other threads while the walk goes on;
    // they are written in walk order, so the archive is the same as from one thread.
    InFlight in_flight;
    auto write_oldest = [&]() -> support::Result<void> {
        auto packed = in_flight.take_oldest();
        if (auto* read_error = std::get_if<std::string>(&packed)) {
            return support::fail(*read_error);
        }
        // An archive without one of the savegame's files is a broken savegame:
        // it fails the packing instead of being uploaded over the good copy.
        auto written = writer->write_compressed(std::get<Compressed>(packed));
        if (!written) {
            return support::fail(written.error().text);
        }
        return {};
    };
    std::error_code ec;
    fs::recursive_directory_iterator walk(source, ec), end;
    for (; !ec && walk != end; walk.increment(ec)) {
        const fs::path& path = walk->path();
        std::error_code type_error;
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
            return support::fail(started.error().text);
        }
        std::error_code size_error;
        in_flight.add(path, fs::file_size(path, size_error));
        while (in_flight.full()) {
            if (auto written = write_oldest(); !written) {
                return support::fail(written.error());
            }
        }
    }
    if (ec) {
        return support::fail("cannot walk " + path_text(source) + ": " + ec.message());
    }
    while (!in_flight.empty()) {
        if (auto written = write_oldest(); !written) {
            return support::fail(written.error());
        }
    }
    if (auto finished = writer->finish(); !finished) {
        return support::fail(finished.error().text);
    }
    return {};
}

} // namespace

support::Result<std::string> create_zip_archive(const fs::path& source, const fs::path& archive) {
    support::log::info(target,
                       "create_zip_archive " + app::quoted(source) + " " + app::quoted(archive));
    // The archive appears at its path only when complete: a failed packing
    // leaves nothing there that could be uploaded over the good copy, and an
    // archive of an earlier packing is removed with it.
    support::files::remove_stale_temporaries(archive);
    fs::path temporary = support::files::temporary_sibling(archive);
    auto packed = pack_into(source, temporary);
    std::error_code ec;
    if (packed) {
        fs::rename(temporary, archive, ec);
        if (ec) {
            packed = support::fail("cannot rename " + app::quoted(temporary) + " to " +
                                   app::quoted(archive) + ": " + ec.message());
        }
    }
    if (!packed) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fs::remove(archive, ignored);
        return support::fail(packed.error());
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
        crash_report::capture_message(crash_report::MessageLevel::Error,
                                        "Error reading the files at the specified path: " +
                                            folder.error());
        support::log::error(target, "Error reading the files at the specified path " +
                                        std::string(path) + ": " + folder.error());
        return nullptr;
    }
    fs::path source = *folder / support::text::utf8_path(filename);
    std::error_code ec;
    if (auto status = fs::status(source, ec); ec || !fs::exists(status)) {
        app::report_missing(target, "DocPath to be read does not exist: ", source);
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
    // The app's own folder is a base folder we write into: made when missing.
    if (auto folder = support::files::create_private_folders(archive->parent_path()); !folder) {
        app::report(target, "Error creating zip archive: ", folder.error());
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
