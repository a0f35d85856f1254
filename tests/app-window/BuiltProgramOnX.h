// The built program as the X server tests start it: forked with a private user
// folder, on the test's display through Qt's X platform, on the virtual keyboard
// by cable; and the small shell and polling helpers those tests share.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/SanitizerSettings.h"

namespace keyloft_window_test {

inline std::string Slurp(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Runs a command and gives its output ("" when it failed).
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

// Polls `done` every `stepMs` until it holds or `ms` have passed.
inline bool Eventually(const std::function<bool()>& done, int ms, int stepMs = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// Starts `program` (the built one, KEYLOFT_PROGRAM, unless given) with `args` on
// `display` as a user does, its user folders under `home`; the virtual keyboard
// logs what it receives to `log` when one is given. Answers the process.
inline pid_t StartBuiltProgram(const std::string& display, const std::filesystem::path& home,
                               const std::filesystem::path& log = {}, std::vector<std::string> args = {},
                               std::string program = {}) {
    if (program.empty()) program = std::getenv("KEYLOFT_PROGRAM");
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("KEYLOFT_SIMULATOR", "cable", 1);
        if (!log.empty()) setenv("KEYLOFT_SIMULATOR_LOG", log.c_str(), 1);
        keyloft::testing::PassSanitizerSettings(home);
        std::vector<char*> argv{program.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status once the process ended within `ms` (-2: ended by a signal);
// -1 while it runs. `pid` becomes -1 once it has ended.
inline int WaitForExit(pid_t& pid, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Ends a started program that is still running.
inline void KillProgram(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace keyloft_window_test
