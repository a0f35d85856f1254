// Drawing shared by the self-painting popups (balloon, key tip, loading window):
// the library's own font, and putting a finished ARGB picture on a layered
// window. Internal to the controls; the window's thread.
#pragma once

#include <memory>

#include "TesselTypes.h"

namespace TesselUI::popup {

// The library's bundled font (resource 106) at `sizePx`; the default family when
// the resource cannot be installed.
Gdiplus::Font LibraryFont(float sizePx, int style = 0);
// Per-line size of `text` (lines split at '\n'): the widest line and one line's height.
CSize MeasureLines(const Gdiplus::Font& font, const CString& text, int* lines);
// Shows `image` as the whole picture of the layered window, with its alpha.
void PresentLayered(HWND hwnd, Gdiplus::Image& image);
// `image` from the skin folder, owned by the caller; null when missing.
std::unique_ptr<Gdiplus::Image> LoadSkinImage(const CString& name);
// A resource image of the application, owned by the caller; null when missing.
std::unique_ptr<Gdiplus::Image> LoadResourceImage(UINT id, const CString& type);
// Moves `r` (screen) into the work area of the screen that holds `anchor`.
CRect KeepInWorkArea(CRect r, POINT anchor);

}  // namespace TesselUI::popup
