/*
 * Runs an update in three separate steps that the caller links: check finds a release, download
 * stages and verifies its package, and install verifies that package again and swaps the program.
 * The `Release` from check must be passed on to the other two, since it carries the address, the
 * signature and the version text. The steps share only the settings; the package itself travels as
 * a path. Each step answers its failure as text, and a package that fails verification is deleted.
 */
#include "updater/updater.h"

#include "updater/install.h"
#include "updater/minisign.h"
#include "updater/staging.h"

#include <cstdio>
#include <unistd.h>

namespace updater {

support::Result<std::optional<Release>> Updater::check() const {
    if (settings_.endpoint.empty()) {
        return std::optional<Release>();
    }
    auto manifest = fetch_text(settings_.endpoint, settings_.transport, max_manifest_size);
    if (!manifest) {
        return support::fail(manifest.error());
    }
    return newer_release(*manifest, settings_.current_version, settings_.target);
}

support::Result<void> Updater::verify(const Release& release,
                                      const std::filesystem::path& package) const {
    // Key and signature are parsed anew on each call, so a malformed build setting shows up as a
    // failed verification, not at start-up.
    auto key = minisign::public_key_from_setting(settings_.public_key);
    if (!key) {
        return support::fail(key.error());
    }
    auto signature = minisign::parse_signature(release.signature);
    if (!signature) {
        return support::fail(signature.error());
    }
    return minisign::verify_file(package, *key, *signature);
}

support::Result<std::filesystem::path> Updater::download(const Release& release,
                                                         const DownloadProgress& progress) const {
    // This also deletes a package that an earlier call staged for the same program, so a path
    // answered before is no longer valid.
    remove_staging_files(settings_.executable);
    auto staged = create_staging_file(settings_.executable, "update");
    if (!staged) {
        return support::fail("cannot download the update: " + staged.error());
    }
    auto downloaded =
        download_to(release.url, settings_.transport, staged->fd, max_package_size, progress);
    // Closed before any result is looked at, so that no path leaks the descriptor. Some write
    // errors are reported only by close, which is why its failure also rejects the package.
    bool closed = close(staged->fd) == 0;
    auto refuse = [&](const std::string& text) {
        std::remove(staged->path.c_str());
        return support::fail(text);
    };
    if (!downloaded) {
        return refuse(downloaded.error());
    }
    if (!closed) {
        return refuse("cannot write the downloaded package " + staged->path.string());
    }
    if (auto verified = verify(release, staged->path); !verified) {
        return refuse("refusing the update " + release.version_text + ": " + verified.error());
    }
    return staged->path;
}

support::Result<void> Updater::install(const Release& release,
                                       const std::filesystem::path& package) const {
    // Time may pass between download and install, and the file on disk may have changed since the
    // first check.
    auto verified = verify(release, package);
    if (!verified) {
        std::remove(package.c_str());
        return support::fail("refusing the update " + release.version_text + ": " +
                             verified.error());
    }
    auto replaced = replace_executable(package, settings_.executable);
    // Deleted only after the replacement, which reads from it; the outcome is kept in `replaced`
    // so the deletion cannot hide it.
    std::remove(package.c_str());
    return replaced;
}

} // namespace updater
