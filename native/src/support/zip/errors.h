/*
 * Builds Error values that pair a kind with a message; the two archive kinds put a fixed prefix
 * before the detail, while I/O errors carry it unchanged.
 */
#pragma once

#include "support/zip/zip.h"

#include <string>

// Shorthands for the module's own failures.
namespace support::zip {

inline Error invalid(std::string detail) {
    return Error{ErrorKind::InvalidArchive, "invalid Zip archive: " + std::move(detail)};
}
inline Error unsupported(std::string detail) {
    return Error{ErrorKind::Unsupported, "unsupported Zip archive: " + std::move(detail)};
}
inline Error io_error(std::string detail) {
    return Error{ErrorKind::Io, std::move(detail)};
}

} // namespace support::zip
