#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/draw/Image.h"
#include "platform/draw/QtAccess.h"
#include "platform/draw/QtApplication.h"

namespace platform::richtext {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// The classic control separates paragraphs with "\r"; Qt's plain text with "\n"
// (and U+2029 inside a selection).
std::wstring W(QString s) {
    s.replace(QChar(0x2029), QChar('\r'));
    s.replace(QChar('\n'), QChar('\r'));
    return s.toStdWString();
}

QString FromClassic(const std::wstring& s) {
    QString q = Q(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar('\r'), QChar('\n'));
    return q;
}

QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
std::uint32_t ToColorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QTextCharFormat ToQt(const CharFormat& f) {
    QTextCharFormat q;
    if (f.mask & kCfmBold) q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    if (f.mask & kCfmItalic) q.setFontItalic(f.italic);
    if (f.mask & kCfmUnderline) q.setFontUnderline(f.underline);
    if (f.mask & kCfmStrikeOut) q.setFontStrikeOut(f.strikeOut);
    if ((f.mask & kCfmFace) && !f.face.empty()) q.setFontFamilies({Q(f.face)});
    if ((f.mask & kCfmSize) && f.sizePx > 0) q.setProperty(QTextFormat::FontPixelSize, f.sizePx);
    if (f.mask & kCfmColor) q.setForeground(FromColorRef(f.colour));
    return q;
}

CharFormat FromQt(const QTextCharFormat& q, const QFont& base) {
    CharFormat f;
    f.mask = kCfmBold | kCfmItalic | kCfmUnderline | kCfmStrikeOut | kCfmFace | kCfmSize | kCfmColor;
    const QFont font = q.font().resolve(base);
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    f.face = font.family().toStdWString();
    f.sizePx = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96 / 72);
    f.colour = q.hasProperty(QTextFormat::ForegroundBrush) ? ToColorRef(q.foreground().color()) : 0;
    return f;
}

// A small RTF document of plain text.
std::string ToRtf(const std::wstring& text, const std::wstring& face, int sizePx) {
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 ";
    out += QString::fromStdWString(face.empty() ? L"Arial" : face).toStdString();
    out += ";}}\\f0\\fs" + std::to_string(std::max(1, sizePx * 3 / 2)) + " ";
    for (wchar_t ch : text) {
        if (ch == L'\r') out += "\\par\n";
        else if (ch == L'\\' || ch == L'{' || ch == L'}') out += std::string("\\") + static_cast<char>(ch);
        else if (ch < 0x80) out += static_cast<char>(ch);
        else out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(ch))) + "?";
    }
    return out + "}";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of an RTF document: groups of tables and destinations are skipped,
// \par and \line break lines, \uN and \'hh give characters; formatting is dropped.
bool FromRtf(const std::string& rtf, std::wstring* text) {
    if (rtf.rfind("{\\rtf", 0) != 0) return false;
    std::wstring out;
    int depth = 0, skipDepth = -1, ucSkip = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (skipDepth < 0 && i + 2 < rtf.size() && rtf[i + 1] == '\\') {
                const std::string rest = rtf.substr(i + 1, 12);
                if (rest.rfind("\\*", 0) == 0 || rest.rfind("\\fonttbl", 0) == 0 || rest.rfind("\\colortbl", 0) == 0 ||
                    rest.rfind("\\stylesheet", 0) == 0 || rest.rfind("\\info", 0) == 0)
                    skipDepth = depth;
            }
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            continue;
        }
        const bool skipping = skipDepth >= 0;
        if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                if (!skipping) out += static_cast<wchar_t>(n);
                ++i;
                continue;
            }
            if (n == '\'' && i + 3 < rtf.size()) {
                const int hi = HexDigit(rtf[i + 2]), lo = HexDigit(rtf[i + 3]);
                if (hi < 0 || lo < 0) return false;  // not RTF after all
                const int v = hi * 16 + lo;
                if (!skipping && ucSkip == 0) out += static_cast<wchar_t>(v);
                if (ucSkip > 0) --ucSkip;
                i += 3;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            }
            const std::string number = rtf.substr(j, k - j);
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            i = k - 1;
            if (skipping) continue;
            if (word == "par" || word == "line") out += L'\r';
            else if (word == "tab") out += L'\t';
            else if (word == "u" && !number.empty() && number != "-") {
                // \uN is a signed 16-bit number; longer digit runs are not RTF.
                if (number.size() > 6) return false;
                out += static_cast<wchar_t>(static_cast<std::uint16_t>(std::atoi(number.c_str())));
                ucSkip = 1;
            }
            continue;
        }
        if (skipping || c == '\r' || c == '\n') continue;
        if (ucSkip > 0) {
            --ucSkip;
            continue;
        }
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    *text = out;
    return true;
}

}  // namespace

