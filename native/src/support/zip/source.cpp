/*
 * Gives random access to archive bytes held in memory, in a file or behind a callback, through one
 * view interface. Memory is viewed in place; the other two kinds share a buffered base that
 * answers from its window and calls a virtual fill on a miss. Reopening goes back through the same
 * factory functions, so a second source has its own window and, for a file, its own handle.
 * read_range sits on top and joins successive views into one owned copy.
 */
#include "support/zip/source.h"

#include "support/zip/errors.h"
#include "support/zip/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace support::zip {
namespace {

Error beyond_end() {
    return invalid("data lies beyond the end of the archive");
}

class MemorySource : public Source {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override {
        // Subtracting after the first test keeps the sum offset + length out of it, so a huge
        // length cannot wrap around and pass.
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            return beyond_end();
        }
        return bytes_.subspan(static_cast<std::size_t>(offset), length);
    }
    Result<std::unique_ptr<Source>> reopen() const override { return memory_source(bytes_); }

  private:
    // Borrowed: the bytes must outlive this source and those reopened from it.
    std::span<const std::uint8_t> bytes_;
};

// BufferedSource
//
// Views into a buffer of its own that `fill` refills from wherever the bytes
// lie; sequential reads of an entry mostly continue where the last one ended.
class BufferedSource : public Source {
  public:
    BufferedSource(std::uint64_t size, std::size_t buffer_bytes)
        : size_(size), buffer_(buffer_bytes) {}
    std::uint64_t size() const override { return size_; }
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override {
        // The cap on length guarantees that a refill starting at `offset` can hold the whole view,
        // since neither subclass has a smaller buffer.
        if (offset > size_ || length > size_ - offset || length > buffer_size) {
            return beyond_end();
        }
        // The window covers start_ up to start_ + filled_. With 8,192 bytes held from 0, a view of
        // 100 bytes at 8,190 ends at 8,290, so the buffer is refilled from 8,190.
        if (offset < start_ || offset + length > start_ + filled_) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - offset));
            // Emptied first: a failed fill may have overwritten part of the buffer, and the old
            // window must not be served again.
            filled_ = 0;
            auto got = fill(offset, std::span<std::uint8_t>(buffer_.data(), want));
            if (!got) {
                return got.error();
            }
            // A fill shorter than `want` is accepted as long as it covers this view; the window is
            // then just smaller.
            if (*got < length) {
                return io_error("cannot read the archive");
            }
            filled_ = *got;
            start_ = offset;
        }
        return std::span<const std::uint8_t>(buffer_.data() + (offset - start_), length);
    }

  protected:
    // fill
    //
    // Reads the bytes at `offset` into `into`; gives how many it read.
    virtual Result<std::size_t> fill(std::uint64_t offset, std::span<std::uint8_t> into) = 0;

  private:
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

// Owns the handle and closes it; the path is kept so that reopen can open the file afresh.
class FileSource : public BufferedSource {
  public:
    FileSource(std::filesystem::path path, std::FILE* file, std::uint64_t size)
        : BufferedSource(size, buffer_size), path_(std::move(path)), file_(file) {}
    ~FileSource() override { std::fclose(file_); }
    Result<std::unique_ptr<Source>> reopen() const override { return file_source(path_); }

  protected:
    Result<std::size_t> fill(std::uint64_t offset, std::span<std::uint8_t> into) override {
        // Each fill seeks first, so it does not depend on where the previous read stopped.
        if (seek(file_, offset) != 0) {
            return io_error(std::string("cannot seek in the archive: ") + std::strerror(errno));
        }
        return std::fread(into.data(), 1, into.size(), file_);
    }

  private:
    std::filesystem::path path_;
    std::FILE* file_;
};

// Positional reads need no position of their own: every reader shares one
// function.
class ReadAtSource : public BufferedSource {
  public:
    static constexpr std::size_t read_at_buffer = 64 * 1024;

    ReadAtSource(std::uint64_t size, std::shared_ptr<const ReadAt> read_at)
        : BufferedSource(size, read_at_buffer), read_at_(std::move(read_at)) {}
    // The copy shares the callback but has its own buffer, so the callback may be called by
    // several readers at once.
    Result<std::unique_ptr<Source>> reopen() const override {
        return read_at_source(size(), read_at_);
    }

  protected:
    Result<std::size_t> fill(std::uint64_t offset, std::span<std::uint8_t> into) override {
        auto got = (*read_at_)(offset, into);
        if (!got) {
            return io_error("cannot read the archive: " + got.error());
        }
        return *got;
    }

  private:
    std::shared_ptr<const ReadAt> read_at_;
};

} // namespace

std::unique_ptr<Source> memory_source(std::span<const std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(bytes);
}

std::unique_ptr<Source> read_at_source(std::uint64_t size, std::shared_ptr<const ReadAt> read_at) {
    return std::make_unique<ReadAtSource>(size, std::move(read_at));
}

Result<std::unique_ptr<Source>> file_source(const std::filesystem::path& path) {
    std::error_code ec;
    // The size is taken once, here; later views are checked against this number.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return io_error("cannot open " + path.string() + ": " + ec.message());
    }
    std::FILE* file = open_file(path, false);
    if (file == nullptr) {
        return io_error("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    // Our own buffer does the buffering.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::unique_ptr<Source>(std::make_unique<FileSource>(path, file, size));
}

Result<std::vector<std::uint8_t>> read_range(Source& source, std::uint64_t offset,
                                             std::uint64_t length) {
    // Checked before the reserve, so a length from a damaged record cannot ask for more memory
    // than the archive has bytes.
    if (offset > source.size() || length > source.size() - offset) {
        return beyond_end();
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(length));
    while (length > 0) {
        // Buffered sources refuse longer views, so 20,000 bytes are fetched as 8,192, 8,192 and
        // 3,616.
        auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, Source::buffer_size));
        auto view = source.view(offset, piece);
        if (!view) {
            return view.error();
        }
        // Copied at once, because the next view may refill the buffer behind this one.
        out.insert(out.end(), view->begin(), view->end());
        offset += piece;
        length -= piece;
    }
    return out;
}

} // namespace support::zip
