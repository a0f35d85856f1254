// The keyboard view on a real X server, driven by real pointer input (xdotool,
// through the server's test extension), with what the server shows read back from
// the root window: a click paints a key, a drag paints the keys the band crosses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CEditWindow.h"
#include "CRecordList.h"
#include "KeyboardCtrl.h"
#include "config/AppPaths.h"
#include "config/DeviceDescription.h"
#include "widgets/ViewHost.h"
#include "support/DialogOnX.h"
#include "tesselui/Fixtures.h"

using namespace TesselUI;
using tesseltest::Note;

namespace {

constexpr UINT kViewId = 68;

class WidgetsOnX : public keyloft::testing::DialogOnX {
protected:
    static void SetUpTestSuite() { StartServer(1024, 400); }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        CreateDialog(CRect(20, 20, 960, 310));
        if (IsSkipped() || HasFatalFailure()) return;
        view_ = new KeyboardCtrl(&dialog_, kViewId, CRect(0, 0, 1, 1));
        dialog_.GetPaintManager().AddControl(view_, 1);
        widgets_test::ViewHost host(view_, kViewId, CPoint(10, 10));
        keyloft::SetProgramDirectory(KEYLOFT_RUNTIME_DIR);
        ASSERT_TRUE(description_.Load(host, [](const keyloft::ModeEntry&) {}));
        keyloft::SetProgramDirectory("");
        dialog_.ShowWindow(platform::SW_SHOWNORMAL);
    }

    // Pumps until the server shows a pixel near `rgb` at the client point; the last pixel seen.
    std::uint32_t WaitForPixel(CPoint c, std::uint32_t rgb) {
        std::uint32_t last = 0;
        tesseltest::PumpUntil(
            [&] {
                last = ScreenPixel(c);
                for (int shift = 0; shift <= 16; shift += 8)
                    if (std::abs(static_cast<int>((last >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 40)
                        return false;
                return true;
            },
            4000);
        return last;
    }
    KEY_INFO* Key(DWORD value) {
        for (KEY_INFO* k : view_->GetKeyItems())
            if (k->keyValue == value) return k;
        return nullptr;
    }
    // The middle of a key's left edge, where its outline runs.
    CPoint LeftEdge(DWORD value) {
        const CRect r = view_->GetKeyClientRect(*Key(value));
        return CPoint(r.left, (r.top + r.bottom) / 2);
    }

    KeyboardCtrl* view_ = nullptr;
    keyloft::DeviceDescription description_;
};

TEST_F(WidgetsOnX, ClickAndDragPaintKeysOnScreen) {
    view_->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    view_->EnableFrameSelect(TRUE);
    view_->SetCustomColor(platform::RGB(0, 255, 0));
    ASSERT_TRUE(Key(0x29) && Key(0x3A) && Key(0x3C) && Key(0x3D));
    // Unlit keys are outlined in black.
    EXPECT_EQ(WaitForPixel(LeftEdge(0x29), 0x000000), 0x000000u);

    // A click on Esc paints it and tells the window which key it was.
    const CPoint esc = view_->GetKeyClientRect(*Key(0x29)).CenterPoint();
    Input(At(esc) + "click 1");
    EXPECT_TRUE(tesseltest::PumpUntil([&] { return !dialog_.notes.empty(); }, 4000));
    ASSERT_FALSE(dialog_.notes.empty());
    EXPECT_EQ(dialog_.notes.back(), (Note{kViewId, 2, static_cast<WPARAM>(Key(0x29)->index), 0x29}));
    EXPECT_EQ(WaitForPixel(LeftEdge(0x29), 0x00FF00) & 0xFFFFFF, 0x00FF00u);

    // A drag from above F1 to below F3 paints F1, F2 and F3; F4 stays unlit.
    const CRect f1 = view_->GetKeyClientRect(*Key(0x3A));
    const CRect f3 = view_->GetKeyClientRect(*Key(0x3C));
    const CPoint from(f1.left - 8, f1.top - 4), to(f3.right - 4, f3.bottom + 2);
    Input(At(from) + "mousedown 1 " + At(CPoint(from.x + 30, from.y + 25)) + At(CPoint(from.x + 60, to.y)) +
            At(to) + "mouseup 1");
    EXPECT_TRUE(tesseltest::PumpUntil([&] { return view_->GetCheckItemCount() == 3 && !view_->IsBandRunning(); }, 4000));
    for (DWORD key : {0x3Au, 0x3Bu, 0x3Cu}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(WaitForPixel(LeftEdge(key), 0x00FF00) & 0xFFFFFF, 0x00FF00u);
    }
    EXPECT_EQ(ScreenPixel(LeftEdge(0x3D)), 0x000000u) << "F4 is outside the band";
}

TEST_F(WidgetsOnX, DelayTypedIntoTheRecordList) {
    view_->SetVisible(FALSE);
    auto* list = new CRecordList(&dialog_, 269, CRect(20, 20, 520, 225));
    dialog_.GetPaintManager().AddControl(list, 1);
    list->SetTextColor(Gdiplus::Color(0xFFC0C8D8));
    for (int i = 0; i < 3; ++i) list->AddString(L"Key " + std::to_wstring(i), 2 + i % 2, 0, 10 * (i + 1));
    tesseltest::PumpFor(100);
    // A click on the second row's delay opens the editor; typing replaces the delay.
    const CPoint delay(20 + 360, 20 + 41 + 20);
    Input(At(delay) + "click 1");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return list->GetEditor() && list->GetEditor()->IsShown(); }, 4000));
    Input("key ctrl+a type 4x5");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return list->GetEditor()->GetEditText() == CString(L"45"); }, 4000))
        << "the letter is refused";
    // For review: the editor open over the row, as the server shows it.
    tesseltest::PumpFor(100);
    ASSERT_TRUE(Screen().Grab());
    EXPECT_TRUE(Screen().SavePng(L"widgets-record-edit-x11.png"));
    Input("key Return");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return !list->GetEditor()->IsShown(); }, 4000));
    EXPECT_EQ(list->GetRecordItems()[1]->delay, 45);
    ASSERT_FALSE(dialog_.notes.empty());
    EXPECT_EQ(dialog_.notes.back(), (Note{269, 29, 0, 1}));
}

}  // namespace
