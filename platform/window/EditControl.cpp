// The system "Edit" class: a one-line text field. Its native side is Qt's
// QLineEdit, which already does what a text field must (caret, selection by mouse
// and keys, clipboard, undo, input methods); this file puts the class's messages,
// styles and notifications in front of it.
//
// Keys typed into the field reach the window procedure first, as on the desktop:
// WM_KEYDOWN, then WM_CHAR for each character (Backspace 8, Tab 9, Enter 13,
// Esc 27 and Ctrl+letter 1 to 26 included). A procedure that sub-classes the field
// swallows a key by not passing it on to the class's procedure; what reaches the
// class's procedure goes on to the QLineEdit. Input-method text is committed by
// Qt directly. Changes of the text are told to the parent as WM_COMMAND with
// EN_CHANGE (typing, paste, undo, WM_SETTEXT), focus changes as EN_SETFOCUS /
// EN_KILLFOCUS; before painting, the parent is asked for colours with
// WM_CTLCOLOREDIT (wParam a Dc on which it calls SetTextColor / SetBkColor).
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QRegularExpressionValidator>

#include "platform/draw/Dc.h"
#include "platform/draw/Font.h"
#include "platform/draw/QtAccess.h"
#include "platform/window/QtHostPrivate.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::detail {
namespace {

QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Draws the password character the window asked for.
class PasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter && passwordChar) return static_cast<int>(passwordChar);
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    char32_t passwordChar = 0;
};

class EditHost final : public QLineEdit, public HostBase {
public:
    EditHost(HWND hwnd, QWidget* parent) : QLineEdit(parent) {
        hwnd_ = hwnd;
        setFrame(false);
        setMaxLength(30000);
        setFocusPolicy(Qt::StrongFocus);
        style_ = new PasswordStyle;
        style_->setParent(this);
        setStyle(style_);
        if (!parent) setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { TextChanged(text); });
    }

    // Set while a key event is offered to the window procedure: the class's
    // procedure then only notes that the key reached it.
    bool offering_ = false;
    bool reached_ = false;
    bool quiet_ = false;  // the layer itself is setting the text
    PasswordStyle* style_ = nullptr;
    DWORD appliedStyle_ = 0xFFFFFFFF;
    const draw::Font* font_ = nullptr;  // WM_SETFONT, not owned

    // Offers a key message to the window procedure; answers whether it came
    // through to the class's own procedure.
    bool Offer(UINT msg, WPARAM w, LPARAM l) {
        const HWND h = hwnd_;
        offering_ = true;
        reached_ = false;
        CallProc(h, msg, w, l);
        offering_ = false;
        return reached_ && hwnd_ && IsWindow(h);
    }

protected:
    bool event(QEvent* e) override {
        BusyScope busy(busy_);
        if (!hwnd_) return QLineEdit::event(e);
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool down = e->type() == QEvent::KeyPress;
            const UINT vk = VirtualKey(k->key());
            if (vk) SetKeyDown(static_cast<int>(vk), down);
            bool through = true;
            if (vk) through = Offer(down ? WM_KEYDOWN : WM_KEYUP, vk, KeyLParam(k, down));
            if (down && through)
                for (char32_t c : KeyChars(k)) {
                    through = Offer(WM_CHAR, c, KeyLParam(k, true));
                    if (!through) break;
                }
            if (!hwnd_ || !through) return true;  // swallowed (or the window went)
            // Keys a one-line field has no use for stay with the window procedure.
            const int key = k->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return ||
                key == Qt::Key_Enter)
                return true;
            return QLineEdit::event(e);
        }
        case QEvent::ShortcutOverride:
            // The field's own editing keys win over any shortcut of the program.
            e->accept();
            return true;
        case QEvent::FocusIn:
            HostFocusChanged(hwnd_, true);
            break;
        default:
            break;
        }
        return QLineEdit::event(e);
    }

    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* e) override {
        if (hwnd_) AskColours();
        QLineEdit::paintEvent(e);
    }

private:
    void TextChanged(const QString& text) {
        if (!hwnd_) return;
        {
            std::lock_guard lock(LayerMutex());
            auto win = FindLocked(hwnd_);
            if (!win) return;
            win->name = text.toStdWString();
        }
        if (!quiet_) Notify(EN_CHANGE);
    }

    // Before painting, the parent (or owner) says which colours to use.
    void AskColours() {
        HWND parent = GetParent(hwnd_);
        if (!parent) return;
        draw::Dc dc;
        SendMessageW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(hwnd_));
        QPalette pal = palette();
        if (dc.TextColour()) pal.setColor(QPalette::Text, FromColorRef(*dc.TextColour()));
        if (dc.BackColour()) {
            pal.setColor(QPalette::Base, FromColorRef(*dc.BackColour()));
            pal.setColor(QPalette::Window, FromColorRef(*dc.BackColour()));
        }
        if (pal != palette()) setPalette(pal);
    }

