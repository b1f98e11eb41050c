#pragma once

#include <appconfig/identity.h>
#include <string>

// The app's version as tests expect to see it: from the generated identity
// header, so a new version needs no test edits.
namespace test_identity {

// "croplink-25@<version>", the release name of crash reports.
inline std::string release() {
    return std::string(appconfig::package_name) + "@" + std::string(appconfig::package_version);
}

// The version as a JSON string: "\"<version>\"".
inline std::string version_json() {
    return "\"" + std::string(appconfig::package_version) + "\"";
}

} // namespace test_identity
