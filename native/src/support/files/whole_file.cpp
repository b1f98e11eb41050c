#include "support/files/whole_file.h"

#include "common/text/utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace support::files {
namespace {

std::string os_error(int code) {
    return std::strerror(code) + std::string(" (os error ") + std::to_string(code) + ")";
}

bool flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    std::random_device random;
    auto name = path.filename();
    name += ".tmp-" + std::to_string(random()) + std::to_string(random());
    return path.parent_path() / name;
}

std::FILE* open_file(const std::filesystem::path& path, bool for_writing) {
#ifdef _WIN32
    return _wfopen(path.c_str(), for_writing ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), for_writing ? "wb" : "rb");
#endif
}

} // namespace

Result<std::string> read_text(const std::filesystem::path& path) {
    std::FILE* file = open_file(path, false);
    if (file == nullptr) {
        return fail(os_error(errno));
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read_error != 0) {
        return fail(os_error(read_error));
    }
    if (!text::is_valid_utf8(text)) {
        return fail("stream did not contain valid UTF-8");
    }
    return text;
}

Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes) {
    auto temporary = temporary_sibling(path);
    std::FILE* file = open_file(temporary, true);
    if (file == nullptr) {
        return fail(os_error(errno));
    }
    bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && flush_to_disk(file);
    int write_error = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    std::error_code ec;
    if (written) {
        std::filesystem::rename(temporary, path, ec);
        if (!ec) {
            return {};
        }
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(ec ? ec.message() : os_error(write_error));
}

} // namespace support::files
