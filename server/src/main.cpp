/*
 * Turns the command line into options and runs the server, returning 0 for a lone help flag and 2
 * for options it cannot parse.
 */
#include "sync_server.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << sync_server::usage();
        return 0;
    }
    auto options = sync_server::parse_options(args);
    if (!options) {
        std::cerr << "croplink-sync-server: " << options.error() << "\n" << sync_server::usage();
        return 2;
    }
    return sync_server::run_server(*options);
}
