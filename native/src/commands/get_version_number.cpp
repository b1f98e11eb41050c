#include "commands/get_version_number.h"

#include <appconfig/identity.h>

namespace commands {

std::string get_version_number(const app::AppHandle&) {
    return std::string(appconfig::package_version);
}

} // namespace commands
