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
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

namespace fs = std::filesystem;

namespace file_utils {
namespace {

constexpr std::string_view target = app::target_file_utils;

using support::files::path_text;
using support::zip::Compressor;

using Compressed = support::zip::Result<support::zip::Compressed>;

// A file read and compressed, or why it could not be read.
using Packed = std::variant<std::string, Compressed>;

// Files up to this size are read whole and compressed on one thread each,
// several at once; larger ones are streamed through the library's
// compression threads, one after another, without being held whole.
constexpr std::uintmax_t streamed_from = 4u << 20;

std::string cannot_read(const fs::path& path, const std::string& error) {
    return "cannot read " + app::quoted(path) + ": " + error;
}

// Reads into `bytes`, the thread's own buffer, and compresses.
Packed read_and_compress(const fs::path& path, std::vector<std::uint8_t>& bytes,
                         Compressor& compressor) {
    try {
        if (auto read = support::files::read_unchanged(path, bytes); !read) {
            return cannot_read(path, read.error());
        }
        return compressor.compress(bytes);
    } catch (const std::bad_alloc&) {
        return cannot_read(path, "not enough memory");
    }
}

// CompressingThreads
//
// Threads that read and compress the small files, each with its own
// compressor; the results come back through futures. With no thread to
// spare, add() does the work itself.
class CompressingThreads {
  public:
    explicit CompressingThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    CompressingThreads(const CompressingThreads&) = delete;
    CompressingThreads& operator=(const CompressingThreads&) = delete;
    ~CompressingThreads() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            tasks_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    std::future<Packed> add(fs::path path) {
        Task task([path = std::move(path)](Worker& worker) {
            return read_and_compress(path, worker.bytes, worker.compressor);
        });
        auto packed = task.get_future();
        if (threads_.empty()) {
            task(own_);
            return packed;
        }
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
        return packed;
    }

  private:
    // What each thread keeps from one file to the next.
    struct Worker {
        std::vector<std::uint8_t> bytes;
        Compressor compressor;
    };
    using Task = std::packaged_task<Packed(Worker&)>;

    void run() {
        Worker worker;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (stopping_) {
                    return;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task(worker);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    Worker own_;
};

// A file of the walk waiting for its turn in the archive: small ones are
// compressed meanwhile, large ones (no future) are streamed when it comes.
struct Pending {
    std::string name;
    fs::path path;
    std::uintmax_t size = 0;
    std::optional<std::future<Packed>> packed;
};

// InFlight
//
// The files of the walk not yet written, oldest first. Full when as many
// files as four times the threads, or more than max_bytes of small ones, are
// waiting, so memory stays bounded whatever the folder holds.
class InFlight {
  public:
    explicit InFlight(unsigned threads)
        : threads_(std::min(threads, max_small_threads)), max_files_(4 * threads) {}

    void add(std::string name, const fs::path& path, std::uintmax_t size) {
        Pending pending{std::move(name), path, size, std::nullopt};
        if (size < streamed_from) {
            pending.packed = threads_.add(path);
            bytes_ += size;
        }
        files_.push_back(std::move(pending));
    }
    bool full() const {
        return files_.size() >= max_files_ || (files_.size() > 1 && bytes_ > max_bytes);
    }
    bool empty() const { return files_.empty(); }

    Pending take_oldest() {
        Pending pending = std::move(files_.front());
        files_.pop_front();
        if (pending.packed) {
            bytes_ -= pending.size;
        }
        return pending;
    }

  private:
    static constexpr std::uintmax_t max_bytes = 32u << 20;
    // Each thread keeps buffers of up to twice the largest small file.
    static constexpr unsigned max_small_threads = 8;
    CompressingThreads threads_;
    std::size_t max_files_;
    std::deque<Pending> files_;
    std::uintmax_t bytes_ = 0;
};

// write_streamed
//
// Writes a large file as the next entry, read in pieces and compressed on
// `threads` threads; a file rewritten while it is read is read again, as
// small files are.
support::Result<void> write_streamed(support::zip::Writer& writer, const Pending& file,
                                     unsigned threads) {
    for (int attempt = 1;; ++attempt) {
        auto pieces = support::files::FileInPieces::open(file.path);
        if (!pieces) {
            return support::fail(cannot_read(file.path, pieces.error()));
        }
        if (auto started = writer.start_entry(file.name); !started) {
            return support::fail(started.error().text);
        }
        auto pull = [&](std::span<std::uint8_t> buffer) -> support::zip::Result<std::size_t> {
            auto got = pieces->read(buffer);
            if (!got) {
                return support::zip::Error{support::zip::ErrorKind::Io,
                                           cannot_read(file.path, got.error())};
            }
            return *got;
        };
        auto written = writer.write_streamed(pieces->size(), pull, static_cast<int>(threads));
        if (written) {
            return {};
        }
        if (!pieces->changed() || attempt == support::files::max_read_attempts) {
            return support::fail(written.error().text);
        }
    }
}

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
support::Result<void> pack_into(const fs::path& source, const fs::path& archive, unsigned threads) {
    auto writer = support::zip::Writer::create(
        archive, support::zip::dos_date_time(std::chrono::system_clock::now()));
    if (!writer) {
        return support::fail(writer.error().text);
    }
    // Files are compressed on other threads while the walk goes on; they are
    // written in walk order, so the archive is the same whatever the threads.
    InFlight in_flight(threads);
    auto write_oldest = [&]() -> support::Result<void> {
        Pending file = in_flight.take_oldest();
        if (!file.packed) {
            return write_streamed(*writer, file, threads);
        }
        auto packed = file.packed->get();
        // An archive without one of the savegame's files is a broken savegame:
        // it fails the packing instead of being uploaded over the good copy.
        if (auto* read_error = std::get_if<std::string>(&packed)) {
            return support::fail(*read_error);
        }
        if (auto started = writer->start_entry(file.name); !started) {
            return support::fail(started.error().text);
        }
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
        std::error_code size_error;
        in_flight.add(std::move(name), path, fs::file_size(path, size_error));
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

unsigned packing_threads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

support::Result<std::string> create_zip_archive(const fs::path& source, const fs::path& archive,
                                                unsigned threads) {
    support::log::info(target,
                       "create_zip_archive " + app::quoted(source) + " " + app::quoted(archive));
    // The archive appears at its path only when complete: a failed packing
    // leaves nothing there that could be uploaded over the good copy, and an
    // archive of an earlier packing is removed with it.
    support::files::remove_stale_temporaries(archive);
    fs::path temporary = support::files::temporary_sibling(archive);
    auto packed = pack_into(source, temporary, std::max(threads, 1u));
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
