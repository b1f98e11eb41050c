#pragma once

#include <string>

namespace crash_report {

// demangle
//
// The readable form of a C++ symbol or type name (unchanged when it has none).
std::string demangle(const char* symbol);

} // namespace crash_report
