#pragma once

#include "support/files/path_text.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/windows_command_line.h"

#include <windows.h>

// run_program
//
// Runs `argv` (the program first, UTF-8) with standard output and standard
// error captured together, as a Windows process of its own: no shell stands
// between, so no shell's quoting applies. Carriage returns are dropped.
inline ToolRun run_program(const std::vector<std::string>& argv) {
    ToolRun run;
    std::vector<std::string_view> arguments(argv.begin() + 1, argv.end());
    std::string line = platform::windows_command_line(argv[0], arguments);
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                        static_cast<int>(wide.size()));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        return run;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    bool started = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    CloseHandle(write_end);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(read_end);
    // A Windows program's text output ends its lines in "\r\n".
    std::erase(run.output, '\r');
    return run;
}
#endif

// run_invoke
//
// Runs croplink-invoke COMMAND JSON-ARGS EXTRA... with the folders of `home`:
// on Linux through /bin/sh with HOME set, on Windows (where no variable moves
// the known folders) naming them with --known-folders.
inline ToolRun run_invoke(const TempHome& home, const std::string& command,
                          const std::string& json_args,
                          const std::vector<std::string>& extra = {}) {
#ifdef _WIN32
    auto folders = home.folders();
    std::vector<std::string> argv = {std::string(CROPLINK_BIN_DIR) + "/croplink-invoke.exe",
                                     command,
                                     json_args,
                                     "--known-folders",
                                     support::files::path_text(*folders.documents),
                                     support::files::path_text(*folders.roaming_app_data),
                                     support::files::path_text(*folders.local_app_data)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_program(argv);
#else
    std::string line = invoke_command_line(home.path().string(), command, json_args);
    for (const auto& arg : extra) {
        line += " " + shell_quote(arg);
    }
    return run_tool(line);
#endif
}