struct RichText::Impl {
    QTextDocument doc;
    QTextCursor cursor{&doc};
    QFont font;
};

RichText::RichText() : d_(std::make_unique<Impl>()) {
    draw::EnsureQtApplication();
    d_->font.setFamily(QStringLiteral("Arial"));
    d_->font.setPixelSize(14);
    d_->doc.setDefaultFont(d_->font);
    d_->doc.setDocumentMargin(0);
    d_->doc.setUndoRedoEnabled(true);
}

RichText::~RichText() = default;

bool RichText::Writable(int adding) const {
    if (readOnly_) return false;
    return adding <= 0 || GetTextLength() + adding <= limit_;
}

// --- Text and selection --------------------------------------------------------------

void RichText::SetText(const std::wstring& text) {
    d_->doc.setPlainText(FromClassic(text));
    d_->doc.clearUndoRedoStacks();
    d_->doc.setModified(false);
    d_->cursor = QTextCursor(&d_->doc);
    d_->cursor.movePosition(QTextCursor::End);
    firstLine_ = 0;
    scrollX_ = 0;
}

std::wstring RichText::GetText() const { return W(d_->doc.toPlainText()); }

int RichText::GetTextLength() const { return d_->doc.characterCount() - 1; }

void RichText::GetSel(int* start, int* end) const {
    if (start) *start = d_->cursor.selectionStart();
    if (end) *end = d_->cursor.selectionEnd();
}

void RichText::SetSel(int start, int end) {
    const int n = GetTextLength();
    if (start < 0) {
        d_->cursor.movePosition(QTextCursor::End);
        return;
    }
    if (start == 0 && end == -1) {
        d_->cursor.setPosition(0);
        d_->cursor.setPosition(n, QTextCursor::KeepAnchor);
        return;
    }
    if (end < 0 || end > n) end = n;
    d_->cursor.setPosition(std::clamp(start, 0, n));
    d_->cursor.setPosition(end, QTextCursor::KeepAnchor);
}

bool RichText::ReplaceSel(const std::wstring& text, bool canUndo) {
    const int removing = d_->cursor.selectionEnd() - d_->cursor.selectionStart();
    if (!Writable(static_cast<int>(text.size()) - removing)) return false;
    if (!canUndo) d_->doc.setUndoRedoEnabled(false);
    d_->cursor.insertText(FromClassic(text));
    if (!canUndo) d_->doc.setUndoRedoEnabled(true);
    return true;
}

std::wstring RichText::GetSelText() const { return W(d_->cursor.selectedText()); }

std::wstring RichText::GetTextRange(int start, int end) const {
    const int n = GetTextLength();
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    if (end <= start) return std::wstring();
    QTextCursor c(&d_->doc);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return W(c.selectedText());
}

bool RichText::InsertText(int position, const std::wstring& text) {
    if (!Writable(static_cast<int>(text.size()))) return false;
    QTextCursor c(&d_->doc);
    c.setPosition(std::clamp(position, 0, GetTextLength()));
    c.insertText(FromClassic(text));
    return true;
}

bool RichText::AppendText(const std::wstring& text) { return InsertText(GetTextLength(), text); }

// --- Formats -------------------------------------------------------------------------

CharFormat RichText::GetDefaultCharFormat() const {
    QTextCharFormat q;
    q.setFont(d_->doc.defaultFont());
    return FromQt(q, d_->doc.defaultFont());
}

