// A private PulseAudio server for tests and benchmarks: started with its own
// folder and socket, anonymous access, and a null sink "keyloft_test" as the
// default output; pacat plays known tones into it and pactl asks it things.
// The process's PULSE_SERVER (and the server's folders) point at it while it
// lives; the variables it changed are put back when it goes.
//
// Ok() is false when no server could be started (pulseaudio and pulseaudio-utils
// missing); the caller decides whether that skips. One thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keyloft::testing {

// Starts a program with its output to `log`; -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log = "/dev/null");
// Runs a program to its end; its exit code, -1 when it did not run or end normally.
int RunCommand(const std::vector<std::string>& args);

class PrivatePulse {
public:
    static constexpr const char* kSink = "keyloft_test";

    // `extraModules`: further modules the server loads ("module-suspend-on-idle
    // timeout=1", say).
    explicit PrivatePulse(std::vector<std::string> extraModules = {});
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    bool Ok() const { return server_ > 0; }
    // Starts the server (again) on the same socket with the same sink; false
    // when it does not answer within 10 s.
    bool Start();
    void Stop();
    const std::filesystem::path& Dir() const { return dir_; }

    // The state column of `pactl list sinks short` for `sink` ("RUNNING",
    // "IDLE", "SUSPENDED"), empty when it is not listed.
    static std::string SinkState(const std::string& sink);
    // Plays `seconds` of a sine of `amplitude` and `hertz` on both channels into
    // `sink`; the player's process id.
    pid_t PlayTone(const std::string& sink, float amplitude, double seconds, double hertz = 750.0);
    // Ends the players started so far.
    void StopPlayers();

private:
    void SetEnv(const char* name, const std::string& value);

    std::filesystem::path dir_;
    std::string socket_;
    std::vector<std::string> extraModules_;
    pid_t server_ = -1;
    std::vector<pid_t> players_;
    std::map<std::string, std::optional<std::string>> saved_;  // variables as they were
};

}  // namespace keyloft::testing
