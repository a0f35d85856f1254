// The lighting pages as a user reaches them in the main window, against the
// virtual keyboard: modes chosen and tuned with mouse clicks, keys painted, and
// what the keyboard received and holds read back from it.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "CCheckButton.h"
#include "CirclePalette.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "LightingWindowFixture.h"
#include "app/KeyboardDlgLighting.h"
#include "lighting/LightSettings.h"
#include "lighting/Visualizer.h"
#include "config/DeviceDescription.h"
#include "store/FirstRunContent.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;

// The first-run custom lights: W, A, S, D and the four arrows, white.
constexpr int kFirstRunLitKeys[] = {26, 4, 22, 7, 82, 80, 81, 79};
constexpr int kSoftwareModes = light_attr::kPerKey | light_attr::kMusic | light_attr::kScreen;

TEST_F(LightingWindow, FirstRunCustomLightsSitAtTheirLightPositions) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    dialog->QueueTaskWithWait(kTaskUploadKeyColours);
    Settle();
    const auto& positions = dialog->Description().LightIndexByCode();
    std::array<std::uint8_t, 600> expected{};
    for (int code : kFirstRunLitKeys) {
        ASSERT_TRUE(positions.count(code)) << code;
        const int p = positions.at(code);
        ASSERT_GT(p, 0) << "a lit key of the layout sits past Esc";
        for (int i = 0; i < 3; ++i) expected[3 * p + i] = 0xFF;
    }
    EXPECT_EQ(PerKeyTable(kb), expected);
}


// Every built-in mode of the list chosen with a click sends its stored settings
// in the link's framing; the controls its attribute names are shown and the
// others hidden; then mode 4 is tuned control by control, each change one packet.
TEST_F(LightingWindow, BuiltInModesChosenAndTunedReachTheKeyboard) {
    for (const LinkCase& link : kLinks) {
        SCOPED_TRACE(link.name);
        devicesim::ScopedVirtualKeyboard kb(link.setup());
        OpenOnLightingPage();
        ASSERT_FALSE(HasFatalFailure());
        auto* list = dialog->Get<TesselUI::DListBox>(76);
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(dialog->Description().LightModes().size()));
        EXPECT_EQ(list->GetCurData(), dialog->Description().Light().defaultMode) << "the default mode is active";
        EXPECT_EQ(std::wstring(list->GetItemText(0)), T(401));
        int chosen = 0;
        for (const LightModeEntry& entry : dialog->Description().LightModes()) {
            if (entry.attribute & kSoftwareModes) continue;
            SCOPED_TRACE("mode " + std::to_string(entry.mode));
            const std::size_t mark = kb->Reports().size();
            ChooseMode(entry.mode);
            Settle();
            EXPECT_EQ(Commands(kb, mark, cmd::kLighting, link.framing),
                      std::vector<std::string>{ModePacket(link.framing, Row(entry.mode))});
            EXPECT_EQ(kb->State().lighting.mode, entry.mode - 1);
            EXPECT_EQ(ProfileStore::Instance().GetActiveLightMode(dialog->Model().keys.profile), entry.mode);
            // What the attribute shows, control by control.
            const int a = entry.attribute;
            const std::pair<int, bool> shown[] = {
                {80, (a & 0x001) != 0}, {82, (a & 0x002) != 0},  {84, (a & 0x004) != 0},
                {86, !(a & 0x004) && (a & 0x008)}, {108, (a & 0x020) != 0}, {109, (a & 0x020) != 0},
                {116, (a & 0x010) != 0}, {121, (a & 0x010) != 0}, {89, (a & 0x040) != 0},
                {98, !(a & 0x040) && (a & 0x080)}, {112, false}, {107, false}, {132, false}};
            for (const auto& [id, visible] : shown) EXPECT_EQ(dialog->Control(id)->IsVisible() != 0, visible) << id;
            ++chosen;
        }
        EXPECT_GE(chosen, 10);

        // Mode 4: brightness, speed, left and right, the gradients.
        ChooseMode(4);
        Settle();
        struct Step {
            const char* what;
            std::function<void()> act;
            int brightness, speed, direction, colorindex;
        };
        const LightSetting before = Row(4);
        const Step steps[] = {
            {"brightness to its lowest", [&] { ClickSlider(80, 0.0); }, 1, before.speed, before.direction, before.colorindex},
            {"speed to its highest", [&] { ClickSlider(82, 1.0); }, 1, 5, before.direction, before.colorindex},
            {"left", [&] { ClickControl(84); }, 1, 5, 1, before.colorindex},
            {"right", [&] { ClickControl(85); }, 1, 5, 0, before.colorindex},
            {"the fourth gradient", [&] { ClickControl(101); }, 1, 5, 0, 3},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::size_t mark = kb->Reports().size();
            step.act();
            Settle();
            const LightSetting s = Row(4);
            EXPECT_EQ(s.brightness, step.brightness);
            EXPECT_EQ(s.speed, step.speed);
            EXPECT_EQ(s.direction, step.direction);
            EXPECT_EQ(s.colorindex, step.colorindex);
            EXPECT_EQ(Commands(kb, mark, cmd::kLighting, link.framing), std::vector<std::string>{ModePacket(link.framing, s)});
        }
        // The bytes themselves, as the keyboard stored them.
        const devicesim::LightingState held = kb->State().lighting;
        EXPECT_EQ((std::array<int, 5>{held.mode, held.brightness, held.speed, held.direction, held.colorIndex}),
                  (std::array<int, 5>{3, 0, 4, 0, 3}));
        EXPECT_TRUE(dialog->Get<TesselUI::CColorButton>(101)->GetCheck());
        if (link.framing == Framing::A) SavePage("lighting-built-in");
        CloseAndForget();
    }
}

