// Skin images of the keyboard view, function picker and status widgets that the shared
// images of SkinGenerator.cpp do not already provide.
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

using namespace colour;

namespace {

// The download button: cell 0 is the resting face and, while a download runs, the
// empty track; cell 1 (hover) is the bar that fills the track, so it must stand out
// from cell 0 on its own: a red fill; cells 2 and 3 pressed and disabled.
QImage DownloadButton() {
    const int w = 60, h = 32;
    return Strip(w, h, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, w, h);
        if (s == kHover) Panel(p, r, kRadius, kAccentHi, kAccent, kAccentHi);
        else ButtonFace(p, r, kRadius, s, false);
    });
}

// A DPI stage tile's value frame: unchecked a quiet navy field, checked the same
// field with a red rim, so the chosen stage reads at a glance.
QImage DpiFrame() {
    const int w = 24, h = 24;
    return Strip(w, h, 2, [&](QPainter& p, int cell) {
        const QRectF r(0, 0, w, h);
        Panel(p, r, kRadiusSmall, kFaceTop, kFace, cell == 1 ? kAccent : kBorder);
    });
}

}  // namespace

void GenerateWidgets(const SaveImage& save) {
    save("btn_download.png", DownloadButton(), 4);
    save("img_dpi_frame.png", DpiFrame(), 2);
}

}  // namespace skin
