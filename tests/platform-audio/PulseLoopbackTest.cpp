// Runs the PulseAudio loopback capture against a private server: one started by
// the test with its own runtime folder and socket, a null sink as the default
// output, and pacat playing a known tone into it. Skips, saying why, only where
// no server can be started.
#include "lighting/Visualizer.h"
#include "platform-audio/PrivatePulse.h"
#include "platform/audio/LoopbackAudio.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace keyloft {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::RunCommand;

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class PulseServer : public ::testing::Test {
protected:
    void SetUp() override {
        pulse_ = std::make_unique<testing::PrivatePulse>(ExtraModules());
        if (!pulse_->Ok()) {
            GTEST_SKIP() << "no PulseAudio server could be started (pulseaudio and pactl from "
                            "pulseaudio and pulseaudio-utils are needed)";
        }
    }
    void TearDown() override { pulse_.reset(); }

    // Modules loaded beside the socket and the null sink.
    virtual std::vector<std::string> ExtraModules() const { return {}; }

    // Starts the server (again) on the same socket with the same sink.
    bool Start() { return pulse_->Start(); }
    void Stop() { pulse_->Stop(); }
    static std::string SinkState(const std::string& sink) { return testing::PrivatePulse::SinkState(sink); }
    // Plays `seconds` of a sine of `amplitude` on both channels into `sink`.
    pid_t PlayTone(const std::string& sink, float amplitude, double seconds) {
        return pulse_->PlayTone(sink, amplitude, seconds);
    }

    std::unique_ptr<testing::PrivatePulse> pulse_;
};

// Root mean square of what the stream delivers within `limit`, over at least `want` frames.
double CaptureRms(platform::AudioCaptureStream& stream, std::uint32_t want, std::chrono::milliseconds limit,
                  std::uint32_t* channels = nullptr) {
    double squares = 0;
    std::uint64_t count = 0, frames = 0;
    WaitFor([&] {
        platform::AudioPacket p;
        while (stream.GetBuffer(p) && p.frames > 0) {
            if (channels) *channels = p.channels;
            for (std::uint64_t i = 0; i < std::uint64_t{p.frames} * p.channels; ++i) {
                squares += p.data[i] * p.data[i];
                ++count;
            }
            frames += p.frames;
            stream.ReleaseBuffer();
        }
        return frames >= want;
    }, limit);
    return count ? std::sqrt(squares / count) : -1.0;
}

TEST_F(PulseServer, CapturesWhatTheDefaultSinkPlaysAsFloatFrames) {
    auto endpoints = platform::CreatePulseAudioEndpoints();
    ASSERT_EQ(endpoints->DefaultOutput(), "keyloft_test");
    auto stream = endpoints->OpenLoopback(endpoints->DefaultOutput(), false);
    ASSERT_NE(stream, nullptr);

    // Nothing plays: the monitor delivers silence.
    std::uint32_t channels = 0;
    const double quiet = CaptureRms(*stream, 4800, 3s, &channels);
    EXPECT_EQ(channels, 2u);
    EXPECT_GE(quiet, 0.0);
    EXPECT_LT(quiet, 1e-4);

    // A sine of amplitude 0.5 has a root mean square of 0.354.
    PlayTone("keyloft_test", 0.5f, 3.0);
    const bool heard = WaitFor([&] { return CaptureRms(*stream, 2400, 1s) > 0.3; }, 5s);
    EXPECT_TRUE(heard);
    const double loud = CaptureRms(*stream, 9600, 2s);
    EXPECT_NEAR(loud, 0.354, 0.03);
}

TEST_F(PulseServer, VisualizerFollowsTheDefaultSinkWhenItChanges) {
    Visualizer visualizer(platform::CreatePulseAudioEndpoints());
    visualizer.Initialize();
    ASSERT_TRUE(visualizer.Capturing());
    visualizer.SetActive(true);
    visualizer.StartThread();

    ASSERT_EQ(RunCommand({"pactl", "load-module", "module-null-sink", "sink_name=second", "rate=48000", "channels=2"}), 0);
    ASSERT_EQ(RunCommand({"pactl", "set-default-sink", "second"}), 0);
    // The tone plays only into the new default: the level can rise only once the
    // capture has moved there without anyone asking.
    PlayTone("second", 0.8f, 6.0);
    EXPECT_TRUE(WaitFor([&] { return visualizer.Level() > 20.0f; }, 5s)) << "level " << visualizer.Level();
}

// The sound server stops while music plays (it crashed, the user restarted it):
// the keys must not go on dancing to the sound that stopped, and the capture
// must come back by itself with the server.
TEST_F(PulseServer, LevelFallsWhenTheServerStopsAndFollowsItWhenItReturns) {
    Visualizer visualizer(platform::CreatePulseAudioEndpoints());
    visualizer.Initialize();
    visualizer.SetActive(true);
    visualizer.StartThread();
    PlayTone("keyloft_test", 0.8f, 10.0);
    ASSERT_TRUE(WaitFor([&] { return visualizer.Level() > 20.0f; }, 5s)) << "level " << visualizer.Level();

    Stop();
    EXPECT_TRUE(WaitFor([&] { return visualizer.Level() <= 5.0f; }, 2s)) << "level " << visualizer.Level();
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(visualizer.Level(), 5.0f) << "the level rose again with no server";

    ASSERT_TRUE(Start());
    PlayTone("keyloft_test", 0.8f, 15.0);
    EXPECT_TRUE(WaitFor([&] { return visualizer.Level() > 20.0f; }, 12s))
        << "no sound after the server came back; level " << visualizer.Level();
}