// The colour controls of a mode with a custom colour: the colourful box, the
// red, green and blue sliders and number fields kept in step, the stored colour.
TEST_F(LightingWindow, ColourControlsKeepInStepAndStoreTheColour) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    ChooseMode(1);  // brightness, the colour sliders, the custom colour, the presets
    Settle();
    auto* colourful = dialog->Get<TesselUI::CCheckButton>(109);
    auto field = [&](int i) { return std::wstring(dialog->Get<TesselUI::MEdit>(119 + i)->GetEditText()); };
    auto slider = [&](int i) { return dialog->Get<TesselUI::MSlider>(116 + i)->GetProgress(); };
    auto shown = [&] { return std::vector<std::wstring>{field(0), field(1), field(2)}; };
    ASSERT_TRUE(colourful->GetCheck()) << "a new row is colourful";
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"255", L"0", L"0"}));

    // The box cleared by hand: red, shown as 255, 0, 0.
    ClickControl(109);
    Settle();
    EXPECT_FALSE(colourful->GetCheck());
    EXPECT_EQ(Row(1).colorful, 0);
    EXPECT_EQ(Row(1).color_value, 0x0000FF);
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"255", L"0", L"0"}));

    // 300 typed into the green field shows 255 there and on its slider, also
    // after the field is left.
    ClickControl(120);
    auto* green = dialog->Get<TesselUI::MEdit>(120);
    ASSERT_TRUE(green->GetEditWindow() && green->GetEditWindow()->IsShown());
    const W::HWND editor = green->GetEditWindow()->GetSafeHwnd();
    W::SendMessageW(editor, W::WM_CHAR, 8, 1);
    for (wchar_t ch : {L'3', L'0', L'0'}) W::SendMessageW(editor, W::WM_CHAR, ch, 1);
    EXPECT_EQ(field(1), L"255");
    EXPECT_EQ(slider(1), 255);
    ClickControl(80);  // elsewhere: the field closes
    EXPECT_FALSE(green->GetEditWindow()->IsShown());
    EXPECT_EQ(field(1), L"255");
    EXPECT_EQ(Row(1).color_value, 0x00FFFF) << "red and green, no spill into blue";
    EXPECT_EQ(dialog->Get<TesselUI::CColorButton>(108)->GetColor(), 0x00FFFFu);

    // The red slider dragged to its left end writes 0 into its field.
    ClickSlider(116, 0.0);
    EXPECT_EQ(field(0), L"0");
    EXPECT_EQ(Row(1).color_value, 0x00FF00);
    EXPECT_EQ(dialog->Get<TesselUI::CColorButton>(108)->GetColor(), 0x00FF00u);

    // A preset colour: colour index 2 (blue), one packet.
    Settle();
    const std::size_t mark = kb->Reports().size();
    ClickControl(91);
    Settle();
    EXPECT_EQ(Row(1).colorindex, 2);
    EXPECT_EQ(Commands(kb, mark, cmd::kLighting, Framing::A), std::vector<std::string>{ModePacket(Framing::A, Row(1))});
    // The colour changes sent the mode's settings too, without a wait dialog
    // each, and merged while one was waiting: no more packets than changes.
    EXPECT_TRUE(boxes.empty());
}