bool RichText::SetDefaultCharFormat(const CharFormat& f) {
    QFont font = d_->doc.defaultFont();
    if (f.mask & kCfmBold) font.setBold(f.bold);
    if (f.mask & kCfmItalic) font.setItalic(f.italic);
    if (f.mask & kCfmUnderline) font.setUnderline(f.underline);
    if (f.mask & kCfmStrikeOut) font.setStrikeOut(f.strikeOut);
    if ((f.mask & kCfmFace) && !f.face.empty()) font.setFamily(Q(f.face));
    if ((f.mask & kCfmSize) && f.sizePx > 0) font.setPixelSize(f.sizePx);
    d_->doc.setDefaultFont(font);
    d_->font = font;
    if (f.mask & kCfmColor) {
        QTextCursor all(&d_->doc);
        all.select(QTextCursor::Document);
        QTextCharFormat q;
        q.setForeground(FromColorRef(f.colour));
        all.mergeCharFormat(q);
    }
    return true;
}

CharFormat RichText::GetSelectionCharFormat() const { return FromQt(d_->cursor.charFormat(), d_->doc.defaultFont()); }

bool RichText::SetSelectionCharFormat(const CharFormat& f) {
    if (readOnly_) return false;
    d_->cursor.mergeCharFormat(ToQt(f));
    return true;
}

bool RichText::SetWordCharFormat(const CharFormat& f) {
    if (readOnly_) return false;
    QTextCursor c = d_->cursor;
    c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(ToQt(f));
    return true;
}

ParaFormat RichText::GetParaFormat() const {
    const QTextBlockFormat b = d_->cursor.blockFormat();
    ParaFormat p;
    const Qt::Alignment a = b.alignment();
    p.alignment = (a & Qt::AlignHCenter) ? kAlignCenter : (a & Qt::AlignRight) ? kAlignRight
                                          : (a & Qt::AlignJustify)             ? kAlignJustify
                                                                               : kAlignLeft;
    p.startIndentPx = static_cast<int>(b.leftMargin());
    p.rightIndentPx = static_cast<int>(b.rightMargin());
    return p;
}

bool RichText::SetParaFormat(const ParaFormat& p) {
    if (readOnly_) return false;
    QTextBlockFormat b;
    b.setAlignment(p.alignment == kAlignCenter  ? Qt::AlignHCenter
                   : p.alignment == kAlignRight ? Qt::AlignRight
                   : p.alignment == kAlignJustify ? Qt::AlignJustify
                                                  : Qt::AlignLeft);
    b.setLeftMargin(p.startIndentPx);
    b.setRightMargin(p.rightIndentPx);
    d_->cursor.mergeBlockFormat(b);
    return true;
}

// --- Layout and lines ----------------------------------------------------------------

void RichText::SetLayoutWidth(int px) { d_->doc.setTextWidth(wordWrap_ && px > 0 ? px : -1); }

void RichText::SetWordWrap(bool on) {
    wordWrap_ = on;
    if (!on) d_->doc.setTextWidth(-1);
}

namespace {

// Calls fn(block, line) for every laid-out line in order until it answers true.
template <typename Fn>
bool ForEachLine(QTextDocument& doc, Fn fn) {
    (void)doc.size();  // lays the document out when needed
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        if (!layout) continue;
        for (int i = 0; i < layout->lineCount(); ++i)
            if (fn(b, layout->lineAt(i))) return true;
    }
    return false;
}

}  // namespace

int RichText::GetLineCount() const {
    int n = 0;
    ForEachLine(d_->doc, [&](const QTextBlock&, const QTextLine&) {
        ++n;
        return false;
    });
    return std::max(1, n);
}

int RichText::LineIndex(int line) const {
    int i = 0, found = -1;
    ForEachLine(d_->doc, [&](const QTextBlock& b, const QTextLine& l) {
        if (i++ == line) {
            found = b.position() + l.textStart();
            return true;
        }
        return false;
    });
    return found;
}

int RichText::LineFromChar(int position) const {
    int i = 0, found = -1, last = 0;
    ForEachLine(d_->doc, [&](const QTextBlock& b, const QTextLine& l) {
        const int start = b.position() + l.textStart();
        last = i;
        if (position >= start && position <= start + l.textLength()) {
            found = i;
            return true;
        }
        ++i;
        return false;
    });
    return found >= 0 ? found : last;
}

