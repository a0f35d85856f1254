// MenuWnd: the skinned popup menu, a top-level window named "Menu Window" owned
// by the window that opens it, holding MenuItem rows in its own paint manager.
//
// Use: `auto* m = new MenuWnd(this); m->Create(owner, screenPoint, msgId, ...);
// m->AddMenu(...); ... m->ShowModal(1);`. A click on a row posts msgId to the
// owner window with w = 0 and l = the row's id, then the menu closes. The menu
// also closes, posting nothing, when it loses activation (a click on another
// window) or on Esc. It is kept inside the work area of its screen.
//
// Ownership: the menu deletes itself after its window is destroyed (unless
// SetAutoDelete(false)); rows belong to its paint manager. Thread: the thread
// that created the window. Failures are answers (FALSE, -1).
#pragma once

#include <string>
#include <vector>

#include "MDialog.h"

namespace TesselUI {

class MenuItem;

class MenuWnd : public MDialog {
public:
    explicit MenuWnd(MObject* parent);
    ~MenuWnd() override;

    // The window at (point, point + width in both directions); a background image
    // from the skin folder or from a "PNG" resource of the application, or none.
    BOOL Create(HWND owner, CPoint point, UINT messageId, const CString& backImage, int backParam, int width,
                enumBackMode mode);
    BOOL Create(HWND owner, CPoint point, UINT messageId, UINT backResourceId, int backParam, int width,
                enumBackMode mode);
    BOOL Create(HWND owner, CPoint point, UINT messageId);

    // A row with an icon from the application's "PNG" resources (-1 = none) or from
    // the skin folder (empty = none). The trailing two integers are not used.
    int AddMenu(const CString& title, UINT id, int iconResourceId, int unused1 = 0, int unused2 = 0);
    int AddMenu(const CString& title, UINT id, const CString& iconName, int unused1 = 0, int unused2 = 0);
    int AddSeparator(UINT id, const CString& image = CString());

    // Pending changes, applied when the menu is shown (and when it initialises).
    // `row` names a row by its title as added, or by its id written in decimal.
    void SetItemTitle(const CString& row, const CString& title);
    void SetItemVisible(const CString& row, int visible);
    void SetItemEnable(const CString& row, int enable);
    void SetItemCheck(const CString& row, int check);

    void SetBackMode(enumBackMode mode, int param);
    void SetupBackTranslucent();
    void SetBackAlpha(BYTE alpha) { SetWindowAlpha(alpha); }
    void SetMenuBackColor(COLORREF colour) { SetColorKey(colour); }
    void SetHoverColor(Gdiplus::Color colour) { hoverColour_ = colour; }
    void SetRowHeight(int height) { rowHeight_ = height; }
    void SetTextOffset(int offset) { textOffset_ = offset; }
    void SetPadding(int top, int bottom) { topPad_ = top; bottomPad_ = bottom; }
    void SetMenuFont(const CString& face, int size, Gdiplus::FontStyle style);
    int GetMenuWidth() const { return width_; }
    UINT GetMessageId() const { return messageId_; }
    HWND GetOwnerHwnd() const { return owner_; }
    MenuItem* GetItem(UINT id);

    LRESULT SendMessageToParent(UINT code, WPARAM w, LPARAM l);
    void CloseWindow();
    void SetParent(MObject* parent) { parent_ = parent; }
    MObject* GetParent() const { return parent_; }
    // Lays the rows out and sizes the window to them.
    void SetMenuPoint();
    void SetAutoDelete(bool on) { autoDelete_ = on; }

    void InitUI(CRect client) override;
    void UISize(CRect client) override {}
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    LRESULT OnCreate(CREATESTRUCTW* cs) override;
    BOOL ShowWindow(int cmd) override;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;
    void OnDestroyMessage(HWND hwnd) override;

private:
    struct Pending {
        enum Kind { Title, Visible, Enable, Check } kind;
        CString row;
        CString title;
        int value;
    };
    BOOL CreateMenuWindow(HWND owner, CPoint point, UINT messageId, int width);
    MenuItem* FindRow(const CString& row);
    void ApplyPending();
    int MeasureTitle(const CString& title);
    MenuItem* NewRow(const CString& title, UINT id);
    void KeepInWorkArea();

    MObject* parent_;
    HWND owner_ = nullptr;
    UINT messageId_ = 0;
    CString fontFace_;
    int fontSize_;
    Gdiplus::FontStyle fontStyle_ = 0;
    int textOffset_ = 5;
    int rowHeight_ = 35;
    int width_ = 300;
    int topPad_ = 6;
    int bottomPad_ = 6;
    Gdiplus::Color hoverColour_{0xFFFF0000};
    enumBackMode backMode_ = BACK_MODE_IMAGE;
    int backParam_ = 4;
    std::vector<Pending> pending_;
    CPoint origin_;
    bool autoDelete_ = true;
    bool closing_ = false;
};

}  // namespace TesselUI
