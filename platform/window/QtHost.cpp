// The Qt side of the window layer: one widget per native window (a top-level
// widget for a top-level window, a child widget placed in its parent's client
// area for WS_CHILD, a text field for the "Edit" class), Qt's input turned into
// the layer's messages, and the window's picture put on screen.
// Runs only on the thread that owns the Qt application.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QBackingStore>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QScreen>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/draw/QtApplication.h"
#include "platform/window/QtHostPrivate.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::detail {
namespace {

std::atomic<QAbstractEventDispatcher*> g_dispatcher{nullptr};
std::atomic<QThread*> g_qtThread{nullptr};

}  // namespace

UINT VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<UINT>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
    }
}

LPARAM KeyLParam(const QKeyEvent* e, bool down) {
    LPARAM l = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16);
    if (e->modifiers() & Qt::AltModifier) l |= (1 << 29);
    if (e->isAutoRepeat()) l |= (1 << 30);
    if (!down) l |= (static_cast<LPARAM>(3) << 30);
    return l;
}

std::u32string KeyChars(const QKeyEvent* e) {
    const int key = e->key();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    switch (key) {
    case Qt::Key_Backspace: return std::u32string(1, U'\b');
    case Qt::Key_Tab: return std::u32string(1, U'\t');
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::u32string(1, U'\r');
    case Qt::Key_Escape: return std::u32string(1, char32_t{27});
    default: break;
    }
    if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) return std::u32string(1, char32_t(key - Qt::Key_A + 1));
    if (ctrl) return {};
    std::u32string out;
    for (char32_t c : e->text().toStdU32String())
        if (c >= 0x20 && c != 0x7F) out.push_back(c);
    return out;
}

namespace {

WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

std::vector<QPointer<QWidget>> g_graveyard;

// Without a display nobody but the program activates windows; the offscreen
// platform's activation events only echo a show (even one that must not
// activate), so the layer's own state is the truth there.
bool Offscreen() {
    static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    return offscreen;
}

class HostWindow final : public QWidget, public HostBase {
public:
    HostWindow(HWND hwnd, QWidget* parent) : QWidget(parent) {
        hwnd_ = hwnd;
        setMouseTracking(true);
        // Keys reach the window itself while none of its text fields has the focus;
        // a click does not take the focus from a text field (the desktop's rule).
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (!parent) {
            setAttribute(Qt::WA_TranslucentBackground);
            setAcceptDrops(true);
        }
    }

    Qt::WindowFlags flags_;
    std::wstring tipText_;
    bool tipActive_ = false;
    QTimer* tipTimer_ = nullptr;
    qint64 lastPressMs_ = -100000;
    QPoint lastPressPos_;
    Qt::MouseButton lastPressButton_ = Qt::NoButton;
    QRect appliedGeometry_;
    // The frame PresentPixels is putting on the screen right now (HostPresent).
    struct Presenting {
        const std::uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
    } presenting_;

protected:
    // Tab is a key for the window procedure, not Qt's focus chain.
    bool focusNextPrevChild(bool) override { return false; }

    bool event(QEvent* e) override {
        BusyScope busy(busy_);
        if (!hwnd_) return QWidget::event(e);
        switch (e->type()) {
        case QEvent::Show:
            InvalidateRect(hwnd_, nullptr, FALSE);
            break;
        case QEvent::WindowActivate:
            if (isWindow() && !Offscreen()) HostActivated(hwnd_, true);
            break;
        case QEvent::WindowDeactivate:
            if (isWindow() && !Offscreen()) HostActivated(hwnd_, false);
            break;
        case QEvent::Close:
            e->ignore();
            PostMessageW(hwnd_, WM_CLOSE, 0, 0);
            return true;
        case QEvent::Leave:
            Leave();
            break;
        case QEvent::FocusIn:
            HostFocusChanged(hwnd_, true);
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (IsDropTarget(hwnd_) && !LocalFiles(d->mimeData()).empty()) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QPoint at = d->position().toPoint();
            if (DropFilesOnWindow(hwnd_, LocalFiles(d->mimeData()), POINT{at.x(), at.y()})) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        default:
            break;
        }
        return QWidget::event(e);
    }

