#include "crash_report/demangle.h"

#include <cstdlib>
#include <cxxabi.h>

namespace crash_report {

std::string demangle(const char* symbol) {
    int status = 0;
    char* name = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : symbol;
    std::free(name);
    return out;
}

} // namespace crash_report
