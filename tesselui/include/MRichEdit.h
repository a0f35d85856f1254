// MRichEdit: a windowless rich edit hosted by the control: the text services are
// platform::richtext::RichText (text, selection, formats, undo and redo,
// clipboard), drawn over the control's skin. MEditEx and CLogonEdit are one-line
// variants that scroll sideways; CLogonEdit leaves room for an icon at its left.
//
// Input: keys and characters go to the text while the control has the focus,
// mouse input when it falls inside; a press notifies code 1, a release code 2.
// The right button opens the edit menu (undo, redo, cut, copy, paste, clear,
// select all). Ownership: the control owns its text services and icon strip.
// Thread: the window's thread. Operations answer what the text services answer.
#pragma once

#include <memory>

#include "MPanel.h"
#include "platform/richtext/RichText.h"

namespace TesselUI {

class MRichEdit : public MPanel {
public:
    MRichEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MRichEdit() override;
    const wchar_t* GetClassNameW() const override { return L"MRichEdit"; }

    // The message the edit menu posts back with the chosen command in l.
    static constexpr UINT kMenuMessage = 0x8000 + 0x151;

    using CharFormat = platform::richtext::CharFormat;
    using ParaFormat = platform::richtext::ParaFormat;

    // --- Text and selection -------------------------------------------------------
    void GetSel(long& start, long& end) const;
    void SetSel(long start, long end);
    void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE);
    CString GetSelText() const;
    void SetSelAll();
    void SetSelNone();
    BOOL InsertText(long position, const wchar_t* text);
    BOOL AppendText(const wchar_t* text);
    CString GetTextRange(long start, long end) const;
    long GetTextLength() const;
    CString GetText() const;
    void SetText(const wchar_t* text);
    // --- Formats ----------------------------------------------------------------------
    CharFormat GetDefaultCharFormat() const;
    BOOL SetDefaultCharFormat(const CharFormat& f);
    CharFormat GetSelectionCharFormat() const;
    BOOL SetSelectionCharFormat(const CharFormat& f);
    BOOL SetWordCharFormat(const CharFormat& f);
    ParaFormat GetParaFormat() const;
    BOOL SetParaFormat(const ParaFormat& f);
    // --- Lines ------------------------------------------------------------------------
    int GetLineCount() const;
    CString GetLine(int line) const;
    int LineIndex(int line) const;
    int LineLength(int position) const;
    BOOL LineScroll(int lines);
    long LineFromChar(long position) const;
    CPoint PosFromChar(long position) const;
    // --- History and clipboard -------------------------------------------------------
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL CanPaste() const;
    BOOL Undo();
    BOOL Redo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    // --- Misc -------------------------------------------------------------------------
    BOOL SetZoom(int numerator, int denominator);
    BOOL GetZoom(int& numerator, int& denominator) const;
    BOOL SetAutoURLDetect(BOOL on);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD mask);
    void HideSelection(BOOL hide);
    void ScrollCaret();
    BOOL GetModify() const;
    void SetModify(BOOL modified);
    std::string StreamOut(int format) const;
    BOOL StreamIn(int format, const std::string& data);
    BOOL LoadRtf(const wchar_t* path);
    BOOL SaveRtf(const wchar_t* path) const;
    // --- Flags ------------------------------------------------------------------------
    void SetMultiLine(BOOL on);
    BOOL IsMultiLine() const { return multiLine_; }
    void SetWantTab(BOOL on) { wantTab_ = on; }
    BOOL IsWantTab() const { return wantTab_; }
    void SetWantReturn(BOOL on) { wantReturn_ = on; }
    BOOL IsWantReturn() const { return wantReturn_; }
    void SetWantCtrlReturn(BOOL on) { wantCtrlReturn_ = on; }
    BOOL IsWantCtrlReturn() const { return wantCtrlReturn_; }
    void SetRich(BOOL on) { rich_ = on; }
    BOOL IsRich() const { return rich_; }
    void SetReadOnly(BOOL on);
    BOOL IsReadOnly() const;
    void SetWordWrap(BOOL on);
    BOOL GetWordWrap() const;
    void SetPassword(BOOL on, wchar_t ch = 0x25CF);
    BOOL IsPassword() const;
    void SetWinStyle(DWORD style) { winStyle_ = style; }
    DWORD GetWinStyle() const { return winStyle_; }
    void SetLimitText(int limit);
    int GetLimitText() const;
    void SetTextColor(Gdiplus::Color colour) override;
    Gdiplus::Color GetTextColor() const { return textColour_; }
    void SetTipInfo(const wchar_t* text);
    const CString& GetTipInfo() const { return tip_; }
    void SetIconImage(const wchar_t* name, int count);
    void SetMargins(int l, int t, int r, int b);
    CRect GetTextArea() const;
    int GetState() const { return state_; }
    // The text services themselves (tests, subclasses).
    platform::richtext::RichText& Services() { return *text_; }
    // Carries out an edit-menu command (the menu's ids) while focused.
    BOOL DoMenuCommand(int command);
    // Opens the edit menu at a window point.
    void ShowContextMenu(CPoint point);

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override;
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;
    void SetControlFocus(BOOL focus) override;
    void SetControlEnabled(BOOL enabled) override;
    void SetControlRect(CRect rect) override;
    void OnMousePointChange(CPoint&) override {}

protected:
    void Changed();

    std::unique_ptr<platform::richtext::RichText> text_;
    BOOL multiLine_ = TRUE;
    BOOL wantTab_ = FALSE;
    BOOL wantReturn_ = TRUE;
    BOOL wantCtrlReturn_ = FALSE;
    BOOL rich_ = TRUE;
    DWORD winStyle_ = 0;
    CString tip_;
    std::unique_ptr<Gdiplus::Image> icon_;
    int iconCount_ = 1;
    int marginL_ = 4, marginT_ = 4, marginR_ = 4, marginB_ = 4;
    int state_ = 0;
    int corner_ = 4;
};

class MEditEx : public MRichEdit {
public:
    MEditEx(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"MEditEx"; }
};

class CLogonEdit : public MRichEdit {
public:
    CLogonEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CLogonEdit"; }
};

}  // namespace TesselUI
