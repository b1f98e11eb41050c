/*
 * Keeps each blob in a file named by a random id. begin opens a file under tmp, and its writer
 * buffers the data until commit flushes it and renames it into objects, so a file gets its final
 * name only once its contents are on disk. Ids passed in are checked before they become part of a
 * path. sweep clears leftovers and must not run during an upload, as it empties tmp.
 */
#include "folder_blob_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sodium.h>
#include <unistd.h>

namespace sync_server {
namespace {

namespace fs = std::filesystem;
using support::fail;
using support::Result;

constexpr size_t kWriteBuffer = 1 << 20;
// Writeback is started every few MiB while the body streams in, so the flush
// before the rename does not wait for the whole archive at once.
constexpr off_t kWritebackStep = 8 << 20;

std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// 16 random bytes become 32 hex digits and a closing NUL, the form is_blob_id accepts.
std::string new_id() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// Hex digits alone leave no room for a slash or a dot, so an id cannot lead out of the objects
// folder.
bool is_blob_id(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Flushing a file does not cover its folder entry; without this a rename could be lost in a power
// failure.
Result<void> sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return fail(system_error("cannot open " + folder.string()));
    }
    int synced = ::fsync(fd);
    ::close(fd);
    if (synced != 0) {
        return fail(system_error("cannot flush " + folder.string()));
    }
    return {};
}

class FileWriter : public BlobWriter {
  public:
    // Owns `fd` from here on, and the temp file until commit has renamed it.
    FileWriter(int fd, fs::path temp, fs::path objects, std::string id)
        : fd_(fd), temp_(std::move(temp)), objects_(std::move(objects)), id_(std::move(id)) {
        buffer_.reserve(kWriteBuffer);
    }
    ~FileWriter() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // An upload dropped halfway, or one whose commit failed before the rename, leaves no temp
        // file behind.
        if (!committed_) {
            ::unlink(temp_.c_str());
        }
    }

    Result<void> write(const char* data, size_t size) override {
        // Flushing first keeps the bytes in order. With 900 KiB buffered, a 200 KiB chunk would
        // pass 1 MiB, so the 900 are written out and the 200 start a new buffer. A chunk of 1 MiB
        // or more finds the buffer empty here and goes straight to the file.
        if (buffer_.size() + size > kWriteBuffer) {
            if (auto flushed = flush(); !flushed) {
                return flushed;
            }
        }
        if (size >= kWriteBuffer) {
            return write_all(data, size);
        }
        buffer_.insert(buffer_.end(), data, data + size);
        return {};
    }

    Result<std::string> commit() override {
        if (auto flushed = flush(); !flushed) {
            return fail(flushed.error());
        }
        if (::fsync(fd_) != 0) {
            return fail(system_error("cannot flush the upload"));
        }
        ::close(fd_);
        // Keeps the destructor from closing this number again, when it may already belong to
        // another file.
        fd_ = -1;
        fs::path target = objects_ / id_;
        // Both folders lie under the same root, and a rename works only within one file system.
        if (::rename(temp_.c_str(), target.c_str()) != 0) {
            return fail(system_error("cannot store the upload"));
        }
        // Set before the folder is flushed because the temp name is already gone; if that flush
        // fails, the file is removed under its new name.
        committed_ = true;
        if (auto synced = sync_folder(objects_); !synced) {
            ::unlink(target.c_str());
            return fail(synced.error());
        }
        return id_;
    }

  private:
    Result<void> flush() {
        auto written = write_all(buffer_.data(), buffer_.size());
        // Emptied even when the write failed, so a writer that returned an error must be dropped,
        // not committed.
        buffer_.clear();
        return written;
    }

    Result<void> write_all(const char* data, size_t size) {
        while (size > 0) {
            // The kernel may take only part of the data, so the loop carries on from where it
            // stopped.
            ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return fail(system_error("cannot write the upload"));
            }
            data += n;
            size -= static_cast<size_t>(n);
            written_ += n;
        }
        // Only starts the disk writes and does not wait. When written_ reaches 8 MiB the first 8
        // are started, and the next round comes at 16. The result is ignored, since the fsync in
        // commit decides whether the data is stored.
        if (written_ - writeback_from_ >= kWritebackStep) {
            ::sync_file_range(fd_, writeback_from_, written_ - writeback_from_,
                              SYNC_FILE_RANGE_WRITE);
            writeback_from_ = written_;
        }
        return {};
    }

    int fd_;
    fs::path temp_;
    fs::path objects_;
    std::string id_;
    std::vector<char> buffer_;
    off_t written_ = 0;
    off_t writeback_from_ = 0;
    bool committed_ = false;
};

class FileReader : public BlobReader {
  public:
    explicit FileReader(int fd) : fd_(fd) {}
    ~FileReader() override { ::close(fd_); }

    // pread takes its own offset and leaves the file position alone, so reads may come in any
    // order. A count below `size` is possible, and 0 means the offset is at or past the end.
    Result<size_t> read_at(std::uint64_t offset, char* out, size_t size) override {
        while (true) {
            ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
            if (n >= 0) {
                return static_cast<size_t>(n);
            }
            if (errno != EINTR) {
                return fail(system_error("cannot read an archive"));
            }
        }
    }

  private:
    int fd_;
};

} // namespace

Result<std::unique_ptr<FolderBlobStore>> FolderBlobStore::open(const fs::path& root) {
    std::error_code ec;
    for (const char* sub : {"objects", "tmp"}) {
        fs::create_directories(root / sub, ec);
        if (ec) {
            return fail("cannot create " + (root / sub).string() + ": " + ec.message());
        }
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<FolderBlobStore>(new FolderBlobStore(root));
}

Result<std::unique_ptr<BlobWriter>> FolderBlobStore::begin() {
    std::string id = new_id();
    fs::path temp = root_ / "tmp" / (id + ".part");
    // O_EXCL makes an id that is already in tmp an error instead of overwriting that upload.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail(system_error("cannot start an upload"));
    }
    return std::unique_ptr<BlobWriter>(new FileWriter(fd, temp, root_ / "objects", id));
}

Result<std::unique_ptr<BlobReader>> FolderBlobStore::open(const std::string& id) {
    if (!is_blob_id(id)) {
        return fail("not a blob id");
    }
    int fd = ::open((root_ / "objects" / id).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(system_error("cannot open an archive"));
    }
    return std::unique_ptr<BlobReader>(new FileReader(fd));
}

void FolderBlobStore::remove(const std::string& id) {
    // A malformed id or a missing file is passed over silently.
    if (is_blob_id(id)) {
        ::unlink((root_ / "objects" / id).c_str());
    }
}

// `keep` must name every blob still in use: an empty list deletes all of them. A file that cannot
// be removed is skipped, and only an unreadable folder is an error.
Result<void> FolderBlobStore::sweep(const std::vector<std::string>& keep) {
    std::set<std::string> kept(keep.begin(), keep.end());
    for (const char* sub : {"tmp", "objects"}) {
        std::error_code ec;
        fs::directory_iterator entries(root_ / sub, ec);
        if (ec) {
            return fail("cannot sweep " + (root_ / sub).string() + ": " + ec.message());
        }
        bool unfinished = std::string_view(sub) == "tmp";
        for (const auto& entry : entries) {
            if (unfinished || !kept.count(entry.path().filename().string())) {
                std::error_code ignored;
                fs::remove(entry.path(), ignored);
            }
        }
    }
    return {};
}

} // namespace sync_server
