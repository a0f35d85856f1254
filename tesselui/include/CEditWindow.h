// CEditWindow: the native text field a control opens over its text to let the
// user type (the lists' rename editor, the edit box's editor). It is a window of
// the class "FSEditWindow" built on the system "Edit" class, so caret, selection,
// clipboard, undo and input methods are the platform's.
//
// Ownership: the owner control keeps a pointer to its editor (ownerSlot); the
// editor clears that pointer and deletes itself when its window is destroyed
// (with the owner's window, or by the owner's destructor). The font and the
// background brush are the editor's own. Thread: the window's thread.
// Failures: Open answers FALSE when the window cannot be made (no "Edit" class).
#pragma once

#include <memory>

#include "MControlFont.h"
#include "MWindow.h"

namespace TesselUI {

// The "Edit" class's notifications come back to the field reflected by the paint
// manager (message + 0x2000); its messages and styles are the window layer's.
namespace EditMsg {
inline constexpr UINT kReflectBase = 0x2000;
inline constexpr UINT kReflectedCommand = kReflectBase + 0x0111;
inline constexpr UINT kReflectedColorEdit = kReflectBase + 0x0133;
inline constexpr UINT kReflectedColorStatic = kReflectBase + 0x0138;
inline constexpr UINT kPrint = 0x0317;
}  // namespace EditMsg

class CEditWindow : public MWindow {
public:
    CEditWindow(MControlFont* owner, CEditWindow** ownerSlot);
    ~CEditWindow() override;

    const wchar_t* GetWindowClassName() const override { return L"FSEditWindow"; }
    const wchar_t* GetSuperClassName() const override { return L"Edit"; }

    // Settings, taken when the window is made.
    void SetBackColor(COLORREF c) { back_ = c; }
    COLORREF GetBackColor() const { return back_; }
    void SetTextColorRef(COLORREF c) { text_ = c; }
    void SetLimit(int n) { limit_ = n; }
    int GetLimit() const { return limit_; }
    void SetPassword(BOOL on, wchar_t ch = 0x25CF) { password_ = on; passwordChar_ = ch; }
    void SetReadOnly(BOOL on) { readOnly_ = on; }
    void SetNumberOnly(BOOL on) { numberOnly_ = on; }
    void SetMultiLine(BOOL on) { multiLine_ = on; }
    // A font other than the one made from the owner's (not owned; may be null).
    void SetFontOverride(HFONT font) { fontOverride_ = font; }

    // Makes the window on the first call (rect in the owner window's client
    // coordinates; empty = derived from the owner), else moves it there.
    BOOL Open(CRect rect);
    // Text, shown without activation, all of it selected with the caret after it,
    // keyboard focus, active.
    void ShowEditor(const CString& text);
    void HideEditor();
    // Replaces the text while the editor stays open (the owner's program wrote
    // it), caret after it. The change reaches OnTextChanged like any other.
    void ReplaceText(const CString& text);
    BOOL IsShown() const;
    BOOL IsActive() const { return active_; }
    CString GetEditText() const;
    // Escape: the text from before the edit comes back and the editor closes.
    void CancelEdit();
    MControlFont* GetOwner() const { return owner_; }

    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;
    void OnDestroyMessage(HWND hwnd) override;

protected:
    // A change of text: the owner's title takes it and the owner sends code 26.
    virtual void OnTextChanged();
    // Enter: the owner loses the focus, which makes it close the editor.
    virtual void OnEnter();
    virtual void OnKillFocus() {}
    // Whether a character message may reach the field.
    virtual bool AllowChar(WPARAM) { return true; }
    CRect PlaceRect(CRect rect) const;
    BOOL OwnerLayered() const;

    MControlFont* owner_;
    CEditWindow** ownerSlot_;
    COLORREF back_ = 0x251305;
    COLORREF text_ = 0xFFFFFF;
    int limit_ = 10;
    BOOL password_ = FALSE;
    // U+25CF, the black circle (0xA1F1 is that circle's code in a Chinese
    // code page, not a character of its own).
    wchar_t passwordChar_ = 0x25CF;
    BOOL readOnly_ = FALSE;
    BOOL numberOnly_ = FALSE;
    BOOL multiLine_ = FALSE;
    BOOL active_ = FALSE;
    BOOL caretPhase_ = FALSE;
    HFONT fontOverride_ = nullptr;
    std::unique_ptr<platform::draw::Font> font_;
    CString lastText_;
    bool destroying_ = false;
    bool checking_ = false;
};

}  // namespace TesselUI
