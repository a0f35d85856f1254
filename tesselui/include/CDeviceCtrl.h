// CDeviceCtrl: the list of keyboards the program knows, connected ones first.
// Each row shows a device name on a skin cell (cell 1 connected, cell 0 known but
// not connected, greyed); a left press on a shown row notifies code 1 with the
// row's list index. Nothing at all is drawn while no device is connected.
//
// Ownership: the control owns its items. The skin strip (2 cells) comes from the
// window's image cache (SetImage).
// Threads: every walk of the items holds the item lock; the calls come from the
// window's thread. A type no item has changes no state (the count is still
// recounted and the control redrawn).
#pragma once

#include <mutex>
#include <vector>

#include "MControlFont.h"

namespace TesselUI {

struct DeviceItem {
    CString name;
    int value1 = 0;  // kept for the caller
    int value2 = 0;
    int type = 0;    // the device type; items are addressed by it
    int state = 0;   // 0 not shown, 1 connected, 2 known but not connected
    bool shown = false;
    CRect rect;      // row rectangle relative to the control, written by each drawing
};

class CDeviceCtrl : public MControlFont {
public:
    enum : int { kStateHidden = 0, kStateConnected = 1, kStateKnown = 2 };
    static constexpr int kRowPitch = 50;
    static constexpr int kRowHeight = 38;

    CDeviceCtrl(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~CDeviceCtrl() override;

    void AddDevice(const CString& name, int value1, int value2, int type, bool shown);
    void SetDeviceState(int type, int state);
    void ResetAllState();
    void ClearList();
    int GetCurDeviceType();
    int GetConnectCount() const { return connectCount_; }
    int GetHoverIndex() const { return hovered_; }
    int GetCurrentIndex() const { return current_; }
    // A copy of the items (for inspection).
    std::vector<DeviceItem> GetItems();

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override { return enabled_; }

private:
    void Recount();
    void RedrawIfVisible() {
        if (visible_) UpdateControl(TRUE, FALSE);
    }

    std::recursive_mutex itemLock_;
    std::vector<DeviceItem*> items_;
    int connectCount_ = 0;
    int hovered_ = -1;
    int current_ = -1;
};

}  // namespace TesselUI
