// MPopupWnd: a self-closing popup (the base of drop-down lists): a top-level
// window with its own paint manager and controls that closes when it loses
// activation. Subclasses build their controls in InitUI, lay them out in UISize
// and hear them in OnMessage; SendMessageToParent reports to the parent's
// OnMessage with id 0. Show it with ShowWindow(SW_SHOW): it takes activation.
//
// Ownership: the creator owns the object; the window closes itself, the object
// stays (its owner deletes it, for example when told the window went).
// Thread: the thread that created the window.
#pragma once

#include "MDialog.h"

namespace TesselUI {

class MPopupWnd : public MDialog {
public:
    MPopupWnd() = default;
    ~MPopupWnd() override = default;

    void SetParent(MObject* parent) { parent_ = parent; }
    MObject* GetParent() const { return parent_; }
    // The parent's OnMessage (when it is a control) with id 0, else its OnBaseMessage.
    LRESULT SendMessageToParent(UINT code, WPARAM w, LPARAM l);
    void CloseWindow();
    // The work area of the screen that holds `point` (screen coordinates).
    static CRect WorkAreaAt(CPoint point);

    void InitUI(CRect client) override {}
    void UISize(CRect client) override {}
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override { return 0; }
    LRESULT OnCreate(CREATESTRUCTW* cs) override;
    BOOL OnInitDialog() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;

private:
    MObject* parent_ = nullptr;
};

}  // namespace TesselUI
