// Draws every skin image of the program into a skin folder, under the names and
// with the state cells the controls expect, plus the toolkit's two built-in scroll
// bar images. Run by the build; see usage() for the arguments.
//
// Each image states its cell count; the manifest written beside lists them so the
// tests can check names, sizes and cells against the code that loads them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QConicalGradient>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

#include "Glyphs.h"
#include "IcoWriter.h"
#include "SkinParts.h"
#include "SkinStyle.h"
#include "platform/draw/GifWriter.h"
#include "platform/draw/Image.h"

using namespace skin;
using namespace skin::colour;

namespace {

// One manifest row: the file name relative to the output folder, the cell count the caller passed,
// and the pixel size of the whole saved file.
struct Entry {
    QString name;
    int cells;
    int width;
    int height;
};

// Writes images under one folder and remembers each one that was written, in save order, so
// WriteManifest can list them afterwards. A failed write is reported on stderr and clears ok_, but
// the object keeps accepting saves. Generate ignores the boolean results, so one bad file does not
// stop the rest, and main turns ok() into the exit code at the end.
class Output {
public:
    explicit Output(QString dir) : dir_(std::move(dir)) {}

    // Saves one PNG. The cell count is recorded as given and is not checked against the image, so
    // the caller must pass the same count the image was drawn with. For example, CheckBox is saved
    // with 8 and the push buttons with 4.
    bool Save(const QString& name, const QImage& img, int cells) {
        const QString path = dir_ + "/" + name;
        // Names may contain subfolders such as "icon/" or "logo/". The parent folder of the full
        // path is created first, so those names work without creating the folders beforehand.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok_ = false;
            return false;
        }
        // The entry is added only after a successful write, so the manifest never lists a file
        // that failed.
        entries_.push_back({name, cells, img.width(), img.height()});
        return true;
    }

    // Writes an animated GIF through platform::draw::SaveGif, with every frame shown for the same
    // delayMs. Each QImage frame is copied into a platform::draw::Image first.
    bool SaveGif(const QString& name, const std::vector<QImage>& frames, int delayMs) {
        const QString path = dir_ + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::vector<std::unique_ptr<platform::draw::Image>> images;
        std::vector<const platform::draw::Image*> ptrs;
        std::vector<int> delays;
        for (const QImage& f : frames) {
            // Each frame is converted to non-premultiplied 32-bit ARGB. Its rows are then copied
            // one at a time through constScanLine into a tightly packed buffer of width × height
            // pixels, so the QImage's line stride does not matter.
            const QImage argb = f.convertToFormat(QImage::Format_ARGB32);
            std::vector<platform::draw::Argb> px(static_cast<size_t>(argb.width()) * argb.height());
            for (int y = 0; y < argb.height(); ++y)
                std::memcpy(&px[static_cast<size_t>(y) * argb.width()], argb.constScanLine(y), argb.width() * 4);
            images.push_back(platform::draw::Image::FromArgb(argb.width(), argb.height(), px.data()));
            // images owns the converted frames until the end of this function, which keeps the raw
            // pointers handed to SaveGif valid during the write.
            ptrs.push_back(images.back().get());
            delays.push_back(delayMs);
        }
        if (!platform::draw::SaveGif(ptrs, delays, path.toStdWString())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok_ = false;
            return false;
        }
        // An animation is recorded as one cell with the first frame's size.
        entries_.push_back({name, 1, frames[0].width(), frames[0].height()});
        return true;
    }

