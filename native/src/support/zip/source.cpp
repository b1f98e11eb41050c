#include "support/zip/source.h"

#include "support/zip/errors.h"
#include "support/zip/file_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            return beyond_end();
        }
        return bytes_.subspan(static_cast<std::size_t>(offset), length);
    }
    Result<std::unique_ptr<Source>> reopen() const override { return memory_source(bytes_); }

  private:
    std::span<const std::uint8_t> bytes_;
};

class FileSource : public Source {
  public:
    FileSource(std::filesystem::path path, std::FILE* file, std::uint64_t size)
        : path_(std::move(path)), file_(file), size_(size) {}
    ~FileSource() override { std::fclose(file_); }
    std::uint64_t size() const override { return size_; }
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override {
        if (offset > size_ || length > size_ - offset || length > buffer_.size()) {
            return beyond_end();
        }
        // Sequential reads of an entry mostly continue where the last one ended.
        if (offset < start_ || offset + length > start_ + filled_) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - offset));
            if (seek(file_, offset) != 0) {
                return io_error(std::string("cannot seek in the archive: ") + std::strerror(errno));
            }
            filled_ = std::fread(buffer_.data(), 1, want, file_);
            start_ = offset;
            if (filled_ < length) {
                filled_ = 0;
                return io_error("cannot read the archive");
            }
        }
        return std::span<const std::uint8_t>(buffer_.data() + (offset - start_), length);
    }

    Result<std::unique_ptr<Source>> reopen() const override { return file_source(path_); }

  private:
    std::filesystem::path path_;
    std::FILE* file_;
    std::uint64_t size_;
    std::array<std::uint8_t, buffer_size> buffer_{};
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

} // namespace

std::unique_ptr<Source> memory_source(std::span<const std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(bytes);
}

Result<std::unique_ptr<Source>> file_source(const std::filesystem::path& path) {
    std::error_code ec;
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
    if (offset > source.size() || length > source.size() - offset) {
        return beyond_end();
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(length));
    while (length > 0) {
        auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, Source::buffer_size));
        auto view = source.view(offset, piece);
        if (!view) {
            return view.error();
        }
        out.insert(out.end(), view->begin(), view->end());
        offset += piece;
        length -= piece;
    }
    return out;
}

} // namespace support::zip
