#pragma once

#include "testing/run_tool.h"

#include <filesystem>
#include <string>

// Other programs' ZIP writers for tests: Python's zipfile (through
// tools/make_zip.py) and 7-Zip.
namespace test_archives {

// python_writer
//
// The command line that packs {src} into {zip} with make_zip.py's `kind`.
inline std::string python_writer(const std::string& kind) {
    return "/usr/bin/python3 " + shell_quote(std::string(CROPLINK_TEST_TOOLS) + "/make_zip.py") +
           " " + kind + " {zip} {src}";
}

// make_archive
//
// Runs `command` inside `src`, with {zip} and {src} standing for the quoted
// archive and folder paths; answers the exit status.
inline int make_archive(std::string command, const std::filesystem::path& src,
                        const std::filesystem::path& zip) {
    for (auto [key, value] : {std::pair{"{zip}", zip.string()}, {"{src}", src.string()}}) {
        if (auto at = command.find(key); at != std::string::npos) {
            command.replace(at, std::string(key).size(), shell_quote(value));
        }
    }
    return run_tool("cd " + shell_quote(src.string()) + " && " + command + " >/dev/null 2>&1")
        .status;
}

} // namespace test_archives