    // Writes a multi-size icon through WriteIco. The manifest records the last image's size, which
    // in Generate is the 256-pixel one.
    bool SaveIco(const QString& name, const std::vector<QImage>& sizes) {
        const QString path = dir_ + "/" + name;
        if (!WriteIco(sizes, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok_ = false;
            return false;
        }
        entries_.push_back({name, 1, sizes.back().width(), sizes.back().height()});
        return true;
    }

    // Writes a header line that starts with '#', then one line per saved entry: name, cells, width
    // and height, separated by spaces, in the order they were saved. It returns false only when
    // the file cannot be opened.
    bool WriteManifest(const QString& path) const {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        QTextStream out(&f);
        out << "# name cells width height\n";
        for (const Entry& e : entries_) out << e.name << ' ' << e.cells << ' ' << e.width << ' ' << e.height << '\n';
        return true;
    }

    bool ok() const { return ok_; }

private:
    QString dir_;
    std::vector<Entry> entries_;
    bool ok_ = true;
};

// Linear blend of every channel, alpha included, computed in floating point. t = 0 gives a and t =
// 1 gives b; t = 0.5 between alpha 0 and alpha 255 gives about 128.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Glyph colour for a state index. Hover and pressed get their own colours, disabled is dimmed, and
// normal or any other value falls back to kGlyph.
QColor GlyphColour(int state) {
    switch (state) {
    case kHover: return kWhite;
    case kPressed: return kAccentHi;
    case kDisabled: return kGlyphDisabled;
    default: return kGlyph;
    }
}

// ---------------------------------------------------------------- window parts

QImage MainBackground() {
    QImage img = NewImage(1280, 720);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient base(0, 0, 0, 720);
    base.setColorAt(0, QColor(0x0A, 0x11, 0x1F));
    base.setColorAt(1, QColor(0x05, 0x08, 0x10));
    p.fillRect(img.rect(), base);
    // A faint red glow behind the caption and a cool one in the far corner give
    // depth without competing with the controls.
    QRadialGradient glowRed(QPointF(640, 40), 520);
    glowRed.setColorAt(0, QColor(0xE8, 0x24, 0x3A, 34));
    glowRed.setColorAt(1, QColor(0xE8, 0x24, 0x3A, 0));
    p.fillRect(img.rect(), glowRed);
    QRadialGradient glowBlue(QPointF(1180, 700), 600);
    glowBlue.setColorAt(0, QColor(0x1E, 0x4A, 0x8C, 40));
    glowBlue.setColorAt(1, QColor(0x1E, 0x4A, 0x8C, 0));
    p.fillRect(img.rect(), glowBlue);
    // A sparse dot grid.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8A, 0xA0, 0xC8, 14));
    // Dots are placed every 24 pixels: rows at y 70, 94, … 694 (27 rows) and columns at x 12, 36,
    // … 1260 (53 columns), each with a radius just under one pixel.
    for (int y = 70; y < 720; y += 24)
        for (int x = 12; x < 1280; x += 24) p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    return img;
}

QImage Caption() {
    QImage img = NewImage(1278, 49);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient g(0, 0, 0, 49);
    g.setColorAt(0, QColor(0x13, 0x1D, 0x31));
    g.setColorAt(1, QColor(0x0D, 0x15, 0x25));
    p.fillRect(img.rect(), g);
    // A one-pixel border line along the bottom row (y 48) of the 49-pixel-high caption.
    p.fillRect(QRect(0, 48, 1278, 1), QColor(0x22, 0x30, 0x4A));
    // Red accent line under the title, fading out to both sides.
    QLinearGradient accent(339, 0, 939, 0);
    accent.setColorAt(0, QColor(0xE8, 0x24, 0x3A, 0));
    accent.setColorAt(0.5, QColor(0xE8, 0x24, 0x3A, 230));
    accent.setColorAt(1, QColor(0xE8, 0x24, 0x3A, 0));
    // The 600-pixel accent runs from x 339 to 939, so it is centred on 639, half of the 1278-pixel
    // width. It covers rows 47 and 48 over the border line, and its alpha peaks at 230 in the
    // middle.
    p.fillRect(QRect(339, 47, 600, 2), accent);
    return img;
}

QImage SysButton(Glyph glyph, bool danger, int cell) {
    return Strip(cell, cell, 4, [&](QPainter& p, int s) {
        const QRectF r(2, 2, cell - 4, cell - 4);
        // Only hover and pressed cells get a background plate, inset 2 pixels. The danger variant,
        // used for close, takes the red accent instead of the plain face colours.
        if (s == kHover || s == kPressed) {
            p.setPen(Qt::NoPen);
            QColor bg = danger ? (s == kHover ? kAccent : kAccentLo) : (s == kHover ? kFaceHover : kFacePressed);
            p.setBrush(bg);
            p.drawRoundedRect(r, kRadius, kRadius);
        }
        const QColor c = s == kDisabled ? kGlyphDisabled : (s == kNormal ? kGlyphDim : kWhite);
        // The glyph occupies the middle 60 % of the cell. For the 30-pixel buttons that is the
        // square (6, 6, 18, 18).
        DrawGlyph(p, glyph, QRectF(cell * 0.2, cell * 0.2, cell * 0.6, cell * 0.6), c, 2.0);
    });
}

// Square tool buttons with a pictogram (profile and record-step tools).
QImage ToolButton(Glyph glyph, int cell) {
    return Strip(cell, cell, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, cell, cell);
        const QColor border = s == kHover ? kAccent : s == kPressed ? kAccent : s == kDisabled ? kBorderDisabled : kBorder;
        const QColor top = s == kHover ? kFaceHover : s == kPressed ? kAccentLo : s == kDisabled ? kFaceDisabled : kFaceTop;
        const QColor bottom = s == kHover ? kFaceTop : s == kPressed ? kAccentLo.darker(130) : s == kDisabled ? kFaceDisabled : kFace;
        // Size decides the look. The 30-pixel buttons get kRadius and a 2.0 stroke, while the
        // 20-pixel record-step buttons get kRadiusSmall and a heavier 2.3 stroke. The glyph inset
        // is 20 % of the cell: 6 pixels at 30 and 4 at 20.
        Panel(p, r, cell >= 28 ? kRadius : kRadiusSmall, top, bottom, border);
        const QColor c = s == kDisabled ? kGlyphDisabled : (s == kNormal ? kGlyph : kWhite);
        const qreal inset = cell * 0.2;
        DrawGlyph(p, glyph, r.adjusted(inset, inset, -inset, -inset), c, cell >= 28 ? 2.0 : 2.3);
    });
}

// ---------------------------------------------------------------- push buttons

QImage PushButton(int w, int h, bool accent) {
    // Four state cells of w × h, each filled entirely by ButtonFace. accent selects the accent
    // face.
    return Strip(w, h, 4, [&](QPainter& p, int s) { ButtonFace(p, QRectF(0, 0, w, h), kRadius, s, accent); });
}

QImage LayerButton(bool chosen) {
    // The chosen layer shows as a filled red tab, the other as a quiet outline.
    return Strip(150, 30, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, 150, 30);
        // Both branches draw the same rounded face; the accent flag of ButtonFace is the only
        // difference between the chosen and the plain tab.
        if (chosen) ButtonFace(p, r, kRadius, s, true);
        else ButtonFace(p, r, kRadius, s, false);
    });
}

// ---------------------------------------------------------------- check buttons

// Eight cells: unchecked normal, hover, pressed, disabled, then the same checked.
QImage CheckBox(bool round) {
    const int size = 20;
    // The callback receives the cell index 0 to 7. Cells 4 and up are checked, and cell % 4 is the
    // state. For example, cell 6 is checked with state index 2, the pressed cell in the order
    // above.
    return Strip(size, size, 8, [&](QPainter& p, int cell) {
        const bool checked = cell >= 4;
        const int s = cell % 4;
        const QRectF r(1, 1, size - 2, size - 2);
        QColor top, bottom, border;
        if (!checked) {
            top = s == kDisabled ? kFaceDisabled : s == kPressed ? kFacePressed : s == kHover ? kFaceHover : kFace;
            bottom = s == kDisabled ? kFaceDisabled : kFacePressed;
            border = s == kDisabled ? kBorderDisabled : (s == kNormal ? kBorderHover : kAccent);
        } else {
            top = s == kDisabled ? QColor(0x3A, 0x22, 0x2A) : s == kHover ? kAccentHi : s == kPressed ? kAccentLo : kAccent;
            bottom = s == kDisabled ? QColor(0x30, 0x1E, 0x26) : s == kPressed ? kAccentLo.darker(120) : kAccentLo;
            border = s == kDisabled ? QColor(0x4A, 0x2C, 0x36) : kAccentHi;
        }
        // In the round variant, the outer ring keeps the unchecked face gradient when checked. The
        // checked colours go only to the inner dot of radius 4.6, centred at (10, 10).
        if (round) {
            const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
            QLinearGradient g(inner.topLeft(), inner.bottomLeft());
            g.setColorAt(0, checked ? kFace : top);
            g.setColorAt(1, checked ? kFacePressed : bottom);
            p.setPen(QPen(checked ? border : border, 1.0));
            p.setBrush(g);
            p.drawEllipse(inner);
            if (checked) {
                // The dot's gradient runs from y 5 to 15, just covering the dot's extent of 5.4 to
                // 14.6.
                QLinearGradient dot(0, 5, 0, 15);
                dot.setColorAt(0, top);
                dot.setColorAt(1, bottom);
                p.setPen(Qt::NoPen);
                p.setBrush(dot);
                p.drawEllipse(QPointF(size / 2.0, size / 2.0), 4.6, 4.6);
            }
        } else {
            Panel(p, r, kRadiusSmall, top, bottom, border);
            // The square variant puts the check glyph inside the box inset by 2 more pixels. It is
            // white except in the disabled state.
            if (checked) DrawGlyph(p, Glyph::Check, r.adjusted(2, 2, -2, -2), s == kDisabled ? kGlyphDisabled : kWhite, 3.0);
        }
    });
}

