// The lighting page's live colours against real sources: a music mode fed by a
// tone played into a private PulseAudio server's null sink, and the screen
// colour sync on a private Xvfb showing a known picture. What the virtual
// keyboard received as frames, and what the keyboard view shows, is compared
// with the sound and the picture.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "LightingWindowFixture.h"
#include "MComboBox.h"
#include "lighting/LightingSender.h"
#include "lighting/MusicEffects.h"
#include "platform-audio/PrivatePulse.h"
#include "platform/screen/testing/XvfbScreen.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;

constexpr int kMusicMode = 25;
constexpr int kScreenMode = 26;

// The eight zone colours (COLORREF, zone 0 first) of the last eight-colour frame
// the keyboard received; none while it received none.
std::optional<std::array<std::uint32_t, 8>> LastZones(devicesim::ScopedVirtualKeyboard& kb) {
    const devicesim::ColourFrame f = kb->State().lastColourFrame;
    if (f.chunks < 1 || f.data.size() < 24) return std::nullopt;
    std::array<std::uint32_t, 8> zones{};
    // The stream runs from zone 7 down to zone 0, each red, green, blue.
    for (int z = 0; z < 8; ++z) {
        const std::size_t at = static_cast<std::size_t>(3 * (7 - z));
        zones[z] = f.data[at] | f.data[at + 1] << 8 | f.data[at + 2] << 16;
    }
    return zones;
}

int LitZones(const std::array<std::uint32_t, 8>& zones) {
    int lit = 0;
    for (std::uint32_t z : zones) lit += z != 0 ? 1 : 0;
    return lit;
}

// The rainbow meter lights zones 0 to n - 1 in hues 45 degrees apart.
bool IsRainbowMeter(const std::array<std::uint32_t, 8>& zones) {
    const int lit = LitZones(zones);
    for (int z = 0; z < 8; ++z)
        if (zones[z] != (z < lit ? HueColour(45 * z) : 0u)) return false;
    return true;
}

class LightingStreams : public LightingWindow {
protected:
    // The keyboard view's colours of the key matrix's keys against the zones.
    void ExpectViewShows(const std::array<std::uint32_t, 8>& zones) {
        const DeviceDescription& d = dialog->Description();
        const int columns = d.Picture().columnCount;
        int checked = 0;
        for (int r = 0; r < d.Picture().rowCount; ++r)
            for (int c = 0; c < columns; ++c) {
                const int code = d.Matrix()[r][c];
                if (code == 0xFF) continue;
                EXPECT_EQ(LightView()->GetKeyColor(static_cast<TesselUI::DWORD>(code)), zones[ZoneOfColumn(c, columns)])
                    << "key " << code << " at column " << c;
                ++checked;
            }
        EXPECT_GT(checked, 50);
    }
};

