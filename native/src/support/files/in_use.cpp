#include "support/files/in_use.h"

#include "common/text/quoted.h"
#include "support/files/path_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace support::files {

Result<void> check_not_in_use(const std::filesystem::path& folder) {
#ifdef _WIN32
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        // Sharing nothing, this open fails while any other handle may read,
        // write or delete the file, whatever that handle shares.
        HANDLE file = CreateFileW(it->path().c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
            return fail(text::quoted(path_text(it->path())) +
                        " is open in another program; close the game and try again");
        }
    }
#endif
    return {};
}

} // namespace support::files
