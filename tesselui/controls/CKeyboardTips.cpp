// CKeyboardTips: the three-line key tip window.
#include "CKeyboardTips.h"

#include <algorithm>
#include <utility>

#include "MRender.h"
#include "PopupPaint.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;
namespace D = platform::draw;

namespace {
// The tip's own size; a line wider than the room inside widens it (a long
// shortcut or macro name is cut otherwise), up to a limit.
constexpr int kWidth = 190, kHeight = 100, kMaxWidth = 520, kSideRoom = 10;
}  // namespace

CKeyboardTips::CKeyboardTips() = default;

CKeyboardTips::~CKeyboardTips() {
    // The tip owns its window and takes it down with itself.
    if (GetSafeHwnd()) W::DestroyWindow(hwnd_);
}

BOOL CKeyboardTips::Create(HWND owner) {
    // A second Create keeps the window that already exists. Without a background image, it tries
    // the default one first.
    if (GetSafeHwnd()) return TRUE;
    if (!back_) LoadBKImage(L"img_tip_bk.png");
    const DWORD style = 0x86020000;  // popup, clipping; shown once it has a name
    // Tool window, no activation, layered and click-through: the tip never takes focus or mouse
    // input from the window under it.
    const DWORD ex = W::WS_EX_TOOLWINDOW | W::WS_EX_NOACTIVATE | W::WS_EX_LAYERED | W::WS_EX_TRANSPARENT;
    return MWindow::Create(owner, L"KeyboardTip Window", style, ex, CRect(0, 0, kWidth, kHeight)) ? TRUE : FALSE;
}

BOOL CKeyboardTips::LoadBKImage(const CString& name) {
    // A failed load empties back_, so Paint falls back to the plain rounded rectangle.
    back_ = popup::LoadSkinImage(name);
    return back_ ? TRUE : FALSE;
}

BOOL CKeyboardTips::LoadBKImage(UINT id, const CString& type) {
    back_ = popup::LoadResourceImage(id, type);
    return back_ ? TRUE : FALSE;
}

BOOL CKeyboardTips::SetAirBladderMsg(const wchar_t* name, const wchar_t* line2, const wchar_t* line3, POINT point) {
    const CString n(name), a(line2), b(line3);
    // Identical text at the same point does not repaint or move the window.
    if (n == name_ && a == line2_ && b == line3_ && point.x == point_.x && point.y == point_.y) return TRUE;
    name_ = n;
    line2_ = a;
    line3_ = b;
    point_ = point;
    // An empty name is stored, but nothing is laid out; ShowTips will not show a tip without a
    // name.
    if (name_.IsEmpty()) return TRUE;
    if (!GetSafeHwnd()) return FALSE;
    width_ = FittingWidth();
    // The tip is centred on point.x and its bottom edge rests on point.y, then KeepInWorkArea
    // moves the rectangle back onto the screen. For point (500, 300) and width 190, it asks for
    // left 405, top 200.
    const int left = point.x - width_ / 2;
    placement_ = popup::KeepInWorkArea(CRect(left, point.y - kHeight, left + width_, point.y), point);
    MoveWindow(placement_.left, placement_.top, width_, kHeight, FALSE);
    Paint();
    return TRUE;
}

void CKeyboardTips::ShowTips(BOOL show) {
    if (!GetSafeHwnd()) return;
    if (show && name_.IsEmpty()) return;
    // SW_SHOWNA shows the tip without activating it.
    ShowWindow(show ? W::SW_SHOWNA : W::SW_HIDE);
}

void CKeyboardTips::CloseWindow() {
    if (GetSafeHwnd()) W::DestroyWindow(hwnd_);
}

int CKeyboardTips::FittingWidth() const {
    int widest = 0;
    // Each line is measured with the font Paint uses for it; empty lines do not count.
    const std::pair<const CString*, float> lines[] = {{&name_, 14.0f}, {&line2_, 14.0f}, {&line3_, 18.0f}};
    for (const auto& [text, size] : lines)
        if (!text->IsEmpty()) widest = std::max(widest, MRender::GetTextBounds(popup::LibraryFont(size), *text).cx);
    // 10 px of room on each side, then kept between 190 and 520. A 300 px line gives 320; a 100 px
    // line still gets 190.
    return std::clamp(widest + 2 * kSideRoom, kWidth, kMaxWidth);
}

void CKeyboardTips::Paint() {
    const int w = width_, h = kHeight;
    // The tip is drawn into an off-screen image and given to the layered window whole.
    Gdiplus::Image image(w, h);
    {
        // The Graphics lives in its own block so that it is finished with the image before
        // PresentLayered uses it.
        Gdiplus::Graphics g(image);
        g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
        if (back_) MRender::DrawImageFrame(g, back_.get(), CRect(0, 0, w, h), 0, 0, back_->Width(), back_->Height(), 6);
        else MRender::DrawRoundRectange(g, 0, 0, w - 1, h - 1, 6, Gdiplus::Color(0xF0202632));
        D::StringFormat format(D::kStringFormatNoWrap | D::kStringFormatMeasureTrailingSpaces);
        format.alignment = D::StringAlignment::Center;
        format.lineAlignment = D::StringAlignment::Center;
        g.SetTextRenderingHint(5);
        // The three lines have fixed 20 px bands at y 8, 35 and 63, each 10 px in from both sides
        // and centred; NoWrap keeps each line on one row.
        g.DrawString(name_, popup::LibraryFont(14.0f), D::RectF(10.0f, 8.0f, float(w - 20), 20.0f), format,
                     D::Brush::Solid(0xFFC8C8C8));
        g.DrawString(line2_, popup::LibraryFont(14.0f), D::RectF(10.0f, 35.0f, float(w - 20), 20.0f), format,
                     D::Brush::Solid(0xFFFFFFFF));
        g.DrawString(line3_, popup::LibraryFont(18.0f), D::RectF(10.0f, 63.0f, float(w - 20), 20.0f), format,
                     D::Brush::Solid(0xFFFFFFFF));
    }
    popup::PresentLayered(hwnd_, image);
    // Counts every repaint of this tip.
    ++paints_;
}

}  // namespace TesselUI
