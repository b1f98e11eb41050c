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
    const auto& entries = archive->entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        // every entry up to the wanted one is opened, so a damaged, encrypted
        // or unsupported one is reported even when it is not the one asked for
        if (auto opened = archive->check(index); !opened) {
            app::report(target, "Error accessing file in zip archive: ", opened.error().text);
            continue;
        }
        if (entry.name != entry_name || !support::zip::enclosed_name(entry.name)) {
            continue;
        }
        auto bytes = archive->read(index);
        if (!bytes) {
            app::report(target, "Error reading file content: ", bytes.error().text);
            return std::nullopt;
        }
        std::string text(bytes->begin(), bytes->end());
        if (!support::text::is_valid_utf8(text)) {
            app::report(target,
                        "Error reading file content: ", "stream did not contain valid UTF-8");
            return std::nullopt;
        }
        return text;
    }
    return std::string();
}

} // namespace mods
