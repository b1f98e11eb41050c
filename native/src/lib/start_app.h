#pragma once

namespace lib {

// start_app
//
// Sets up the application and runs it; does not come back while it runs.
void start_app();

} // namespace lib
