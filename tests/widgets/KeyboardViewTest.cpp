// The keyboard view: filled from the shipped K1 layout it lines up key for key
// with the generated keyboard picture; clicks and the rubber band on injected
// mouse input; per-key colours drawn where the keys are; the light-mode clock and
// the key tips.
#include <algorithm>
#include <vector>

#include "KeyboardCtrl.h"
#include "MRender.h"
#include "WidgetFixture.h"
#include "config/AppPaths.h"
#include "config/DeviceDescription.h"
#include "platform/draw/Graphics.h"
#include "widgets/ViewHost.h"

namespace widgets_test {
namespace {

namespace D = platform::draw;

constexpr UINT kViewId = 68;

// Colours of the generated picture: the rim of every key cap and the case around them.
constexpr std::uint32_t kCapRim = 0x33415C;
constexpr std::uint32_t kCaseTop = 0x151C2A;

class KeyboardView : public WidgetTest {
protected:
    // The K1 model laid out in a window as large as the main window's client area.
    // With `boxUnder` a plain box covers the window under the view.
    KeyboardCtrl* LoadK1(bool boxUnder = false) {
        Open(1280, 720);
        if (boxUnder) under = dialog.Add(5, CRect(0, 0, 1280, 720), RGB(40, 40, 40));
        view = Add(new KeyboardCtrl(&dialog, kViewId, CRect(0, 0, 10, 10)));
        ViewHost host(view, kViewId);
        keyloft::SetProgramDirectory(KEYLOFT_RUNTIME_DIR);
        const bool loaded = description.Load(host, [](const keyloft::ModeEntry&) {});
        keyloft::SetProgramDirectory("");
        EXPECT_TRUE(loaded);
        return view;
    }

    // A view of three keys and a gap, no picture, in a 300 x 100 window.
    KeyboardCtrl* SmallView() {
        Open(300, 100);
        view = Add(new KeyboardCtrl(&dialog, kViewId, CRect(10, 10, 290, 90)));
        // Keys in picture coordinates (offset 6, 6): client = rect + (16, 16).
        view->AddKeyItem(L"A", L"Letter A", 0x04, CRect(0, 0, 40, 40), L"");
        view->AddKeyItem(L"B", L"Letter B", 0x05, CRect(60, 0, 100, 40), L"");
        view->AddKeyItem(L"C", L"Letter C", 0x06, CRect(180, 0, 220, 40), L"");
        return view;
    }
    CPoint Centre(int index) { return view->GetKeyClientRect(*view->GetKeyItems()[index]).CenterPoint(); }

    KeyboardCtrl* view = nullptr;
    ColourBox* under = nullptr;
    keyloft::DeviceDescription description;
};

TEST_F(KeyboardView, K1LayoutLinesUpWithItsPicture) {
    LoadK1();
    const auto& keys = description.Keys();
    ASSERT_GT(keys.size(), 100u);
    ASSERT_NE(view->GetKeyboardImage(), nullptr) << "keyboard/K1.png was not laid out";
    ASSERT_EQ(view->GetKeyItems().size(), keys.size());
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeLight);  // the picture alone
    D::Image frame = Paint();

    // Every key's rectangle sits exactly on a cap: its border pixels carry the cap's
    // rim and the pixels two steps outside do not.
    int checked = 0;
    for (KEY_INFO* item : view->GetKeyItems()) {
        SCOPED_TRACE(std::string(item->name.begin(), item->name.end()));
        const CRect r = view->GetKeyClientRect(*item);
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        const CPoint rim[] = {{r.left, my}, {r.right - 1, my}, {mx, r.top}, {mx, r.bottom - 1}};
        const CPoint outside[] = {{r.left - 2, my}, {r.right + 1, my}, {mx, r.top - 2}, {mx, r.bottom + 1}};
        for (int side = 0; side < 4; ++side) {
            EXPECT_TRUE(Near(Rgb(frame.GetPixel(rim[side].x, rim[side].y)), kCapRim, 24))
                << "side " << side << " at " << rim[side].x << "," << rim[side].y << ": " << std::hex
                << frame.GetPixel(rim[side].x, rim[side].y);
            EXPECT_FALSE(Near(Rgb(frame.GetPixel(outside[side].x, outside[side].y)), kCapRim, 8))
                << "side " << side << " outside";
        }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(keys.size()));
    // The case of the keyboard is where the picture says, not shifted.
    const CPoint o = view->GetPictureOffset();
    EXPECT_TRUE(Near(Rgb(frame.GetPixel(view->GetRect().left + o.x + 6, view->GetRect().top + o.y + 4)), kCaseTop, 12));

