/*
 * Packs the program into a ZIP archive with one entry and streams it back out of such an archive.
 * Packing reads the whole executable into memory, then drives the writer through create,
 * start_entry, write_entry and finish, stopping at the first step that fails. Unpacking looks the
 * entry up under the same `package_entry` name and hands each decoded piece to write_all. ZIP
 * errors are passed on as the updater's plain text results.
 */
#include "updater/package.h"

#include "support/zip/zip.h"
#include "updater/staging.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace updater {

support::Result<void> write_package(const std::filesystem::path& executable,
                                    const std::filesystem::path& out) {
    std::ifstream in(executable, std::ios::binary);
    if (!in) {
        return support::fail("cannot read " + executable.string() + ": " + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        return support::fail("cannot read " + executable.string());
    }
    auto writer = support::zip::Writer::create(
        out, support::zip::dos_date_time(std::chrono::system_clock::now()));
    if (!writer) {
        return support::fail(writer.error().text);
    }
    if (auto started = writer->start_entry(std::string(package_entry)); !started) {
        return support::fail(started.error().text);
    }
    if (auto written = writer->write_entry(bytes); !written) {
        return support::fail(written.error().text);
    }
    // The ZIP format puts its central directory after the entries, so an error here means an
    // unusable package even though the data was written.
    if (auto finished = writer->finish(); !finished) {
        return support::fail(finished.error().text);
    }
    return {};
}

// `fd` stays open on success and on failure. A failure partway can leave part of the program in
// the file, so the caller must then discard it.
support::Result<void> unpack_executable(const std::filesystem::path& package, int fd) {
    auto archive = support::zip::Archive::open_file(package);
    if (!archive) {
        return support::fail("cannot open the update package: " + archive.error().text);
    }
    auto index = archive->find(package_entry);
    if (!index) {
        return support::fail("the update package holds no " + std::string(package_entry));
    }
    // Lives outside the callback so that the failure text can tell the two causes apart: a full
    // disk leaves ENOSPC here and gives "cannot write the new program", while a damaged archive
    // leaves 0 and gives "cannot unpack the update package".
    int write_errno = 0;
    auto read = archive->read_to(
        *index,
        [fd, &write_errno](std::span<const std::uint8_t> piece) -> support::zip::Result<void> {
            if ((write_errno = write_all(fd, piece.data(), piece.size())) != 0) {
                return support::zip::Error{support::zip::ErrorKind::Io, std::strerror(write_errno)};
            }
            return {};
        });
    if (!read) {
        return support::fail((write_errno != 0 ? "cannot write the new program: "
                                               : "cannot unpack the update package: ") +
                             read.error().text);
    }
    return {};
}

} // namespace updater
