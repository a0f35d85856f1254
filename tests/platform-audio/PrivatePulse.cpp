/*
 * Runs a private pulseaudio process for tests in its own temporary folder and points this
 * process's environment at that folder and socket. Start polls pactl until the server answers.
 * PlayTone writes raw float tones and plays them with pacat. The destructor ends the players, then
 * the server, then restores the saved variables and removes the folder. The variables are set
 * before Start, so every spawned child inherits them.
 */
#include "PrivatePulse.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

// Passed to posix_spawnp so children see the variables SetEnv changed.
extern char** environ;

namespace keyloft::testing {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors are opened separately on one log; O_APPEND keeps their writes from
    // overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    // posix_spawnp searches PATH; any nonzero result is reported as pid -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int RunCommand(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed spawn or a child ended by a signal gives -1, which Start's polling treats as not
    // ready.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivatePulse::PrivatePulse(std::vector<std::string> extraModules) : extraModules_(std::move(extraModules)) {
    static std::atomic<int> serial{0};
    // The process id plus a counter keeps folders apart across instances and processes, e.g.
    // keyloft-pulse-4242-0, then keyloft-pulse-4242-1.
    dir_ = fs::temp_directory_path() / ("keyloft-pulse-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir_);
    socket_ = (dir_ / "native").string();
    SetEnv("XDG_RUNTIME_DIR", dir_.string());
    SetEnv("PULSE_RUNTIME_PATH", dir_.string());
    SetEnv("HOME", dir_.string());
    SetEnv("PULSE_SERVER", "unix:" + socket_);
    Start();
}

PrivatePulse::~PrivatePulse() {
    // Players go first and the server next; the folder holding the socket and logs goes last.
    StopPlayers();
    Stop();
    for (const auto& [name, value] : saved_) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void PrivatePulse::SetEnv(const char* name, const std::string& value) {
    // Only the first change saves the old value, so repeated calls still restore the original.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name, value.c_str(), 1);
}

bool PrivatePulse::Start() {
    // --daemonize=no keeps server_ the server's own pid so Stop can signal and reap it;
    // --exit-idle-time=-1 keeps it up with no clients.
    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                      "--use-pid-file=no",
                                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
                                      std::string("--load=module-null-sink sink_name=") + kSink +
                                          " rate=48000 channels=2"};
    for (const std::string& module : extraModules_) args.push_back("--load=" + module);
    server_ = Spawn(args, (dir_ / "server.log").string());
    if (server_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms; on timeout Stop kills the half-started server so Ok() turns false.
    while (RunCommand({"pactl", "info"}) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PrivatePulse::Stop() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        // Resetting to -1 makes a second Stop, such as the destructor's, do nothing.
        server_ = -1;
    }
}

std::string PrivatePulse::SinkState(const std::string& sink) {
    std::FILE* out = popen("pactl list sinks short 2>/dev/null", "r");
    if (!out) return {};
    std::string state;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        const auto name = text.find('\t');
        // Matching the name with its following tab keeps "keyloft_test" from matching
        // "keyloft_test2"; the state is the last tab-separated column.
        if (name == std::string::npos || text.compare(name + 1, sink.size() + 1, sink + "\t") != 0) continue;
        state = text.substr(text.rfind('\t') + 1);
    }
    pclose(out);
    return state;
}

pid_t PrivatePulse::PlayTone(const std::string& sink, float amplitude, double seconds, double hertz) {
    // players_.size() gives each tone its own file.
    const std::string file = (dir_ / ("tone-" + sink + "-" + std::to_string(players_.size()) + ".raw")).string();
    std::ofstream out(file, std::ios::binary);
    // Each frame holds the sample twice (left, right); 3.0 s gives 144000 frames, 1152000 bytes.
    const int frames = static_cast<int>(48000 * seconds);
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hertz * i / 48000.0));
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
    out.close();
    // A failed spawn stores -1, which StopPlayers skips.
    players_.push_back(Spawn({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                              "--device=" + sink, file}));
    return players_.back();
}

void PrivatePulse::StopPlayers() {
    for (pid_t p : players_) {
        if (p <= 0) continue;
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
    }
    players_.clear();
}

}  // namespace keyloft::testing