// A steady tone keeps a steady level: sound arrives in 10 ms pieces and the
// analysis steps every 15 ms, so a step that finds nothing (and takes it for
// silence) would show as a dip of a fifth or more.
TEST_F(PulseServer, SteadyToneKeepsASteadyLevel) {
    Visualizer visualizer(platform::CreatePulseAudioEndpoints());
    visualizer.Initialize();
    visualizer.SetActive(true);
    visualizer.StartThread();
    PlayTone("keyloft_test", 0.5f, 8.0);
    ASSERT_TRUE(WaitFor([&] { return visualizer.Level() > 20.0f; }, 5s)) << "level " << visualizer.Level();
    std::this_thread::sleep_for(500ms);
    std::vector<float> levels;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        levels.push_back(visualizer.Level());
        std::this_thread::sleep_for(5ms);
    }
    std::vector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    std::printf("steady tone: level median %.1f, lowest %.1f over %zu reads\n", median, sorted.front(),
                levels.size());
    EXPECT_GT(sorted.front(), 0.75f * median);
}

// Context switches (voluntary and not) of the threads of this process that are
// not in `excluded`, summed.
std::uint64_t ContextSwitches(const std::set<std::string>& excluded) {
    std::uint64_t total = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        if (excluded.count(task.path().filename().string())) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

std::set<std::string> CurrentThreads() {
    std::set<std::string> ids;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) ids.insert(task.path().filename().string());
    return ids;
}

// Wake-ups a second, over `span`, of the threads that were not there at `before`
// (the test's own thread sleeps through it; a sanitizer's helper thread is not
// ours).
double WakeupsPerSecond(const std::set<std::string>& before, std::chrono::milliseconds span) {
    const std::uint64_t start = ContextSwitches(before);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const std::uint64_t end = ContextSwitches(before);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return static_cast<double>(end - start) / seconds;
}

class PulseServerSuspendingIdleSinks : public PulseServer {
protected:
    std::vector<std::string> ExtraModules() const override { return {"module-suspend-on-idle timeout=1"}; }
};

// While no music mode is shown the capture must neither keep the sound card
// awake nor wake the process for sound nobody looks at.
TEST_F(PulseServerSuspendingIdleSinks, InactiveVisualizerLetsTheSinkSuspendAndTheProcessSleep) {
    const std::set<std::string> before = CurrentThreads();
    Visualizer visualizer(platform::CreatePulseAudioEndpoints());
    visualizer.Initialize();
    visualizer.StartThread();  // inactive, as the controller leaves it until a music mode is shown
    ASSERT_TRUE(visualizer.Capturing());

    EXPECT_TRUE(WaitFor([] { return SinkState("keyloft_test") == "SUSPENDED"; }, 8s))
        << "sink state " << SinkState("keyloft_test");
    const double idle = WakeupsPerSecond(before, 3s);
    const double process = WakeupsPerSecond({}, 3s);  // this thread's own wake-up included
    std::printf("inactive visualizer: %.2f wake-ups a second (whole process %.2f)\n", idle, process);
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer starts a helper thread of its own together with the
    // first thread the test makes; it wakes ten times a second and is not ours.
    (void)idle;
#else
    EXPECT_LT(idle, 2.0);
#endif

    // A music mode is shown: the capture runs again and follows the sound.
    visualizer.SetActive(true);
    const pid_t player = PlayTone("keyloft_test", 0.8f, 20.0);
    EXPECT_TRUE(WaitFor([&] { return visualizer.Level() > 20.0f; }, 5s)) << "level " << visualizer.Level();
    const double active = WakeupsPerSecond(before, 1s);
    std::printf("active visualizer: %.2f wake-ups a second\n", active);
    EXPECT_GT(active, 30.0);  // the analysis alone steps 66 times a second

    // Hidden again while the sound stops: the sink goes back to sleep.
    kill(player, SIGTERM);
    visualizer.SetActive(false);
    EXPECT_TRUE(WaitFor([] { return SinkState("keyloft_test") == "SUSPENDED"; }, 8s))
        << "sink state " << SinkState("keyloft_test");
}

TEST(PulseWithoutServer, ReportsNoOutputAndLetsTheLevelFall) {
    const std::string dir = fs::temp_directory_path() / ("keyloft-nopulse-" + std::to_string(getpid()));
    setenv("PULSE_SERVER", ("unix:" + dir + "/none").c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto endpoints = platform::CreatePulseAudioEndpoints();
    EXPECT_EQ(endpoints->DefaultOutput(), "");
    EXPECT_EQ(endpoints->OpenLoopback("anything", false), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // a missing server fails fast

    Visualizer visualizer(std::move(endpoints));
    visualizer.Initialize();
    EXPECT_FALSE(visualizer.Capturing());
    for (int i = 0; i < 3; ++i) visualizer.Analyse();
    EXPECT_EQ(visualizer.Level(), 0.0f);
    unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace keyloft