int RichText::LineLength(int position) const {
    const int line = LineFromChar(position);
    int i = 0, length = 0;
    ForEachLine(d_->doc, [&](const QTextBlock&, const QTextLine& l) {
        if (i++ == line) {
            length = l.textLength();
            return true;
        }
        return false;
    });
    return length;
}

std::wstring RichText::GetLine(int line) const {
    const int start = LineIndex(line);
    if (start < 0) return std::wstring();
    return GetTextRange(start, start + LineLength(start));
}

namespace {

qreal LineTop(QTextDocument& doc, int line) {
    int i = 0;
    qreal top = 0;
    ForEachLine(doc, [&](const QTextBlock& b, const QTextLine& l) {
        if (i++ == line) {
            top = doc.documentLayout()->blockBoundingRect(b).top() + l.y();
            return true;
        }
        return false;
    });
    return top;
}

}  // namespace

bool RichText::PosFromChar(int position, int* x, int* y) const {
    if (position < 0 || position > GetTextLength()) return false;
    (void)d_->doc.size();
    const QTextBlock b = d_->doc.findBlock(position);
    if (!b.isValid() || !b.layout()) return false;
    const QTextLine l = b.layout()->lineForTextPosition(position - b.position());
    if (!l.isValid()) return false;
    const QRectF br = d_->doc.documentLayout()->blockBoundingRect(b);
    if (x) *x = static_cast<int>(br.left() + l.cursorToX(position - b.position())) - scrollX_;
    if (y) *y = static_cast<int>(br.top() + l.y() - LineTop(d_->doc, firstLine_));
    return true;
}

int RichText::CharFromPos(int x, int y) const {
    const qreal top = LineTop(d_->doc, firstLine_);
    const int p = d_->doc.documentLayout()->hitTest(QPointF(x + scrollX_, y + top), Qt::FuzzyHit);
    return p < 0 ? GetTextLength() : p;
}

int RichText::LineScroll(int lines) {
    firstLine_ = std::clamp(firstLine_ + lines, 0, GetLineCount() - 1);
    return firstLine_;
}

int RichText::GetContentHeight() const { return static_cast<int>(d_->doc.size().height()); }

void RichText::ScrollCaret() {
    const int line = LineFromChar(d_->cursor.position());
    if (line < firstLine_) firstLine_ = line;
}

void RichText::KeepCaretVisible(int width) {
    if (width <= 0) return;
    int x = 0, y = 0;
    if (!PosFromChar(d_->cursor.position(), &x, &y)) return;
    // PosFromChar answers relative to the current offset.
    const int absolute = x + scrollX_;
    if (absolute - scrollX_ > width - 2) scrollX_ = absolute - width + 2;
    else if (absolute < scrollX_) scrollX_ = absolute;
    scrollX_ = std::max(0, scrollX_);
}

// --- History and clipboard -------------------------------------------------------------

bool RichText::CanUndo() const { return d_->doc.isUndoAvailable(); }
bool RichText::CanRedo() const { return d_->doc.isRedoAvailable(); }

bool RichText::CanPaste() const {
    if (readOnly_) return false;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasText();
}

bool RichText::Undo() {
    if (readOnly_ || !CanUndo()) return false;
    d_->doc.undo(&d_->cursor);
    return true;
}

bool RichText::Redo() {
    if (readOnly_ || !CanRedo()) return false;
    d_->doc.redo(&d_->cursor);
    return true;
}

bool RichText::Clear() {
    if (readOnly_ || !d_->cursor.hasSelection()) return false;
    d_->cursor.removeSelectedText();
    return true;
}

bool RichText::Copy() const {
    if (!d_->cursor.hasSelection() || password_) return false;
    QGuiApplication::clipboard()->setText(d_->cursor.selectedText().replace(QChar(0x2029), QChar('\n')));
    return true;
}

bool RichText::Cut() {
    if (readOnly_ || !Copy()) return false;
    d_->cursor.removeSelectedText();
    return true;
}