public:
    void Notify(UINT code) {
        HWND parent = GetParent(hwnd_);
        if (!parent) return;
        const auto id = GetWindowLongPtrW(hwnd_, GWLP_ID);
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), static_cast<int>(code)),
                     reinterpret_cast<LPARAM>(hwnd_));
    }
};

EditHost* EditOf(HWND hwnd) { return dynamic_cast<EditHost*>(HostWidget(hwnd)); }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

}  // namespace

QWidget* CreateEditHost(HWND hwnd, QWidget* parent) { return new EditHost(hwnd, parent); }

void ApplyEditState(QWidget* widget, HWND hwnd) {
    auto* edit = dynamic_cast<EditHost*>(widget);
    if (!edit) return;
    const DWORD style = StyleOf(hwnd);
    if (style != edit->appliedStyle_) {
        const DWORD old = edit->appliedStyle_;
        edit->appliedStyle_ = style;
        const Qt::Alignment align = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight
                                                                                                 : Qt::AlignLeft;
        edit->setAlignment(align | Qt::AlignVCenter);
        if ((old == 0xFFFFFFFF || ((old ^ style) & ES_PASSWORD)) && !edit->style_->passwordChar)
            edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        edit->setReadOnly((style & ES_READONLY) != 0);
        if (style & ES_NUMBER) {
            if (!edit->validator())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        } else if (edit->validator()) {
            edit->setValidator(nullptr);
        }
    }
    std::wstring name;
    {
        std::lock_guard lock(LayerMutex());
        auto win = FindLocked(hwnd);
        if (!win) return;
        name = win->name;
    }
    const QString text = QString::fromStdWString(name);
    if (edit->text() != text) {
        // Set by the program (SetWindowText): the parent hears of it once, as it
        // does on the desktop.
        edit->quiet_ = true;
        edit->setText(text);
        edit->quiet_ = false;
        edit->Notify(EN_CHANGE);
    }
}

LRESULT EditWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    EditHost* edit = EditOf(hwnd);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (edit && edit->offering_) {
            edit->reached_ = true;
            return 0;
        }
        if (!edit || msg != WM_CHAR) {
            if (edit && msg == WM_KEYDOWN) {
                // A key sent by the program: the few that move the caret or delete.
                switch (w) {
                case VK_LEFT: edit->cursorBackward(GetKeyState(VK_SHIFT) < 0); break;
                case VK_RIGHT: edit->cursorForward(GetKeyState(VK_SHIFT) < 0); break;
                case 0x24: edit->home(GetKeyState(VK_SHIFT) < 0); break;
                case 0x23: edit->end(GetKeyState(VK_SHIFT) < 0); break;
                case VK_DELETE: edit->del(); break;
                default: break;
                }
            }
            return 0;
        }
        // A character sent by the program: typed as if from the keyboard.
        switch (w) {
        case 8: edit->backspace(); break;
        case 1: edit->selectAll(); break;
        case 3: edit->copy(); break;
        case 0x16: edit->paste(); break;
        case 0x18: edit->cut(); break;
        case 0x1A: edit->undo(); break;
        default:
            if (w >= 0x20 && w != 0x7F && !edit->isReadOnly()) {
                const char32_t c = static_cast<char32_t>(w);
                edit->insert(QString::fromUcs4(&c, 1));
            }
            break;
        }
        return 0;
    case WM_SETTEXT: {
        SetWindowTextW(hwnd, reinterpret_cast<const wchar_t*>(l));
        if (edit) ApplyEditState(edit, hwnd);
        return TRUE;
    }
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(l), static_cast<int>(w));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthW(hwnd);
    case WM_SETFOCUS:
        if (edit) edit->Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (edit) {
            edit->deselect();
            edit->Notify(EN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (edit) edit->setEnabled(w != 0);
        return 0;
    case WM_SETFONT:
        if (edit) {
            edit->font_ = reinterpret_cast<const draw::Font*>(w);
            if (auto* f = reinterpret_cast<const draw::Font*>(w)) edit->setFont(draw::QtFont(*f));
            else edit->setFont(QApplication::font());
        }
        return 0;
    case WM_GETFONT:
        return edit ? reinterpret_cast<LRESULT>(edit->font_) : 0;
    default:
        break;
    }
    if (!edit) return DefWindowProcW(hwnd, msg, w, l);
    switch (msg) {
    case EM_GETSEL: {
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
        if (w) *reinterpret_cast<DWORD*>(w) = static_cast<DWORD>(start);
        if (l) *reinterpret_cast<DWORD*>(l) = static_cast<DWORD>(end);
        return MAKELPARAM(start, end);
    }
    case EM_SETSEL: {
        const int len = static_cast<int>(edit->text().size());
        const int start = static_cast<int>(static_cast<std::intptr_t>(w));
        int end = static_cast<int>(static_cast<std::intptr_t>(l));
        if (start < 0) {
            edit->deselect();
            return 0;
        }
        if (end < 0 || end > len) end = len;
        const int s = std::min(start, len);
        if (s == end) {
            edit->deselect();
            edit->setCursorPosition(end);
        } else if (end > s) {
            edit->setSelection(s, end - s);
        } else {
            edit->setSelection(s, end - s);  // a negative length selects backwards
        }
        return 0;
    }
    case EM_REPLACESEL:
        if (l) edit->insert(QString::fromWCharArray(reinterpret_cast<const wchar_t*>(l)));
        return 0;
    case EM_SETLIMITTEXT:
        edit->setMaxLength(w == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFE)));
        return 0;
    case EM_GETLIMITTEXT:
        return edit->maxLength();
    case EM_SETPASSWORDCHAR:
        edit->style_->passwordChar = static_cast<char32_t>(w);
        edit->setEchoMode(w ? QLineEdit::Password : QLineEdit::Normal);
        edit->update();
        return 0;
    case EM_GETPASSWORDCHAR:
        return edit->echoMode() == QLineEdit::Password ? (edit->style_->passwordChar ? edit->style_->passwordChar : '*')
                                                       : 0;
    case EM_SETREADONLY:
        edit->setReadOnly(w != 0);
        return TRUE;
    case EM_SETMARGINS: {
        QMargins m = edit->textMargins();
        if (w & EC_LEFTMARGIN) m.setLeft(LOWORD(static_cast<std::uintptr_t>(l)));
        if (w & EC_RIGHTMARGIN) m.setRight(HIWORD(static_cast<std::uintptr_t>(l)));
        edit->setTextMargins(m);
        return 0;
    }
    case EM_GETMODIFY:
        return edit->isModified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        edit->setModified(w != 0);
        return 0;
    case EM_CANUNDO:
        return edit->isUndoAvailable() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        if (!edit->isUndoAvailable()) return FALSE;
        edit->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER: {
        // QLineEdit keeps its history until the text is set anew.
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        edit->quiet_ = true;
        edit->setText(text);
        edit->quiet_ = false;
        edit->setCursorPosition(cursor);
        return 0;
    }
    case WM_CUT: edit->cut(); return 0;
    case WM_COPY: edit->copy(); return 0;
    case WM_PASTE: edit->paste(); return 0;
    case WM_CLEAR: edit->del(); return 0;
    default:
        return DefWindowProcW(hwnd, msg, w, l);
    }
}

}  // namespace platform::detail

