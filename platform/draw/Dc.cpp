/*
 * Implements the GDI-style drawing calls on a Dc. Most of them write the selected Image's
 * premultiplied 32-bit pixels directly; scaled blits and text go through a QPainter instead. Each
 * call first checks that the Dc has a usable image, then limits its work to Dc::Bounds, which is
 * the image rectangle cut by the optional clip. Unscaled copies and blends use ClipCopy to shrink
 * the destination and source rectangles together, then walk rows through Rows and ConstRows.
 * Scaled copies and blends go through ScaledDraw.
 */
#include "platform/draw/Dc.h"

#include <QPainter>

#include <cstring>

#include "platform/draw/Font.h"
#include "platform/draw/Image.h"
#include "platform/draw/ImageImpl.h"
#include "platform/draw/QtAccess.h"
#include "platform/draw/SharedPainter.h"

namespace platform::draw {

// A Dc with no image reports a size of 0, and a deferred image reports its header size without
// being decoded.
int Dc::Width() const { return image_ ? image_->Width() : 0; }
int Dc::Height() const { return image_ ? image_->Height() : 0; }

// Example: a 100 x 50 image with clip (80, 40)-(200, 90) gives (80, 40)-(100, 50); with no clip
// the whole image rectangle is answered.
Rect Dc::Bounds() const {
    if (!image_ || image_->IsNull()) return Rect();
    Rect all(0, 0, image_->Width(), image_->Height());
    return clip_ ? all.Intersected(*clip_) : all;
}

namespace {

// A deferred image that has not been decoded yet still counts as usable, since Image::IsNull is
// false for it.
bool Usable(const Dc& dc) { return dc.GetImage() && !dc.GetImage()->IsNull(); }

// Clips a copy of w x h from (sx, sy) in src to (x, y) in dst against the
// destination bounds and the source image; answers false when nothing is left.
bool ClipCopy(const Dc& dst, const Dc& src, int& x, int& y, int& w, int& h, int& sx, int& sy) {
    const Rect db = dst.Bounds();
    const Rect sb(0, 0, src.Width(), src.Height());
    // Each axis first moves the start forward past whatever lies before either bound, moving
    // destination and source together, then cuts the length to what fits before both far edges.
    // Example: destination bounds 0..100, x = -5, sx = 0, w = 20 on a 12-pixel-wide source: the
    // shift of 5 gives x = 0, sx = 5, w = 15, then min(15, 100, 7) leaves 7.
    auto clipAxis = [](int& d, int& s, int& len, int dmin, int dmax, int smin, int smax) {
        int shift = std::max({0, dmin - d, smin - s});
        d += shift;
        s += shift;
        len -= shift;
        len = std::min({len, dmax - d, smax - s});
        return len > 0;
    };
    // The y axis is clipped only when x left something, and the adjusted values are written back
    // through the references.
    return clipAxis(x, sx, w, db.left, db.right, sb.left, sb.right) &&
           clipAxis(y, sy, h, db.top, db.bottom, sb.top, sb.bottom);
}

// The rows of an image, its pixels looked up once (a look-up takes the
// picture's lock).
class Rows {
public:
    // Holds the address from a single Bits() call; the non-const Bits pins a deferred picture, so
    // pixels written through it are never released.
    explicit Rows(Image& img)
        : base_(reinterpret_cast<unsigned char*>(img.Bits())), stride_(img.Stride()) {}
    std::uint32_t* operator[](int y) const {
        // Rows are stride bytes apart, which may be more than width * 4; the row index is widened
        // before the multiply.
        return reinterpret_cast<std::uint32_t*>(base_ + static_cast<std::ptrdiff_t>(y) * stride_);
    }

private:
    unsigned char* base_;
    std::ptrdiff_t stride_;
};

// The read-only counterpart uses the const Bits, which decodes a deferred picture without pinning
// it.
class ConstRows {
public:
    explicit ConstRows(const Image& img)
        : base_(reinterpret_cast<const unsigned char*>(img.Bits())), stride_(img.Stride()) {}
    const std::uint32_t* operator[](int y) const {
        return reinterpret_cast<const std::uint32_t*>(base_ + static_cast<std::ptrdiff_t>(y) * stride_);
    }

private:
    const unsigned char* base_;
    std::ptrdiff_t stride_;
};

}  // namespace

bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, std::uint32_t rop) {
    if (!Usable(dst)) return false;
    // Only these seven codes are handled; any other rop answers false before a pixel is touched.
    const bool needsSource = rop == kSrcCopy || rop == kSrcPaint || rop == kSrcAnd || rop == kSrcInvert;
    if (!needsSource && rop != kDstInvert && rop != kBlackness && rop != kWhiteness) return false;
    Image& di = *dst.GetImage();
    if (!needsSource) {
        // The source-free operations ignore src entirely and clip to the destination only.
        const Rect r = Rect::FromXYWH(x, y, w, h).Intersected(dst.Bounds());
        const Rows rows(di);
        for (int row = r.top; row < r.bottom; ++row) {
            std::uint32_t* p = rows[row];
            for (int col = r.left; col < r.right; ++col) {
                // BLACKNESS and WHITENESS write opaque black or white; DSTINVERT flips the colour
                // bits and then forces alpha back to 255.
                if (rop == kBlackness) p[col] = 0xFF000000;
                else if (rop == kWhiteness) p[col] = 0xFFFFFFFF;
                else p[col] = 0xFF000000 | ~p[col];
            }
        }
        return true;
    }
    if (!Usable(src)) return false;
    // A copy with nothing left after clipping still counts as success.
    if (!ClipCopy(dst, src, x, y, w, h, sx, sy)) return true;
    const Image& si = *src.GetImage();
    // The same image as source and destination: copy rows in the order that does
    // not overwrite pixels still to be read.
    const bool same = &si == &di;
    // When the destination starts below the source, or on the same row to its right, rows are
    // walked from the bottom so each source row is read before it is overwritten; for SRCCOPY,
    // memmove handles overlap within one row.
    const bool backwards = same && (y > sy || (y == sy && x > sx));
    const Rows drows(di);
    const ConstRows srows(si);
    for (int i = 0; i < h; ++i) {
        const int r = backwards ? h - 1 - i : i;
        std::uint32_t* d = drows[y + r] + x;
        const std::uint32_t* s = srows[sy + r] + sx;
        switch (rop) {
        case kSrcCopy:
            std::memmove(d, s, static_cast<size_t>(w) * 4);
            break;
        // SRCPAINT ORs all four bytes, alpha included.
        case kSrcPaint:
            for (int c = 0; c < w; ++c) d[c] |= s[c];
            break;
        case kSrcAnd:
            // SRCAND and SRCINVERT keep the destination's alpha byte; only the colour bytes are
            // combined.
            for (int c = 0; c < w; ++c) d[c] = (d[c] & s[c]) | (d[c] & 0xFF000000);
            break;
        case kSrcInvert:
            for (int c = 0; c < w; ++c) d[c] = ((d[c] ^ s[c]) & 0x00FFFFFF) | (d[c] & 0xFF000000);
            break;
        }
    }
    return true;
}