    // Only files on this machine can be opened; other links are ignored.
    static std::vector<std::wstring> LocalFiles(const QMimeData* data) {
        std::vector<std::wstring> paths;
        if (!data || !data->hasUrls()) return paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
        return paths;
    }

    // The frame being presented, copied row by row into the window's backing
    // store and made opaque on the way: the same pixels a painter would give,
    // without a painter splitting the copy over Qt's thread pool every frame.
    // False where the store is not a plain 32-bit image at one pixel per pixel.
    bool PresentIntoStore(const QRect& asked) {
        QBackingStore* store = isWindow() ? backingStore() : nullptr;
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return false;
        QImage& image = *static_cast<QImage*>(device);
        // A shared image would be copied by the first row written to.
        if (!image.isDetached() || image.devicePixelRatio() != 1.0 ||
            (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32))
            return false;
        const QRect area = asked & QRect(0, 0, presenting_.width, presenting_.height) & image.rect();
        const auto* from = reinterpret_cast<const uchar*>(presenting_.pixels);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(from + static_cast<qsizetype>(y) * presenting_.stride) +
                              area.left();
            auto* dst = reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + area.left();
            int x = 0;
#if defined(__SSE2__)
            const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            for (; x + 4 <= area.width(); x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                                 _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), opaque));
#endif
            for (; x < area.width(); ++x) dst[x] = src[x] | 0xFF000000u;
        }
        return true;
    }

    void paintEvent(QPaintEvent* e) override {
        if (!hwnd_) return;
        // Only the part asked for is drawn: a control that repaints every frame
        // costs its own size, not the window's. While PresentPixels hands a frame
        // straight to the screen, it is drawn from there. Otherwise an ordinary
        // window's pixels are kept opaque (PresentPixels), so they are drawn
        // straight from where they are kept; a layered window's are copied and
        // keyed first.
        if (presenting_.pixels && PresentIntoStore(e->rect())) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (presenting_.pixels) {
            const QImage view(reinterpret_cast<const uchar*>(presenting_.pixels), presenting_.width, presenting_.height,
                              presenting_.stride, QImage::Format_RGB32);
            const QRect area = e->rect() & view.rect();
            if (!area.isEmpty()) p.drawImage(area.topLeft(), view, area);
            return;
        }
        QRect part;
        QImage keyed;
        int pixelWidth = 0, pixelHeight = 0;
        bool perPixel = false;
        bool kept = true;
        {
            std::lock_guard lock(LayerMutex());
            auto win = FindLocked(hwnd_);
            if (!win) return;
            kept = win->keepPixels || !win->pixels.empty();
            pixelWidth = std::max(0, win->pixelWidth);
            pixelHeight = std::max(0, win->pixelHeight);
            part = e->rect().intersected(QRect(0, 0, pixelWidth, pixelHeight));
            perPixel = (win->exStyle & WS_EX_LAYERED) && win->perPixelAlpha;
            const bool colorKey = (win->exStyle & WS_EX_LAYERED) && (win->layeredFlags & LWA_COLORKEY);
            if (!part.isEmpty()) {
                const QImage pixels(reinterpret_cast<const uchar*>(win->pixels.data()), pixelWidth, pixelHeight,
                                    pixelWidth * 4, QImage::Format_ARGB32_Premultiplied);
                if (!colorKey) {
                    p.drawImage(part.topLeft(), pixels, part);
                } else {
                    keyed = pixels.copy(part);
                    const COLORREF key = win->colorKey;
                    const QRgb k = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
                    for (int y = 0; y < keyed.height(); ++y) {
                        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
                        for (int x = 0; x < keyed.width(); ++x)
                            if ((row[x] & 0xFFFFFF) == (k & 0xFFFFFF)) row[x] = 0;
                    }
                }
            }
        }
        if (!keyed.isNull()) p.drawImage(part.topLeft(), keyed);
        if (!kept) {
            // Nothing of this window's picture is kept: the window paints it again.
            const QRect r = e->rect();
            const RECT again{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            InvalidateRect(hwnd_, &again, FALSE);
        }
        if (pixelWidth < width() || pixelHeight < height()) {
            // Not drawn yet: opaque black rather than whatever was there.
            QRegion rest(e->rect());
            rest -= QRegion(0, 0, pixelWidth, pixelHeight);
            for (const QRect& r : rest) p.fillRect(r, perPixel ? QColor(0, 0, 0, 0) : QColor(0, 0, 0));
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            pressGlobal_ = e->globalPosition().toPoint();
            pressTopLeft_ = window()->pos();
            leftDown_ = true;
            drag_ = Drag::None;
        }
        Button(e, true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            leftDown_ = false;
            drag_ = Drag::None;
        }
        Button(e, false);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {}  // made from presses, see Button
    void mouseMoveEvent(QMouseEvent* e) override {
        if (drag_ != Drag::None && (e->buttons() & Qt::LeftButton)) FollowCaptionDrag(e->globalPosition().toPoint());
        if (!Enabled()) return;
        const QPoint p = e->position().toPoint();
        PostMessageW(hwnd_, WM_MOUSEMOVE, MouseFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y()));
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!Enabled()) return;
        const int delta = e->angleDelta().y();
        if (delta == 0) return;
        const QPoint g = e->globalPosition().toPoint();
        const WPARAM w = (MouseFlags(e->buttons(), e->modifiers()) & 0xFFFF) |
                         (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16);
        PostMessageW(hwnd_, WM_MOUSEWHEEL, w, MAKELPARAM(g.x(), g.y()));
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }

    void resizeEvent(QResizeEvent* e) override {
        if (!hwnd_) return;
        const QSize s = e->size();
        bool changed = false;
        {
            std::lock_guard lock(LayerMutex());
            auto win = FindLocked(hwnd_);
            if (!win) return;
            if (win->rect.right - win->rect.left != s.width() || win->rect.bottom - win->rect.top != s.height()) {
                win->rect.right = win->rect.left + s.width();
                win->rect.bottom = win->rect.top + s.height();
                changed = true;
            }
        }
        if (changed) {
            CallProc(hwnd_, WM_SIZE, IsZoomed(hwnd_) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(s.width(), s.height()));
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
    }
    void moveEvent(QMoveEvent*) override {
        if (!hwnd_) return;
        // A child sits in its parent's client coordinates, a window on the screen.
        const QPoint p = isWindow() ? geometry().topLeft() : pos();
        bool changed = false;
        {
            std::lock_guard lock(LayerMutex());
            auto win = FindLocked(hwnd_);
            if (!win) return;
            if (win->rect.left != p.x() || win->rect.top != p.y()) {
                const int w = win->rect.right - win->rect.left, h = win->rect.bottom - win->rect.top;
                win->rect = RECT{p.x(), p.y(), p.x() + w, p.y() + h};
                changed = true;
            }
        }
        if (changed) CallProc(hwnd_, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
    }

public:
    // The caption drag of the borderless window, asked for by a press on its
    // background. It starts only once the pointer has moved the desktop's drag
    // distance with the button still held, as title bars do: a quick click (the
    // release comes before the request is handled, or before any move) moves
    // nothing, where an immediate system move would leave the window manager
    // carrying the window along until the next click.
    void BeginCaptionDrag() {
        if (!leftDown_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
        drag_ = Drag::Pending;
        FollowCaptionDrag(QCursor::pos());
    }

protected:
    bool Enabled() { return hwnd_ && IsWindowEnabled(hwnd_); }

    void FollowCaptionDrag(const QPoint& global) {
        const QPoint delta = global - pressGlobal_;
        QWidget* top = window();
        if (drag_ == Drag::Pending) {
            if (delta.manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) return;
            // The window first catches up with the pointer's way so far; the
            // window manager then carries it on from there.
            top->move(pressTopLeft_ + delta);
            if (top->windowHandle() && top->windowHandle()->startSystemMove()) {
                drag_ = Drag::None;
                return;
            }
            drag_ = Drag::Manual;  // no window manager to ask: follow the pointer here
            return;
        }
        if (drag_ == Drag::Manual) top->move(pressTopLeft_ + delta);
    }

    enum class Drag { None, Pending, Manual };
    Drag drag_ = Drag::None;
    bool leftDown_ = false;
    QPoint pressGlobal_;
    QPoint pressTopLeft_;

    void Button(QMouseEvent* e, bool down) {
        if (!Enabled()) return;
        UINT base;
        switch (e->button()) {
        case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
        case Qt::RightButton: base = WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
        default: return;
        }
        const QPoint p = e->position().toPoint();
        UINT msg = down ? base : base + 1;
        if (down) {
            // Double-clicks are made here from two presses, so the message order is
            // the classic down, up, double-click, up, and only for classes that ask.
            const qint64 now = static_cast<qint64>(timeGetTimeMs());
            UINT classStyle = 0;
            {
                std::lock_guard lock(LayerMutex());
                auto win = FindLocked(hwnd_);
                if (win) classStyle = win->classStyle;
            }
            const bool again = e->button() == lastPressButton_ &&
                               now - lastPressMs_ <= static_cast<qint64>(HostDoubleClickTime()) &&
                               std::abs(p.x() - lastPressPos_.x()) <= 4 && std::abs(p.y() - lastPressPos_.y()) <= 4;
            if (again && (classStyle & CS_DBLCLKS)) {
                msg = base + 2;
                lastPressMs_ = -100000;
            } else {
                lastPressMs_ = now;
                lastPressPos_ = p;
                lastPressButton_ = e->button();
            }
        }
        PostMessageW(hwnd_, msg, MouseFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y()));
    }

    static DWORD timeGetTimeMs() {
        static const auto start = Steady::now();
        return static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
    }

    void Key(QKeyEvent* e, bool down) {
        if (!Enabled()) return;
        const UINT vk = VirtualKey(e->key());
        const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
        if (vk) {
            const bool sys = alt || vk == VK_MENU || vk == 0x79;
            UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            PostMessageW(hwnd_, msg, vk, KeyLParam(e, down));
        }
        // The characters follow their key down, control characters included
        // (Backspace, Tab, Enter, Esc, Ctrl+letter), as the desktop's translation gives them.
        if (down)
            for (char32_t c : KeyChars(e)) PostMessageW(hwnd_, alt ? WM_SYSCHAR : WM_CHAR, c, KeyLParam(e, true));
    }

    void Leave() {
        bool post = false;
        {
            std::lock_guard lock(LayerMutex());
            auto win = FindLocked(hwnd_);
            if (win && win->trackLeave) {
                win->trackLeave = false;
                win->trackHover = false;
                post = true;
            }
        }
        if (post) PostMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
        if (tipTimer_) tipTimer_->stop();
        QToolTip::hideText();
    }

};

// The window's widget when it is the plain kind (not a text field).
HostWindow* HostOf(HWND hwnd) { return dynamic_cast<HostWindow*>(HostWidget(hwnd)); }

// A widget may go once neither it nor a widget inside it is in an event handler.
bool Idle(QWidget* w) {
    if (auto* h = dynamic_cast<HostBase*>(w); h && h->busy_ > 0) return false;
    for (QWidget* child : w->findChildren<QWidget*>())
        if (auto* h = dynamic_cast<HostBase*>(child); h && h->busy_ > 0) return false;
    return true;
}

void BuryDead() {
    for (auto it = g_graveyard.begin(); it != g_graveyard.end();) {
        if (it->isNull()) {
            it = g_graveyard.erase(it);  // went with its parent
        } else if (Idle(*it)) {
            QWidget* w = *it;
            it = g_graveyard.erase(it);
            delete w;
        } else {
            ++it;
        }
    }
}

}  // namespace

