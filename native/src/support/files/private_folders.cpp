/*
 * Climbs from the folder to its nearest existing ancestor, noting what is missing, then creates
 * those from the top down.
 */
#include "support/files/private_folders.h"

#include <system_error>
#include <vector>

namespace support::files {

Result<void> create_private_folders(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.push_back(at);
        // A root is its own parent, so a missing one would otherwise keep this loop going forever.
        if (at == at.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        fs::create_directory(*it, ec);
        if (!ec) {
            // Set explicitly because the umask shapes the mode create_directory gives.
            fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
        }
        if (ec) {
            return fail("cannot create " + it->string() + ": " + ec.message());
        }
    }
    return {};
}

} // namespace support::files