bool RichText::Paste() {
    if (!CanPaste()) return false;
    QString text = QGuiApplication::clipboard()->text();
    if (!multiLine_) text = text.section(QChar('\n'), 0, 0);
    const int removing = d_->cursor.selectionEnd() - d_->cursor.selectionStart();
    const int room = limit_ - (GetTextLength() - removing);
    if (room <= 0) return false;
    d_->cursor.insertText(text.left(room));
    return true;
}

void RichText::EmptyUndoBuffer() { d_->doc.clearUndoRedoStacks(); }

bool RichText::CanExecute(Command command) const {
    const bool selection = d_->cursor.hasSelection();
    switch (command) {
    case kUndo: return CanUndo() && !readOnly_;
    case kRedo: return CanRedo() && !readOnly_;
    case kCut:
    case kClear: return selection && !readOnly_;
    case kCopy: return selection;
    case kPaste: return !readOnly_;
    case kSelectAll: return GetTextLength() > 0;
    }
    return false;
}

bool RichText::Execute(Command command) {
    if (!CanExecute(command)) return false;
    switch (command) {
    case kUndo: return Undo();
    case kRedo: return Redo();
    case kCut: return Cut();
    case kCopy: return Copy();
    case kPaste: return Paste();
    case kClear: return Clear();
    case kSelectAll: SetSelAll(); return true;
    }
    return false;
}

bool RichText::GetModify() const { return d_->doc.isModified(); }
void RichText::SetModify(bool modified) { d_->doc.setModified(modified); }

void RichText::SetZoom(int numerator, int denominator) {
    // 0/0 turns zoom off; otherwise the ratio must lie between 1/64 and 64.
    if (numerator == 0 && denominator == 0) {
        zoomNum_ = zoomDen_ = 0;
        return;
    }
    if (numerator <= 0 || denominator <= 0 || numerator > 64 * denominator || denominator > 64 * numerator) return;
    zoomNum_ = numerator;
    zoomDen_ = denominator;
}

void RichText::GetZoom(int* numerator, int* denominator) const {
    if (numerator) *numerator = zoomNum_;
    if (denominator) *denominator = zoomDen_;
}

// --- Streaming -------------------------------------------------------------------------

std::string RichText::StreamOut(StreamFormat format) const {
    if (format == kStreamRtf) {
        const CharFormat f = GetDefaultCharFormat();
        return ToRtf(GetText(), f.face, f.sizePx);
    }
    return QString::fromStdWString(GetText()).toStdString();
}

bool RichText::StreamIn(StreamFormat format, const std::string& data) {
    if (readOnly_) return false;
    std::wstring text;
    if (format == kStreamRtf) {
        if (!FromRtf(data, &text)) return false;
    } else {
        text = QString::fromUtf8(data.data(), static_cast<int>(data.size())).toStdWString();
    }
    if (static_cast<int>(text.size()) > limit_) text.resize(static_cast<size_t>(limit_));
    SetText(text);
    return true;
}