bool HostEnsureApplication() {
    if (!QCoreApplication::instance()) {
        // Without a display, fall back to the offscreen platform instead of
        // aborting: the windows still work, they are just not seen.
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        platform::draw::EnsureQtApplication();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return false;
    if (!g_dispatcher.load()) {
        g_qtThread = app->thread();
        g_dispatcher = QAbstractEventDispatcher::instance(app->thread());
    }
    return true;
}

}  // namespace platform::detail

namespace platform {

std::string PlatformName() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? QGuiApplication::platformName().toStdString() : std::string();
}

}  // namespace platform

namespace platform::detail {

bool HostIsQtThread() {
    QThread* t = g_qtThread.load();
    return t && QThread::currentThread() == t;
}

void HostWake() {
    if (auto* d = g_dispatcher.load()) d->wakeUp();
}

void HostProcessEvents(int waitMs) {
    BuryDead();
    if (waitMs < 0) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        static QTimer* wakeTimer = nullptr;
        if (!wakeTimer) {
            wakeTimer = new QTimer;
            wakeTimer->setSingleShot(true);
            wakeTimer->setTimerType(Qt::PreciseTimer);
        }
        if (waitMs != kHostWaitForever) wakeTimer->start(waitMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wakeTimer->stop();
    }
    BuryDead();
}

QWidget* HostWidget(HWND hwnd) {
    std::lock_guard lock(LayerMutex());
    auto win = FindLocked(hwnd);
    return win ? static_cast<QWidget*>(win->host) : nullptr;
}

void* HostCreate(HWND hwnd) {
    QWidget* parent = nullptr;
    bool edit = false;
    {
        std::lock_guard lock(LayerMutex());
        auto win = FindLocked(hwnd);
        if (!win) return nullptr;
        edit = win->isEdit;
        // A child lives inside its parent's widget: placed in its client area,
        // clipped by it, moved, shown and hidden with it.
        if (win->style & WS_CHILD) {
            if (auto p = FindLocked(win->parent)) parent = static_cast<QWidget*>(p->host);
        }
    }
    if (edit) return CreateEditHost(hwnd, parent);
    return new HostWindow(hwnd, parent);
}

void HostDestroy(void* host) {
    auto* w = static_cast<QWidget*>(host);
    if (auto* h = dynamic_cast<HostBase*>(w)) h->hwnd_ = nullptr;
    w->hide();
    // Deleting a widget inside one of its own event handlers would pull the
    // object out from under Qt; the graveyard frees it once it is idle.
    g_graveyard.emplace_back(w);
    BuryDead();
}

void HostApplyState(HWND hwnd) {
    QWidget* host = HostWidget(hwnd);
    if (!host) return;
    DWORD style, ex;
    RECT r;
    std::wstring name;
    std::shared_ptr<void> icon;
    bool visible, minimized, maximized, enabled, activate;
    QWidget* owner = nullptr;
    std::vector<RECT> region;
    BYTE alpha;
    DWORD lwa;
    SizeLimits limits;
    bool edit;
    {
        std::lock_guard lock(LayerMutex());
        auto win = FindLocked(hwnd);
        if (!win) return;
        style = win->style;
        ex = win->exStyle;
        r = win->rect;
        name = win->name;
        icon = win->icon;
        visible = win->visible && !win->destroying;
        minimized = win->minimized;
        maximized = win->maximized;
        enabled = win->enabled;
        activate = win->activateOnShow;
        region = win->region;
        alpha = win->alpha;
        lwa = win->layeredFlags;
        limits = win->limits;
        edit = win->isEdit;
        if (auto p = FindLocked(win->parent)) owner = static_cast<QWidget*>(p->host);
    }
    if (edit) ApplyEditState(host, hwnd);
    const QRect g(r.left, r.top, std::max(1, static_cast<int>(r.right - r.left)),
                  std::max(1, static_cast<int>(r.bottom - r.top)));
    QRegion mask;
    for (const RECT& rr : region) mask += QRect(rr.left, rr.top, rr.right - rr.left, rr.bottom - rr.top);
    if (!host->isWindow()) {
        // A child: its parent's widget places, clips and shows it.
        if (host->geometry() != g) host->setGeometry(g);
        if (host->mask() != mask) mask.isEmpty() ? host->clearMask() : host->setMask(mask);
        if (host->isEnabled() != enabled) host->setEnabled(enabled);
        if (host->isVisibleTo(host->parentWidget()) != visible) host->setVisible(visible);
        return;
    }
    auto* plain = dynamic_cast<HostWindow*>(host);
    Qt::WindowFlags flags = (ex & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if (!(style & WS_CAPTION)) flags |= Qt::FramelessWindowHint;
    if (ex & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (ex & WS_EX_TRANSPARENT) flags |= Qt::WindowTransparentForInput;
    if (ex & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    if (host->windowFlags() != flags) {
        const bool wasVisible = host->isVisible();
        host->setWindowFlags(flags);  // hides the widget; shown again below
        if (plain) plain->appliedGeometry_ = QRect();
        if (wasVisible && !visible) host->hide();
    }
    // The owner's window keeps this one above it.
    if (owner) {
        host->winId();
        owner->window()->winId();
        QWindow* ownerWindow = owner->window()->windowHandle();
        if (host->windowHandle() && host->windowHandle()->transientParent() != ownerWindow)
            host->windowHandle()->setTransientParent(ownerWindow);
    }
    const QString title = QString::fromStdWString(name);
    if (!edit && host->windowTitle() != title) host->setWindowTitle(title);
    // A new icon is handed to the widget once.
    if (icon && host->isWindow()) {
        host->setWindowIcon(QIcon(QPixmap::fromImage(*static_cast<const QImage*>(icon.get()))));
        // Qt holds the icon now; the window record lets its copy go.
        std::lock_guard lock(LayerMutex());
        if (auto win = FindLocked(hwnd); win && win->icon == icon) win->icon.reset();
    }
    // The size limits the window answered to WM_GETMINMAXINFO bound the user's sizing.
    const QSize minSize(limits.minX, limits.minY);
    const QSize maxSize(limits.maxX > 0 ? limits.maxX : QWIDGETSIZE_MAX, limits.maxY > 0 ? limits.maxY : QWIDGETSIZE_MAX);
    if (host->minimumSize() != minSize) host->setMinimumSize(minSize);
    if (host->maximumSize() != maxSize) host->setMaximumSize(maxSize);
    if (!plain || g != plain->appliedGeometry_) {
        if (plain) plain->appliedGeometry_ = g;
        host->setGeometry(g);
    }
    if (host->mask() != mask) mask.isEmpty() ? host->clearMask() : host->setMask(mask);
    const qreal opacity = ((ex & WS_EX_LAYERED) && (lwa & LWA_ALPHA)) ? alpha / 255.0 : 1.0;
    if (host->windowOpacity() != opacity) host->setWindowOpacity(opacity);
    if (host->isEnabled() != enabled && edit) host->setEnabled(enabled);
    host->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    if (!visible) {
        if (host->isVisible()) {
            host->hide();
            // A hidden window's backing store (window-sized, shared with the
            // display server) holds nothing anybody sees; Qt makes it anew at the
            // window's size when the window is shown and painted again.
            if (QBackingStore* store = host->backingStore()) store->resize(QSize(0, 0));
        }
    } else if (minimized) {
        if (!host->isMinimized()) host->showMinimized();
    } else if (maximized) {
        if (!host->isMaximized()) host->showMaximized();
    } else if (!host->isVisible() || host->isMinimized() || host->isMaximized()) {
        host->showNormal();
    }
}

void HostRepaint(HWND hwnd) {
    if (HostWindow* host = HostOf(hwnd)) host->update();
}

void HostRepaint(HWND hwnd, const RECT& area) {
    if (HostWindow* host = HostOf(hwnd))
        host->update(QRect(area.left, area.top, std::max(0L, static_cast<long>(area.right - area.left)),
                           std::max(0L, static_cast<long>(area.bottom - area.top))));
}

bool HostPresent(HWND hwnd, const std::uint32_t* pixels, int width, int height, int strideBytes, const RECT& area) {
    HostWindow* host = HostOf(hwnd);
    if (!host || !host->isWindow() || !host->isVisible() || host->presenting_.pixels) return false;
    const QRect r = QRect(area.left, area.top, area.right - area.left, area.bottom - area.top) &
                    QRect(0, 0, width, height);
    if (r.isEmpty()) return true;
    host->presenting_ = {pixels, width, height, strideBytes};
    host->repaint(r);
    host->presenting_ = {};
    return true;
}

std::vector<std::uint32_t> HostStorePixels(HWND hwnd, int* width, int* height) {
    HostWindow* host = HostOf(hwnd);
    QBackingStore* store = host && host->isWindow() ? host->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const QImage image = static_cast<QImage*>(device)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = std::min(image.width(), host->width()), h = std::min(image.height(), host->height());
    std::vector<std::uint32_t> out(static_cast<size_t>(std::max(0, w)) * std::max(0, h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(row, row + w, out.begin() + static_cast<long>(y) * w);
    }
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

void HostStartSystemMove(HWND hwnd) {
    if (HostWindow* host = HostOf(hwnd)) host->BeginCaptionDrag();
}

void HostActivate(HWND hwnd) {
    QWidget* host = HostWidget(hwnd);
    if (!host || !host->isVisible()) return;
    QWidget* top = host->window();
    if (!top->isActiveWindow()) top->activateWindow();
    // The keyboard goes to the window itself or to one of its text fields.
    if (host != top || (top->focusWidget() && top->focusWidget() != top)) host->setFocus(Qt::OtherFocusReason);
}

void HostSetCursor(HWND hwnd, std::uintptr_t id) {
    QWidget* host = HostWidget(hwnd);
    if (!host) return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    case IDC_HELP: shape = Qt::WhatsThisCursor; break;
    default: break;
    }
    host->setCursor(QCursor(shape));
}

RECT HostWorkArea(POINT p) {
    if (HostIsQtThread()) {
        QScreen* s = QGuiApplication::screenAt(QPoint(p.x, p.y));
        if (!s) s = QGuiApplication::primaryScreen();
        if (s) {
            const QRect a = s->availableGeometry();
            return RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
        }
    }
    return RECT{0, 0, 1920, 1080};
}

POINT HostCursorPos() {
    if (!HostIsQtThread()) return POINT{};
    const QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

UINT HostDoubleClickTime() {
    if (!HostIsQtThread()) return 500;
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void HostSetTip(HWND owner, const std::wstring& text, bool active) {
    HostWindow* host = HostOf(owner);
    if (!host) return;
    host->tipText_ = text;
    host->tipActive_ = active && !text.empty();
    if (!host->tipActive_) {
        if (host->tipTimer_) host->tipTimer_->stop();
        QToolTip::hideText();
    }
}

void HostRelayTip(const MSG& msg) {
    HostWindow* host = HostOf(msg.hwnd);
    if (!host) return;
    if (msg.message != WM_MOUSEMOVE) {
        if (host->tipTimer_) host->tipTimer_->stop();
        QToolTip::hideText();
        return;
    }
    if (!host->tipActive_) return;
    if (!host->tipTimer_) {
        host->tipTimer_ = new QTimer(host);
        host->tipTimer_->setSingleShot(true);
        QObject::connect(host->tipTimer_, &QTimer::timeout, host, [host] {
            if (host->tipActive_) QToolTip::showText(QCursor::pos(), QString::fromStdWString(host->tipText_));
        });
    }
    host->tipTimer_->start(500);
}

bool HostSavePng(const std::vector<std::uint32_t>& pixels, int w, int h, bool keepAlpha, const std::string& path) {
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
    QImage out = keepAlpha ? image.convertToFormat(QImage::Format_ARGB32) : image.convertToFormat(QImage::Format_RGB32);
    return out.save(QString::fromStdString(path), "PNG");
}

}  // namespace platform::detail

namespace platform {

std::vector<std::uint32_t> GrabWindowForTesting(HWND hwnd, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    QWidget* host = detail::HostWidget(hwnd);
    if (!host) return {};
    const QImage image = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> out(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(row, row + image.width(), out.begin() + static_cast<long>(y) * image.width());
    }
    if (width) *width = image.width();
    if (height) *height = image.height();
    return out;
}

}  // namespace platform

namespace platform::detail {

std::shared_ptr<void> HostLoadIcon(const std::wstring& path) {
    QImage image(QString::fromStdWString(path));
    if (image.isNull()) return nullptr;
    // Task bars and switchers show icons of 128 pixels at most; a larger picture
    // would only be kept (by Qt and by the X server) at its full size.
    constexpr int kLargest = 128;
    if (image.width() > kLargest || image.height() > kLargest)
        image = image.scaled(kLargest, kLargest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return std::make_shared<QImage>(std::move(image));
}

}  // namespace platform::detail
