/*
 * Finds one entry by name in a ZIP archive and returns its text. The entries are walked in archive
 * order; those that fail the check are only counted, and the count is reported once on whichever
 * way the walk ends. Two small lambdas share that count, so each exit from the loop has to go
 * through one of them.
 */
#include "mods/read_file_in_zip.h"

#include "app/report.h"
#include "common/log/log.h"
#include "common/text/utf8.h"
#include "support/zip/zip.h"

namespace mods {
namespace {

using support::zip::ErrorKind;

constexpr std::string_view target = app::target_file_utils;

} // namespace

std::optional<std::string> read_file_in_zip(const std::filesystem::path& archive_path,
                                            std::string_view entry_name) {
    support::log::info(target, "read_file_in_zip " + app::quoted(archive_path) + " " +
                                   std::string(entry_name));
    std::error_code ec;
    auto status = std::filesystem::status(archive_path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        app::report_missing(target, "File to be read in zip does not exist: ", archive_path);
        return std::nullopt;
    }
    auto archive = support::zip::Archive::open_file(archive_path);
    if (!archive) {
        const auto& error = archive.error();
        if (error.kind == ErrorKind::InvalidArchive) {
            return std::nullopt; // no archive at all, or a damaged one: left out quietly
        }
        app::report(target,
                    error.kind == ErrorKind::Io ? "Error opening zip file: "
                                                : "Error reading zip archive: ",
                    error.text);
        return std::nullopt;
    }
    // Every entry up to the wanted one is opened, so a damaged, encrypted or
    // unsupported one is reported even when it is not the one asked for; once
    // for the archive, as a mod may hold thousands of them.
    std::size_t unopened = 0;
    // Only the first failure's text is kept; with three such entries the report gives that text
    // and "and 2 more entries".
    std::string first_unopened;
    auto report_unopened = [&] {
        if (unopened > 0) {
            app::report(target, "Error accessing file in zip archive: ",
                        first_unopened +
                            (unopened > 1
                                 ? " (and " + std::to_string(unopened - 1) + " more entries of " +
                                       app::quoted(archive_path) + " that cannot be opened)"
                                 : " (in " + app::quoted(archive_path) + ")"));
        }
    };
    // Reports the unopened entries first, as they come before the wanted one in the archive, then
    // the reason for giving up.
    auto unreadable = [&](const std::string& why) {
        report_unopened();
        app::report(target, "Error reading file content: ",
                    std::string(entry_name) + " of " + app::quoted(archive_path) + ": " + why);
        return std::nullopt;
    };
    const auto& entries = archive->entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        // Checked before the name is compared, and the walk stops at the wanted entry, so damaged
        // entries after it go unnoticed.
        if (auto opened = archive->check(index); !opened) {
            if (unopened++ == 0) {
                first_unopened = opened.error().text;
            }
            continue;
        }
        // A matching name that enclosed_name refuses is passed over, and a later entry of the same
        // name can still be taken.
        if (entry.name != entry_name || !support::zip::enclosed_name(entry.name)) {
            continue;
        }
        // The size the archive states is tested before read is called, so an oversized entry is
        // turned down without unpacking it. Exactly 4,194,304 bytes still pass.
        if (entry.size > max_text_entry_bytes) {
            return unreadable("it holds " + std::to_string(entry.size) +
                              " bytes, more than the 4 MiB we read as text");
        }
        auto bytes = archive->read(index);
        if (!bytes) {
            return unreadable(bytes.error().text);
        }
        std::string text(bytes->begin(), bytes->end());
        if (!support::text::is_valid_utf8(text)) {
            return unreadable("stream did not contain valid UTF-8");
        }
        report_unopened();
        return text;
    }
    report_unopened();
    // An entry that exists but holds no bytes gives this same empty text, so callers cannot tell
    // the two apart.
    return std::string();
}

} // namespace mods