    // For review: every key's rectangle outlined over the picture.
    D::Graphics g(frame);
    for (KEY_INFO* item : view->GetKeyItems()) {
        const CRect r = view->GetKeyClientRect(*item);
        g.DrawRectangle(D::Pen(0xFF00FFFF, 1), D::RectF(r.left + 0.5f, r.top + 0.5f, r.Width() - 1.0f, r.Height() - 1.0f));
    }
    const CRect v = view->GetRect();
    D::Image crop(v.Width(), v.Height());
    D::Graphics(crop).DrawImage(frame, D::Rect(0, 0, v.Width(), v.Height()), v.ToDraw());
    EXPECT_TRUE(crop.SavePng(L"widgets-k1-key-rects.png"));
}

TEST_F(KeyboardView, ClicksNotifyTheKeyUnderTheRelease) {
    SmallView();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    Paint();
    struct Case {
        const char* what;
        CPoint press, release;
        bool right;
        Note expected;
    } cases[] = {
        {"left click on B", Centre(1), Centre(1), false, {kViewId, 2, 1, 0x05}},
        {"right click on C", Centre(2), Centre(2), true, {kViewId, 5, 2, 0x06}},
        {"press on A, release outside the view", Centre(0), CPoint(5, 5), false,
         {kViewId, 2, static_cast<WPARAM>(-1), 0}},
        {"click on the gap between keys", CPoint(150, 36), CPoint(150, 36), false,
         {kViewId, 2, static_cast<WPARAM>(-1), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.notes.clear();
        Move(c.press.x, c.press.y);
        c.right ? RightDown(c.press.x, c.press.y) : LeftDown(c.press.x, c.press.y);
        c.right ? RightUp(c.release.x, c.release.y) : LeftUp(c.release.x, c.release.y);
        ASSERT_EQ(dialog.notes.size(), 1u);
        EXPECT_EQ(dialog.notes[0], c.expected);
    }
    // The last key clicked on stays the current key.
    EXPECT_EQ(view->GetCurrentKeyValue(), 0x06u);
    // Outside the painting mode clicks change no colour.
    EXPECT_EQ(view->GetKeyColor(0x05), 0u);
}

TEST_F(KeyboardView, PaintingModeTogglesTheClickedKeysColour) {
    SmallView();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    view->SetCustomColor(RGB(0, 200, 0));
    Paint();
    Click(Centre(0).x, Centre(0).y);
    EXPECT_EQ(view->GetKeyColor(0x04), RGB(0, 200, 0));
    const CPoint b = Centre(1);
    Move(b.x, b.y);
    RightDown(b.x, b.y);
    RightUp(b.x, b.y);
    EXPECT_EQ(view->GetKeyColor(0x05), RGB(0, 200, 0));
    ASSERT_FALSE(dialog.notes.empty());
    EXPECT_EQ(dialog.notes.back(), (Note{kViewId, 5, 1, 0x05}));
    Click(Centre(0).x, Centre(0).y);
    EXPECT_EQ(view->GetKeyColor(0x04), 0u) << "a second click turns the key off";
    EXPECT_EQ(view->GetKeyColor(0x06), 0u);
}

TEST_F(KeyboardView, RubberBandChecksTheKeysItCrosses) {
    SmallView();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    view->EnableFrameSelect(TRUE);
    view->SetCustomColor(RGB(255, 128, 0));
    view->SetKeyColor(0x06, RGB(1, 2, 3));
    view->SetKeyCheck(0x06, TRUE);
    Paint();
    // From the empty space left of A down-right over A and B; C stays out.
    Move(12, 12);
    LeftDown(12, 12);
    for (int x = 12, y = 12; x < 100; x += 22, y = std::min(y + 22, 60)) Move(x, y, platform::MK_LBUTTON);
    Move(100, 60, platform::MK_LBUTTON);
    EXPECT_TRUE(view->IsBandRunning());
    const auto& running = Paint();
    // The band is drawn dotted in green over the view while it runs.
    int green = 0;
    for (int x = 14; x < 98; ++x)
        if (Near(Rgb(running.GetPixel(x, 12)), 0x4CFF29, 40)) ++green;
    EXPECT_GT(green, 10);
    LeftUp(100, 60);
    EXPECT_FALSE(view->IsBandRunning());
    const auto items = view->GetKeyItems();
    EXPECT_TRUE(items[0]->checked);
    EXPECT_TRUE(items[1]->checked);
    EXPECT_FALSE(items[2]->checked) << "keys outside the band are unchecked";
    EXPECT_EQ(items[0]->colour, RGB(255, 128, 0));
    EXPECT_EQ(items[1]->colour, RGB(255, 128, 0));
    EXPECT_EQ(items[2]->colour, RGB(1, 2, 3)) << "and keep their colour";
    EXPECT_EQ(view->GetCheckItemCount(), 2);

    // A band that starts on a key paints that key too: the release does not toggle it off.
    view->ResetAllItemsColor(0);
    const CPoint b = Centre(1);
    Move(b.x, b.y);
    LeftDown(b.x, b.y);
    Move(b.x + 30, b.y + 10, platform::MK_LBUTTON);
    LeftUp(b.x + 30, b.y + 10);
    EXPECT_EQ(view->GetKeyColor(0x05), RGB(255, 128, 0));
    EXPECT_EQ(view->GetKeyColor(0x04), 0u);

    // A band 5 pixels wide selects nothing, even over a key, and unchecks the rest.
    Move(30, 14);
    LeftDown(30, 14);
    Move(34, 40, platform::MK_LBUTTON);
    Move(34, 80, platform::MK_LBUTTON);
    LeftUp(34, 80);
    EXPECT_EQ(view->GetCheckItemCount(), 0);
}

// After a rubber band the pointer rests where the band ended; a click there
// without a move in between is a click on that key, not on the key the band
// started from (the moves of a drag go to the band, not to the hover).
TEST_F(KeyboardView, ClickRightAfterABandPaintsTheKeyUnderThePointer) {
    SmallView();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    view->EnableFrameSelect(TRUE);
    view->SetCustomColor(RGB(0, 0, 255));
    Paint();
    // From A's centre to the lower part of C, in steps the band follows.
    const CPoint a = Centre(0), c(Centre(2).x, Centre(2).y + 12);
    Move(a.x, a.y);
    LeftDown(a.x, a.y);
    for (int x = a.x + 25; x < c.x - 20; x += 25) Move(x, a.y + 2, platform::MK_LBUTTON);
    Move(c.x, c.y, platform::MK_LBUTTON);
    LeftUp(c.x, c.y);
    ASSERT_EQ(view->GetKeyColor(0x06), RGB(0, 0, 255)) << "the band reached C";
    ASSERT_EQ(view->GetKeyColor(0x04), RGB(0, 0, 255));
    struct Case {
        const char* what;
        bool right;
        Note expected;
        COLORREF colourOfC, colourOfA;
    } cases[] = {
        {"left click on C", false, {kViewId, 2, 2, 0x06}, 0, RGB(0, 0, 255)},
        {"right click on C", true, {kViewId, 5, 2, 0x06}, RGB(0, 0, 255), RGB(0, 0, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dialog.notes.clear();
        k.right ? RightDown(c.x, c.y) : LeftDown(c.x, c.y);
        k.right ? RightUp(c.x, c.y) : LeftUp(c.x, c.y);
        ASSERT_EQ(dialog.notes.size(), 1u);
        EXPECT_EQ(dialog.notes[0], k.expected);
        EXPECT_EQ(view->GetKeyColor(0x06), k.colourOfC);
        EXPECT_EQ(view->GetKeyColor(0x04), k.colourOfA) << "the band's first key keeps its colour";
    }
}

TEST_F(KeyboardView, PerKeyColoursAreDrawnOnTheirKeys) {
    LoadK1();
    const CRect esc = view->GetKeyClientRect(*view->GetKeyItems()[0]);
    ASSERT_EQ(view->GetKeyItems()[0]->name, CString(L"Esc"));
    view->SetKeyColor(0x29, RGB(255, 0, 0));   // Esc
    view->SetKeyColor(0x04, RGB(0, 255, 0));   // A
    view->SetKeyColor(0x2C, RGB(0, 0, 255));   // Space
    KEY_INFO* a = nullptr;
    KEY_INFO* space = nullptr;
    KEY_INFO* q = nullptr;
    for (KEY_INFO* item : view->GetKeyItems()) {
        if (item->keyValue == 0x04) a = item;
        if (item->keyValue == 0x2C) space = item;
        if (item->keyValue == 0x14) q = item;
    }
    ASSERT_TRUE(a && space && q);
    const auto leftEdge = [&](const KEY_INFO* k) {
        const CRect r = view->GetKeyClientRect(*k);
        return CPoint(r.left, (r.top + r.bottom) / 2);
    };
    struct Case {
        int mode;
        const KEY_INFO* key;
        std::uint32_t rgb;  // expected on the key's left edge
        const char* what;
    } cases[] = {
        {KeyboardCtrl::kModeUserLight, view->GetKeyItems()[0], 0xFF0000, "Esc red"},
        {KeyboardCtrl::kModeUserLight, a, 0x00FF00, "A green"},
        {KeyboardCtrl::kModeUserLight, space, 0x0000FF, "Space blue"},
        {KeyboardCtrl::kModeUserLight, q, 0x000000, "an unlit key is outlined in black"},
        {KeyboardCtrl::kModeMusic, a, 0x00FF00, "music mode: lit key"},
        {KeyboardCtrl::kModeMusic, q, kCapRim, "music mode: unlit key keeps the picture"},
        {KeyboardCtrl::kModeLight, a, kCapRim, "effect mode: the picture only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->SetKeyboardCtrlMode(c.mode);
        const CPoint p = leftEdge(c.key);
        EXPECT_TRUE(Near(Rgb(Pixel(p.x, p.y)), c.rgb, 30)) << std::hex << Pixel(p.x, p.y);
    }
    // The colour stays on its key: inside Esc's outline the cap shows.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    EXPECT_FALSE(Near(Rgb(Pixel(esc.left + 4, (esc.top + esc.bottom) / 2)), 0xFF0000, 60));
}

TEST_F(KeyboardView, SelectionOutlinesAndMarksInAssignmentMode) {
    LoadK1();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    auto items = view->GetKeyItems();
    items[0]->marked = TRUE;                      // Esc: assigned
    view->SetKeyCheck(items[1]->keyValue, TRUE);  // F1: part of a selection
    const CRect esc = view->GetKeyClientRect(*items[0]);
    const CRect f1 = view->GetKeyClientRect(*items[1]);
    const CRect f2 = view->GetKeyClientRect(*items[2]);
    const auto& frame = Paint();
    EXPECT_TRUE(Near(Rgb(frame.GetPixel(esc.left, (esc.top + esc.bottom) / 2)), 0xFF0000, 40)) << "red mark";
    EXPECT_TRUE(Near(Rgb(frame.GetPixel(f1.left, (f1.top + f1.bottom) / 2)), 0xFF00FF, 40)) << "selection outline";
    EXPECT_TRUE(Near(Rgb(frame.GetPixel(f2.left, (f2.top + f2.bottom) / 2)), kCapRim, 24)) << "plain key";
}

// The key being edited, the keys that have a function and the key under the
// pointer each have their own look, so the user can tell which key they edit.
// Per key the colour is read where its look is strongest along a line across
// its left edge, against the same line with no state; the three must differ.
TEST_F(KeyboardView, SelectedAssignedAndHoveredKeysEachLookTheirOwn) {
    LoadK1();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    const auto items = view->GetKeyItems();
    // Keys apart from each other, so that no look reaches another's line.
    KEY_INFO* assigned = items[1];  // F1
    KEY_INFO* selected = items[5];  // F5
    KEY_INFO* hovered = items[9];   // F9
    auto edgeLine = [&](const D::Image& frame, KEY_INFO* key) {
        const CRect r = view->GetKeyClientRect(*key);
        std::vector<std::uint32_t> line;
        for (int x = r.left - 5; x <= r.left + 2; ++x) line.push_back(Rgb(frame.GetPixel(x, (r.top + r.bottom) / 2)));
        return line;
    };
    auto distance = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    };
    // The colour of the line that is furthest from the plain line; a look that
    // hardly changes the line counts as none (0x01000000, no colour).
    auto look = [&](const std::vector<std::uint32_t>& plain, const std::vector<std::uint32_t>& now) {
        std::uint32_t best = 0x01000000;
        int far = 60;
        for (size_t i = 0; i < now.size(); ++i)
            if (distance(now[i], plain[i]) > far) {
                far = distance(now[i], plain[i]);
                best = now[i];
            }
        return best;
    };
    const D::Image& before = Paint();
    const auto plainA = edgeLine(before, assigned), plainS = edgeLine(before, selected), plainH = edgeLine(before, hovered);

    view->SetKeyCheck(assigned->keyValue, TRUE);
    view->UpdateControl(TRUE, FALSE);
    const CPoint s = view->GetKeyClientRect(*selected).CenterPoint();
    Move(s.x, s.y);
    LeftDown(s.x, s.y);
    LeftUp(s.x, s.y);
    ASSERT_EQ(view->GetSelectItem(), selected->index);
    const CPoint h = view->GetKeyClientRect(*hovered).CenterPoint();
    Move(h.x, h.y);
    ASSERT_EQ(view->GetHoverItem(), hovered->index);
    const D::Image& after = Paint();
    const std::uint32_t a = look(plainA, edgeLine(after, assigned));
    const std::uint32_t sel = look(plainS, edgeLine(after, selected));
    const std::uint32_t hov = look(plainH, edgeLine(after, hovered));
    EXPECT_TRUE(Near(a, 0xFF00FF, 40)) << std::hex << a;
    EXPECT_GT(distance(a, sel), 150) << std::hex << a << " " << sel;
    EXPECT_GT(distance(a, hov), 150) << std::hex << a << " " << hov;
    EXPECT_GT(distance(sel, hov), 150) << std::hex << sel << " " << hov;
    for (std::uint32_t c : {a, sel, hov}) EXPECT_NE(c, 0x01000000u) << "a key in a state looks plain";

    // The edited key that already has a function shows both: its selection
    // outside, its assignment inside.
    view->SetKeyCheck(selected->keyValue, TRUE);
    view->UpdateControl(TRUE, FALSE);
    const D::Image& both = Paint();
    const CRect r = view->GetKeyClientRect(*selected);
    const int my = (r.top + r.bottom) / 2;
    bool magentaInside = false, selectionOutside = false;
    for (int x = r.left - 5; x <= r.left + 2; ++x) {
        const std::uint32_t p = Rgb(both.GetPixel(x, my));
        if (Near(p, 0xFF00FF, 40)) magentaInside = true;
        if (distance(p, sel) < 40 && x < r.left) selectionOutside = true;
    }
    EXPECT_TRUE(magentaInside);
    EXPECT_TRUE(selectionOutside);
}

TEST_F(KeyboardView, PlainModeDrawsNamedBoxes) {
    SmallView();
    const CRect a = view->GetKeyClientRect(*view->GetKeyItems()[0]);
    const auto& frame = Paint();
    EXPECT_EQ(Rgb(frame.GetPixel(a.left + 2, a.top + 2)), 0x007ACCu);
    EXPECT_NE(Rgb(frame.GetPixel(a.left, a.top)), 0x007ACCu) << "one pixel of each side stays free";
    // The name: white glyphs over a grey shadow, in the middle of the box.
    int light = 0, shadow = 0;
    for (int y = a.top + 1; y < a.bottom - 1; ++y)
        for (int x = a.left + 1; x < a.right - 1; ++x) {
            const std::uint32_t p = Rgb(frame.GetPixel(x, y));
            if (((p >> 16) & 0xFF) > 0x90) ++light;
            if (Near(p, 0x505050, 40)) ++shadow;
        }
    EXPECT_GT(light, 3) << "the name is written on the key";
    EXPECT_GT(shadow, 1);
}

TEST_F(KeyboardView, KeyLookUpsActOnTheFirstItemWithTheValue) {
    SmallView();
    view->AddKeyItem(L"A2", L"Second A", 0x04, CRect(120, 0, 160, 40), L"");
    view->SetKeyColor(0x04, RGB(9, 9, 9));
    view->SetKeyDesc(0x04, L"Alpha");
    const auto items = view->GetKeyItems();
    EXPECT_EQ(items[0]->colour, RGB(9, 9, 9));
    EXPECT_EQ(items[3]->colour, 0u);
    EXPECT_EQ(items[0]->name, CString(L"Alpha"));
    EXPECT_EQ(items[0]->text, CString(L"Alpha"));
    EXPECT_EQ(items[3]->name, CString(L"A2"));
    EXPECT_EQ(view->GetKeyColor(0x99), 0u);
}

TEST_F(KeyboardView, LightFrameClockFollowsTheSpeed) {
    SmallView();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeLight);
    struct {
        int speed, ticks;
    } speeds[] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {7, 1}, {-1, 1}};
    for (auto s : speeds) {
        view->SetLightSpeed(s.speed);
        EXPECT_EQ(view->GetTicksPerFrame(), s.ticks) << "speed " << s.speed;
    }
    // Fewer bytes than keys make no frame: the clock does nothing.
    const BYTE two[2] = {1, 2};
    view->SetLightModeData(two, 2);
    EXPECT_EQ(view->GetLightFrameCount(), 0);
    view->OnControlTimer();
    EXPECT_TRUE(view->IsRunning()) << "every tick marks the view as animated";
    EXPECT_EQ(view->GetLightFrame(), 0);
    // Three frames of three keys at two ticks per frame.
    const BYTE nine[9] = {};
    view->SetLightModeData(nine, 9);
    view->SetLightSpeed(3);
    EXPECT_EQ(view->GetLightFrameCount(), 3);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        view->OnControlTimer();
        frames.push_back(view->GetLightFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0}));
    // Only the effect mode runs the clock.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    view->OnControlTimer();
    view->OnControlTimer();
    EXPECT_EQ(view->GetLightFrame(), 0);
}

TEST_F(KeyboardView, MusicBrightnessRepaintsOnlyOnAChange) {
    SmallView();
    view->ResetAllItemsColor(RGB(1, 1, 1));
    view->SetMusicBrightness(255);
    EXPECT_EQ(view->GetKeyColor(0x04), RGB(1, 1, 1)) << "the same brightness changes no colour";
    view->SetMusicBrightness(128);
    EXPECT_EQ(view->GetKeyColor(0x04), 0xFFFF00u);
}

TEST_F(KeyboardView, KeyTipsFollowTheMouse) {
    SmallView();
    view->EnableKBTips(true);
    view->SetTipKey(0x05, L"Volume up", L"Layer 1");
    Paint();
    const CPoint a = Centre(0);
    Move(a.x, a.y);
    Move(a.x + 1, a.y);  // a second move over the same key shows its tip
    KeyTipState tip = view->GetKeyTipState();
    EXPECT_TRUE(tip.shown);
    EXPECT_EQ(tip.name, CString(L"Letter A"));
    EXPECT_EQ(tip.line2, CString(L"Keyboard"));
    EXPECT_EQ(tip.line3, CString(L"Letter A"));
    ASSERT_NE(view->GetKeyTipWindow(), nullptr);
    HWND tipWindow = view->GetKeyTipWindow()->GetSafeHwnd();
    ASSERT_NE(tipWindow, nullptr);
    EXPECT_TRUE(platform::IsWindowVisible(tipWindow));
    EXPECT_EQ(platform::FindWindowW(L"TesselClient", L"KeyboardTip Window"), tipWindow);
    const CPoint b = Centre(1);
    Move(b.x, b.y);
    Move(b.x + 1, b.y);
    tip = view->GetKeyTipState();
    EXPECT_EQ(tip.name, CString(L"Letter B"));
    EXPECT_EQ(tip.line2, CString(L"Volume up"));
    EXPECT_EQ(tip.line3, CString(L"Layer 1"));
    // Anchored at the horizontal centre and the top of the key, on the screen.
    const CRect r = view->GetKeyClientRect(*view->GetKeyItems()[1]);
    POINT p{(r.left + r.right) / 2, r.top};
    platform::ClientToScreen(dialog.GetSafeHwnd(), &p);
    EXPECT_EQ(tip.point, CPoint(p));
    Move(150, 36);  // the gap between B and C
    EXPECT_FALSE(view->GetKeyTipState().shown);
    EXPECT_FALSE(platform::IsWindowVisible(tipWindow));
}

// Live colours redraw only the keys whose colour changed; the window then
// looks exactly as after redrawing the whole view.
TEST_F(KeyboardView, ChangedColoursRedrawOnlyTheirKeys) {
    LoadK1(true);
    std::vector<KEY_INFO*> keys = view->GetKeyItems();
    ASSERT_GT(keys.size(), 20u);
    for (KEY_INFO* k : keys) view->SetKeyColor(k->keyValue, 0x0000FF);
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    EXPECT_EQ(view->ChangedArea(), view->GetRect()) << "outside the live mode the whole view";
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
    view->ChangedArea();
    Paint();

    KEY_INFO* a = keys[3];
    KEY_INFO* b = keys[4];
    view->SetKeyColor(a->keyValue, 0x00FF00);
    view->SetKeyColor(b->keyValue, 0x00FF00);
    view->SetKeyColor(keys[10]->keyValue, 0x0000FF);  // the colour it has: no change
    CRect want;
    want.UnionRect(view->GetKeyClientRect(*a), view->GetKeyClientRect(*b));
    want.InflateRect(3, 3);
    want.IntersectRect(want, view->GetRect());
    // A mark in the kept frame, in the view but away from the changed keys: a
    // paint of more than the changed keys would cover it.
    const CRect far = view->GetKeyClientRect(*keys.back());
    const CPoint mark((far.left + far.right) / 2, (far.top + far.bottom) / 2);
    ASSERT_FALSE(want.PtInRect(mark));
    auto* kept = const_cast<D::Image*>(dialog.GetPaintManager().GetLastFrame());
    kept->SetPixel(mark.x, mark.y, 0xFFFF00FF);
    view->UpdateChangedArea();
    EXPECT_TRUE(view->ChangedArea().IsRectEmpty()) << "the change was handed out twice";
    platform::UpdateWindow(dialog.GetSafeHwnd());  // paints what was asked for, no more
    const D::Image partial = *dialog.GetPaintManager().GetLastFrame();
    EXPECT_EQ(partial.GetPixel(mark.x, mark.y), 0xFFFF00FFu) << "more than the changed keys was drawn";
    const D::Image whole = Paint();
    int differ = 0, inside = 0;
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x)
            if (partial.GetPixel(x, y) != whole.GetPixel(x, y) && CPoint(x, y) != mark) ++differ;
    for (int y = want.top; y < want.bottom; ++y)
        for (int x = want.left; x < want.right; ++x) inside += Rgb(whole.GetPixel(x, y)) == 0x00FF00;
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inside, 50) << "the changed keys' outlines were not drawn";
    // Nothing changed: nothing to draw.
    view->UpdateChangedArea();
    EXPECT_TRUE(view->ChangedArea().IsRectEmpty());
}

