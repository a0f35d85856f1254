// MPicture: a still picture. Its image is loaded from the skin folder into an
// image the control owns (freed when replaced and with the control) and its first
// cell is drawn by a show mode (into a cached cell, except for an opaque image
// that fills the control one to one): at its own size placed by the alignment, tiled,
// stretched, as a nine-grid or a stretched part (enumShowMode). It takes no input.
//
// Thread: the window's thread. SetImage answers 0 (keeping the old image) when the
// file cannot be read.
#pragma once

#include <memory>

#include "MControlFont.h"
#include "MRender.h"

namespace TesselUI {

class MPicture : public MControlFont {
public:
    MPicture(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~MPicture() override;
    const wchar_t* GetClassNameW() const override { return L"MPicture"; }

    BOOL SetImage(const wchar_t* fileName, int count) override;
    BOOL SetImage(UINT resourceId, const CString& resourceType, int count) override;
    void SetShowMode(enumShowMode mode, int corner = 4);
    void SetShowModeMID(int left, int top, int right, int bottom);
    // Mode 5: the part of the image (in image pixels) stretched to the control.
    void SetShowModePart(CRect source);
    const ShowModeParams& GetShowMode() const { return params_; }

    void DrawControl(HDC& hdc, CRect update) override;

private:
    BOOL Adopt(std::unique_ptr<Gdiplus::Image> image, const wchar_t* path, int count);

    // An opaque single-cell image of exactly the control's size, shown at its own
    // size: its cell would hold the image's pixels and nothing else, so it is drawn
    // straight from the image and keeps no cell (a window background saves a
    // window-sized bitmap that way).
    bool DrawsDirectly() const;
    bool PaintsOpaque() const override { return visible_ && DrawsDirectly(); }

    std::unique_ptr<Gdiplus::Image> owned_;
    mutable int opaque_ = -1;  // -1 not looked at yet, 0 no, 1 yes
    ShowModeParams params_;
};

}  // namespace TesselUI