// Direction choices: 30 x 30 square toggles with an arrow, red when checked.
QImage DirectionButton(Glyph arrow) {
    const int size = 30;
    return Strip(size, size, 8, [&](QPainter& p, int cell) {
        const bool checked = cell >= 4;
        const int s = cell % 4;
        const QRectF r(0, 0, size, size);
        // The checked cells use the accent face. The arrow is white whenever the cell is checked
        // or not in the normal state, so only the unchecked normal cell shows the plain glyph
        // colour.
        ButtonFace(p, r, kRadius, s, checked);
        const QColor c = s == kDisabled ? kGlyphDisabled : checked || s != kNormal ? kWhite : kGlyph;
        DrawGlyph(p, arrow, r.adjusted(5, 5, -5, -5), c, 2.6);
    });
}

// ---------------------------------------------------------------- colour swatches

void Swatch(QPainter& p, const QRectF& r, const QBrush& brush, int s) {
    // The rectangle is inset by half a pixel so the one-pixel outline falls on pixel centres and
    // stays sharp.
    p.setPen(QPen(s == kDisabled ? kBorderDisabled : QColor(0, 0, 0, 120), 1.0));
    p.setBrush(brush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadiusSmall, kRadiusSmall);
    // The disabled state keeps the swatch's own brush and lays a translucent dark plate of the
    // same shape over it. This works for any brush, rainbow or gradient.
    if (s == kDisabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0B, 0x12, 0x21, 170));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadiusSmall, kRadiusSmall);
    }
}

QImage RainbowSwatch() {
    return Strip(30, 30, 4, [&](QPainter& p, int s) {
        // Conical gradient around the cell centre, starting at 90 degrees.
        QConicalGradient g(QPointF(15, 15), 90);
        const QColor stops[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                                QColor(0, 0, 255), QColor(255, 0, 255), QColor(255, 0, 0)};
        // The seven stops sit at 0, 1/6, … 1. The last colour equals the first, so the hues meet
        // without a seam where the gradient starts and ends.
        for (int i = 0; i < 7; ++i) g.setColorAt(i / 6.0, stops[i]);
        Swatch(p, QRectF(0, 0, 30, 30), g, s);
    });
}

QImage GradientSwatch(const QColor& a, const QColor& b) {
    return Strip(30, 30, 4, [&](QPainter& p, int s) {
        // The gradient runs diagonally from the bottom-left corner (a) to the top-right corner
        // (b).
        QLinearGradient g(0, 30, 30, 0);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        Swatch(p, QRectF(0, 0, 30, 30), g, s);
    });
}

// ---------------------------------------------------------------- fields

// Combo box: nine-grid with sides 10 / 10 / 36 / 10; the drop arrow sits in the
// 36-pixel right side, which is only stretched vertically (the box is 38 high).
QImage ComboBox() {
    const int w = 80, h = 38;
    return Strip(w, h, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, w, h);
        const QColor border = s == kHover ? kBorderHover : s == kPressed ? kAccent : s == kDisabled ? kBorderDisabled : kBorder;
        const QColor face = s == kDisabled ? kFaceDisabled : s == kHover ? kFaceTop : kFace;
        Panel(p, r, kRadius, face, s == kDisabled ? kFaceDisabled : kFacePressed, border);
        p.setPen(QPen(s == kDisabled ? kBorderDisabled : kBorder, 1.0));
        // Divider at x 80 − 32.5 = 47.5. The half pixel keeps the line one pixel wide, and it lies
        // inside the 36-pixel right side, which starts at x 44.
        p.drawLine(QPointF(w - 32.5, 8), QPointF(w - 32.5, h - 8));
        const QColor c = s == kDisabled ? kGlyphDisabled : s == kPressed ? kAccentHi : s == kHover ? kWhite : kGlyphDim;
        // The arrow square is x 52 to 68 and y 11 to 27. The pressed cell shows an up arrow in
        // place of the chevron.
        DrawGlyph(p, s == kPressed ? Glyph::ArrowUp : Glyph::Chevron, QRectF(w - 28, h / 2.0 - 8, 16, 16), c, 2.4);
    });
}

// Edit field: normal, hover, editing (red focus ring), disabled; nine-grid corner 4.
QImage EditField() {
    const int w = 60, h = 30;
    return Strip(w, h, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, w, h);
        const QColor border = s == kHover ? kBorderHover : s == kPressed ? kAccent : s == kDisabled ? kBorderDisabled : kBorder;
        // Every state except disabled shares the same dark face. Only the border and the editing
        // ring tell them apart.
        const QColor face = s == kDisabled ? kFaceDisabled : QColor(0x06, 0x18, 0x35).darker(130);
        Panel(p, r, kRadiusSmall, face, face, border);
        // The editing state adds an inner ring 1.5 pixels in, with its corner radius reduced by 1
        // to follow the outer corner.
        if (s == kPressed) {
            p.setPen(QPen(QColor(0xE8, 0x24, 0x3A, 70), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), kRadiusSmall - 1, kRadiusSmall - 1);
        }
    });
}