// Live colours rebuild the view every frame from the picture composed once and
// the rings stroked once per key size. Every frame must still look like the
// picture over what lies under the view with each key's outline stroked in its
// colour, also after what lies under the view has changed.
TEST_F(KeyboardView, LiveFramesLookAsOutlinesStrokedOverThePicture) {
    LoadK1(true);
    const CRect area = view->GetRect();
    auto pixels = [&](const D::Image& frame) {
        std::vector<std::uint32_t> out;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) out.push_back(frame.GetPixel(x, y));
        return out;
    };
    auto frame = [&] {
        view->UpdateControl(TRUE, FALSE);
        return pixels(Paint());
    };
    // The picture alone, then every outline stroked over it (keys without a
    // colour have none in the music mode).
    auto stroked = [&](int mode) {
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeLight);
        D::Image reference = Paint();
        {
            D::Graphics g(reference);
            g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
            for (KEY_INFO* k : view->GetKeyItems()) {
                if (mode == KeyboardCtrl::kModeMusic && k->colour == 0) continue;
                const CRect r = view->GetKeyClientRect(*k);
                MRender::DrawRoundRectange(g, r.left, r.top, r.Width(), r.Height(), 12,
                                           ColorRefToArgb(k->colour, 255), 2, false, 0);
            }
        }
        view->SetKeyboardCtrlMode(mode);
        return pixels(reference);
    };
    auto expectLooksAs = [](const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
        ASSERT_EQ(got.size(), want.size());
        int differ = 0, most = 0;
        for (std::size_t p = 0; p < got.size(); ++p) {
            int d = 0;
            for (int shift : {0, 8, 16, 24})
                d = std::max(d, std::abs(static_cast<int>(got[p] >> shift & 0xFF) -
                                         static_cast<int>(want[p] >> shift & 0xFF)));
            differ += d > 2;
            most = std::max(most, d);
        }
        // Curves flattened at other coordinates cover a few edge pixels a little
        // differently (one pixel on some keys).
        EXPECT_LE(differ, 32) << "of " << got.size() << " pixels";
        EXPECT_LE(most, 0x30);
    };
    static const COLORREF kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x80FF00, 0x0080FF, 0};
    for (int mode : {KeyboardCtrl::kModeMusic, KeyboardCtrl::kModeUserLight}) {
        SCOPED_TRACE(mode);
        for (int round = 0; round < 2; ++round) {
            int i = round;
            for (KEY_INFO* k : view->GetKeyItems()) view->SetKeyColor(k->keyValue, kColours[i++ % 8]);
            const auto want = stroked(mode);
            expectLooksAs(frame(), want);
            expectLooksAs(frame(), want);
        }
    }
    // What lies under the view changes while the colours stream (the mode stays).
    const auto before = stroked(KeyboardCtrl::kModeMusic);
    expectLooksAs(frame(), before);
    under->colour = RGB(0, 160, 90);
    under->UpdateControl(TRUE, FALSE);
    const auto got = frame();
    const auto after = stroked(KeyboardCtrl::kModeMusic);
    ASSERT_NE(before, after) << "the box under the view never shows through the picture";
    expectLooksAs(got, after);
}

}  // namespace
}  // namespace widgets_test
