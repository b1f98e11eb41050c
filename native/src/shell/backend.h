#pragma once

#include "common/result/result.h"
#include "shell/application.h"

#include <memory>

namespace shell {

// create_application
//
// The application of the backend this program is built with (GTK 3 +
// WebKitGTK 4.1 on Linux). Fails when it cannot reach the display.
support::Result<std::unique_ptr<Application>> create_application(ApplicationOptions options);

} // namespace shell
