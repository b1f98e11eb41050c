// croplink-package EXECUTABLE OUT: packs the program into the release package
// that the updater installs.
#include "updater/package.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: croplink-package EXECUTABLE OUT.zip\n");
        return 2;
    }
    auto written = updater::write_package(argv[1], argv[2]);
    if (!written) {
        std::fprintf(stderr, "croplink-package: %s\n", written.error().c_str());
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
