/*
 * Swaps two paths with Linux's exchanging rename, and turns to three plain renames when that call
 * gives EINVAL or ENOSYS or the platform is another.
 */
#include "support/files/exchange.h"

#include "support/files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <stdio.h>
#endif

namespace support::files {
namespace {

Result<void> exchange_by_renames(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto aside = temporary_sibling(a);
    std::error_code ec;
    std::filesystem::rename(a, aside, ec);
    if (ec) {
        return fail(ec.message());
    }
    std::filesystem::rename(b, a, ec);
    if (ec) {
        // The undo's own error is dropped so that the caller gets the one that stopped the swap.
        std::error_code ignored;
        std::filesystem::rename(aside, a, ignored);
        return fail(ec.message());
    }
    std::filesystem::rename(aside, b, ec);
    if (ec) {
        // Here a holds b's content and aside holds a's, so a has to be vacated first, before aside
        // can go back to it.
        std::error_code ignored;
        std::filesystem::rename(a, b, ignored);
        std::filesystem::rename(aside, a, ignored);
        return fail(ec.message());
    }
    return {};
}

} // namespace

Result<void> exchange(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef __linux__
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return fail(std::strerror(errno));
    }
#endif
    return exchange_by_renames(a, b);
}

} // namespace support::files
