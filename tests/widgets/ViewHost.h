// Fills a keyboard view from a model's layout the way the main window does when
// the layout loads: the keyboard picture, then every key. Only the view with the
// given control id is filled; the rest of the page is not this host's business.
#pragma once

#include <optional>
#include <string>

#include "KeyboardCtrl.h"
#include "config/DeviceDescription.h"

namespace widgets_test {

class ViewHost : public keyloft::DeviceDescriptionHost {
public:
    // With `origin` the picture's top-left goes there instead of where the layout puts it.
    ViewHost(TesselUI::KeyboardCtrl* view, TesselUI::UINT viewId, std::optional<TesselUI::CPoint> origin = std::nullopt)
        : view_(view), id_(static_cast<int>(viewId)), origin_(origin) {}
    void AddDevice(const std::wstring&, int) override {}
    void OpenModelStore(const std::wstring&) override {}
    void SetMacroEventLimit(int) override {}
    void SetTabVisible(int, bool) override {}
    void SetControlVisible(int, bool) override {}
    void SetSliderMaximum(int, int) override {}
    void ClearKeyboardView(int id) override {
        if (id == id_) view_->ClearItem();
    }
    void SetKeyboardPicture(int id, const keyloft::KeyRect& p, const std::wstring& image, int w, int h) override {
        if (id != id_) return;
        view_->SetRect(origin_ ? TesselUI::CRect(origin_->x, origin_->y, origin_->x + w, origin_->y + h)
                               : TesselUI::CRect(p.left, p.top, p.right, p.bottom));
        view_->SetKeyboardImage(image);
        view_->SetWidthAndHeight(w, h);
    }
    void AddKeyItem(int id, const keyloft::LayoutKey& k) override {
        if (id != id_) return;
        view_->AddKeyItem(k.name.c_str(), k.description.c_str(), static_cast<TesselUI::DWORD>(k.code),
                          TesselUI::CRect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), L"");
    }

private:
    TesselUI::KeyboardCtrl* view_;
    int id_;
    std::optional<TesselUI::CPoint> origin_;
};

}  // namespace widgets_test
