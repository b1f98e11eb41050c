#pragma once

#include "common/result/result.h"
#include "updater/version.h"

#include <optional>
#include <string>
#include <string_view>

// The release manifest latest.json:
//   {"version": "1.2.3", "notes": "...", "pub_date": "2026-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// `signature` is the text of the package's minisign signature file.
namespace updater {

// Release
//
// The manifest's release for one target. `notes` and `pub_date` are empty when
// the manifest leaves them out.
struct Release {
    Version version;
    std::string version_text;
    std::string notes;
    std::string pub_date;
    std::string url;
    std::string signature;
};

// newer_release
//
// The release the manifest `text` offers for `target` when its version is
// newer than `current`; nothing when it is not newer or has no entry for the
// target. A manifest that is not valid JSON or whose members have the wrong
// form fails with a text that names the member.
support::Result<std::optional<Release>> newer_release(std::string_view text, const Version& current,
                                                      std::string_view target);

} // namespace updater