// A tone played into the default output lights the rainbow meter; the frames go
// dark when the tone stops; when the user makes another output the default, the
// capture follows it and its tone lights the keys again.
TEST_F(LightingStreams, MusicFramesFollowATestTone) {
    keyloft::testing::PrivatePulse pulse;
    if (!pulse.Ok()) GTEST_SKIP() << "no PulseAudio server could be started (pulseaudio, pulseaudio-utils)";
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    ChooseMode(kMusicMode);
    auto* effect = dialog->Get<TesselUI::MComboBox>(132);
    effect->SetCurSel(0);  // the rainbow meter
    dialog->OnMessage(132, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(dialog->Model().lightingMode, kMusicMode);

    // Silence: frames come, all dark.
    ASSERT_TRUE(PumpUntil([&] { return LastZones(kb).has_value(); }, 20000));
    tesseltest::PumpFor(200);
    EXPECT_EQ(LitZones(*LastZones(kb)), 0);

    // The tone: lit zones in the rainbow meter's colours, on the view's keys too.
    pulse.PlayTone(keyloft::testing::PrivatePulse::kSink, 0.8f, 20.0);
    ASSERT_TRUE(PumpUntil([&] { return LitZones(LastZones(kb).value_or(std::array<std::uint32_t, 8>{})) >= 2; }, 20000));
    const auto lit = *LastZones(kb);
    EXPECT_TRUE(IsRainbowMeter(lit));
    // The view follows the frames: stopped between two, it shows the last one.
    dialog->StopWorker();
    tesseltest::PumpFor(50);
    const auto last = *LastZones(kb);
    EXPECT_GE(LitZones(last), 2);
    ExpectViewShows(last);
    SavePage("lighting-music-tone");
    dialog.reset();
    ProfileStore::Instance().Close();

    // Again, for the tone's end and a change of the default output.
    OpenOnLightingPage();
    ChooseMode(kMusicMode);
    ASSERT_TRUE(PumpUntil([&] { return LitZones(LastZones(kb).value_or(std::array<std::uint32_t, 8>{})) >= 2; }, 20000));
    pulse.StopPlayers();
    EXPECT_TRUE(PumpUntil([&] { return LastZones(kb) && LitZones(*LastZones(kb)) == 0; }, 20000))
        << "the keys stayed lit after the tone";
    ASSERT_EQ(keyloft::testing::RunCommand({"pactl", "load-module", "module-null-sink", "sink_name=second", "rate=48000",
                                   "channels=2"}),
              0);
    ASSERT_EQ(keyloft::testing::RunCommand({"pactl", "set-default-sink", "second"}), 0);
    // Played only into the new default: the keys can light only once the capture
    // moved there by itself.
    pulse.PlayTone("second", 0.8f, 20.0);
    EXPECT_TRUE(PumpUntil([&] { return LitZones(LastZones(kb).value_or(std::array<std::uint32_t, 8>{})) >= 2; }, 20000))
        << "no light from the new default output";
}

// The screen shows 18 x 6 blocks of known colours: every key of the layout's
// matrix takes the colour of its block, in the live frames the keyboard
// receives and in the keyboard view; a new picture follows.
TEST_F(LightingStreams, ScreenSyncShowsTheBlocksOfAKnownPicture) {
    constexpr int kWidth = 1920, kHeight = 1080;
    keyloft::testing::XvfbScreen screen(kWidth, kHeight);
    if (screen.Display().empty()) GTEST_SKIP() << "Xvfb could not be started (package xvfb)";
    // Block edges fall between the pixels that the 480 x 270 sampling keeps.
    auto edgeX = [](int c) { return (480 * c / 18) * kWidth / 480; };
    auto edgeY = [](int r) { return (270 * r / 6) * kHeight / 270; };
    auto block = [](int c, int r) { return static_cast<std::uint32_t>((255 - 14 * c) << 16 | (30 + 45 * r) << 8 | (7 * c + 11 * r)); };
    ASSERT_TRUE(screen.ShowBlocks(18, 6, edgeX, edgeY, block));
    const char* before = std::getenv("DISPLAY");
    const std::string saved = before ? before : "";
    setenv("DISPLAY", screen.Display().c_str(), 1);

    for (const LinkCase& link : kLinks) {
        SCOPED_TRACE(link.name);
        devicesim::ScopedVirtualKeyboard kb(link.setup());
        OpenOnLightingPage();
        ASSERT_FALSE(HasFatalFailure());
        const DeviceDescription& d = dialog->Description();
        const int rows = d.Picture().rowCount, columns = d.Picture().columnCount;
        ASSERT_EQ(rows, 6);
        // What each key of the matrix shows: its block; columns past the picture
        // repeat the last pixel read, (17, 5).
        auto expected = [&](int c, int r) {
            const std::uint32_t rgb = c < 18 ? block(c, r) : block(17, 5);
            return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        };
        ChooseMode(kScreenMode);
        const int seen = kb->State().completeLiveFrames;
        ASSERT_TRUE(PumpUntil([&] { return kb->State().completeLiveFrames >= seen + 3; }, 20000));
        EXPECT_EQ(kb->State().arms, 1) << "armed once before the stream";
        // A whole frame (the next one may be on its way meanwhile).
        devicesim::ColourFrame frame;
        ASSERT_TRUE(PumpUntil([&] {
            frame = kb->State().lastColourFrame;
            return frame.complete;
        }, 20000));
        const int carried = link.framing == Framing::A ? 108 : 112;
        ASSERT_EQ(frame.data.size(), static_cast<std::size_t>(link.framing == Framing::A ? 324 : 336));
        int keys = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int code = d.Matrix()[r][c];
                if (code == 0xFF) continue;
                const int p = d.LightIndexByCode().at(code);
                if (p >= carried) continue;
                const std::uint32_t held = frame.data[3 * p] | frame.data[3 * p + 1] << 8 | frame.data[3 * p + 2] << 16;
                EXPECT_EQ(held, expected(c, r)) << "key " << code << " at " << c << "," << r;
                EXPECT_EQ(LightView()->GetKeyColor(static_cast<TesselUI::DWORD>(code)), expected(c, r)) << "key " << code;
                ++keys;
            }
        EXPECT_GT(keys, 90);
        if (link.framing == Framing::A) SavePage("lighting-screen");

        // Another picture: the frames follow.
        ASSERT_TRUE(screen.ShowBlocks(18, 6, edgeX, edgeY, [](int, int) { return 0x123456u; }));
        const int esc = d.LightIndexByCode().at(0x29);
        EXPECT_TRUE(PumpUntil([&] {
            const devicesim::ColourFrame f = kb->State().lastColourFrame;
            return f.complete && f.data[3 * esc] == 0x12 && f.data[3 * esc + 1] == 0x34 && f.data[3 * esc + 2] == 0x56;
        }, 20000));
        ASSERT_TRUE(screen.ShowBlocks(18, 6, edgeX, edgeY, block));
        CloseAndForget();
    }
    if (before) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace
