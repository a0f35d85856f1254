// RichText: a windowless rich text editor, the text services object behind the
// toolkit's rich edit controls. It keeps the text with its character and
// paragraph formats, one selection (anchor and caret), an undo history and the
// clipboard link, lays the text out at a width, answers line and position
// questions, takes keys and mouse input, and paints itself into an image.
//
// Character positions count UTF-16 units of the plain text, paragraphs joined by
// "\r" as the classic control reports them. Setters answer false for what they
// refuse (read-only, past the limit); nothing throws. One thread (the UI thread)
// uses an object; the Qt application must exist (EnsureQtApplication).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/DrawTypes.h"

namespace platform::draw {
class Image;
}

namespace platform::richtext {

// Which fields of a CharFormat are meant (the classic CFM_ bits).
enum CharMask : unsigned {
    kCfmBold = 0x00000001,
    kCfmItalic = 0x00000002,
    kCfmUnderline = 0x00000004,
    kCfmStrikeOut = 0x00000008,
    kCfmFace = 0x20000000,
    kCfmColor = 0x40000000,
    kCfmSize = 0x80000000,
};

struct CharFormat {
    unsigned mask = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::wstring face;
    int sizePx = 0;
    std::uint32_t colour = 0;  // COLORREF 0x00BBGGRR
};

// Paragraph alignment, as the classic PFA_ values.
enum Alignment : int { kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 3, kAlignJustify = 4 };

struct ParaFormat {
    int alignment = kAlignLeft;
    int startIndentPx = 0;
    int rightIndentPx = 0;
};

// Streaming formats (SF_TEXT, SF_RTF).
enum StreamFormat : int { kStreamText = 1, kStreamRtf = 2 };

// Commands of the context menu, by their menu ids.
enum Command : int { kUndo = 101, kCut = 102, kCopy = 103, kPaste = 104, kClear = 105, kSelectAll = 106, kRedo = 107 };

class RichText {
public:
    RichText();
    ~RichText();
    RichText(const RichText&) = delete;
    RichText& operator=(const RichText&) = delete;

    // --- Text and selection ----------------------------------------------------------
    void SetText(const std::wstring& text);  // no undo step; clears the modify flag
    std::wstring GetText() const;
    int GetTextLength() const;
    void GetSel(int* start, int* end) const;
    // (0, -1) selects everything; a negative start removes the selection (caret at the end).
    void SetSel(int start, int end);
    void SetSelAll() { SetSel(0, -1); }
    void SetSelNone() { SetSel(-1, 0); }
    bool ReplaceSel(const std::wstring& text, bool canUndo = true);
    std::wstring GetSelText() const;
    std::wstring GetTextRange(int start, int end) const;
    bool InsertText(int position, const std::wstring& text);
    bool AppendText(const std::wstring& text);

    // --- Formats ---------------------------------------------------------------------
    CharFormat GetDefaultCharFormat() const;
    bool SetDefaultCharFormat(const CharFormat& format);
    CharFormat GetSelectionCharFormat() const;
    bool SetSelectionCharFormat(const CharFormat& format);
    // The word around the caret.
    bool SetWordCharFormat(const CharFormat& format);
    ParaFormat GetParaFormat() const;
    bool SetParaFormat(const ParaFormat& format);

    // --- Layout and lines ------------------------------------------------------------
    void SetLayoutWidth(int px);
    int GetLineCount() const;
    std::wstring GetLine(int line) const;
    int LineIndex(int line) const;       // first character of the line (-1 out of range)
    int LineLength(int position) const;  // length of the line holding the position
    int LineFromChar(int position) const;
    // Top-left of the character in layout pixels (scroll applied); false when out of range.
    bool PosFromChar(int position, int* x, int* y) const;
    int CharFromPos(int x, int y) const;
    // Scrolls by whole lines; answers the new first visible line.
    int LineScroll(int lines);
    int GetFirstVisibleLine() const { return firstLine_; }
    int GetContentHeight() const;
    void ScrollCaret();
    // A line that does not wrap scrolls sideways: keeps the caret within `width` pixels.
    void KeepCaretVisible(int width);
    int GetScrollX() const { return scrollX_; }

    // --- History and clipboard ---------------------------------------------------------
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanPaste() const;
    bool Undo();
    bool Redo();
    bool Clear();  // deletes the selection
    bool Copy() const;
    bool Cut();
    bool Paste();
    void EmptyUndoBuffer();
    // Carries out a context-menu command; false when it is not possible now.
    bool Execute(Command command);
    bool CanExecute(Command command) const;

    // --- Flags -------------------------------------------------------------------------
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool IsReadOnly() const { return readOnly_; }
    void SetMultiLine(bool on) { multiLine_ = on; }
    bool IsMultiLine() const { return multiLine_; }
    void SetWordWrap(bool on);
    bool IsWordWrap() const { return wordWrap_; }
    void SetPassword(bool on, wchar_t ch) { password_ = on; passwordChar_ = ch; }
    bool IsPassword() const { return password_; }
    void SetLimitText(int limit) { limit_ = limit; }
    int GetLimitText() const { return limit_; }
    void SetAutoUrlDetect(bool on) { urlDetect_ = on; }
    bool GetAutoUrlDetect() const { return urlDetect_; }
    void SetEventMask(unsigned mask) { eventMask_ = mask; }
    unsigned GetEventMask() const { return eventMask_; }
    void HideSelection(bool hide) { hideSelection_ = hide; }
    bool GetModify() const;
    void SetModify(bool modified);
    void SetZoom(int numerator, int denominator);
    void GetZoom(int* numerator, int* denominator) const;

    // --- Streaming -----------------------------------------------------------------------
    // Text as UTF-8, or a small RTF document of the plain text.
    std::string StreamOut(StreamFormat format) const;
    bool StreamIn(StreamFormat format, const std::string& data);
    bool LoadRtf(const std::wstring& path);
    bool SaveRtf(const std::wstring& path) const;

    // --- Input (answers whether the text or selection changed) ---------------------------------
    bool KeyDown(unsigned virtualKey, bool shift, bool control);
    bool Char(wchar_t ch);
    void MouseDown(int x, int y, bool shift);
    void MouseMove(int x, int y);
    void MouseUp();

    // --- Painting ------------------------------------------------------------------------
    // Draws the text into `area` of `target` in `textArgb` (the document's own colours
    // win), the selection when focused (or not hidden), and the caret when `caret`.
    void Draw(draw::Image& target, const draw::Rect& area, std::uint32_t textArgb, bool focused, bool caret) const;
    // The caret in layout pixels (scroll applied).
    draw::Rect CaretRect() const;

    struct Impl;

private:
    bool Writable(int adding) const;

    std::unique_ptr<Impl> d_;
    bool readOnly_ = false;
    bool multiLine_ = true;
    bool wordWrap_ = true;
    bool password_ = false;
    wchar_t passwordChar_ = 0x25CF;
    int limit_ = 32767;
    bool urlDetect_ = false;
    unsigned eventMask_ = 0;
    bool hideSelection_ = true;
    int firstLine_ = 0;
    int scrollX_ = 0;
    int zoomNum_ = 0;
    int zoomDen_ = 0;
    bool dragging_ = false;
};

}  // namespace platform::richtext
