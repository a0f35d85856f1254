#include "platform/input/KeyboardGrab.h"
#include "platform/input/InputTestSupport.h"
#include "platform/input/KeyTranslation.h"
#include "platform/input/TextPaster.h"

#include "XvfbServer.h"
#include "keys/KeyCodes.h"
#include "keys/MacroRecorder.h"
#include "base/WideString.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace keyloft {
namespace {

using platform::GrabbedKey;
using platform::KeyboardGrab;

TEST(TranslateKernelKey, KeysOfEveryBlock) {
    struct Row { int kernel; bool digits; int vk, scan; bool ext; };
    const Row rows[] = {
        {30, true, 'A', 0x1E, false},  {2, true, '1', 0x02, false},   {28, true, 13, 0x1C, false},
        {96, true, 13, 0x1C, true},    {29, true, 162, 0x1D, false},  {97, true, 163, 0x1D, true},
        {56, true, 164, 0x38, false},  {100, true, 165, 0x38, true},  {125, true, 91, 0x5B, true},
        {71, true, 103, 0x47, false},  {71, false, 36, 0x47, false},  {102, false, 36, 0x47, true},
        {83, false, 46, 0x53, false},  {111, true, 46, 0x53, true},   {74, false, 109, 0x4A, false},
        {98, true, 111, 0x35, true},   {69, true, 144, 0x45, true},   {119, true, 19, 0x45, false},
        {86, true, 226, 0x56, false},  {88, true, 123, 0x58, false},  {183, true, 124, 0x64, false},
        {115, true, 175, 0x30, true},  {140, true, 183, 0x21, true},  {0, true, 0, 0, false},
        {999, true, 0, 0, false},
    };
    for (const Row& r : rows) {
        const auto t = platform::TranslateKernelKey(r.kernel, r.digits);
        EXPECT_EQ(t.virtualKey, r.vk) << r.kernel;
        EXPECT_EQ(t.scanCode, r.scan) << r.kernel;
        EXPECT_EQ(t.extended, r.ext) << r.kernel;
    }
}

// What the kernel reports for each key the keyboard can send: its key code
// (a keyboard usage, or the media function's consumer usage) and the kernel's
// key code for it. Every one must come back as the same key code through the
// virtual key that the recorder stores, so a recorded macro plays that key.
TEST(TranslateKernelKey, EveryKeyOfTheKeyboardIsRecordedAsItself) {
    struct Row { int keyCode; int kernel; };
    const Row rows[] = {
        // Letters, digits, Enter to the non-US backslash key, F keys, editing and
        // arrow keys, the keypad, Application, F13 to F24, modifiers.
        {4, 30}, {5, 48}, {6, 46}, {7, 32}, {8, 18}, {9, 33}, {10, 34}, {11, 35}, {12, 23}, {13, 36},
        {14, 37}, {15, 38}, {16, 50}, {17, 49}, {18, 24}, {19, 25}, {20, 16}, {21, 19}, {22, 31},
        {23, 20}, {24, 22}, {25, 47}, {26, 17}, {27, 45}, {28, 21}, {29, 44}, {30, 2}, {31, 3},
        {32, 4}, {33, 5}, {34, 6}, {35, 7}, {36, 8}, {37, 9}, {38, 10}, {39, 11}, {40, 28}, {41, 1},
        {42, 14}, {43, 15}, {44, 57}, {45, 12}, {46, 13}, {47, 26}, {48, 27}, {49, 43}, {51, 39},
        {52, 40}, {53, 41}, {54, 51}, {55, 52}, {56, 53}, {57, 58}, {58, 59}, {59, 60}, {60, 61},
        {61, 62}, {62, 63}, {63, 64}, {64, 65}, {65, 66}, {66, 67}, {67, 68}, {68, 87}, {69, 88},
        {70, 99}, {71, 70}, {72, 119}, {73, 110}, {74, 102}, {75, 104}, {76, 111}, {77, 107},
        {78, 109}, {79, 106}, {80, 105}, {81, 108}, {82, 103}, {83, 69}, {84, 98}, {85, 55},
        {86, 74}, {87, 78}, {88, 96}, {89, 79}, {90, 80}, {91, 81}, {92, 75}, {93, 76}, {94, 77},
        {95, 71}, {96, 72}, {97, 73}, {98, 82}, {99, 83}, {100, 86}, {101, 127}, {104, 183},
        {105, 184}, {106, 185}, {107, 186}, {108, 187}, {109, 188}, {110, 189}, {111, 190},
        {112, 191}, {113, 192}, {114, 193}, {115, 194}, {224, 29}, {225, 42}, {226, 56}, {227, 125},
        {228, 97}, {229, 54}, {230, 100}, {231, 126},
        // Media functions: media player, volume down and up, mute, stop, previous,
        // play, next, mail, home page, calculator, back, forward, browser stop,
        // refresh, search, favourites, my computer.
        {232, 171}, {233, 114}, {234, 115}, {235, 113}, {236, 166}, {237, 165}, {238, 164},
        {239, 163}, {240, 155}, {241, 172}, {242, 140}, {243, 158}, {244, 159}, {245, 128},
        {246, 173}, {247, 217}, {248, 156}, {249, 144},
        // The Japanese keys that have key codes of their own.
        {136, 93}, {137, 124}, {138, 92}, {139, 94},
    };
    for (const Row& r : rows) {
        const auto t = platform::TranslateKernelKey(r.kernel, true);
        EXPECT_NE(t.virtualKey, 0) << "key code " << r.keyCode << " (kernel " << r.kernel << ") is dropped";
        const int stored = NormalizeRecordedKey({0x100, t.virtualKey, t.scanCode, t.extended ? 1 : 0, 0});
        EXPECT_EQ(VirtualKeyToKeyCode(stored), r.keyCode) << "kernel " << r.kernel << " vk " << stored;
    }
    // Keys without a key code are still recorded, under the virtual key that
    // names them: Sleep, keypad equals, the ABNT2 keys /? and keypad ".".
    const std::pair<int, int> named[] = {{142, 95}, {117, 146}, {89, 193}, {121, 194}};
    for (const auto& [kernel, vk] : named) EXPECT_EQ(platform::TranslateKernelKey(kernel, true).virtualKey, vk) << kernel;
}

struct Collector {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<GrabbedKey> keys;
    void operator()(const GrabbedKey& k) {
        std::lock_guard lock(mutex);
        keys.push_back(k);
        cv.notify_all();
    }
    std::vector<GrabbedKey> WaitUntilLast(int message, int vk) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(5), [&] {
            return !keys.empty() && keys.back().message == message && keys.back().virtualKey == vk;
        });
        return keys;
    }
};

