// What the lighting tasks and frames put on the wire, read back from the virtual
// keyboard, with their pauses on virtual time.
#include "FakeScreen.h"
#include "LightingRig.h"
#include "lighting/LightingSender.h"
#include "lighting/ScreenLight.h"
#include "store/FirstRunContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyloft {
namespace {

using testing::KeyboardSetup;
using testing::LightingRig;
using testing::Setting;
using Lines = std::vector<std::string>;
using Pauses = std::vector<std::int64_t>;

// One row of the SendLightMode table. setup builds the virtual keyboard, deviceType and selector
// pick the family and link, and setting is stored before sending. modeSelected picks the sender's
// flag state, and sent and pauses hold the reports and virtual-time pauses expected from the one
// call.
struct ModeCase {
    const char* name;
    KeyboardSetup (*setup)();
    int deviceType;
    int selector;
    LightSetting setting;
    bool modeSelected;
    Lines sent;
    Pauses pauses;
};

class SendLightMode : public ::testing::TestWithParam<ModeCase> {};

// Stores the row's setting and sets the sender's flag. It then marks, so that only SendLightMode's
// own reports and pauses are compared.
TEST_P(SendLightMode, SendsTheStoredSettingsOfTheSelectedMode) {
    const ModeCase& c = GetParam();
    LightingRig rig(c.setup(), c.deviceType);
    ASSERT_GT(rig.store.AddLightSetting(c.setting), 0);
    LightingSender sender(rig.hid, rig.store);
    // With modeSelected true, a SendAllLightModes call for profile 7 (no stored row, so no report)
    // sets the flag. Otherwise ClearModeSelected leaves it clear, and for family 1 only the mode
    // then goes out. Mark below also drops that call's 50 ms pause.
    if (c.modeSelected) sender.SendAllLightModes({c.deviceType, c.selector, 7, 99, 99});  // sets the flag
    else sender.ClearModeSelected();
    const std::size_t mark = rig.Mark();

    sender.SendLightMode({c.deviceType, c.selector, c.setting.profile, c.setting.mode, 0});
    EXPECT_EQ(rig.SentSince(mark), c.sent);
    EXPECT_EQ(rig.clock.PauseLengths(), c.pauses);
}

// Plain functions, so a test row can hold its setup as a function pointer and each test builds a
// fresh keyboard.
KeyboardSetup Cable() { return KeyboardSetup::Cable(); }
KeyboardSetup Receiver() { return KeyboardSetup::Receiver(); }
KeyboardSetup Family1() { return KeyboardSetup::Family1(); }
KeyboardSetup Family2() { return KeyboardSetup::Family2(); }
KeyboardSetup Family2Receiver() { return KeyboardSetup::Family2Receiver(); }

// Per the row names, family 3 cable sends the lowest values as 0, and the receiver sends the
// maxima less one. Family 2 cable goes out as a feature report followed by a 16 ms pause, leaves
// zero speed and brightness off, and adds the colour only for mode 4.
INSTANTIATE_TEST_SUITE_P(
    Families, SendLightMode,
    ::testing::Values(
        ModeCase{"family 3 cable, lowest values go out as 0", Cable, 301, 0, Setting(1, 3, 1, 1, 1, 7), false,
                 {"out 00 aa 55 cc 33 07 02 00 00 01 07"}, {}},
        ModeCase{"family 3 receiver, maxima go out less one", Receiver, 301, 2, Setting(1, 5, 5, 4, 0, 2), false,
                 {"out 00 aa 55 cc 07 04 04 03 00 02"}, {}},
        ModeCase{"family 1, mode selected: the mode only", Family1, 101, 0, Setting(1, 3, 4, 5, 2, 0, 0x336699, 1),
                 false, {"out 00 88 00 03"}, {}},
        ModeCase{"family 1, after a send: the settings", Family1, 101, 0, Setting(1, 3, 4, 5, 2, 0, 0x336699, 1),
                 true, {"out 00 89 00 a5 99 66 33 04"}, {}},
        ModeCase{"family 2 cable", Family2, 201, 0, Setting(1, 3, 4, 3, 2, 1), false,
                 {"fset 07 f7 02 01 02 02 03"}, {16}},
        ModeCase{"family 2 cable, speed and brightness 0 stay 0", Family2, 201, 0, Setting(1, 3, 0, 0, 2, 1), false,
                 {"fset 07 f7 02 01 02"}, {16}},
        ModeCase{"family 2 cable, mode 4 carries its colour", Family2, 201, 0, Setting(1, 4, 4, 3, 2, 1, 0x336699),
                 false, {"fset 07 f7 03 01 99 66 03 33"}, {16}},
        ModeCase{"family 2 receiver", Family2Receiver, 201, 2, Setting(1, 3, 4, 3, 2, 1), false,
                 {"out 00 bb aa 99 88 aa 02 01 02 02 03"}, {}},
        ModeCase{"family 2 receiver, mode 4 carries its colour", Family2Receiver, 201, 2,
                 Setting(1, 4, 4, 3, 2, 1, 0x336699), false, {"out 00 bb aa 99 88 aa 03 01 99 66 03 33"}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A fresh store has no row for mode 3 of profile 1, so neither call sends a report.
// SendAllLightModes still keeps its 50 ms pause.
TEST(SendLightMode, ModeWithoutAStoredRowSendsNothing) {
    LightingRig rig(KeyboardSetup::Cable());
    LightingSender sender(rig.hid, rig.store);
    const std::size_t mark = rig.Mark();
    sender.SendLightMode({301, 0, 1, 3, 0});
    sender.SendAllLightModes({301, 0, 1, 3, 2});
    EXPECT_TRUE(rig.SentSince(mark).empty());
    EXPECT_EQ(rig.clock.PauseLengths(), Pauses{50});
}

struct AllModesCase {
    const char* name;
    KeyboardSetup (*setup)();
    int deviceType;
    int selector;
    Lines sent;
};

class SendAllLightModes : public ::testing::TestWithParam<AllModesCase> {};

// Stores one setting for profile 1 and one for kLightBoxProfile and expects two reports, keyboard
// first. Only the family 2 cable link adds its 16 ms feature-report pause ahead of the 50 ms gap.
TEST_P(SendAllLightModes, KeyboardThenLightBoxAfter50Ms) {
    const AllModesCase& c = GetParam();
    LightingRig rig(c.setup(), c.deviceType);
    rig.store.AddLightSetting(Setting(1, 3, 4, 5, 2, 6, 0x336699, 1));
    rig.store.AddLightSetting(Setting(kLightBoxProfile, 2, 3, 4, 1, 5, 0x0000FF, 0));
    LightingSender sender(rig.hid, rig.store);
    sender.ClearModeSelected();  // as after a mode selection
    const std::size_t mark = rig.Mark();
    sender.SendAllLightModes({c.deviceType, c.selector, 1, 3, 2});
    EXPECT_EQ(rig.SentSince(mark), c.sent);
    EXPECT_EQ(rig.clock.PauseLengths(), (c.deviceType == 201 && c.selector == 0 ? Pauses{16, 50} : Pauses{50}));
}

INSTANTIATE_TEST_SUITE_P(
    Families, SendAllLightModes,
    ::testing::Values(
        AllModesCase{"family 3 cable", Cable, 301, 0,
                     {"out 00 aa 55 cc 33 07 02 03 04 02 06", "out 00 aa 55 cc 33 07 81 82 83 81 85"}},
        // The light box's command stays in framing A on the receiver link.
        AllModesCase{"family 3 receiver", Receiver, 301, 2,
                     {"out 00 aa 55 cc 07 02 03 04 02 06", "out 00 aa 55 cc 33 07 81 82 83 81 85"}},
        // A profile switch sends settings, not only the mode, to both targets.
        AllModesCase{"family 1", Family1, 101, 0, {"out 00 89 00 a5 99 66 33 04", "out 00 89 01 14 ff 00 00 03"}},
        AllModesCase{"family 2 cable", Family2, 201, 0,
                     {"fset 07 f7 02 06 02 04 03", "out 00 89 01 14 ff 00 00 03"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Key colours of set 128 and the layout's light positions used below.
const LightPositions kPositions = {{4, 1}, {26, 107}, {22, 108}, {7, 111}, {80, 200}};

// Replaces the whole kKeyboardLightSet with one profile-1 row per (key code, colour) pair, keeping
// their order, so a repeated code is stored after its earlier row.
void StoreKeyLights(ProfileStore& store, const std::vector<std::pair<int, int>>& colours) {
    std::vector<KeyLight> lights;
    for (const auto& [code, colour] : colours) {
        KeyLight k;
        k.profile = 1;
        k.light_id = kKeyboardLightSet;
        k.key_code = code;
        k.key_rgb = colour;
        lights.push_back(k);
    }
    store.DeleteKeyLights(kKeyboardLightSet);
    store.AddKeyLights(lights);
}

// Hex of the three bytes at 3 * position in the 600-byte table, which holds 200 positions;
// position 107 reads bytes 321 to 323.
std::string Rgb(const std::array<std::uint8_t, 600>& table, int position) {
    return devicesim::HexBytes(std::span(table).subspan(3 * position, 3), false);
}

// Mode 24 sends the mode report and then 0x0B. A fresh sender is armed, so the 0x09 arm command
// comes next, followed by six chunks f6 to fb.
TEST(CustomLighting, Mode24SendsTheModeThenCommand0BThenTheTable) {
    LightingRig rig(KeyboardSetup::Cable());
    rig.store.AddLightSetting(Setting(1, 24, 3, 2, 0, 0));
    StoreKeyLights(rig.store, {{4, 0x0000FF}, {26, 0xFF0000}, {22, 0x00FF00}});
    LightingSender sender(rig.hid, rig.store);
    sender.SetLightPositions(kPositions);
    const std::size_t mark = rig.Mark();

    sender.SendLightMode({301, 0, 1, 24, 0});
    const Lines sent = rig.SentSince(mark);
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0], "out 00 aa 55 cc 33 07 17 02 01");
    EXPECT_EQ(sent[1], "out 00 aa 55 cc 33 0b");
    EXPECT_EQ(sent[2], "out 00 aa 55 cc 33 09");  // armed since the start
    EXPECT_EQ(sent[3], "out 00 aa 55 cc 33 f6 00 00 00 ff");
    const char* codes[] = {"f6", "f7", "f8", "f9", "fa", "fb"};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(sent[3 + n].substr(0, 21), std::string("out 00 aa 55 cc 33 ") + codes[n]);
    // 10 ms after 0x0B, the arm command's reply pause, 3 ms before each chunk.
    EXPECT_EQ(rig.clock.PauseLengths(), (Pauses{10, 100, 3, 3, 3, 3, 3, 3}));
    // Stored colours go out low byte first: key 4's 0x0000FF lands at position 1 as ff 00 00.
    const auto table = rig.kb.State().perKeyColours;
    EXPECT_EQ(Rgb(table, 1), "ff 00 00");
    EXPECT_EQ(Rgb(table, 107), "00 00 ff");
    // Key 22 has a colour, but position 108 stays black because framing A's six chunks end before
    // it.
    EXPECT_EQ(Rgb(table, 108), "00 00 00");  // beyond what framing A carries
}

// On the receiver link, framing B sends the arm command and then 21 chunks, e0 to f4, covering
// positions up to 111.
TEST(CustomLighting, FramingBCarriesPositionsUpTo111AndArmsOnlyOnce) {
    LightingRig rig(KeyboardSetup::Receiver());
    // Position 1 twice: the later row wins. Key 80 sits at 200 and has no place.
    StoreKeyLights(rig.store, {{4, 0x0000FF}, {22, 0x00FF00}, {7, 0x123456}, {4, 0x654321}, {80, 0xFFFFFF}});
    LightingSender sender(rig.hid, rig.store);
    sender.SetLightPositions(kPositions);
    std::size_t mark = rig.Mark();
    sender.UploadCustomLighting(Framing::B);
    Lines sent = rig.SentSince(mark);
    ASSERT_EQ(sent.size(), 22u);
    EXPECT_EQ(sent[0], "out 00 aa 55 cc 09");
    // The first chunk starts at position 0, which no key uses, then position 1 with the later
    // colour 0x654321 as 21 43 65.
    EXPECT_EQ(sent[1], "out 00 aa 55 cc e0 00 00 00 21 43 65");
    EXPECT_EQ(sent[21].substr(0, 19), "out 00 aa 55 cc f4 ");
    const auto table = rig.kb.State().perKeyColours;
    EXPECT_EQ(Rgb(table, 108), "00 ff 00");
    EXPECT_EQ(Rgb(table, 111), "56 34 12");

    // The next upload is not armed again.
    mark = rig.Mark();
    sender.UploadCustomLighting(Framing::B);
    sent = rig.SentSince(mark);
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_EQ(sent[0].substr(0, 18), "out 00 aa 55 cc e0");
    // Pauses(21, 3) is 21 pauses of 3 ms, one before each chunk; without the arm there is no 100
    // ms reply pause.
    EXPECT_EQ(rig.clock.PauseLengths(), Pauses(21, 3));
}

TEST(CustomLighting, UploadStopsAtTheFirstReportThatCannotBeWritten) {
    LightingRig rig(KeyboardSetup::Receiver());
    StoreKeyLights(rig.store, {{4, 0x0000FF}});
    LightingSender sender(rig.hid, rig.store);
    sender.SetLightPositions(kPositions);
    // Spends the arm, so the second upload sends chunks only.
    sender.UploadCustomLighting(Framing::B);  // disarms
    rig.kb.SetWriteFault({4, -1});
    const std::size_t mark = rig.Mark();
    sender.UploadCustomLighting(Framing::B);
    // With the fault set on the virtual keyboard, the upload ends after four reports and sends
    // nothing further.
    EXPECT_EQ(rig.SentSince(mark).size(), 4u);
    EXPECT_EQ(rig.kb.State().perKeyChunks, 4);
}

// Framing A's report carries one more header byte (33) before command 0a than framing B's does.
TEST(ApplyLighting, SendsCommand0AAsAPacket) {
    // Each framing on its own link: the keyboard refuses the other one.
    LightingRig receiver(KeyboardSetup::Receiver());
    LightingSender viaReceiver(receiver.hid, receiver.store);
    const std::size_t mark = receiver.Mark();
    viaReceiver.ApplyLighting(Framing::B);
    EXPECT_EQ(receiver.SentSince(mark), (Lines{"out 00 aa 55 cc 0a"}));
    EXPECT_EQ(receiver.kb.State().applies, 1);

    LightingRig cable(KeyboardSetup::Cable());
    LightingSender viaCable(cable.hid, cable.store);
    const std::size_t cableMark = cable.Mark();
    viaCable.ApplyLighting(Framing::A);
    EXPECT_EQ(cable.SentSince(cableMark), (Lines{"out 00 aa 55 cc 33 0a"}));
    EXPECT_EQ(cable.kb.State().applies, 1);
}

// A keyboard view holding key colours in item order.
class FakeView final : public LightingView {
public:
    std::vector<KeyItem> items;
    int updates = 0;
    // Sets the colour on every item with that key code; a code with no item changes nothing.
    void SetKeyColor(int keyCode, std::uint32_t colour) override {
        for (KeyItem& i : items)
            if (i.keyValue == keyCode) i.colour = colour;
    }
    std::vector<KeyItem> GetKeyItems() override { return items; }
    // Counts redraws, so tests can expect one per frame.
    void UpdateControl() override { ++updates; }
};

TEST(EffectFrame, OnlyMusicAndScreenModesOfFamilies1And3OnTheLightingPage) {
    struct Case {
        int deviceType;
        bool pageCurrent;
        int attribute;
        bool frame;
    };
    // Only device types 301 and 101, with the page current and attribute 0x200, 0x400 or 0x2A3,
    // need a frame. Type 201, type 450, a page that is not current, or attribute 0x100 do not.
    const Case cases[] = {
        {301, true, 0x200, true},  {301, true, 0x400, true},  {101, true, 0x2A3, true},
        {201, true, 0x200, false}, {301, false, 0x400, false}, {301, true, 0x100, false},
        {450, true, 0x200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsEffectFrame(c.deviceType, c.pageCurrent, c.attribute), c.frame)
            << c.deviceType << " " << c.pageCurrent << " " << c.attribute;
}

TEST(EffectFrame, EightColoursOfEffect102InBothFramings) {
    // Level 140 lights zones 0 to 3 with hues 0, 45, 90 and 135; the stream
    // runs from zone 7 down to zone 0, whose red is its last non-zero byte
    // (report byte 27; the trailing zeros are not shown).
    const std::string stream = "00 00 00 00 00 00 00 00 00 00 00 00 00 ff 3f 7f ff 00 ff bf 00 ff";
    for (bool receiver : {false, true}) {
        LightingRig rig(receiver ? KeyboardSetup::Receiver() : KeyboardSetup::Cable());
        LightingSender sender(rig.hid, rig.store);
        // This frame reads no screen, so the factory hands back no capture source.
        ScreenLight screen([] { return nullptr; });
        FakeView view;
        KeyGrid grid;
        grid.rows = 6;
        grid.columns = 18;
        const std::size_t mark = rig.Mark();
        // Device type 301, selector 2 for the receiver and 0 for the cable, profile 1, mode 5.
        const LightingLink link{301, receiver ? 2 : 0, 1, 5, 0};
        sender.SendEffectFrame(link, grid, false, kEffectRainbowMeter, 140.0f, screen, view);
        sender.SendEffectFrame(link, grid, false, kEffectRainbowMeter, 140.0f, screen, view);
        const Lines sent = rig.SentSince(mark);
        if (!receiver) {
            EXPECT_EQ(sent, (Lines{"out 00 aa 55 cc 33 09", "out 00 aa 55 cc 33 f0 " + stream,
                                   "out 00 aa 55 cc 33 f0 " + stream}));
        } else {
            EXPECT_EQ(sent, (Lines{"out 00 aa 55 cc 09", "out 00 aa 55 cc c0 " + stream.substr(0, 47),
                                   "out 00 aa 55 cc c1 " + stream.substr(48), "out 00 aa 55 cc c0 " + stream.substr(0, 47),
                                   "out 00 aa 55 cc c1 " + stream.substr(48)}));
        }
        // Both frames go out unpaused; only the first frame's arm command waits its 100 ms reply.
        EXPECT_EQ(rig.clock.PauseLengths(), Pauses{100});  // only the arm command's reply pause
        EXPECT_EQ(view.updates, 2);
    }
}

// The keyboard view shows a music frame on its keys: the 8 zones as bands of the
// key matrix's columns from the left, keys outside the matrix untouched.
TEST(EffectFrame, MusicZonesShowOnTheKeysOfTheirColumns) {
    LightingRig rig(KeyboardSetup::Cable());
    LightingSender sender(rig.hid, rig.store);
    ScreenLight screen([] { return nullptr; });
    FakeView view;
    KeyGrid grid;
    grid.rows = 2;
    grid.columns = 16;
    // 0xFF marks a matrix cell with no key.
    for (auto& row : grid.matrix) row.fill(0xFF);
    // Row 0: a key in every column (codes 10 + column); row 1: one key at column 15.
    for (int c = 0; c < 16; ++c) {
        grid.matrix[0][c] = static_cast<std::uint8_t>(10 + c);
        view.items.push_back({10 + c, 0});
    }
    grid.matrix[1][15] = 99;
    view.items.push_back({99, 0});
    view.items.push_back({200, 0x123456});  // not in the matrix
    // Level 140: zones 0 to 3 lit with hues 0, 45, 90, 135; 4 to 7 dark.
    sender.SendEffectFrame(LightingLink{301, 0, 1, 25, 0}, grid, false, kEffectRainbowMeter, 140.0f, screen, view);
    for (int c = 0; c < 16; ++c) {
        // 16 columns over 8 zones: columns 0 and 1 are zone 0, and columns 14 and 15 are zone 7.
        const int zone = c / 2;
        const std::uint32_t expected = zone < 4 ? HueColour(45 * zone) : 0;
        EXPECT_EQ(view.items[c].colour, expected) << "column " << c;
        // The view shows exactly the colours the sender keeps for its zones.
        EXPECT_EQ(view.items[c].colour, sender.Zones()[zone]) << "column " << c;
    }
    EXPECT_EQ(view.items[16].colour, 0u) << "column 15 is zone 7";
    EXPECT_EQ(view.items[17].colour, 0x123456u);
    EXPECT_EQ(view.updates, 1);
    // Columns spread over the zones whatever the width.
    struct Case {
        int column, columns, zone;
    };
    // With 23 columns, column 2 is still zone 0 and column 3 is zone 1. The last column and any
    // column past it fall in zone 7. With 5 columns, column 3 is zone 5.
    for (const Case& k : {Case{0, 23, 0}, Case{2, 23, 0}, Case{3, 23, 1}, Case{22, 23, 7}, Case{31, 32, 7},
                          Case{40, 23, 7}, Case{5, 5, 7}, Case{3, 5, 5}, Case{0, 5, 0}})
        EXPECT_EQ(ZoneOfColumn(k.column, k.columns), k.zone) << k.column << " of " << k.columns;
}

TEST(EffectFrame, ColourCyclingFramesArePausedAndAnEmptyGridSendsNothing) {
    LightingRig rig(KeyboardSetup::Cable());
    LightingSender sender(rig.hid, rig.store);
    ScreenLight screen([] { return nullptr; });
    FakeView view;
    KeyGrid grid;
    grid.rows = 6;
    grid.columns = 18;
    const LightingLink link{301, 0, 1, 5, 0};
    std::size_t mark = rig.Mark();
    sender.SendEffectFrame(link, grid, false, kEffectColourCyclingMeter, 280.0f, screen, view);
    sender.SendEffectFrame(link, grid, false, kEffectColourCyclingMeter, 280.0f, screen, view);
    // The arm reply pause of 100 ms, then 30 ms after each colour-cycling frame.
    EXPECT_EQ(rig.clock.PauseLengths(), (Pauses{100, 30, 30}));
    const Lines sent = rig.SentSince(mark);
    ASSERT_EQ(sent.size(), 3u);
    // Fading from black towards red, one step per frame, in every zone.
    EXPECT_EQ(sent[2], "out 00 aa 55 cc 33 f0 02 00 00 02 00 00 02 00 00 02 00 00 02 00 00 02 00 00 02 00 00 02");
    // Zones run from 7 down to 0, so byte 27 of the report is zone 0's red.
    EXPECT_EQ(rig.kb.Reports().back().bytes[27], 2);  // zone 0's red

    // A KeyGrid left at its defaults sends no effect frame and no screen frame, and takes no
    // pause.
    KeyGrid none;
    mark = rig.Mark();
    sender.SendEffectFrame(link, none, false, kEffectColourCyclingMeter, 280.0f, screen, view);
    sender.SendEffectFrame(link, none, true, 0, 0.0f, screen, view);
    EXPECT_TRUE(rig.SentSince(mark).empty());
    EXPECT_TRUE(rig.clock.PauseLengths().empty());
}

// reports is how many reports one screen frame takes. Their command codes run up from firstCode,
// and pauses are the pauses the frame takes.
struct ScreenFrameCase {
    const char* name;
    KeyboardSetup (*setup)();
    int selector;
    int reports;
    int firstCode;
    Pauses pauses;
};

class ScreenFrame : public ::testing::TestWithParam<ScreenFrameCase> {};

TEST_P(ScreenFrame, KeysTakeTheirGridCellAndGoOutAsALiveFrame) {
    const ScreenFrameCase& c = GetParam();
    LightingRig rig(c.setup());
    LightingSender sender(rig.hid, rig.store);
    sender.SetLightPositions(kPositions);
    ScreenLight screen([] { return std::make_unique<testing::BlockScreen>(); });
    // An 18 by 6 capture matches the grid, so each key reads the cell at its matrix column and
    // row.
    screen.Start(18, 6);
    screen.SetCapture(false);
    ASSERT_TRUE(screen.Capture());

    KeyGrid grid;
    for (auto& row : grid.matrix) row.fill(0xFF);
    grid.rows = 6;
    grid.columns = 18;
    grid.matrix[0][0] = 4;    // position 1
    grid.matrix[5][17] = 26;  // position 107
    grid.matrix[1][2] = 22;   // position 108
    FakeView view;
    view.items = {{4, 0}, {26, 0}, {22, 0}, {7, 0x010203}};  // key 7 is not in the matrix
    const LightingLink link{301, c.selector, 1, 6, 0};
    sender.SendEffectFrame(link, grid, true, 0, 0.0f, screen, view);  // armed: 0x09 first
    // Marked after the first frame, so the 0x09 arm report and its pause are not compared.
    const std::size_t mark = rig.Mark();
    sender.SendEffectFrame(link, grid, true, 0, 0.0f, screen, view);

    using testing::AsColourRef;
    using testing::BlockRgb;
    // BlockRgb takes column then row: the key at matrix[5][17] shows BlockRgb(17, 5).
    EXPECT_EQ(view.items[0].colour, AsColourRef(BlockRgb(0, 0)));
    EXPECT_EQ(view.items[1].colour, AsColourRef(BlockRgb(17, 5)));
    EXPECT_EQ(view.items[2].colour, AsColourRef(BlockRgb(2, 1)));
    EXPECT_EQ(view.items[3].colour, 0x010203u);
    EXPECT_EQ(view.updates, 2);

    const auto reports = rig.kb.ReportsAfter(mark);
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(c.reports));
    // The command code sits one byte later in framing A because of its extra header byte.
    const std::size_t codeAt = c.selector == 0 ? 5 : 4;
    for (int n = 0; n < c.reports; ++n) EXPECT_EQ(reports[n].bytes[codeAt], c.firstCode + n);
    EXPECT_EQ(rig.clock.PauseLengths(), c.pauses);

    const auto frame = rig.kb.State().lastColourFrame;
    ASSERT_TRUE(frame.complete);
    auto rgbAt = [&](int p) { return devicesim::HexBytes(std::span(frame.data).subspan(3 * p, 3), false); };
    auto hex = [](std::uint32_t rgb) {
        return devicesim::HexBytes(std::vector<std::uint8_t>{static_cast<std::uint8_t>(rgb >> 16),
                                                             static_cast<std::uint8_t>(rgb >> 8),
                                                             static_cast<std::uint8_t>(rgb)}, false);
    };
    EXPECT_EQ(rgbAt(1), hex(BlockRgb(0, 0)));
    EXPECT_EQ(rgbAt(107), hex(BlockRgb(17, 5)));
    // Only framing B reaches positions 108 and 111. Key 7 is not in the matrix, so it keeps the
    // view's 0x010203 and goes out at position 111 as 03 02 01.
    if (c.selector != 0) {
        EXPECT_EQ(rgbAt(108), hex(BlockRgb(2, 1)));
        EXPECT_EQ(rgbAt(111), "03 02 01");  // red is the low byte of the view's colour
    }
}

// The cable sends 6 reports from f0 with no pauses; the receiver sends 21 reports from c0 with 1
// ms before each.
INSTANTIATE_TEST_SUITE_P(Framings, ScreenFrame,
                         ::testing::Values(ScreenFrameCase{"cable", Cable, 0, 6, 0xF0, {}},
                                           ScreenFrameCase{"receiver", Receiver, 2, 21, 0xC0, Pauses(21, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keyloft