// A slider released while tasks wait stores its position and queues nothing: the
// waiting send reads the stored row when it runs.
TEST_F(LightingWindow, SettingChangedWhileTasksWaitIsStoredAndQueuesNothing) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    ChooseMode(4);
    Settle();
    dialog->StopWorker();  // nothing runs from now on
    dialog->Queue().Append(kTaskSendLighting);
    const std::vector<int> queued = dialog->Queue().Snapshot();
    for (double at : {0.0, 0.5, 1.0}) {
        ClickSlider(80, at);
        EXPECT_EQ(Row(4).brightness, dialog->Get<TesselUI::MSlider>(80)->GetProgress()) << at;
    }
    EXPECT_EQ(Row(4).brightness, 5);
    EXPECT_EQ(dialog->Queue().Snapshot(), queued);
}

// The per-key mode: the first-run keys shown and sent, a paint colour chosen,
// keys painted with clicks and a rubber band, each paint stored whole and
// uploaded, and the apply button's command.
TEST_F(LightingWindow, KeysPaintedOneByOneReachTheKeyboardAtTheirPositions) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    std::size_t mark = kb->Reports().size();
    ChooseMode(24);
    Settle();
    // The mode, command 0x0B, the arm command and the six chunks of the table.
    const auto mode = Commands(kb, mark, cmd::kLighting, Framing::A);
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0], ModePacket(Framing::A, Row(24)));
    EXPECT_EQ(mode[0].substr(0, 17), "aa 55 cc 33 07 17") << "mode 24 goes as 23";
    EXPECT_EQ(kb->State().customModes, 1);
    EXPECT_EQ(kb->State().perKeyChunks, 6);
    EXPECT_EQ(LightView()->GetKeyboardCtrlMode(), TesselUI::KeyboardCtrl::kModeUserLight);
    for (int code : kFirstRunLitKeys) EXPECT_EQ(HeldColour(kb, code), 0xFFFFFFu) << code;
    EXPECT_EQ(HeldColour(kb, 0x14), 0u);
    ASSERT_TRUE(dialog->Control(107)->IsVisible());
    EXPECT_EQ(TitleOf(107), T(87));
    ASSERT_TRUE(dialog->Control(112)->IsVisible());

    // A colour from the wheel, then green from the shortcut row: each becomes
    // the paint colour and shows in the red, green and blue controls; choosing
    // sends nothing.
    auto channels = [&] {
        std::vector<std::wstring> out;
        for (int i = 0; i < 3; ++i) {
            out.emplace_back(dialog->Get<TesselUI::MEdit>(119 + i)->GetEditText());
            EXPECT_EQ(std::to_wstring(dialog->Get<TesselUI::MSlider>(116 + i)->GetProgress()), out.back()) << i;
        }
        return out;
    };
    mark = kb->Reports().size();
    auto* wheel = dialog->Get<TesselUI::CirclePalette>(112);
    Click(CPoint(wheel->GetRect().left + 30, wheel->GetRect().CenterPoint().y));
    const std::uint32_t picked = wheel->GetSelectColor();
    EXPECT_NE(picked, 0x0000FFu) << "the wheel gave another colour than its first";
    EXPECT_EQ(LightView()->GetCustomColor(), picked);
    EXPECT_EQ(channels(), (std::vector<std::wstring>{std::to_wstring(picked & 0xFF), std::to_wstring(picked >> 8 & 0xFF),
                                                     std::to_wstring(picked >> 16 & 0xFF)}));
    ClickControl(124);
    EXPECT_EQ(LightView()->GetCustomColor(), 0x00FF00u);
    EXPECT_EQ(channels(), (std::vector<std::wstring>{L"0", L"255", L"0"}));
    EXPECT_EQ(Row(24).color_value, 0x00FF00);
    Settle();
    EXPECT_TRUE(Commands(kb, mark, cmd::kLighting, Framing::A).empty());
    EXPECT_EQ(kb->Reports().size(), mark) << "nothing at all was sent";

    struct Paint {
        const char* what;
        std::function<void()> act;
        std::map<int, std::uint32_t> held;  // key code -> colour at its position
    };
    const Paint paints[] = {
        {"Q clicked", [&] { ClickKey(0x14); }, {{0x14, 0x00FF00}, {26, 0xFFFFFF}}},
        {"W clicked: off", [&] { ClickKey(26); }, {{0x14, 0x00FF00}, {26, 0}}},
        {"a band over Z, X and C",
         [&] {
             const CPoint z = KeyCentre(0x1D), c = KeyCentre(0x06);
             Mouse(W::WM_MOUSEMOVE, CPoint(z.x - 10, z.y - 8));
             Mouse(W::WM_LBUTTONDOWN, CPoint(z.x - 10, z.y - 8), W::MK_LBUTTON);
             for (int x = z.x + 15; x < c.x; x += 25) Mouse(W::WM_MOUSEMOVE, CPoint(x, z.y), W::MK_LBUTTON);
             Mouse(W::WM_MOUSEMOVE, CPoint(c.x, c.y + 6), W::MK_LBUTTON);
             Mouse(W::WM_LBUTTONUP, CPoint(c.x, c.y + 6));
         },
         {{0x1D, 0x00FF00}, {0x1B, 0x00FF00}, {0x06, 0x00FF00}, {0x14, 0x00FF00}, {0x19, 0}}},
        {"C right-clicked: off", [&] { ClickKey(0x06, true); }, {{0x06, 0}, {0x1B, 0x00FF00}}},
    };
    for (const Paint& p : paints) {
        SCOPED_TRACE(p.what);
        const int waits = waitsShown;
        p.act();
        EXPECT_EQ(waitsShown, waits + 1) << "a wait dialog while the table goes";
        Settle();
        for (const auto& [code, colour] : p.held) EXPECT_EQ(HeldColour(kb, code), colour) << code;
        // Every key of the view is stored, the unlit ones with colour 0.
        std::vector<KeyLight> stored;
        ProfileStore::Instance().LoadKeyLights(kKeyboardLightSet, stored);
        EXPECT_EQ(stored.size(), LightView()->GetKeyItems().size());
        for (const auto& [code, colour] : p.held)
            EXPECT_EQ(LightView()->GetKeyColor(static_cast<TesselUI::DWORD>(code)), colour) << code;
    }
    SavePage("lighting-per-key");

    // Apply: command 0x0A, sent at once.
    mark = kb->Reports().size();
    ClickControl(107);
    EXPECT_EQ(kb->State().applies, 1);
    EXPECT_EQ(Commands(kb, mark, cmd::kApplyLighting, Framing::A), std::vector<std::string>{"aa 55 cc 33 0a"});
}