class KeyboardGrabX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (server_.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
        input_ = std::make_unique<platform::testing::SyntheticKeyboard>(server_.display());
        if (!input_->ok()) GTEST_SKIP() << "cannot connect to " << server_.display();
    }
    void Key(const char* sym, bool press) { input_->Key(sym, press); }
    // Polls `done` for up to 3 s.
    static bool PumpFor(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            usleep(10 * 1000);
        }
        return done();
    }

    test::XvfbServer server_;
    std::unique_ptr<platform::testing::SyntheticKeyboard> input_;
};

TEST_F(KeyboardGrabX11, RealKeysArriveTranslatedAndFeedTheRecorder) {
    Collector got;
    KeyboardGrab grab;
    ASSERT_TRUE(grab.Start([&](const GrabbedKey& k) { got(k); }, {}, server_.display()));
    // another client cannot take the keyboard while we hold it
    KeyboardGrab second;
    EXPECT_FALSE(second.Start([](const GrabbedKey&) {}, {}, server_.display()));

    Key("a", true);
    usleep(900 * 1000);  // held past the repeat delay: the server repeats the press
    Key("a", false);
    Key("KP_Home", true);  // keypad 7 with Num Lock off
    Key("KP_Home", false);
    Key("Control_R", true);
    Key("Control_R", false);
    Key("Alt_L", true);
    Key("Tab", true);
    Key("Tab", false);
    Key("Alt_L", false);
    const auto keys = got.WaitUntilLast(0x105, 164);
    // The held A repeats as presses only; what follows arrives once each.
    std::size_t repeats = 0;
    while (repeats < keys.size() && keys[repeats].message == 0x100 && keys[repeats].virtualKey == 'A') ++repeats;
    EXPECT_GE(repeats, 2u);
    ASSERT_EQ(keys.size(), repeats + 9);
    struct Expect { int message, vk, scan, flags; };
    const Expect expected[] = {
        {0x100, 'A', 0x1E, 0}, {0x101, 'A', 0x1E, 0}, {0x100, 36, 0x47, 0},
        {0x101, 36, 0x47, 0},  {0x100, 163, 0x1D, 1}, {0x101, 163, 0x1D, 1},
        {0x104, 164, 0x38, 0}, {0x104, 9, 0x0F, 0},   {0x105, 9, 0x0F, 0},
        {0x105, 164, 0x38, 0},
    };
    for (std::size_t i = 0; i < 10; ++i) {
        const GrabbedKey& k = keys[i == 0 ? 0 : repeats + i - 1];
        EXPECT_EQ(k.message, expected[i].message) << i;
        EXPECT_EQ(k.virtualKey, expected[i].vk) << i;
        EXPECT_EQ(k.scanCode, expected[i].scan) << i;
        EXPECT_EQ(k.flags, expected[i].flags) << i;
    }
    EXPECT_GE(keys.back().timeMs, keys.front().timeMs);
    // synthetic events take the same road
    grab.Feed({0x100, 'Q', 0x10, 0, 1});
    EXPECT_EQ(got.WaitUntilLast(0x100, 'Q').size(), keys.size() + 1);
    grab.Stop();
    EXPECT_FALSE(grab.Running());

    // The same events recorded: the repeat is dropped, keypad 7 stays keypad 7.
    MacroRecorder recorder;
    ASSERT_TRUE(recorder.Start({}, 0, 80, kDelayNone, 0));
    for (const auto& k : keys) recorder.Feed({k.message, k.virtualKey, k.scanCode, k.flags, k.timeMs});
    std::vector<int> values;
    for (const auto& s : recorder.Stop()) values.push_back(s.value);
    EXPECT_EQ(values, (std::vector<int>{'A', 'A', 103, 103, 163, 163, 164, 9, 9, 164}));
    EXPECT_EQ(recorder.Actions(), 10);

    // once released, the keyboard can be grabbed again
    EXPECT_TRUE(second.Start([](const GrabbedKey&) {}, {}, server_.display()));
}

// The program's window is minimised or hidden to the tray while it records:
// the grab must hold, and the keys must not reach the program that has the
// focus (a second client that counts what it receives).
TEST_F(KeyboardGrabX11, TheGrabHoldsWhenTheProgramsWindowIsUnmapped) {
    platform::testing::FocusedClient program(server_.display()), other(server_.display());
    ASSERT_TRUE(program.ok() && other.ok());
    program.Map();
    other.Map();
    other.Focus();
    Key("x", true);  // before the grab the focused client gets the keys
    Key("x", false);
    ASSERT_TRUE(PumpFor([&] { return other.Presses() == 1; }));
    Collector got;
    KeyboardGrab grab;
    ASSERT_TRUE(grab.Start([&](const GrabbedKey& k) { got(k); }, {}, server_.display()));
    program.Unmap();
    usleep(100 * 1000);
    Key("b", true);
    Key("b", false);
    const auto keys = got.WaitUntilLast(0x101, 'B');
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().virtualKey, 'B');
    EXPECT_EQ(other.Presses(), 1) << "a key reached the focused client while recording";
    grab.Stop();
    Key("y", true);
    Key("y", false);
    EXPECT_TRUE(PumpFor([&] { return other.Presses() == 2; })) << "the keys come back after the grab";
}

// Caps Lock and Num Lock pressed while recording are recorded, but the session
// keeps the lock state it had: the next "a" typed elsewhere is still "a".
TEST_F(KeyboardGrabX11, LocksPressedWhileRecordingAreRestored) {
    const unsigned before = platform::testing::LockedModifiers(server_.display());
    Collector got;
    KeyboardGrab grab;
    ASSERT_TRUE(grab.Start([&](const GrabbedKey& k) { got(k); }, {}, server_.display()));
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        Key(lock, true);
        Key(lock, false);
    }
    const auto keys = got.WaitUntilLast(0x101, 144);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].virtualKey, 20);
    EXPECT_NE(platform::testing::LockedModifiers(server_.display()), before) << "the server did lock meanwhile";
    grab.Stop();
    EXPECT_EQ(platform::testing::LockedModifiers(server_.display()), before);
}

