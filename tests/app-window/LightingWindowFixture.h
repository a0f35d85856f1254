// The main window on its lighting pages: helpers that click the page's controls
// as mouse messages, wait for the worker, and read what the virtual keyboard
// stored and received.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CColorButton.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MSlider.h"
#include "MainWindowFixture.h"
#include "base/DeviceTask.h"
#include "device/CommandPacket.h"
#include "devicesim/VirtualKeyboard.h"

namespace keyloft_window_test {

// The two links and the framing each speaks.
struct LinkCase {
    const char* name;
    devicesim::KeyboardSetup (*setup)();
    keyloft::Framing framing;
};
inline const LinkCase kLinks[] = {{"cable", &devicesim::KeyboardSetup::Cable, keyloft::Framing::A},
                                  {"receiver", &devicesim::KeyboardSetup::Receiver, keyloft::Framing::B}};

class LightingWindow : public MainWindow {
protected:
    // Waits until the tasks queued so far have run and their wait dialogs ended.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= waitsShown; }, 20000))
            << waitsShown << " waits shown, " << waitsEnded << " ended";
    }

    // The window on the virtual keyboard with the lighting tab chosen and its
    // first send done.
    void OpenOnLightingPage() {
        OpenOnKeysPage();
        if (HasFatalFailure()) return;
        Tabs()->SetSelectItem(3);
        ASSERT_EQ(dialog->CurrentPage(), 3);
        Settle();
    }

    // Closes the window and deletes the store: the next window of the test starts
    // as a first start again (the default modes active).
    void CloseAndForget() {
        dialog.reset();
        keyloft::ProfileStore::Instance().Close();
        std::error_code ec;
        std::filesystem::remove_all(keyloft::DataDirectory(), ec);
    }

    // Mouse messages as the window layer delivers them.
    void Mouse(W::UINT msg, TesselUI::CPoint at, W::WPARAM flags = 0) {
        W::SendMessageW(dialog->GetSafeHwnd(), msg, flags, W::MAKELPARAM(at.x, at.y));
    }
    void Click(TesselUI::CPoint at, bool right = false) {
        Mouse(W::WM_MOUSEMOVE, at);
        Mouse(right ? W::WM_RBUTTONDOWN : W::WM_LBUTTONDOWN, at, right ? W::MK_RBUTTON : W::MK_LBUTTON);
        Mouse(right ? W::WM_RBUTTONUP : W::WM_LBUTTONUP, at);
    }
    void ClickControl(int id) {
        TesselUI::MControl* c = dialog->Control(id);
        ASSERT_NE(c, nullptr) << id;
        ASSERT_TRUE(c->IsVisible()) << id << " is hidden";
        Click(c->GetRect().CenterPoint());
    }
    // A click on a slider's track at `fraction` of its width (0 the left end).
    void ClickSlider(int id, double fraction) {
        auto* s = dialog->Get<TesselUI::MSlider>(id);
        ASSERT_NE(s, nullptr) << id;
        ASSERT_TRUE(s->IsVisible()) << id << " is hidden";
        const TesselUI::CRect r = s->GetRect();
        Click(TesselUI::CPoint(r.left + static_cast<int>(fraction * (r.Width() - 1)), r.top + 18));
    }
    // A click on the row of list `listId` whose item data is `mode`.
    void ChooseMode(int mode, int listId = 76) {
        auto* list = dialog->Get<TesselUI::DListBox>(listId);
        ASSERT_NE(list, nullptr);
        const int row = list->FindItemData(mode);
        ASSERT_GE(row, 0) << "no mode " << mode;
        const TesselUI::CRect r = list->GetRect();
        for (int y = r.top; y < r.bottom; ++y) {
            const TesselUI::CPoint at(r.left + 40, y + list->GetItemHeight() / 2);
            if (list->RowAtPoint(at) == row) {
                Click(at);
                return;
            }
        }
        FAIL() << "the row of mode " << mode << " is not on the list";
    }
    TesselUI::KeyboardCtrl* LightView() { return dialog->Get<TesselUI::KeyboardCtrl>(77); }
    // A click on the key with this code in the lighting page's view.
    void ClickKey(int code, bool right = false) {
        for (TesselUI::KEY_INFO* item : LightView()->GetKeyItems())
            if (static_cast<int>(item->keyValue) == code) {
                Click(LightView()->GetKeyClientRect(*item).CenterPoint(), right);
                return;
            }
        ADD_FAILURE() << "no key " << code << " in the view";
    }
    TesselUI::CPoint KeyCentre(int code) {
        for (TesselUI::KEY_INFO* item : LightView()->GetKeyItems())
            if (static_cast<int>(item->keyValue) == code) return LightView()->GetKeyClientRect(*item).CenterPoint();
        ADD_FAILURE() << "no key " << code << " in the view";
        return TesselUI::CPoint(-1, -1);
    }

    // The family 3 commands with code `command` received from report `first` on,
    // each as the hex of its packet (after the report id, trailing zeros left out).
    static std::vector<std::string> Commands(devicesim::ScopedVirtualKeyboard& kb, std::size_t first,
                                             std::uint8_t command, keyloft::Framing framing) {
        const std::size_t at = 1 + keyloft::CommandOffset(framing);
        std::vector<std::string> out;
        for (const auto& r : kb->ReportsAfter(first)) {
            if (r.kind != devicesim::ReportKind::Out || r.bytes.size() <= at || r.bytes[at] != command) continue;
            if (framing == keyloft::Framing::A && r.bytes[4] != keyloft::kHeaderA) continue;
            if (framing == keyloft::Framing::B && r.bytes[4] == keyloft::kHeaderA) continue;
            out.push_back(devicesim::HexBytes(std::span<const std::uint8_t>(r.bytes).subspan(1)));
        }
        return out;
    }
    // The packet a mode's stored settings are sent as.
    static std::string ModePacket(keyloft::Framing framing, const keyloft::LightSetting& s) {
        const keyloft::CommandPacket p = keyloft::MakeCommand(
            framing, keyloft::cmd::kLighting,
            {static_cast<std::uint8_t>(s.mode - 1), static_cast<std::uint8_t>(s.brightness - 1),
             static_cast<std::uint8_t>(s.speed - 1), static_cast<std::uint8_t>(s.direction),
             static_cast<std::uint8_t>(s.colorindex)});
        return devicesim::HexBytes(p.bytes);
    }
    keyloft::LightSetting Row(int mode, int profile = 0) {
        keyloft::LightSetting s;
        EXPECT_TRUE(keyloft::ProfileStore::Instance().GetLightSetting(profile ? profile : dialog->Model().keys.profile,
                                                                      mode, s))
            << "mode " << mode;
        return s;
    }

    // The keyboard's per-key colour table as far as the uploads reached (the
    // positions a framing carries).
    static std::array<std::uint8_t, 600> PerKeyTable(devicesim::ScopedVirtualKeyboard& kb) {
        return kb->State().perKeyColours;
    }
    // The colour the keyboard holds at a key's light position (0x00BBGGRR).
    std::uint32_t HeldColour(devicesim::ScopedVirtualKeyboard& kb, int code) {
        const auto& positions = dialog->Description().LightIndexByCode();
        const auto it = positions.find(code);
        if (it == positions.end()) return 0xFFFFFFFFu;
        const auto table = PerKeyTable(kb);
        const int p = 3 * it->second;
        return static_cast<std::uint32_t>(table[p]) | static_cast<std::uint32_t>(table[p + 1]) << 8 |
               static_cast<std::uint32_t>(table[p + 2]) << 16;
    }
};

}  // namespace keyloft_window_test
