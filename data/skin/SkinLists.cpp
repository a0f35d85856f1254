// Skin images of the lists, combo box, edit and text controls that the shared
// images of SkinGenerator.cpp do not already provide.
#include <QPainter>
#include <QPainterPath>

#include "SkinParts.h"
#include "SkinStyle.h"

namespace skin {

namespace {

using namespace colour;

// A picture frame in three states (normal, hover, pressed): a rounded border
// with an open centre, so the photo under it stays visible.
QImage PhotoFrame() {
    return Strip(48, 48, 3, [](QPainter& p, int cell) {
        Smooth(p);
        const QColor border = cell == 0 ? kBorder : cell == 1 ? kBorderHover : kAccent;
        QPainterPath outer, inner;
        outer.addRoundedRect(QRectF(0.5, 0.5, 47, 47), 6, 6);
        inner.addRoundedRect(QRectF(3.5, 3.5, 41, 41), 4, 4);
        p.fillPath(outer.subtracted(inner), kBgRaised);
        p.setPen(QPen(border, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outer);
        p.setPen(QPen(QColor(0, 0, 0, 90), 1));
        p.drawPath(inner);
    });
}

}  // namespace

void GenerateLists(const SaveImage& save) { save("img_photo_frame.png", PhotoFrame(), 3); }

}  // namespace skin