namespace platform {

BOOL SendKeyForTesting(HWND hwnd, UINT vk, const std::wstring& text, DWORD modifiers, bool down) {
    QWidget* host = detail::HostWidget(hwnd);
    if (!host) return FALSE;
    // The key goes where the window's keyboard goes: its focused text field, or itself.
    QWidget* target = host->window()->focusWidget() ? host->window()->focusWidget() : host;
    int key = 0;
    if (vk >= 'A' && vk <= 'Z') key = Qt::Key_A + static_cast<int>(vk - 'A');
    else if (vk >= '0' && vk <= '9') key = Qt::Key_0 + static_cast<int>(vk - '0');
    else {
        switch (vk) {
        case 0x08: key = Qt::Key_Backspace; break;
        case VK_TAB: key = Qt::Key_Tab; break;
        case VK_RETURN: key = Qt::Key_Return; break;
        case VK_ESCAPE: key = Qt::Key_Escape; break;
        case VK_SPACE: key = Qt::Key_Space; break;
        case VK_LEFT: key = Qt::Key_Left; break;
        case VK_RIGHT: key = Qt::Key_Right; break;
        case VK_DELETE: key = Qt::Key_Delete; break;
        case VK_SHIFT: key = Qt::Key_Shift; break;
        case VK_CONTROL: key = Qt::Key_Control; break;
        case VK_MENU: key = Qt::Key_Alt; break;
        case 0x24: key = Qt::Key_Home; break;
        case 0x23: key = Qt::Key_End; break;
        default: key = 0; break;
        }
    }
    Qt::KeyboardModifiers mods;
    if (modifiers & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL) mods |= Qt::ControlModifier;
    if (modifiers & 0x20) mods |= Qt::AltModifier;
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString::fromStdWString(text));
    QApplication::sendEvent(target, &e);
    return TRUE;
}

BOOL CommitInputMethodTextForTesting(HWND edit, const std::wstring& preedit, const std::wstring& commit) {
    auto* field = dynamic_cast<QLineEdit*>(detail::HostWidget(edit));
    if (!field) return FALSE;
    if (!preedit.empty()) {
        QInputMethodEvent composing(QString::fromStdWString(preedit), {});
        QApplication::sendEvent(field, &composing);
    }
    QInputMethodEvent done;
    done.setCommitString(QString::fromStdWString(commit));
    QApplication::sendEvent(field, &done);
    return TRUE;
}

BOOL IsKeyboardFocusForTesting(HWND hwnd) {
    QWidget* host = detail::HostWidget(hwnd);
    return host && host->hasFocus() ? TRUE : FALSE;
}

}  // namespace platform