// The light box page (no tab shows it): its list holds the light box's modes,
// stored for every profile under 999; a mode chosen there is sent after the
// keyboard's, always in framing A.
TEST_F(LightingWindow, LightBoxPageSendsItsModeAfterTheKeyboardsInFramingA) {
    for (const LinkCase& link : kLinks) {
        SCOPED_TRACE(link.name);
        devicesim::ScopedVirtualKeyboard kb(link.setup());
        OpenOnLightingPage();
        ASSERT_FALSE(HasFatalFailure());
        // Shown in the place of the lighting page, as a tab would show it.
        dialog->Control(52)->SetVisible(TesselUI::FALSE);
        dialog->Control(53)->SetVisible(TesselUI::TRUE);
        auto* list = dialog->Get<TesselUI::DListBox>(155);
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(dialog->Description().LightBoxModes().size()));
        const std::size_t mark = kb->Reports().size();
        ChooseMode(2, 155);
        Settle();
        EXPECT_EQ(ProfileStore::Instance().GetActiveLightMode(999), 2);
        EXPECT_EQ(dialog->Model().lightBoxMode, 2);
        const LightSetting box = Row(2, 999);
        const auto boxPackets = Commands(kb, mark, cmd::kLighting, Framing::A);
        const CommandPacket expected = MakeCommand(
            Framing::A, cmd::kLighting,
            {static_cast<std::uint8_t>(0x80 | (box.mode - 1)), static_cast<std::uint8_t>(0x80 | (box.brightness - 1)),
             static_cast<std::uint8_t>(0x80 | (box.speed - 1)), static_cast<std::uint8_t>(0x80 | box.direction),
             static_cast<std::uint8_t>(0x80 | box.colorindex)});
        ASSERT_FALSE(boxPackets.empty());
        EXPECT_EQ(boxPackets.back(), devicesim::HexBytes(expected.bytes));
        EXPECT_EQ(kb->State().lightBox.mode, 1);
        // The keyboard's own mode went first, in the link's framing.
        EXPECT_EQ(Commands(kb, mark, cmd::kLighting, link.framing).front(),
                  ModePacket(link.framing, Row(dialog->Model().lightingMode)));
        // Its brightness slider has the light box's maximum.
        EXPECT_EQ(dialog->Get<TesselUI::MSlider>(159)->GetMaxProgress(), dialog->Description().LightBox().brightnessMax);
        if (link.framing == Framing::A) SavePage("lightbox");
        CloseAndForget();
    }
}

