/*
 * Joins package name and version into one static string, handed out by reference.
 */
#include "desktop/release.h"

#include <appconfig/identity.h>

namespace desktop {

const std::string& crash_report_release() {
    static const std::string release =
        std::string(appconfig::package_name) + "@" + std::string(appconfig::package_version);
    return release;
}

} // namespace desktop