bool RichText::LoadRtf(const std::wstring& path) {
    QFile f(Q(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(16 * 1024 * 1024);
    return StreamIn(kStreamRtf, bytes.toStdString());
}

bool RichText::SaveRtf(const std::wstring& path) const {
    QFile f(Q(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string rtf = StreamOut(kStreamRtf);
    return f.write(rtf.data(), static_cast<qint64>(rtf.size())) == static_cast<qint64>(rtf.size());
}

// --- Input ---------------------------------------------------------------------------------

bool RichText::KeyDown(unsigned vk, bool shift, bool control) {
    const auto mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor& c = d_->cursor;
    if (control) {
        switch (vk) {
        case 'A': return Execute(kSelectAll);
        case 'C': return Execute(kCopy);
        case 'X': return Execute(kCut);
        case 'V': return Execute(kPaste);
        case 'Z': return Execute(kUndo);
        case 'Y': return Execute(kRedo);
        case 0x25: return c.movePosition(QTextCursor::PreviousWord, mode);
        case 0x27: return c.movePosition(QTextCursor::NextWord, mode);
        case 0x24: return c.movePosition(QTextCursor::Start, mode);
        case 0x23: return c.movePosition(QTextCursor::End, mode);
        default: return false;
        }
    }
    switch (vk) {
    case 0x25: return c.movePosition(QTextCursor::Left, mode);
    case 0x27: return c.movePosition(QTextCursor::Right, mode);
    case 0x26: return c.movePosition(QTextCursor::Up, mode);
    case 0x28: return c.movePosition(QTextCursor::Down, mode);
    case 0x24: return c.movePosition(QTextCursor::StartOfLine, mode);
    case 0x23: return c.movePosition(QTextCursor::EndOfLine, mode);
    case 0x2E:  // Delete
        if (readOnly_) return false;
        if (c.hasSelection()) c.removeSelectedText();
        else c.deleteChar();
        return true;
    default: return false;
    }
}

bool RichText::Char(wchar_t ch) {
    if (readOnly_) return false;
    QTextCursor& c = d_->cursor;
    if (ch == 8) {
        if (c.hasSelection()) c.removeSelectedText();
        else c.deletePreviousChar();
        return true;
    }
    if (ch == '\r' || ch == '\n') {
        if (!multiLine_ || !Writable(1)) return false;
        c.insertBlock();
        return true;
    }
    if (ch < 0x20 && ch != '\t') return false;
    const int removing = c.selectionEnd() - c.selectionStart();
    if (!Writable(1 - removing)) return false;
    c.insertText(QString(QChar(static_cast<char16_t>(ch))));
    return true;
}

void RichText::MouseDown(int x, int y, bool shift) {
    d_->cursor.setPosition(CharFromPos(x, y), shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    dragging_ = true;
}

void RichText::MouseMove(int x, int y) {
    if (dragging_) d_->cursor.setPosition(CharFromPos(x, y), QTextCursor::KeepAnchor);
}

void RichText::MouseUp() { dragging_ = false; }

// --- Painting ------------------------------------------------------------------------------

draw::Rect RichText::CaretRect() const {
    int x = 0, y = 0;
    PosFromChar(d_->cursor.position(), &x, &y);
    const QFontMetrics m(d_->doc.defaultFont());
    return draw::Rect::FromXYWH(x, y, 1, m.height());
}

void RichText::Draw(draw::Image& target, const draw::Rect& area, std::uint32_t textArgb, bool focused,
                    bool caret) const {
    if (target.IsNull() || area.Width() <= 0 || area.Height() <= 0) return;
    QImage& image = draw::QtImage(target);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(QRect(area.left, area.top, area.Width(), area.Height()));
    p.translate(area.left, area.top);
    if (zoomNum_ > 0 && zoomDen_ > 0) p.scale(qreal(zoomNum_) / zoomDen_, qreal(zoomNum_) / zoomDen_);
    p.translate(-scrollX_, -LineTop(d_->doc, firstLine_));

    // A password field lays out its mask characters instead of the text.
    std::unique_ptr<QTextDocument> masked;
    QTextDocument* doc = &d_->doc;
    if (password_) {
        masked = std::make_unique<QTextDocument>();
        masked->setDefaultFont(d_->doc.defaultFont());
        masked->setDocumentMargin(0);
        masked->setTextWidth(d_->doc.textWidth());
        masked->setPlainText(QString(GetTextLength(), QChar(static_cast<char16_t>(passwordChar_))));
        doc = masked.get();
    }
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QColor::fromRgba(textArgb));
    if (d_->cursor.hasSelection() && (focused || !hideSelection_)) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = QTextCursor(doc);
        sel.cursor.setPosition(d_->cursor.selectionStart());
        sel.cursor.setPosition(d_->cursor.selectionEnd(), QTextCursor::KeepAnchor);
        sel.format.setBackground(QColor(0x33, 0x66, 0xCC));
        sel.format.setForeground(Qt::white);
        ctx.selections.append(sel);
    }
    doc->documentLayout()->draw(&p, ctx);
    if (focused && caret) {
        const QTextBlock b = doc->findBlock(d_->cursor.position());
        if (b.isValid() && b.layout()) b.layout()->drawCursor(&p, doc->documentLayout()->blockBoundingRect(b).topLeft(),
                                                              d_->cursor.position() - b.position(), 1);
    }
}

}  // namespace platform::richtext