TEST_F(KeyboardGrabX11, ALostServerEndsTheGrabNotTheProgram) {
    Collector got;
    std::atomic<int> ended{0};
    KeyboardGrab grab;
    {
#if defined(__SANITIZE_ADDRESS__)
        // A connection that broke is never closed (Xlib would block), so what
        // Xlib allocated for it stays behind on purpose.
        __lsan::ScopedDisabler keep;
#endif
        ASSERT_TRUE(grab.Start([&](const GrabbedKey& k) { got(k); }, [&] { ++ended; }, server_.display()));
    }
    input_.reset();
    server_.Stop();
    for (int i = 0; i < 300 && ended == 0; ++i) usleep(10 * 1000);
    EXPECT_EQ(ended, 1) << "the owner is told that the grab has ended";
    grab.Stop();
    EXPECT_FALSE(grab.Running());
    EXPECT_TRUE(got.keys.empty());
    EXPECT_EQ(ended, 1);
}

TEST(KeyboardGrab, WithoutADisplayStartFails) {
    KeyboardGrab grab;
    EXPECT_FALSE(grab.Start([](const GrabbedKey&) {}, {}, ":65000"));
    EXPECT_FALSE(grab.Running());
}

// The text function: while Ctrl+V is held another program can read the text
// from our clipboard, offered with the hint that tells clipboard histories to
// skip it; after the grace period the clipboard holds what it held before
// (`before`: another program's copy, or nothing). The Qt application runs in
// a child process that ends before its X server does (Qt ends any process
// whose display goes away).
int PasteInChild(const std::string& display, const std::string& before) {
    auto fail = [](const char* what) {
        std::fprintf(stderr, "paste check failed: %s\n", what);
        return 1;
    };
    if (!platform::testing::EnsureQtOnDisplay(display)) return fail("no Qt application");
    Collector got;
    KeyboardGrab grab;
    if (!grab.Start([&](const GrabbedKey& k) { got(k); }, {}, display)) return fail("grab");
    if (!platform::PasteText(L"Grüße, 世界")) return fail("PasteText");
    const auto keys = got.WaitUntilLast(0x101, 162);
    std::vector<std::pair<int, int>> seen;
    for (const auto& k : keys) seen.emplace_back(k.message, k.virtualKey);
    if (seen != std::vector<std::pair<int, int>>{{0x100, 162}, {0x100, 'V'}, {0x101, 'V'}, {0x101, 162}})
        return fail("Ctrl+V keys");
    grab.Stop();
    // a paste request that comes after the keys still gets the text
    if (platform::testing::ReadClipboardAsPeer(display, 2000) != L"Grüße, 世界") return fail("served text");
    const auto targets = platform::testing::ReadClipboardTargetsAsPeer(display, 2000);
    if (std::find(targets.begin(), targets.end(), "x-kde-passwordManagerHint") == targets.end())
        return fail("no password-manager hint among the offered types");
    if (platform::testing::ReadClipboardTargetAsPeer(display, "x-kde-passwordManagerHint", 2000) != "secret")
        return fail("the hint is not \"secret\"");
    platform::testing::RunQtEvents(platform::kPasteClearAfterMs + 300);
    if (platform::testing::ReadClipboardAsPeer(display, 500) != Utf8ToWide(before))
        return fail(before.empty() ? "clipboard not cleared" : "the earlier copy did not come back");
    if (platform::PasteText(L"")) return fail("empty text pasted");
    return 0;
}

void ExpectChildSucceeds(pid_t child) {
    int status = 0;
    for (int waited = 0; waited < 300 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the paste check did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KeyboardGrabX11, PastedTextIsServedAsSecretThenTheClipboardIsGivenBack) {
    // Nothing on the clipboard before: it is emptied afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(PasteInChild(server_.display(), ""));
    ExpectChildSucceeds(child);

    // Another program's copy on the clipboard before: it comes back.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        close(ready[0]);
        _exit(platform::testing::ServeClipboardAsPeer(server_.display(), "copied earlier", 15000, ready[1]) ? 0 : 1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other program could not take the clipboard";
    close(ready[0]);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(PasteInChild(server_.display(), "copied earlier"));
    ExpectChildSucceeds(child);
    int status = 0;
    waitpid(owner, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the paste did not take the clipboard over";
}

}  // namespace
}  // namespace keyloft