// Vertical scroll bar: four cells side by side (track, thumb under the mouse,
// thumb, unused); caps of 6 pixels at both ends stay unstretched.
QImage ScrollVertical(int cellW, int h) {
    return Strip(cellW, h, 4, [&](QPainter& p, int c) {
        // Narrow cells lose less to the inset. Widths 8 and 7 both give a 5-pixel bar, and a
        // radius of half the bar width makes both ends fully round.
        const qreal inset = cellW >= 8 ? 1.5 : 1.0;
        const QRectF bar(inset, 1, cellW - 2 * inset, h - 2);
        const qreal rad = bar.width() / 2;
        p.setPen(Qt::NoPen);
        // The cell index picks the fill: 0 the track, 1 the accent thumb, 2 the plain thumb, 3 the
        // unused cell.
        if (c == 0) p.setBrush(QColor(0x0B, 0x12, 0x21, 200));
        else if (c == 1) p.setBrush(kAccent);
        else if (c == 2) p.setBrush(QColor(0x4A, 0x5E, 0x82));
        else p.setBrush(kBorderDisabled);
        p.drawRoundedRect(bar, rad, rad);
    });
}

// Horizontal scroll bar: the four cells are stacked (cell height = height / 4).
QImage ScrollHorizontal(int w, int cellH) {
    // Draws the vertical strip with cell width cellH and length w. This relies on its four cells
    // lying side by side, cell c starting at x = c × cellH.
    QImage v = ScrollVertical(cellH, w);
    // Rotate every cell of the vertical strip into a row of the horizontal one.
    QImage out = NewImage(w, cellH * 4);
    QPainter p(&out);
    for (int c = 0; c < 4; ++c) {
        // Each cellH × w cell is rotated 90 degrees counter-clockwise into a w × cellH row at y =
        // c × cellH. For ScrollHorizontal(120, 8), the 32 × 120 vertical strip becomes a 120 × 32
        // image.
        const QImage cell = v.copy(c * cellH, 0, cellH, w);
        QTransform t;
        t.rotate(-90);
        p.drawImage(0, c * cellH, cell.transformed(t));
    }
    return out;
}

QImage SliderTrack() {
    // Upper half: the filled part; lower half: the empty track.
    const int w = 228, half = 6;
    // 228 × 12. Rows 0 to 5 hold the filled part and rows 6 to 11 the empty track.
    QImage img = NewImage(w, half * 2);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, kAccentLo);
    fill.setColorAt(1, kAccentHi);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The filled part brightens from left to right. Its half-pixel top and 5-pixel height keep it
    // inside the upper six rows.
    p.drawRoundedRect(QRectF(0, 0.5, w, half - 1), 2.5, 2.5);
    p.setBrush(QColor(0x05, 0x0A, 0x14));
    p.setPen(QPen(kBorder, 1.0));
    p.drawRoundedRect(QRectF(0.5, half + 0.5, w - 1, half - 1), 2.5, 2.5);
    return img;
}

// Slider thumb: 36 x 36 cells with the knob centred on the track line (y 18).
QImage SliderThumb() {
    return Strip(36, 36, 4, [&](QPainter& p, int s) {
        const QPointF c(18, 18);
        p.setPen(Qt::NoPen);
        // Hover and pressed cells get a translucent red halo of radius 13 behind the knob.
        if (s == kHover || s == kPressed) {
            p.setBrush(QColor(0xE8, 0x24, 0x3A, 60));
            p.drawEllipse(c, 13, 13);
        }
        // The radial highlight is centred slightly up and left of the knob centre (16, 15 against
        // 18, 18), which makes the knob look lit from the top left.
        QRadialGradient g(QPointF(16, 15), 11);
        g.setColorAt(0, s == kDisabled ? kGlyphDisabled : kWhite);
        g.setColorAt(1, s == kDisabled ? kBorderDisabled : QColor(0xC9, 0xD1, 0xDE));
        p.setBrush(g);
        p.setPen(QPen(s == kDisabled ? kBorderDisabled : (s == kNormal ? kAccentLo : kAccent), 2.0));
        p.drawEllipse(c, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(s == kDisabled ? kBorderDisabled : kAccent);
        p.drawEllipse(c, 2.6, 2.6);
    });
}

QImage SpinArrow(bool up) {
    return Strip(14, 11, 4, [&](QPainter& p, int s) {
        // The 14-pixel glyph square is shifted up by 1.5 pixels so the arrow sits within the
        // 11-pixel-high cell.
        DrawGlyph(p, up ? Glyph::ArrowUp : Glyph::ArrowDown, QRectF(0, -1.5, 14, 14), GlyphColour(s), 3.0);
    });
}

QImage PaletteThumb() {
    return Strip(12, 10, 4, [&](QPainter& p, int s) {
        // A right-pointing triangle from (1, 1) through the tip (11, 5) to (1, 9), inside the 12 ×
        // 10 cell.
        QPainterPath tri;
        tri.moveTo(1, 1);
        tri.lineTo(11, 5);
        tri.lineTo(1, 9);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
        p.setBrush(s == kHover || s == kPressed ? kAccent : s == kDisabled ? kGlyphDisabled : kWhite);
        p.drawPath(tri);
    });
}

// ---------------------------------------------------------------- lists, tabs, tips

// List row marker: cell 0 normal, cell 1 selected.
QImage RowMarker() {
    return Strip(14, 14, 2, [&](QPainter& p, int c) {
        if (c == 0) {
            p.setPen(QPen(kGlyphDim, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(7, 7), 4.2, 4.2);
        } else {
            p.setPen(QPen(kWhite, 1.6));
            p.setBrush(kAccent);
            p.drawEllipse(QPointF(7, 7), 5, 5);
        }
    });
}

// Device list rows: cell 0 a device that is listed but absent, cell 1 one found.
QImage DeviceState() {
    return Strip(60, 38, 2, [&](QPainter& p, int c) {
        const QRectF r(0, 0, 60, 38);
        if (c == 1) {
            Panel(p, r, 8, kFaceHover, kFaceTop, kAccent);
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            // A found device also gets a 3 × 20 accent bar at x 4, centred vertically in the
            // 38-pixel row (9 + 20 + 9).
            p.drawRoundedRect(QRectF(4, 9, 3, 20), 1.5, 1.5);
        } else {
            Panel(p, r, 8, kBgRaised, kBgRaised, kBorderDisabled);
        }
    });
}

// Key function buttons: normal, hover, checked or current, unused.
QImage KeyFunctionButton() {
    return Strip(40, 28, 4, [&](QPainter& p, int s) {
        const QRectF r(0, 0, 40, 28);
        // This switch uses the raw cell indices 0 to 3, not the state constants, following the
        // cell order given above.
        switch (s) {
        case 0: Panel(p, r, kRadiusSmall, kFaceTop, kFace, kBorder); break;
        case 1: Panel(p, r, kRadiusSmall, kFaceHover, kFaceTop, kBorderHover); break;
        case 2: Panel(p, r, kRadiusSmall, kAccent, kAccentLo, kAccentHi); break;
        default: Panel(p, r, kRadiusSmall, kFaceDisabled, kFaceDisabled, kBorderDisabled); break;
        }
    });
}

// Page tab icons: 32 x 32 cells, normal (dim), hover (white), selected (red), unused.
QImage TabIcon(Glyph glyph) {
    return Strip(32, 32, 4, [&](QPainter& p, int s) {
        const QColor c = s == 0 ? kGlyphDim : s == 1 ? kWhite : s == 2 ? kAccent : kGlyphDisabled;
        // Only the selected cell gets a translucent red plate behind the glyph.
        if (s == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE8, 0x24, 0x3A, 40));
            p.drawRoundedRect(QRectF(0, 0, 32, 32), 8, 8);
        }
        DrawGlyph(p, glyph, QRectF(4, 4, 24, 24), c, 1.9);
    });
}

