#include "support/files/name_key.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace support::files {

std::filesystem::path name_key(const std::filesystem::path& path) {
#ifdef _WIN32
    std::wstring name = path.native();
    if (name.empty()) {
        return path;
    }
    // The invariant upper case, as NTFS compares names (no locale's rules).
    int size = static_cast<int>(name.size());
    std::wstring upper(name.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size, upper.data(), size,
                      nullptr, nullptr, 0) != size) {
        return path;
    }
    return std::filesystem::path(upper);
#else
    return path;
#endif
}

} // namespace support::files
