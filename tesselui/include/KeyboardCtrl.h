// KeyboardCtrl: the keyboard view. A picture of the keyboard with one clickable
// item per key; the application fills it from the key layout and uses it to pick
// a key for remapping (assigned keys marked), to paint per-key colours, and to
// show the keys lit by the music visualizer.
//
// Modes: 100 plain boxes with names (no picture), 101 picture with selection
// outlines and red marks, 102 picture only, 103 every key outlined in its colour
// (clicks and the rubber band paint keys), 104 keys with a colour outlined.
//
// Ownership: the control owns its items (KEY_INFO, with their icons), the keyboard
// picture and the key-tip window. Pointers handed out by GetKeyItems stay valid
// until ClearItem or the control's destruction.
// Threads: the lighting code changes key colours from other threads, so every
// access to the items (look-ups, colour changes, drawing, hit testing) holds the
// item lock; input and drawing run on the window's thread. Look-ups by a key value
// no item has change nothing; a missing picture or icon is left out.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "MPanel.h"
#include "MWindow.h"

namespace TesselUI {

// What the view last asked of its key-tip window.
struct KeyTipState {
    CString name, line2, line3;
    CPoint point;  // screen point: horizontal centre and top of the key
    bool shown = false;
};

// One key of the view.
struct KEY_INFO {
    KEY_INFO() = default;
    ~KEY_INFO();
    KEY_INFO(const KEY_INFO&) = delete;
    KEY_INFO& operator=(const KEY_INFO&) = delete;

    int index = 0;          // position in the item list
    DWORD keyValue = 0;     // the application's identifier (the layout's key code)
    CString name;           // drawn on the key in the plain mode
    CString text;           // description; first line of the key tip
    CString tip1, tip2;     // further lines of the key tip
    CRect rect;             // relative to the top-left corner of the picture
    BOOL checked = FALSE;   // part of a multiple selection
    BOOL marked = FALSE;    // set by the application; outlined in red in mode 101
    COLORREF colour = 0;    // 0 = off
    Gdiplus::Image* icon = nullptr;  // owned by the item
    int iconWidth = 0;
    int iconHeight = 0;
};

class KeyboardCtrl : public MPanel {
public:
    enum Mode : int {
        kModeNone = 100,
        kModeCustom = 101,
        kModeLight = 102,
        kModeUserLight = 103,
        kModeMusic = 104,
    };

    KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible = 1);
    ~KeyboardCtrl() override;

    // The picture, from the skin folder; a failed load leaves no picture.
    void SetKeyboardImage(const CString& name);
    // The size the picture is drawn at; with a rectangle set, centres it horizontally.
    void SetWidthAndHeight(int w, int h);
    // Appends a key; answers its index.
    int AddKeyItem(const wchar_t* name, const wchar_t* text, DWORD keyValue, CRect rect, const CString& icon);
    void ClearItem();
    std::vector<KEY_INFO*> GetKeyItems();
    // Every item's key value and colour, in item order, read under the item lock:
    // what another thread (the lighting worker) may take while this one draws.
    struct KeyColour {
        DWORD keyValue;
        COLORREF colour;
    };
    std::vector<KeyColour> GetKeyColours();
    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const { return mode_; }

    // Act on the first item with the key value; no redraw.
    void SetKeyCheck(DWORD key, BOOL check);
    // Redraws nothing: UpdateChangedArea redraws the keys whose colour changed.
    void SetKeyColor(DWORD key, COLORREF colour);
    COLORREF GetKeyColor(DWORD key);
    void SetKeyDesc(DWORD key, const CString& desc);
    void SetTipKey(DWORD key, const CString& tip1, const CString& tip2);
    void ResetTipKey();

    void ResetAllItemCheck();
    void ResetAllItemCheck(BOOL value);
    void ResetAllItemsColor(COLORREF colour);
    void SetAllSelectColor(COLORREF colour);
    void SetLightModeColor(BOOL all, COLORREF colour);
    void SetCustomColor(COLORREF colour) { customColour_ = colour; }
    COLORREF GetCustomColor() const { return customColour_; }
    void SetSelectItem(int index) { selected_ = index; }
    int GetSelectItem() const { return selected_; }
    int GetHoverItem() const { return hovered_; }
    int GetCheckItemCount();
    DWORD GetCurrentKeyValue() const { return currentKey_; }
    void SetMusicBrightness(int brightness);
    void SetLightModeData(const BYTE* data, int length);
    int GetLightFrameCount() const { return frameCount_; }
    int GetLightFrame() const { return frame_; }
    void SetLightSpeed(int speed);
    int GetTicksPerFrame() const { return ticksPerFrame_; }
    void EnableFrameSelect(BOOL on) { frameSelect_ = on; }
    void EnableKBTips(bool on) { tipsEnabled_ = on; }
    // Where the picture is drawn inside the control.
    CPoint GetPictureOffset() const { return CPoint(offsetX_, offsetY_); }
    const Gdiplus::Image* GetKeyboardImage() const { return picture_.get(); }
    // A key's rectangle in the window's client coordinates.
    CRect GetKeyClientRect(const KEY_INFO& item) const;
    // The key-tip window ("KeyboardTip Window"), null until a tip was first shown,
    // and what was last shown in it.
    MWindow* GetKeyTipWindow() const { return tipWindow_.get(); }
    const KeyTipState& GetKeyTipState() const { return tipState_; }
    BOOL IsBandRunning() const { return bandRunning_; }