// One-cell icon in which the glyph fills the whole size × size square with the given colour and
// stroke.
QImage SingleIcon(Glyph glyph, int size, const QColor& c, qreal stroke = 1.9) {
    QImage img = NewImage(size, size);
    QPainter p(&img);
    Smooth(p);
    DrawGlyph(p, glyph, QRectF(0, 0, size, size), c, stroke);
    return img;
}

QImage TipBackground() {
    QImage img = NewImage(40, 40);
    QPainter p(&img);
    Smooth(p);
    // The tip body's top colour is the same as TipArrow's fill, so an arrow placed against the tip
    // blends into it.
    Panel(p, QRectF(0, 0, 40, 40), 6, QColor(0x1C, 0x2A, 0x43, 245), QColor(0x12, 0x1C, 0x2F, 245), kBorderHover);
    return img;
}

QImage TipArrow(int dir) {
    // 0 left, 1 right, 2 top: a small triangle pointing out of the tip.
    const bool vertical = dir == 2;
    QImage img = NewImage(vertical ? 16 : 8, vertical ? 8 : 16);
    QPainter p(&img);
    Smooth(p);
    QPainterPath tri;
    // Each triangle has its flat side on the image edge that meets the tip and its point on the
    // opposite edge. Any dir other than 0 or 1 draws the top arrow.
    if (dir == 0) { tri.moveTo(8, 0); tri.lineTo(0, 8); tri.lineTo(8, 16); }
    else if (dir == 1) { tri.moveTo(0, 0); tri.lineTo(8, 8); tri.lineTo(0, 16); }
    else { tri.moveTo(0, 8); tri.lineTo(8, 0); tri.lineTo(16, 8); }
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1C, 0x2A, 0x43, 245));
    p.drawPath(tri);
    return img;
}

QImage PromptBackground() {
    // Message box frame, drawn as a nine-grid with corner 30: keep every feature
    // that must not stretch inside the corners.
    QImage img = NewImage(100, 100);
    QPainter p(&img);
    Smooth(p);
    Panel(p, QRectF(0, 0, 100, 100), kRadiusPanel, QColor(0x14, 0x1F, 0x34), QColor(0x0B, 0x12, 0x21), kBorderHover);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // A 3-pixel red stripe along the top, inside the 30-pixel corner rows, so stretching the
    // middle leaves it intact.
    p.drawRoundedRect(QRectF(1, 1, 98, 3), 1.5, 1.5);
    return img;
}

// ---------------------------------------------------------------- device widgets

// Battery outline: body 28 x 16 with a nub; the level image's segments land inside.
QImage BatteryOutline() {
    QImage img = NewImage(32, 16);
    QPainter p(&img);
    Smooth(p);
    p.setPen(QPen(kGlyph, 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset makes the 27 × 15 outline cover pixels 0 to 27 sharply.
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    // The 3 × 6 nub sits right of the body at x 28, centred vertically (rows 5 to 10 of 16).
    p.drawRoundedRect(QRectF(28, 5, 3, 6), 1, 1);
    return img;
}

QImage BatteryLevel() {
    // W = 26 gives four 5-pixel segments at x 3, 9, 15 and 21; the fill spans rows
    // 3 to 13 so the low-battery bar (4, 3, m x H - 5) matches it.
    QImage img = NewImage(26, 16);
    QPainter p(&img);
    // A single solid green block covering x 3 to 25 and rows 3 to 13. Any segmenting described
    // above comes from how the image is used, not from this drawing.
    p.fillRect(QRect(3, 3, 23, 11), QColor(0x3D, 0xD6, 0x8C));
    return img;
}

QImage LinkIcon(Glyph glyph) { return SingleIcon(glyph, 24, kGlyph, 1.9); }

// ---------------------------------------------------------------- colour wheel

// Hue by angle, saturation growing outwards (white in the middle), on a 131-pixel
// disc. The default colour (pure red) lies under the thumb's first place.
QImage ColourWheel() {
    const int size = 131;
    const qreal cx = 65.5, cy = 65.5, radius = 65.0;
    // The angle from the centre (65.5, 65.5) towards (105, 35), about −37.7 degrees. Hue 0 (red)
    // is placed in that direction.
    const qreal redAngle = std::atan2(35.0 - cy, 105.0 - cx);
    QImage img = NewImage(size, size);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const qreal dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const qreal d = std::sqrt(dx * dx + dy * dy);
            if (d > radius + 0.5) continue;
            // Hue is measured from the red direction. The angle is negated because screen y grows
            // downwards, and 720 is added because fmod keeps the sign of a negative argument. For
            // example, a pixel a quarter turn counter-clockwise on screen from red gets −(−90) +
            // 720 = 810, so hue 90.
            qreal hue = std::atan2(dy, dx) - redAngle;
            // Counter-clockwise on screen: red, yellow, green, cyan, blue, magenta.
            hue = std::fmod(-hue * 180.0 / M_PI + 720.0, 360.0);
            // Saturation grows linearly from 0 at the centre to 1 at 62 % of the radius, about
            // 40.3 pixels. It stays full from there to the rim.
            const qreal sat = std::min<qreal>(1.0, d / (radius * 0.62));
            QColor c = QColor::fromHsvF(hue / 360.0, sat, 1.0);
            // Anti-aliased rim: alpha is 1 up to d = 64.5, 0.5 at d = 65 and 0 at 65.5. Pixels
            // farther out are skipped and keep the image's initial contents.
            const qreal edge = std::clamp<qreal>(radius + 0.5 - d, 0.0, 1.0);
            c.setAlphaF(edge);
            // The colour is written straight into the scan line as a premultiplied value, so the
            // fractional rim alpha also scales the colour channels.
            row[x] = qPremultiply(c.rgba());
        }
    }
    return img;
}