namespace {

// Draws the source rectangle scaled into the destination rectangle through
// QPainter; `opaqueSource` drops the source's alpha first.
bool ScaledDraw(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                QPainter::CompositionMode mode, qreal opacity, bool opaqueSource, bool smooth) {
    if (!Usable(dst) || !Usable(src)) return false;
    // A zero extent draws nothing but still counts as success.
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
    const QImage& full = QtImage(*src.GetImage());
    // Mirroring: negative sizes flip the axis as GDI does.
    // GDI counts a negative extent from the starting pixel backwards, that pixel
    // included: (x = 9, w = -10) covers 0 .. 9.
    auto span = [](int start, int len) { return len < 0 ? std::pair<int, int>(start + len + 1, -len) : std::pair<int, int>(start, len); };
    const auto [srcX, srcW] = span(sx, sw);
    const auto [srcY, srcH] = span(sy, sh);
    const auto [dstX, dstW] = span(x, w);
    const auto [dstY, dstH] = span(y, h);
    // The source part is copied out first, so mirroring and alpha changes never touch the source
    // image.
    QImage part = full.copy(QRect(srcX, srcY, srcW, srcH));
    // A flip is needed only when exactly one of an axis's two extents is negative; negative sizes
    // on both source and destination cancel out.
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    // Setting the alpha byte to 255 over premultiplied colours makes the source count as opaque,
    // as AlphaBlend without per-pixel alpha asks.
    if (opaqueSource && part.hasAlphaChannel()) {
        auto* bits = reinterpret_cast<std::uint32_t*>(part.bits());
        const qsizetype n = part.sizeInBytes() / 4;
        for (qsizetype i = 0; i < n; ++i) bits[i] |= 0xFF000000;
    }
    const QRect dstRect(dstX, dstY, dstW, dstH);
    SharedPainter painter(*dst.GetImage());
    QPainter& p = painter.get();
    // Any transform left on the painter is cleared so the rectangles are in image pixels, and the
    // clip keeps the draw inside Dc::Bounds.
    p.resetTransform();
    const Rect b = dst.Bounds();
    p.setClipRect(QRect(b.left, b.top, b.Width(), b.Height()));
    p.setCompositionMode(mode);
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.drawImage(dstRect, part);
    p.setOpacity(1.0);
    return true;
}

}  // namespace

