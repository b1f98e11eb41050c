#pragma once

#include <string>

namespace desktop {

// crash_report_release
//
// The release name of crash reports: package name, "@", package version. Built
// once, on first use; every call gives the same text.
const std::string& crash_report_release();

} // namespace desktop