// ---------------------------------------------------------------- brand

void DrawKeycap(QPainter& p, const QRectF& r) {
    // A key cap seen from the front, with a red top face and a "K".
    const qreal rad = r.width() * 0.18;
    p.setPen(Qt::NoPen);
    QLinearGradient side(r.topLeft(), r.bottomLeft());
    side.setColorAt(0, kAccentLo);
    side.setColorAt(1, kAccentLo.darker(160));
    p.setBrush(side);
    p.drawRoundedRect(r, rad, rad);
    // The red top face is inset 10 % at the sides, 6 % at the top and 20 % at the bottom. More of
    // the darker body shows below it, which gives the front view.
    const QRectF top = r.adjusted(r.width() * 0.1, r.height() * 0.06, -r.width() * 0.1, -r.height() * 0.2);
    QLinearGradient face(top.topLeft(), top.bottomLeft());
    face.setColorAt(0, kAccentHi);
    face.setColorAt(1, kAccent);
    p.setBrush(face);
    p.drawRoundedRect(top, rad * 0.8, rad * 0.8);
    // The letter's font size is 78 % of the top face's height.
    QFont f = UiFont(static_cast<int>(top.height() * 0.78), true);
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(top, Qt::AlignCenter, QStringLiteral("K"));
}

QImage Logo(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p(&img);
    Smooth(p);
    // The key cap is a square of side h − 4 at (2, 2). For Logo(160, 36) that is 32 pixels, and
    // the text then starts at x 42 in a font of size 20.
    const qreal cap = h - 4;
    DrawKeycap(p, QRectF(2, 2, cap, cap));
    QFont f = UiFont(static_cast<int>(h * 0.56), true);
    f.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(f);
    p.setPen(kWhite);
    // The name is drawn at 108 % letter spacing, left-aligned and vertically centred in the space
    // to the right of the cap.
    p.drawText(QRectF(cap + 10, 0, w - cap - 10, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("KEYLOFT"));
    return img;
}

QImage AppIcon(int size) {
    QImage img = NewImage(size, size);
    QPainter p(&img);
    Smooth(p);
    // A dark rounded plate inset 4 % on each side, with its corner radius at 20 % of the size. For
    // 256 that is a pad of about 10.2 and a radius of 51.2.
    const qreal pad = size * 0.04;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0B, 0x12, 0x21));
    p.drawRoundedRect(QRectF(pad, pad, size - 2 * pad, size - 2 * pad), size * 0.2, size * 0.2);
    // The key cap covers the middle 68 %, from 16 % to 84 % of the size on both axes.
    DrawKeycap(p, QRectF(size * 0.16, size * 0.16, size * 0.68, size * 0.68));
    return img;
}

// ---------------------------------------------------------------- animations