bool StretchBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh) {
    // Equal positive sizes need no scaling, so BitBlt's exact row copy is used. Everything else,
    // mirroring included, goes through the painter in Source mode, which replaces destination
    // pixels, alpha included.
    if (w == sw && h == sh && w > 0 && h > 0) return BitBlt(dst, x, y, w, h, src, sx, sy, kSrcCopy);
    return ScaledDraw(dst, x, y, w, h, src, sx, sy, sw, sh, QPainter::CompositionMode_Source, 1.0,
                      false, dst.SmoothStretch());
}

bool AlphaBlend(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                BlendFunction blend) {
    if (!Usable(dst) || !Usable(src)) return false;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;  // GDI refuses mirroring here
    // Scaled blends use SourceOver with the constant alpha as painter opacity and always sample
    // smoothly, whatever the Dc's stretch setting.
    if (w != sw || h != sh) {
        return ScaledDraw(dst, x, y, w, h, src, sx, sy, sw, sh, QPainter::CompositionMode_SourceOver,
                          blend.sourceConstantAlpha / 255.0, !blend.perPixelAlpha, true);
    }
    if (!ClipCopy(dst, src, x, y, w, h, sx, sy)) return true;
    Image& di = *dst.GetImage();
    const Image& si = *src.GetImage();
    const std::uint32_t ca = blend.sourceConstantAlpha;
    const Rows drows(di);
    const ConstRows srows(si);
    for (int r = 0; r < h; ++r) {
        std::uint32_t* d = drows[y + r] + x;
        const std::uint32_t* s = srows[sy + r] + sx;
        for (int c = 0; c < w; ++c) {
            std::uint32_t sp = s[c];
            if (!blend.perPixelAlpha) sp |= 0xFF000000;
            // Scale every premultiplied channel by the constant alpha, then "over".
            std::uint32_t out = 0;
            // Example: constant alpha 128 with opaque red 0xFFFF0000 over opaque blue 0xFF0000FF:
            // sa = 128, red becomes 128, blue becomes (255 * 127 + 127) / 255 = 127, and alpha
            // becomes 128 + 127 = 255, giving 0xFF80007F.
            const std::uint32_t sa = ((sp >> 24) * ca + 127) / 255;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t sv = (((sp >> shift) & 0xFF) * ca + 127) / 255;
                const std::uint32_t dv = (d[c] >> shift) & 0xFF;
                // The clamp keeps rounding from carrying a channel past one byte into its
                // neighbour.
                const std::uint32_t v = std::min<std::uint32_t>(255, sv + (dv * (255 - sa) + 127) / 255);
                out |= v << shift;
            }
            d[c] = out;
        }
    }
    return true;
}