// A layout without a light box list: the light box takes the keyboard's modes,
// stored under 999 apart from every profile's, with the keyboard's default mode.
TEST_F(LightingWindow, LightBoxWithoutAListOfItsOwnTakesTheKeyboards) {
    ASSERT_TRUE(UseProgramWithConfig(folders.Root() / "program", [](std::string& text) {
        const std::string own = "device_type=\"301\" device_info=\"K1\"";
        const auto at = text.find(own);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, own.size(), "device_type=\"301\" device_info=\"K0\"");
    }));
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    ASSERT_FALSE(HasFatalFailure());
    const DeviceDescription& d = dialog->Description();
    ASSERT_TRUE(d.LightBoxModes().empty());
    auto* box = dialog->Get<TesselUI::DListBox>(155);
    ASSERT_EQ(box->GetItemCount(), static_cast<int>(d.LightModes().size()));
    for (int i = 0; i < box->GetItemCount(); ++i) EXPECT_EQ(box->GetItemData(i), d.LightModes()[i].mode) << i;
    EXPECT_EQ(box->GetCurData(), d.Light().defaultMode);
    std::vector<LightSetting> rows;
    ProfileStore::Instance().LoadLightSettings(999, rows);
    EXPECT_EQ(rows.size(), d.LightModes().size());
    EXPECT_EQ(ProfileStore::Instance().GetActiveLightMode(999), d.Light().defaultMode);
}

