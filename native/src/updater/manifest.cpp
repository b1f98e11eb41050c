/*
 * Reads a release manifest and decides whether it offers something newer for one target. The
 * members shared by all targets are checked before the versions are compared, so a malformed one
 * is reported even when no update is due. The target's own entry is examined only after the
 * version proves newer. An empty optional means there is nothing to install, while an error means
 * the manifest is unusable.
 */
#include "updater/manifest.h"

#include <nlohmann/json.hpp>
#include <regex>

namespace updater {
namespace {

using Json = nlohmann::json;

support::Error malformed(std::string_view what) {
    return support::fail("invalid update manifest: " + std::string(what));
}

// The text member `key` of `object`, or nothing when it is absent or null.
support::Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return malformed(std::string("`") + key + "` must be a text");
    }
    return std::optional<std::string>(found->get<std::string>());
}

// An absent, null or empty member counts as missing, while one of another type keeps
// optional_text's error. `where` goes before the member's name, as in "`platforms.linux-x86_64`:
// `url` is missing".
support::Result<std::string> required_text(const Json& object, const char* key,
                                           std::string_view where) {
    auto text = optional_text(object, key);
    if (!text) {
        return support::fail(text.error());
    }
    if (!text->has_value() || (*text)->empty()) {
        return malformed(std::string(where) + "`" + key + "` is missing");
    }
    return **text;
}

bool is_rfc3339(const std::string& text) {
    // Compiled on first use and then kept. It checks the form and the range of each field, not the
    // calendar: second 60 passes as a leap second, and day 31 passes in any month.
    static const std::regex form(
        R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])[Tt ]([01]\d|2[0-3]):[0-5]\d:([0-5]\d|60)(\.\d+)?([Zz]|[+-]([01]\d|2[0-3]):[0-5]\d))");
    return std::regex_match(text, form);
}

} // namespace

support::Result<std::optional<Release>> newer_release(std::string_view text, const Version& current,
                                                      std::string_view target) {
    // The last argument turns exceptions off, so bad input comes back as a discarded value.
    Json manifest = Json::parse(text, nullptr, false);
    if (manifest.is_discarded()) {
        return malformed("not valid JSON");
    }
    if (!manifest.is_object()) {
        return malformed("expected a JSON object");
    }
    Release release;
    auto version_text = required_text(manifest, "version", "");
    if (!version_text) {
        return support::fail(version_text.error());
    }
    auto version = parse_version(*version_text);
    if (!version) {
        return malformed(version.error());
    }
    auto notes = optional_text(manifest, "notes");
    auto pub_date = optional_text(manifest, "pub_date");
    if (!notes || !pub_date) {
        return support::fail(!notes ? notes.error() : pub_date.error());
    }
    // An empty text is present and so fails here; only an absent or null `pub_date` is let
    // through.
    if (pub_date->has_value() && !is_rfc3339(**pub_date)) {
        return malformed("`pub_date` \"" + **pub_date + "\" is not an RFC 3339 date");
    }
    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object()) {
        return malformed("`platforms` must be an object of targets");
    }
    // An equal version is not newer: with 1.2.3 running, a manifest for 1.2.3 ends here and its
    // `url` and `signature` go unchecked.
    if (compare_versions(*version, current) <= 0) {
        return std::optional<Release>();
    }
    auto entry = platforms->find(std::string(target));
    if (entry == platforms->end()) {
        return std::optional<Release>();
    }
    // A target set to null is an error, unlike a null `notes`, because find did locate it.
    if (!entry->is_object()) {
        return malformed("`platforms." + std::string(target) + "` must be an object");
    }
    std::string where = "`platforms." + std::string(target) + "`: ";
    auto url = required_text(*entry, "url", where);
    auto signature = required_text(*entry, "signature", where);
    if (!url || !signature) {
        return support::fail(!url ? url.error() : signature.error());
    }
    release.version = std::move(*version);
    release.version_text = std::move(*version_text);
    release.notes = notes->value_or("");
    release.pub_date = pub_date->value_or("");
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    return std::optional<Release>(std::move(release));
}

} // namespace updater
