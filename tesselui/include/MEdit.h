// MEdit: a skinned single-line (or multi-line) edit box. It draws its text (or a
// grey tip while the text is empty) itself and opens a native editor, CEditWnd,
// over the text while it has the focus; every change typed there becomes the
// title at once (code 26). An optional button part at the right edge notifies
// codes 9 (press) and 31 (release) and closes the editor.
//
// Codes: 1 press on the text part (or Space), 2 its release (or Space), 9 and 31
// the button part, 30 editor shown, 29 editor hidden, 26 text changed; w = l = 0.
// Ownership: the box owns its editor, its icon strip and its GDI font.
// Thread: the window's thread.
#pragma once

#include <memory>

#include "CEditWindow.h"
#include "MControlFont.h"

namespace TesselUI {

class MEdit;

// The edit box's editor: a CEditWindow that reports losing the focus and can
// keep character messages from the field.
class CEditWnd : public CEditWindow {
public:
    CEditWnd(MEdit* box, CEditWindow** slot);

protected:
    void OnKillFocus() override;
    bool AllowChar(WPARAM ch) override;
    void OnEnter() override;

private:
    MEdit* box_;
};

class MEdit : public MControlFont {
public:
    MEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MEdit() override;
    const wchar_t* GetClassNameW() const override { return L"MEdit"; }

    // The title, no redraw. While the editor is open it takes the text too, or
    // closing it would put back what was typed over what the program wrote.
    void SetEditText(const wchar_t* text);
    CString GetEditText();
    void SetTipInfo(const wchar_t* text);
    const CString& GetTipInfo() const { return tip_; }
    void SetIconImage(const wchar_t* name, int count);
    void SetTextRect(CRect rect) { textRect_ = rect; hasTextRect_ = true; }
    CRect GetTextRect() const { return textRect_; }
    // Computes the text rectangle (relative to the control) unless one is stored.
    CRect CalcTextRect(BOOL force);
    void SetEditFont();
    void SetEditFont(const wchar_t* face, int size, BOOL bold, BOOL underline, BOOL italic);
    HFONT GetDefaultFont();
    COLORREF GetEditTextColor() const;
    void SetPassWordChar(wchar_t ch) { passwordChar_ = ch; }
    void EnablePassWord(BOOL on) { password_ = on; }
    void EnableMultLine(BOOL on) { multiLine_ = on; }
    void SetReadOnly(BOOL on) { readOnly_ = on; }
    void SetNumberOnly(BOOL on) { numberOnly_ = on; }
    void EnableCharMessage(BOOL on) { charMessages_ = on; }
    void SetLimitText(int n) { limit_ = n; }
    void SetEditBKColor(COLORREF c) { editBack_ = c; }
    BOOL IsEditFocused() const { return editFocused_; }
    CString GetTitleEx() const { return title_; }
    wchar_t GetPassWordChar() const { return passwordChar_; }
    int GetLimitText() const { return limit_; }
    COLORREF GetEditBKColor() const { return editBack_; }
    BOOL GetCharMessage() const { return charMessages_; }
    BOOL IsPassWordMode() const { return password_; }
    BOOL IsMultLineMode() const { return multiLine_; }
    BOOL IsReadOnly() const { return readOnly_; }
    BOOL IsNumberOnly() const { return numberOnly_; }
    void SetEditWindow(CEditWnd* editor) { editor_ = editor; }
    CEditWindow* GetEditWindow() const { return editor_; }
    int GetState() const { return state_; }
    int GetButtonState() const { return buttonState_; }
    // The button part's rectangle in window coordinates (empty without an icon).
    CRect GetButtonRect() const;

    void ShowEditor();
    void HideEditor();
    BOOL IsEditorShown() const;

    CString GetControlTitle() override;
    // As SetEditText (SetTitle comes here and then redraws).
    void SetControlTitle(const wchar_t* title) override { SetEditText(title); }
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlFocus(BOOL focus) override;
    void SetControlEnabled(BOOL enabled) override;
    void SetControlRect(CRect rect) override;

private:
    friend class CEditWnd;
    bool SetStates(int state, int button);

    CString tip_;
    int state_ = 0;
    int buttonState_ = 0;
    BOOL password_ = FALSE;
    BOOL multiLine_ = FALSE;
    BOOL readOnly_ = FALSE;
    BOOL numberOnly_ = FALSE;
    BOOL charMessages_ = TRUE;
    int limit_ = 120;
    // U+25CF, the black circle (0xA1F1 is that circle's code in a Chinese
    // code page, not a character of its own).
    wchar_t passwordChar_ = 0x25CF;
    COLORREF editBack_ = 0x351806;
    int corner_ = 4;
    std::unique_ptr<Gdiplus::Image> icon_;
    int iconCount_ = 1;
    CRect textRect_;
    bool hasTextRect_ = false;
    std::unique_ptr<platform::draw::Font> editFont_;
    CEditWindow* editor_ = nullptr;
    BOOL editFocused_ = FALSE;
    bool hiding_ = false;
};

}  // namespace TesselUI
