#include "MPicture.h"

#include "ControlFactory.h"
#include "Manager.h"

namespace TesselUI {

namespace {

constexpr long long kDecodeEarlyPixels = 512 * 1024;

bool IsOpaque(const Gdiplus::Image& image) {
    if (image.FrameCount() != 1) return false;
    const int w = image.Width(), h = image.Height();
    const auto* row = reinterpret_cast<const std::uint8_t*>(image.Bits());
    if (!row || w <= 0) return false;
    // A row at a time, all its pixels together: the window's background is a
    // million pixels, looked at once, before the first frame.
    for (int y = 0; y < h; ++y, row += image.Stride()) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(row);
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) all &= px[x];
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

MPicture::MPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {}

// The base never frees image_; this control owns what it points at.
MPicture::~MPicture() { image_ = nullptr; }

BOOL MPicture::Adopt(std::unique_ptr<Gdiplus::Image> image, const wchar_t* path, int count) {
    if (!image || image->IsNull()) return FALSE;
    const int cells = count > 0 ? count : 1;
    owned_ = std::move(image);
    image_ = owned_.get();
    imagePath_ = path ? path : L"";
    imageCount_ = cells;
    imageCellWidth_ = static_cast<int>(image_->Width()) / cells;
    imageHeight_ = static_cast<int>(image_->Height());
    opaque_ = -1;  // looked at when first drawn: the pixels may not be decoded yet
    // A window-sized picture (the background) is drawn in the window's first
    // frame: its decoding runs beside the rest of the window's making.
    if (static_cast<long long>(image_->Width()) * image_->Height() >= kDecodeEarlyPixels) image_->DecodeSoon();
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MPicture::SetImage(const wchar_t* fileName, int count) {
    if (!fileName || !*fileName) return FALSE;
    return Adopt(std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromFile(MRender::SkinPath(fileName))), fileName,
                 count);
}

BOOL MPicture::SetImage(UINT resourceId, const CString& resourceType, int count) {
    return Adopt(std::unique_ptr<Gdiplus::Image>(
                     MRender::LoadImageFromIDResource(resourceId, resourceType, Manager::GetInstance())),
                 L"", count);
}

void MPicture::SetShowMode(enumShowMode mode, int corner) {
    params_.SetMode(mode, corner);
    UpdateControl(TRUE, FALSE);
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    params_.SetFrameSizes(left, top, right, bottom);
    UpdateControl(TRUE, FALSE);
}

void MPicture::SetShowModePart(CRect source) {
    params_.source = source;
    UpdateControl(TRUE, FALSE);
}

bool MPicture::DrawsDirectly() const {
    if (!(image_ && image_ == owned_.get() && imageCount_ == 1 && params_.mode == SHOW_MODE_NORMAL &&
          imageCellWidth_ == rect_.Width() && imageHeight_ == rect_.Height()))
        return false;
    if (opaque_ < 0) opaque_ = IsOpaque(*image_) ? 1 : 0;
    return opaque_ == 1;
}

void MPicture::DrawControl(HDC& hdc, CRect) {
    if (DrawsDirectly()) {
        update_ = TRUE;
        if (!hdc) return;
        // Opaque pixels at their own size: a plain copy (within the pass's clip).
        const platform::draw::Dc source(image_);
        platform::draw::BitBlt(*hdc, rect_.left, rect_.top, rect_.Width(), rect_.Height(), source, 0, 0);
        return;
    }
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (!image_) return;
            ShowModeParams p = params_;
            p.hAlign = hAlign_;
            p.vAlign = vAlign_;
            MRender::DrawShowMode(g, image_, imageCellWidth_, imageHeight_, cell, p);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

TESSELUI_REGISTER_CONTROL(L"MPicture", [](const ControlFactory::Args& a) -> MControl* {
    return new MPicture(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
