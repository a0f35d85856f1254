// Skin images of the menus, tips, loading window and buttons that the shared
// images of SkinGenerator.cpp do not already provide.
#include <QPainterPath>

#include "Glyphs.h"
#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

using namespace colour;

namespace {

// Menu background, drawn as a nine-grid with corner 8: a raised navy panel with
// a faint frame and a thin red line along the top, like the prompts.
QImage MenuBackground() {
    QImage img = NewImage(40, 40);
    QPainter p(&img);
    Smooth(p);
    Panel(p, QRectF(0, 0, 40, 40), 6, QColor(0x16, 0x21, 0x36), QColor(0x0E, 0x16, 0x27), kBorderHover);
    return img;
}

// The separator line of a menu: a hairline that fades out at both ends.
QImage MenuLine() {
    QImage img = NewImage(120, 1);
    QPainter p(&img);
    QLinearGradient g(0, 0, 120, 0);
    g.setColorAt(0.0, QColor(0x45, 0x5C, 0x84, 0));
    g.setColorAt(0.15, QColor(0x5A, 0x70, 0x98, 255));
    g.setColorAt(0.85, QColor(0x5A, 0x70, 0x98, 255));
    g.setColorAt(1.0, QColor(0x45, 0x5C, 0x84, 0));
    p.fillRect(QRectF(0, 0, 120, 1), g);
    return img;
}

// A switch: a 44 x 24 track with a round knob, at the right and red when on.
QImage Switch(bool on) {
    const int w = 44, h = 24;
    return Strip(w, h, 4, [&](QPainter& p, int s) {
        const QRectF track(1, 3, w - 2, h - 6);
        QColor fill = on ? (s == kHover ? kAccentHi : s == kPressed ? kAccentLo : kAccent)
                         : (s == kHover ? kFaceHover : s == kPressed ? kFacePressed : kFace);
        QColor border = on ? kAccentHi : (s == kHover ? kBorderHover : kBorder);
        if (s == kDisabled) {
            fill = on ? QColor(0x3A, 0x22, 0x2A) : kFaceDisabled;
            border = on ? QColor(0x4A, 0x2C, 0x36) : kBorderDisabled;
        }
        p.setPen(QPen(border, 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2, track.height() / 2);
        const qreal d = h - 4;
        const QRectF knob(on ? w - d - 2 : 2, 2, d, d);
        p.setPen(QPen(s == kDisabled ? kBorderDisabled : QColor(0x0B, 0x12, 0x21, 160), 1.0));
        p.setBrush(s == kDisabled ? kGlyphDisabled : (s == kNormal ? kGlyph : kWhite));
        p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    });
}

// The help button: a round "?" badge, 20 x 20.
QImage HelpBadge() {
    const int size = 20;
    return Strip(size, size, 4, [&](QPainter& p, int s) {
        const QRectF r(1, 1, size - 2, size - 2);
        const QColor fill = s == kHover ? kFaceHover : s == kPressed ? kFacePressed : s == kDisabled ? kFaceDisabled : kFace;
        const QColor border = s == kDisabled ? kBorderDisabled : (s == kNormal ? kBorderHover : kAccent);
        p.setPen(QPen(border, 1.2));
        p.setBrush(fill);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(s == kDisabled ? kGlyphDisabled : (s == kNormal ? kGlyph : kWhite));
        p.setFont(UiFont(13, true));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    });
}

// Icon button tiles (nine-grid corner 20): normal, hover or chosen, pressed,
// checked. 60 x 60 cells so that the corners never overlap.
QImage IconTile() {
    const int size = 60;
    return Strip(size, size, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, size, size);
        switch (s) {
        case 0: Panel(p, r, kRadius, kFaceTop, kFace, kBorder); break;
        case 1: Panel(p, r, kRadius, kFaceHover, kFaceTop, kAccent); break;
        case 2: Panel(p, r, kRadius, kFacePressed, kFacePressed, kAccentLo); break;
        default: Panel(p, r, kRadius, kAccent, kAccentLo, kAccentHi); break;
        }
    });
}

}  // namespace

void GeneratePopups(const SaveImage& save) {
    save("img_menu_bk.png", MenuBackground(), 1);
    save("img_menu_line.png", MenuLine(), 1);
    save("btn_switch_on.png", Switch(true), 4);
    save("btn_switch_off.png", Switch(false), 4);
    save("btn_help.png", HelpBadge(), 4);
    save("img_iconbtn.png", IconTile(), 4);
}

}  // namespace skin