// Wait dialog animation: a dark rounded tile with a red arc chasing round. The
// tile is opaque so the one-bit transparency of GIF only shows at the corners.
std::vector<QImage> WaitFrames() {
    std::vector<QImage> frames;
    // 20 frames at 50 ms each (see Generate) make one full turn per second.
    const int n = 20;
    for (int i = 0; i < n; ++i) {
        QImage img = NewImage(100, 100);
        QPainter p(&img);
        Smooth(p);
        Panel(p, QRectF(0, 0, 100, 100), 14, QColor(0x16, 0x22, 0x38), QColor(0x0D, 0x15, 0x25), kBorderHover);
        p.setPen(QPen(QColor(0x24, 0x33, 0x4F), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(50, 50), 26, 26);
        // The head moves clockwise 18 degrees a frame; the tail fades behind it.
        const qreal head = 90.0 - i * 360.0 / n;
        const int pieces = 24;
        for (int k = 0; k < pieces; ++k) {
            const qreal t = k / qreal(pieces - 1);  // 0 tail .. 1 head
            // The colour runs from the ring colour at the tail to kAccentHi at the head. It is
            // eased by t², so most of the tail stays dark.
            QColor c = Mix(QColor(0x24, 0x33, 0x4F), kAccentHi, t * t);
            // Only the head piece gets a round cap. The flat caps let the other pieces join
            // without bumps.
            p.setPen(QPen(c, 6, Qt::SolidLine, k == pieces - 1 ? Qt::RoundCap : Qt::FlatCap));
            // Qt angles are in sixteenths of a degree and grow counter-clockwise from three
            // o'clock. Piece k starts 10 × (23 − k) degrees behind the head and spans 11 degrees
            // clockwise, so neighbours overlap by one degree. The tail is drawn first and the head
            // last, on top. In frame 5 the head sits at 0, three o'clock.
            const qreal angle = head + (pieces - 1 - k) * 10.0;
            p.drawArc(QRectF(24, 24, 52, 52), int(angle * 16), int(-11 * 16));
        }
        frames.push_back(img);
    }
    return frames;
}

// Waiting window animation, 232 x 58: five dots rising and brightening in a wave.
// The window paints it on a near-white fill, so edges are matted to white.
std::vector<QImage> LoadingFrames() {
    std::vector<QImage> frames;
    const int n = 18;
    for (int i = 0; i < n; ++i) {
        QImage img = NewImage(232, 58);
        // Each frame starts fully transparent.
        img.fill(QColor(0xFF, 0xFF, 0xFF, 0));
        QPainter p(&img);
        Smooth(p);
        for (int d = 0; d < 5; ++d) {
            // Each dot lags the one before it by 0.7 radians. Negative sine values are cut to 0,
            // so a dot rises only during half of each cycle. For example, frame 4, dot 0: phase ≈
            // 1.40, lift ≈ 0.98, so y ≈ 22.2 with a radius of about 9.
            const qreal phase = (i / qreal(n)) * 2 * M_PI - d * 0.7;
            const qreal lift = std::max<qreal>(0.0, std::sin(phase));
            // Dots sit at x 56, 86, 116, 146 and 176, centred on 116, half of the 232-pixel width.
            // They rise from y 34 by up to 12 pixels.
            const qreal x = 116 + (d - 2) * 30, y = 34 - lift * 12;
            const QColor c = Mix(QColor(0xC4, 0xCA, 0xD6), kAccent, lift);
            // White halo first so the dot's edge blends into the window's fill.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0xFF, 0xFF));
            p.drawEllipse(QPointF(x, y), 8.5 + lift * 2, 8.5 + lift * 2);
            p.setBrush(c);
            p.drawEllipse(QPointF(x, y), 7 + lift * 2, 7 + lift * 2);
        }
        frames.push_back(img);
    }
    return frames;
}

QImage LoadingCloseButton() {
    // Drawn over the waiting window's light fill: dark glyph, red when hovered.
    return Strip(24, 24, 4, [&](QPainter& p, int s) {
        // Only hover and pressed cells get a red disc behind the cross. Normal and disabled use
        // grey glyphs that suit the light fill.
        if (s == kHover || s == kPressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(s == kHover ? kAccent : kAccentLo);
            p.drawEllipse(QRectF(1, 1, 22, 22));
        }
        const QColor c = s == kNormal ? QColor(0x5A, 0x64, 0x78) : s == kDisabled ? QColor(0xB8, 0xBE, 0xC8) : kWhite;
        DrawGlyph(p, Glyph::Close, QRectF(5, 5, 14, 14), c, 2.6);
    });
}

// ---------------------------------------------------------------- built-in resources

// The toolkit's own scroll bar images: 22 x 20 horizontal (four 5-pixel rows) and
// 28 x 239 vertical (four 7-pixel columns).
QImage ResourceScrollH() { return ScrollHorizontal(22, 5); }
QImage ResourceScrollV() { return ScrollVertical(7, 239); }

// Draws and saves every skin image. The names and cell counts given here are what the manifest
// records, so each count must match the number of cells the drawing function produces.
void Generate(Output& out) {
    out.Save("main_bkg.png", MainBackground(), 1);
    out.Save("pic_caption.png", Caption(), 1);
    out.Save("main_sysbtn_close.png", SysButton(Glyph::Close, true, 30), 4);
    out.Save("main_sysbtn_min.png", SysButton(Glyph::Minimise, false, 30), 4);
    out.Save("main_sysbtn_website.png", SysButton(Glyph::Globe, false, 30), 4);
    out.Save("img_sys_close.png", LoadingCloseButton(), 4);

    out.Save("btn_apply.png", PushButton(60, 38, false), 4);
    out.Save("img_btn_layer_p.png", LayerButton(true), 4);
    out.Save("img_btn_layer_n.png", LayerButton(false), 4);

    out.Save("imgbtn_add.png", ToolButton(Glyph::Plus, 30), 4);
    out.Save("imgbtn_del.png", ToolButton(Glyph::Trash, 30), 4);
    out.Save("imgbtn_edit.png", ToolButton(Glyph::Pencil, 30), 4);
    out.Save("imgbtn_import.png", ToolButton(Glyph::Import, 30), 4);
    out.Save("imgbtn_export.png", ToolButton(Glyph::Export, 30), 4);
    out.Save("btn_record_time.png", ToolButton(Glyph::Clock, 20), 4);
    out.Save("btn_record_up.png", ToolButton(Glyph::ArrowUp, 20), 4);
    out.Save("btn_record_down.png", ToolButton(Glyph::ArrowDown, 20), 4);
    out.Save("btn_record_del.png", ToolButton(Glyph::Close, 20), 4);

    out.Save("btn_checkbox.png", CheckBox(false), 8);
    out.Save("btn_radiobox.png", CheckBox(true), 8);
    out.Save("btn_direction_left.png", DirectionButton(Glyph::ArrowLeft), 8);
    out.Save("btn_direction_right.png", DirectionButton(Glyph::ArrowRight), 8);
    out.Save("btn_direction_top.png", DirectionButton(Glyph::ArrowUp), 8);
    out.Save("btn_direction_bottom.png", DirectionButton(Glyph::ArrowDown), 8);

    out.Save("btn_colorful.png", RainbowSwatch(), 4);
    // Eight colour pairs, saved as btn_colorful1.png to btn_colorful8.png (index + 1). Each pair
    // gives a swatch's bottom-left and top-right colours.
    const QColor gradients[8][2] = {
        {QColor(255, 0, 0), QColor(255, 200, 0)},   {QColor(0, 255, 60), QColor(0, 200, 255)},
        {QColor(0, 60, 255), QColor(200, 0, 255)},  {QColor(255, 230, 0), QColor(0, 255, 120)},
        {QColor(255, 0, 200), QColor(255, 90, 0)},  {QColor(0, 255, 255), QColor(0, 40, 255)},
        {QColor(255, 255, 255), QColor(255, 0, 40)}, {QColor(255, 0, 0), QColor(0, 0, 255)},
    };
    for (int i = 0; i < 8; ++i)
        out.Save(QString("btn_colorful%1.png").arg(i + 1), GradientSwatch(gradients[i][0], gradients[i][1]), 4);

    out.Save("img_combobox.png", ComboBox(), 4);
    out.Save("img_edit.png", EditField(), 4);
    out.Save("img_scroll_v.png", ScrollVertical(8, 120), 4);
    out.Save("img_scroll_h.png", ScrollHorizontal(120, 8), 4);
    out.Save("img_slider_back.png", SliderTrack(), 1);
    out.Save("img_thumb.png", SliderThumb(), 4);
    out.Save("img_spin_up.png", SpinArrow(true), 4);
    out.Save("img_spin_down.png", SpinArrow(false), 4);
    out.Save("img_palette_thumb.png", PaletteThumb(), 4);
    out.Save("img_circlepalette.png", ColourWheel(), 1);

    out.Save("icon/icon_circle.png", RowMarker(), 2);
    out.Save("img_device_state.png", DeviceState(), 2);
    out.Save("img_customkey.png", KeyFunctionButton(), 4);

    out.Save("icon/tab_home.png", TabIcon(Glyph::Home), 4);
    out.Save("icon/tab_customkey.png", TabIcon(Glyph::Keyboard), 4);
    out.Save("icon/tab_macro.png", TabIcon(Glyph::Macro), 4);
    out.Save("icon/tab_light.png", TabIcon(Glyph::Light), 4);
    out.Save("icon/tab_config.png", TabIcon(Glyph::Config), 4);
    out.Save("icon/icon_keyboard.png", SingleIcon(Glyph::Keyboard, 32, kWhite), 1);
    out.Save("icon/icon_macro.png", SingleIcon(Glyph::Macro, 32, kWhite), 1);
    out.Save("icon/icon_lightmode.png", SingleIcon(Glyph::Light, 32, kWhite), 1);
    out.Save("icon/icon_config.png", SingleIcon(Glyph::Config, 32, kWhite), 1);

    // Eighteen key-function icons, each saved as icon/<name>.png at 20 pixels in the plain glyph
    // colour with a 2.0 stroke.
    struct { const char* name; Glyph glyph; } keyIcons[] = {
        {"icon_pc", Glyph::Pc}, {"icon_cal", Glyph::Calculator}, {"icon_email", Glyph::Email},
        {"icon_multimedia", Glyph::Music}, {"icon_playpause", Glyph::PlayPause}, {"icon_stop", Glyph::Stop},
        {"icon_pre", Glyph::Prev}, {"icon_next", Glyph::Next}, {"icon_vol_down", Glyph::VolDown},
        {"icon_vol_up", Glyph::VolUp}, {"icon_vol_mute", Glyph::VolMute}, {"icon_home", Glyph::Home},
        {"icon_web_refresh", Glyph::Refresh}, {"icon_web_stop", Glyph::WebStop},
        {"icon_web_backward", Glyph::Back}, {"icon_web_foreward", Glyph::Forward},
        {"icon_favorites", Glyph::Star}, {"icon_web_search", Glyph::Search},
    };
    for (const auto& k : keyIcons)
        out.Save(QString("icon/%1.png").arg(k.name), SingleIcon(k.glyph, 20, kGlyph, 2.0), 1);

    out.Save("icon/icon_battery_bkg.png", BatteryOutline(), 1);
    out.Save("icon/icon_batteryvalue.png", BatteryLevel(), 1);
    out.Save("icon/icon_charge.png", SingleIcon(Glyph::Bolt, 16, QColor(0xFF, 0xD2, 0x3C)), 1);
    out.Save("icon/mode_usb.png", LinkIcon(Glyph::Usb), 1);
    out.Save("icon/mode_24g.png", LinkIcon(Glyph::Wireless), 1);

    out.Save("img_tip_bk.png", TipBackground(), 1);
    out.Save("img_tip_arrow_left.png", TipArrow(0), 1);
    out.Save("img_tip_arrow_right.png", TipArrow(1), 1);
    out.Save("img_tip_arrow_top.png", TipArrow(2), 1);
    out.Save("bk_prompt.png", PromptBackground(), 1);

    out.Save("logo/logo.png", Logo(160, 36), 1);
    out.Save("logo/logo_loading.png", Logo(180, 40), 1);
    out.SaveGif("loading.gif", WaitFrames(), 50);
    out.SaveGif("loading/loading.gif", LoadingFrames(), 50);
    // The desktop entry's icon (installed as keyloft.png), the tray icon's picture.
    out.Save("logo_app_256.png", AppIcon(256), 1);
    // Seven sizes from 16 to 256 go into one icon file, and its manifest row records the last
    // size, 256.
    out.SaveIco("Keyloft.ico", {AppIcon(16), AppIcon(24), AppIcon(32), AppIcon(48), AppIcon(64), AppIcon(128), AppIcon(256)});
    // The remaining generators receive Save wrapped as a SaveImage. Whatever they save goes
    // through the same Output, so it lands in the same folder, manifest and ok() result.
    const SaveImage save = [&out](const QString& name, const QImage& image, int cells) {
        return out.Save(name, image, cells);
    };
    GeneratePopups(save);
    GenerateLists(save);
    GenerateValues(save);
    GenerateWidgets(save);
}

// Prints the command-line summary to stderr; main exits with 2 after it.
void Usage() {
    std::fprintf(stderr,
                 "usage: keyloft-skingen SKIN_DIR [--manifest FILE] [--resources DIR]\n"
                 "  draws every skin image into SKIN_DIR; --manifest lists them with their\n"
                 "  cell counts; --resources writes the toolkit's built-in scroll bar images\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Unless QT_QPA_PLATFORM is set to a non-empty value, the offscreen platform is used.
    // QGuiApplication, needed for fonts and text drawing, can then start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // The first argument is the program name. The first remaining one must be the skin folder,
    // otherwise usage is printed and the exit code is 2.
    args.removeFirst();
    if (args.isEmpty()) {
        Usage();
        return 2;
    }
    const QString skinDir = args.takeFirst();
    QString manifest, resources;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Each option needs a following value. A flag given last without one, or any unknown word,
        // prints usage and exits with 2; "out --manifest" is one example.
        if (a == "--manifest" && !args.isEmpty()) manifest = args.takeFirst();
        else if (a == "--resources" && !args.isEmpty()) resources = args.takeFirst();
        else {
            Usage();
            return 2;
        }
    }
    // The skin's texts (logo, key caps) use the library's own face.
    for (const char* file : {"/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
                             "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));

    // The skin folder is created before any save.
    QDir().mkpath(skinDir);
    Output out(skinDir);
    Generate(out);
    // The built-in scroll bar images go to their own Output. They appear in no manifest, and a
    // failure there ends the program with 1 before the manifest is written.
    if (!resources.isEmpty()) {
        QDir().mkpath(resources);
        Output res(resources);
        res.Save("scroll_h.png", ResourceScrollH(), 4);
        res.Save("scroll_v.png", ResourceScrollV(), 4);
        if (!res.ok()) return 1;
    }
    // The manifest is written even after failed saves and lists only the files that were written.
    // Failing to write the manifest itself gives exit code 1.
    if (!manifest.isEmpty() && !out.WriteManifest(manifest)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(manifest));
        return 1;
    }
    // Exit code 1 when any skin image failed to save, 0 otherwise.
    return out.ok() ? 0 : 1;
}
