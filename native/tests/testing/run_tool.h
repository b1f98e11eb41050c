#pragma once

#include <array>
#include <cstdio>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

// ToolRun
//
// Runs a shell command line, capturing standard output and the exit status.
struct ToolRun {
    std::string output;
    int status = -1;

    // last_line
    //
    // The last non-empty line of standard output.
    std::string last_line() const {
        auto end = output.find_last_not_of('\n');
        if (end == std::string::npos) {
            return "";
        }
        auto start = output.rfind('\n', end);
        return output.substr(start == std::string::npos ? 0 : start + 1,
                             end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
};

inline ToolRun run_tool(const std::string& command_line) {
    ToolRun run;
#ifdef _WIN32
    FILE* pipe = _popen(command_line.c_str(), "rb");
#else
    FILE* pipe = popen(command_line.c_str(), "r");
#endif
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        run.output.append(buf.data(), n);
    }
#ifdef _WIN32
    run.status = _pclose(pipe);
#else
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return run;
}

// shell_quote
//
// One argument quoted for /bin/sh.
inline std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// invoke_command_line
//
// The command line of croplink-invoke with HOME set to `home`.
inline std::string invoke_command_line(const std::string& home, const std::string& command,
                                       const std::string& json_args) {
    return "HOME=" + shell_quote(home) + " XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DOCUMENTS_DIR= " +
           shell_quote(std::string(CROPLINK_BIN_DIR) + "/croplink-invoke") + " " +
           shell_quote(command) + " " + shell_quote(json_args) + " 2>&1";
}