bool FillSolidRect(Dc& dc, const Rect& rect, ColorRef colour) {
    if (!Usable(dc)) return false;
    const Rect r = rect.Intersected(dc.Bounds());
    // The COLORREF becomes an opaque ARGB pixel; an empty intersection leaves the loop below
    // writing nothing.
    const std::uint32_t px = 0xFF000000 | (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
                             (static_cast<std::uint32_t>(GreenOf(colour)) << 8) |
                             static_cast<std::uint32_t>(BlueOf(colour));
    Image& img = *dc.GetImage();
    const Rows rows(img);
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(rows[y] + r.left, r.Width(), px);
    return true;
}

bool GradientFillRect(Dc& dc, const Rect& rect, Argb from, Argb to, bool vertical) {
    if (!Usable(dc)) return false;
    const Rect r = rect.Intersected(dc.Bounds());
    if (r.IsEmpty()) return true;
    // The ramp is measured over the whole requested rectangle, not the clipped part, so each pixel
    // gets the same colour whether or not it was clipped.
    const int span = vertical ? rect.Height() : rect.Width();
    Image& img = *dc.GetImage();
    // Example: width 5, red running from 0 to 255: positions 0..4 give 0, 63, 127, 191, 255. A
    // span of one pixel uses `from` alone.
    auto mix = [](int a, int b, int i, int n) { return n <= 1 ? a : a + (b - a) * i / (n - 1); };
    const Rows rows(img);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = rows[y];
        for (int x = r.left; x < r.right; ++x) {
            const int i = vertical ? y - rect.top : x - rect.left;
            const int a = mix(AlphaOfArgb(from), AlphaOfArgb(to), i, span);
            const int rr = mix(RedOfArgb(from), RedOfArgb(to), i, span);
            const int g = mix(GreenOfArgb(from), GreenOfArgb(to), i, span);
            const int b = mix(BlueOfArgb(from), BlueOfArgb(to), i, span);
            // Colour channels are premultiplied by the interpolated alpha to match the image's
            // pixel format.
            auto pm = [a](int v) { return static_cast<std::uint32_t>((v * a + 127) / 255); };
            row[x] = (static_cast<std::uint32_t>(a) << 24) | (pm(rr) << 16) | (pm(g) << 8) | pm(b);
        }
    }
    return true;
}

int DrawText(Dc& dc, const std::wstring& text, Rect& rect, ColorRef colour, const Font* font,
             unsigned format) {
    // Measuring happens before the image check, so kDtCalcRect works on a Dc with no image.
    const Font fallback(FontFamily::Default(), 12.0f);
    const QFont qf = QtFont(font ? *font : fallback);
    int flags = 0;
    flags |= (format & kDtRight) ? Qt::AlignRight : (format & kDtCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    // Vertical alignment counts only for single-line text; multi-line text always starts at the
    // top and wraps only with kDtWordBreak.
    if (format & kDtSingleLine) {
        flags |= Qt::TextSingleLine;
        flags |= (format & kDtBottom) ? Qt::AlignBottom : (format & kDtVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & kDtWordBreak) flags |= Qt::TextWordWrap;
    }
    const QString qs = QString::fromStdWString(text);
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    if (format & kDtCalcRect) {
        QFontMetrics fm(qf);
        // Measurement drops the alignment flags. It uses a box about a million pixels wide unless
        // wrapping, in which case the rect's width (at least 1) sets where lines wrap. Only the
        // right and bottom of rect change.
        const QRect need = fm.boundingRect(QRect(rect.left, rect.top,
                                                 (format & kDtWordBreak) ? std::max(1, rect.Width()) : 1 << 20, 1 << 20),
                                           flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
                                           qs);
        rect.right = rect.left + need.width();
        rect.bottom = rect.top + need.height();
        return need.height();
    }
    // Empty text, or no usable image, draws nothing and answers 0.
    if (!Usable(dc) || text.empty()) return 0;
    SharedPainter painter(*dc.GetImage());
    QPainter& p = painter.get();
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const Rect b = dc.Bounds();
    QRect clip(b.left, b.top, b.Width(), b.Height());
    // Unless kDtNoClip is given, text is cut at the given rectangle as well as at the Dc's bounds.
    if (!(format & kDtNoClip)) clip = clip.intersected(box);
    p.setClipRect(clip);
    p.setFont(qf);
    p.setPen(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QString shown = qs;
    // An ellipsis is added only for single-line text, eliding to fit the box width.
    if ((format & kDtEndEllipsis) && (format & kDtSingleLine))
        shown = QFontMetrics(qf).elidedText(qs, Qt::ElideRight, box.width());
    QRect used;
    p.drawText(box, flags, shown, &used);
    // The answer is the height of the rectangle Qt reports the drawn text used.
    return used.height();
}

}  // namespace platform::draw
