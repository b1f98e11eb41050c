/*
 * Writes the message as one line to standard error, then aborts.
 */
#include "lib/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lib {

void fatal(std::string_view message) {
    std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

} // namespace lib
