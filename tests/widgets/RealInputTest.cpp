// The keyboard view on a real X server, driven by real pointer input (xdotool,
// through the server's test extension), with what the server shows read back from
// the root window: a click paints a key, a drag paints the keys the band crosses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CEditWindow.h"
#include "CRecordList.h"
#include "KeyboardCtrl.h"
#include "Manager.h"
#include "config/AppPaths.h"
#include "config/DeviceDescription.h"
#include "platform/screen/ScreenCapture.h"
#include "platform/draw/Image.h"
#include "platform/screen/testing/XvfbScreen.h"
#include "tesselui/Fixtures.h"

using namespace TesselUI;
using tesseltest::Note;
using tesseltest::TestDialog;

namespace {

constexpr UINT kViewId = 68;

// Puts the K1 layout on the view, as the main window does.
class ViewHost : public keyloft::DeviceDescriptionHost {
public:
    explicit ViewHost(KeyboardCtrl* view) : view_(view) {}
    void AddDevice(const std::wstring&, int) override {}
    void OpenModelStore(const std::wstring&) override {}
    void SetMacroEventLimit(int) override {}
    void SetTabVisible(int, bool) override {}
    void SetControlVisible(int, bool) override {}
    void SetSliderMaximum(int, int) override {}
    void ClearKeyboardView(int id) override {
        if (id == static_cast<int>(kViewId)) view_->ClearItem();
    }
    void SetKeyboardPicture(int id, const keyloft::KeyRect&, const std::wstring& image, int w, int h) override {
        if (id != static_cast<int>(kViewId)) return;
        view_->SetRect(CRect(10, 10, 10 + w, 10 + h));
        view_->SetKeyboardImage(image);
        view_->SetWidthAndHeight(w, h);
    }
    void AddKeyItem(int id, const keyloft::LayoutKey& k) override {
        if (id != static_cast<int>(kViewId)) return;
        view_->AddKeyItem(k.name.c_str(), k.description.c_str(), static_cast<DWORD>(k.code),
                          CRect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), L"");
    }

private:
    KeyboardCtrl* view_;
};

class WidgetsOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new keyloft::testing::XvfbScreen(1024, 400);
        if (server_->Display().empty()) return;
        setenv("DISPLAY", server_->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_ || server_->Display().empty()) GTEST_SKIP() << "Xvfb could not be started";
        capture_ = ::keyloft::platform::OpenX11ScreenCapture(server_->Display().c_str(), false);
        if (!capture_) GTEST_SKIP() << "cannot read the screen of " << server_->Display();
        const std::string dir = KEYLOFT_RUNTIME_DIR "/";
        Manager::SetProgramDir(CString(std::wstring(dir.begin(), dir.end())));
        ASSERT_NE(dialog_.Create(nullptr, L"TesselClient", platform::WS_POPUP, 0, CRect(20, 20, 960, 310)), nullptr);
        dialog_.GetPaintManager().SetPaintPause(0);
        view_ = new KeyboardCtrl(&dialog_, kViewId, CRect(0, 0, 1, 1));
        dialog_.GetPaintManager().AddControl(view_, 1);
        ViewHost host(view_);
        keyloft::SetProgramDirectory(KEYLOFT_RUNTIME_DIR);
        ASSERT_TRUE(description_.Load(host, [](const keyloft::ModeEntry&) {}));
        keyloft::SetProgramDirectory("");
        dialog_.ShowWindow(platform::SW_SHOWNORMAL);
    }

    void Pointer(const std::string& actions) {
        const char* tool = std::getenv("KEYLOFT_XDOTOOL");
        const std::string command =
            "DISPLAY=" + server_->Display() + " " + (tool ? tool : "xdotool") + " " + actions + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string At(CPoint c) {
        POINT p{c.x, c.y};
        dialog_.ClientToScreen(&p);
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.05 ";
    }
    std::uint32_t ScreenPixel(CPoint c) {
        POINT p{c.x, c.y};
        dialog_.ClientToScreen(&p);
        const int w = capture_->ScreenWidth(), h = capture_->ScreenHeight();
        if (w <= 0 || h <= 0 || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return 0xDEADBEEF;
        std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
        if (!capture_->Capture(w, h, pixels.data())) return 0xDEADBEEF;
        return pixels[static_cast<size_t>(p.y) * w + p.x] & 0xFFFFFF;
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

    static keyloft::testing::XvfbScreen* server_;
    std::unique_ptr<::keyloft::platform::ScreenCapture> capture_;
    TestDialog dialog_;
    KeyboardCtrl* view_ = nullptr;
    keyloft::DeviceDescription description_;
};

keyloft::testing::XvfbScreen* WidgetsOnX::server_ = nullptr;

TEST_F(WidgetsOnX, ClickAndDragPaintKeysOnScreen) {
    view_->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    view_->EnableFrameSelect(TRUE);
    view_->SetCustomColor(platform::RGB(0, 255, 0));
    ASSERT_TRUE(Key(0x29) && Key(0x3A) && Key(0x3C) && Key(0x3D));
    // Unlit keys are outlined in black.
    EXPECT_EQ(WaitForPixel(LeftEdge(0x29), 0x000000), 0x000000u);

    // A click on Esc paints it and tells the window which key it was.
    const CPoint esc = view_->GetKeyClientRect(*Key(0x29)).CenterPoint();
    Pointer(At(esc) + "click 1");
    EXPECT_TRUE(tesseltest::PumpUntil([&] { return !dialog_.notes.empty(); }, 4000));
    ASSERT_FALSE(dialog_.notes.empty());
    EXPECT_EQ(dialog_.notes.back(), (Note{kViewId, 2, static_cast<WPARAM>(Key(0x29)->index), 0x29}));
    EXPECT_EQ(WaitForPixel(LeftEdge(0x29), 0x00FF00) & 0xFFFFFF, 0x00FF00u);

    // A drag from above F1 to below F3 paints F1, F2 and F3; F4 stays unlit.
    const CRect f1 = view_->GetKeyClientRect(*Key(0x3A));
    const CRect f3 = view_->GetKeyClientRect(*Key(0x3C));
    const CPoint from(f1.left - 8, f1.top - 4), to(f3.right - 4, f3.bottom + 2);
    Pointer(At(from) + "mousedown 1 " + At(CPoint(from.x + 30, from.y + 25)) + At(CPoint(from.x + 60, to.y)) +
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
    Pointer(At(delay) + "click 1");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return list->GetEditor() && list->GetEditor()->IsShown(); }, 4000));
    Pointer("key ctrl+a type 4x5");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return list->GetEditor()->GetEditText() == CString(L"45"); }, 4000))
        << "the letter is refused";
    // For review: the editor open over the row, as the server shows it.
    tesseltest::PumpFor(100);
    const int w = capture_->ScreenWidth(), h = capture_->ScreenHeight();
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    ASSERT_TRUE(capture_->Capture(w, h, pixels.data()));
    for (auto& p : pixels) p |= 0xFF000000u;
    auto shot = platform::draw::Image::FromArgb(w, h, pixels.data());
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->SavePng(L"widgets-record-edit-x11.png"));
    Pointer("key Return");
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return !list->GetEditor()->IsShown(); }, 4000));
    EXPECT_EQ(list->GetRecordItems()[1]->delay, 45);
    ASSERT_FALSE(dialog_.notes.empty());
    EXPECT_EQ(dialog_.notes.back(), (Note{269, 29, 0, 1}));
}

}  // namespace