    // --- Overrides ------------------------------------------------------------------
    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlTimer() override;
    void DrawControl(HDC& hdc, CRect update) override;
    // In the live mode the keys whose colour changed since the last call (with
    // the room their outlines take); the whole view otherwise.
    CRect ChangedArea() override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;

private:
    KEY_INFO* FindKey(DWORD key);
    int HitTest(CPoint point);
    BOOL Press(CPoint point);
    BOOL Release(bool left, CPoint point);
    void UpdateBand(CPoint point);
    void EndBand();
    void ShowTip(const CString& text, const CString& tip1, const CString& tip2, const CRect& keyRect);
    void HideTip();
    void Redraw() { UpdateControl(TRUE, FALSE); }
    void PaintKeys(HDC dc, Gdiplus::Graphics& g, const CRect& cell);
    // The keyboard picture, its top-left corner at (x, y).
    void PaintPicture(Gdiplus::Graphics& g, int x, int y);
    // The live mode redraws the view every frame: the picture over what lies
    // under the view is composed once and copied from then on, as long as what
    // lies under the view stays the same, and the keys are drawn over it
    // straight into the window's frame. False when it cannot (no picture).
    bool DrawLive(HDC target);
    void DropLiveBase();
    // A key's coloured outline. Live colours repaint every key's outline up to
    // 60 times a second, and stroking a rounded rectangle is most of a frame:
    // the ring of each key size is stroked once, and its coverage is laid over
    // the view in the key's colour from then on. Window thread, under itemLock_.
    void PaintOutline(HDC dc, const CRect& r, Gdiplus::ARGB colour);
    void ReleaseCaches() override;
    // The looks of the key being edited (a veil under the key's own outlines, a
    // ring outside them) and of the key under the pointer.
    void PaintEditedVeil(Gdiplus::Graphics& g, const KEY_INFO& item, const CRect& r);
    void PaintPointerLook(Gdiplus::Graphics& g, const KEY_INFO& item, const CRect& r);

    std::recursive_mutex itemLock_;
    std::vector<KEY_INFO*> items_;
    // The ring of a key's outline for one key size (width << 16 | height): the
    // pixels it covers, each with its coverage (1 to 255), relative to the key's
    // top-left corner less kOutlinePad.
    struct RingPixel {
        std::uint16_t x, y;
        std::uint8_t cover;
    };
    std::unordered_map<std::uint32_t, std::vector<RingPixel>> rings_;
    // The keys whose colour changed since ChangedArea last looked, in picture
    // coordinates (under itemLock_).
    CRect changedKeys_;
    // The live mode's composed picture (liveBase_) and what lay under the view
    // when it was composed (liveUnder_), with the picture, size and place it was
    // made for.
    std::unique_ptr<platform::draw::Image> liveBase_;
    std::unique_ptr<platform::draw::Image> liveUnder_;
    const void* livePicture_ = nullptr;
    CRect liveRect_;
    int liveOffsetX_ = 0, liveOffsetY_ = 0, livePictureW_ = 0, livePictureH_ = 0;
    std::shared_ptr<const Gdiplus::Image> picture_;  // shared with the other views of the same picture
    int pictureW_ = 0;
    int pictureH_ = 0;
    int offsetX_ = 6;
    int offsetY_ = 6;
    float scale_ = 1.0f;
    std::atomic<int> mode_{kModeNone};  // read by the worker too
    int hovered_ = -1;
    int selected_ = -1;
    DWORD currentKey_ = 0;
    COLORREF customColour_ = 255;
    int musicBrightness_ = 255;
    std::vector<BYTE> lightData_;
    int frameCount_ = 0;
    int frame_ = 0;
    int ticksPerFrame_ = 1;
    int tickCounter_ = 0;
    BOOL frameSelect_ = FALSE;
    BOOL bandRunning_ = FALSE;
    BOOL bandArmed_ = FALSE;  // a press inside the control started a possible band
    CPoint bandStart_;
    CPoint bandLast_;
    bool tipsEnabled_ = false;
    std::unique_ptr<MWindow> tipWindow_;
    KeyTipState tipState_;
    bool timerAdded_ = false;
};

}  // namespace TesselUI
