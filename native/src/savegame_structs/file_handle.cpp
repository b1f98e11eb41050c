/*
 * Opens files through the wide-character call on Windows and std::fopen elsewhere, turning a null
 * result into the errno text and anything else into an owning handle.
 */
#include "savegame_structs/file_handle.h"

#include <cerrno>
#include <cstring>

namespace savegame_structs {

support::Result<FileHandle> open_for_reading(const std::filesystem::path& path) {
    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        return support::fail(std::strerror(errno));
    }
    return FileHandle(file);
}

} // namespace savegame_structs
