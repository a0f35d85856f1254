// Shared drawing of the self-painting popups.
#include "PopupPaint.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "MRender.h"
#include "Manager.h"
#include "platform/window/Window.h"

namespace TesselUI::popup {

namespace D = platform::draw;

Gdiplus::Font LibraryFont(float sizePx, int style) {
    // The font resource is installed once per process. If it is missing or fails to install, the
    // family stays invalid, every call falls back to the default family, and no retry is made.
    static std::once_flag once;
    static D::FontFamily family;
    std::call_once(once, [] {
        const void* data = nullptr;
        std::size_t size = 0;
        if (!MRender::FindResource(MRender::LibraryModule(), 106, L"ttf", &data, &size)) return;
        std::vector<std::wstring> families;
        if (D::AddPrivateFontData(data, size, &families) < 0 || families.empty()) return;
        family = D::FontFamily::Installed(families.front());
    });
    return Gdiplus::Font(family.IsValid() ? family : D::FontFamily::Default(), sizePx, style);
}

CSize MeasureLines(const Gdiplus::Font& font, const CString& text, int* lines) {
    // count starts at 1 and grows once per '\n': "ab\n\ncd" gives 3 lines.
    int count = 1, width = 0, height = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        const CString line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // An empty line is measured as one space so that it still has a height, but it adds no
        // width.
        const CSize s = MRender::GetTextBounds(font, line.IsEmpty() ? CString(L" ") : line);
        width = std::max<int>(width, line.IsEmpty() ? 0 : s.cx);
        height = std::max<int>(height, s.cy);
        if (end == std::wstring::npos) break;
        start = end + 1;
        ++count;
    }
    if (lines) *lines = count;
    return CSize(width, height);
}

void PresentLayered(HWND hwnd, Gdiplus::Image& image) {
    // A null window or an empty image leaves the window as it was.
    if (!hwnd || image.IsNull()) return;
    platform::UpdateLayeredWindowPixels(hwnd, image.Bits(), image.Width(), image.Height(), image.Stride(), false, 255);
}

std::unique_ptr<Gdiplus::Image> LoadSkinImage(const CString& name) {
    if (name.IsEmpty()) return nullptr;
    return std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromFile(MRender::SkinPath(name)));
}

std::unique_ptr<Gdiplus::Image> LoadResourceImage(UINT id, const CString& type) {
    return std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromIDResource(id, type, Manager::GetInstance()));
}

CRect KeepInWorkArea(CRect r, POINT anchor) {
    const RECT work = platform::GetWorkAreaNear(anchor);
    const int w = r.Width(), h = r.Height();
    int x = r.left, y = r.top;
    // Right and bottom are clamped before left and top, so a rectangle larger than the work area
    // ends at its left or top edge. For example, a 200-wide rectangle at x = 1800 in a 0 to 1920
    // work area moves to x = 1720.
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    return CRect(x, y, x + w, y + h);
}

}  // namespace TesselUI::popup