// A music mode without any sound: the music controls replace the settings, the
// view shows the live colours (none while silent), nothing is queued, and the
// controls store their values in the music layer.
TEST_F(LightingWindow, MusicModeShowsItsControlsAndStoresThem) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    const int waits = waitsShown;
    ChooseMode(25);
    EXPECT_EQ(waitsShown, waits) << "a music mode queues no send";
    EXPECT_TRUE(Idle());
    EXPECT_EQ(LightView()->GetKeyboardCtrlMode(), TesselUI::KeyboardCtrl::kModeMusic);
    for (int id : {131, 132, 133, 134}) EXPECT_TRUE(dialog->Control(id)->IsVisible()) << id;
    for (int id : {80, 82, 84, 108, 116, 135, 136, 137, 138, 140}) EXPECT_FALSE(dialog->Control(id)->IsVisible()) << id;
    EXPECT_EQ(dialog->Model().worker.lightingAttribute.load(), 0x200);
    // Frames go out on the idle passes, armed first.
    ASSERT_TRUE(PumpUntil([&] { return kb->State().lastColourFrame.chunks > 0; }, 20000));
    EXPECT_EQ(kb->State().arms, 1);
    auto* amplitude = dialog->Get<TesselUI::MSlider>(134);
    EXPECT_EQ(amplitude->GetProgress(), 60) << "a new layer's gain 300";
    // The amplitude slider released at its right end: gain 500, stored.
    ClickSlider(134, 1.0);
    EXPECT_EQ(amplitude->GetProgress(), 100);
    MusicLayer layer;
    ASSERT_TRUE(ProfileStore::Instance().GetMusicLayer(ProfileStore::Instance().GetSelectedMusicLayer(1), layer));
    EXPECT_EQ(layer.fore_amplitude, 500);
    // The effect selector's first item: the rainbow meter.
    auto* effect = dialog->Get<TesselUI::MComboBox>(132);
    effect->SetCurSel(0);
    dialog->OnMessage(132, TesselUI::kNotifyClick, 0, 0);
    ASSERT_TRUE(ProfileStore::Instance().GetMusicLayer(ProfileStore::Instance().GetSelectedMusicLayer(1), layer));
    EXPECT_EQ(layer.foremode, 102);
    SavePage("lighting-music");
    // Leaving the page stops the frames.
    Tabs()->SetSelectItem(1);
    EXPECT_EQ(dialog->CurrentPage(), 1);
    Settle();
    const int frames = kb->State().lastColourFrame.chunks + kb->State().completeLiveFrames;
    const std::size_t reports = kb->Reports().size();
    tesseltest::PumpFor(300);
    std::size_t colourReports = 0;
    for (const auto& r : kb->ReportsAfter(reports))
        if (r.bytes.size() > 5 && r.bytes[5] == 0xF0) ++colourReports;
    EXPECT_EQ(colourReports, 0u) << frames;
}

}  // namespace

namespace {

// In a Wayland session the screen colours follow only what X11 programs show:
// choosing the mode says so once a run; outside one it says nothing.
TEST_F(LightingWindow, AWaylandSessionIsToldOnceWhatTheScreenColoursSee) {
    for (const bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "wayland" : "x11");
        SetWaylandSession(wayland);
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        OpenOnLightingPage();
        ASSERT_FALSE(HasFatalFailure());
        boxes.clear();
        for (int mode : {26, 1, 26}) ChooseMode(mode);
        using Boxes = std::vector<std::pair<int, int>>;
        const Boxes expected = wayland ? Boxes{{1024, 1026}} : Boxes{};
        EXPECT_EQ(Told(), expected);
        SetWaylandSession(false);
        CloseAndForget();
    }
}

}  // namespace

namespace {

// A paint colour chosen in the per-key mode sends nothing, whatever the mode
// shown before left in the colour controls (a mode with its colourful choice on).
TEST_F(LightingWindow, APaintColourSendsNothingAfterAColourfulMode) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnLightingPage();
    for (int mode : {6, 24}) {
        ChooseMode(mode);
        Settle();
    }
    const std::size_t mark = kb->Reports().size();
    const int waits = waitsShown;
    ClickControl(124);
    Settle();
    EXPECT_EQ(LightView()->GetCustomColor(), 0x00FF00u);
    EXPECT_EQ(waitsShown, waits);
    EXPECT_TRUE(Commands(kb, mark, cmd::kLighting, Framing::A).empty());
    EXPECT_EQ(kb->Reports().size(), mark) << "nothing at all was sent";
}

}  // namespace
