#pragma once

#include "common/result/result.h"
#include "updater/fetch.h"
#include "updater/manifest.h"
#include "updater/version.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The self-updater: finds a newer release in the manifest, downloads its
// package beside the installed program, verifies it against the release key
// and puts the new program in place of the old one.
namespace updater {

// max_manifest_size / max_package_size
//
// What the update server may make us fetch.
inline constexpr std::size_t max_manifest_size = 1 << 20;
inline constexpr std::uint64_t max_package_size = std::uint64_t(1) << 30;

// Settings
//
// `endpoint` empty: no check is made and nothing is fetched. `public_key` is
// the base64 text of the release key's minisign public key file.
struct Settings {
    std::string endpoint;
    std::string public_key;
    Version current_version;
    std::string target;
    std::filesystem::path executable;
    Transport transport;
};

// Updater
//
// Stateless between calls; safe to use from several threads.
class Updater {
  public:
    explicit Updater(Settings settings) : settings_(std::move(settings)) {}

    // check
    //
    // The newer release for this target, or nothing (also when no endpoint
    // is set).
    support::Result<std::optional<Release>> check() const;

    // download
    //
    // Streams the release's package into a new file beside the program and
    // verifies its signature; answers the file. A package that fails is
    // deleted.
    support::Result<std::filesystem::path> download(const Release& release,
                                                    const DownloadProgress& progress) const;

    // install
    //
    // Verifies the downloaded `package` again and replaces the program with
    // its executable; the package is deleted either way. On failure the old
    // program stays in place.
    support::Result<void> install(const Release& release,
                                  const std::filesystem::path& package) const;

  private:
    support::Result<void> verify(const Release& release,
                                 const std::filesystem::path& package) const;

    Settings settings_;
};

} // namespace updater
