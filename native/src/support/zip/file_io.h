/*
 * Opens files in binary mode, creating or truncating them for writing, and seeks from the start of
 * the file; callers check the plain stdio results, a null pointer or a nonzero value.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

// The few stdio calls that differ between the platforms.
namespace support::zip {

inline int seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

inline std::FILE* open_file(const std::filesystem::path& path, bool for_writing) {
#ifdef _WIN32
    return _wfopen(path.c_str(), for_writing ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), for_writing ? "wb" : "rb");
#endif
}

} // namespace support::zip
