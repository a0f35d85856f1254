// The notification-area icon over QSystemTrayIcon.
//
// Qt decides once per process between a StatusNotifierItem (when a watcher is on
// the session bus) and the XEmbed tray (the owner of _NET_SYSTEM_TRAY_S<screen>).
// It docks an XEmbed icon only if a tray exists when the icon is shown, and it
// registers a StatusNotifierItem only with the watcher of that moment; so when a
// host appears later the icon is shown afresh here. The host is looked for when
// something tells of a change: Qt's tray tracker (a new tray's MANAGER message
// or the old tray's end, told through the platform's native interface object)
// or the session bus (the watcher's name changing hands); and, for a desktop
// that tells of neither, once every 15 s.
#include "platform/tray/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/draw/QtApplication.h"
#include "platform/window/Window.h"

namespace keyloft::platform {

namespace W = ::platform;

namespace {

// How often the host is looked for without being told of a change.
constexpr int kLookMs = 15000;
constexpr int kWatchBusAfterMs = 2000;

// The platform's native interface as the QObject it is (its class derives from
// QObject alone, and its header is not public), when it has the tray signal.
QObject* TrayTellingInterface() {
    auto* object = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (!object || object->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") < 0) return nullptr;
    return object;
}

W::LPARAM MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger: return W::WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick: return W::WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context: return W::WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick: return 0x0207;  // middle press
    default: return 0;
    }
}

class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon(W::HWND owner, W::UINT callbackMessage) : owner_(owner), callback_(callbackMessage) {
        icon_ = new QSystemTrayIcon;
        QObject::connect(icon_, &QSystemTrayIcon::activated, icon_, [this](QSystemTrayIcon::ActivationReason r) {
            if (const W::LPARAM mouse = MouseMessageOf(r)) W::PostMessageW(owner_, callback_, 0, mouse);
        });
        // The first look also starts Qt's tray tracker, which then tells.
        available_ = QSystemTrayIcon::isSystemTrayAvailable();

        told_ = new QTimer;
        told_->setSingleShot(true);
        told_->setInterval(0);
        QObject::connect(told_, &QTimer::timeout, told_, [this] { Look(); });
        if (QObject* tracker = TrayTellingInterface())
            QObject::connect(tracker, SIGNAL(systemTrayWindowChanged(QScreen*)), told_, SLOT(start()));
        // The session bus is watched from a while after start-up on: a host
        // that comes in between is found by the first look from there.
        QTimer::singleShot(kWatchBusAfterMs, told_, [this] {
            watcher_ = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                               QDBusConnection::sessionBus(),
                                               QDBusServiceWatcher::WatchForOwnerChange);
            QObject::connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, told_, [this] { told_->start(); });
            told_->start();
        });

        look_ = new QTimer;
        look_->setInterval(kLookMs);
        QObject::connect(look_, &QTimer::timeout, look_, [this] { Look(); });
        look_->start();
    }

    ~QtTrayIcon() override {
        *alive_ = false;
        delete menu_.data();
        delete look_;
        delete watcher_;
        delete told_;
        icon_->hide();
        delete icon_;
    }

    bool HostAvailable() override {
        Look();
        return available_;
    }

    bool Add(const std::wstring& pictureFile, const std::wstring& tip) override {
        QIcon picture(QString::fromStdWString(pictureFile));
        if (picture.isNull() || picture.availableSizes().isEmpty()) return false;
        icon_->setIcon(picture);
        icon_->setToolTip(QString::fromStdWString(tip));
        tip_ = tip;
        wanted_ = true;
        Look();
        // Without a host Qt would only complain; the icon waits for one.
        if (available_) icon_->show();
        return available_;
    }

    void Remove() override {
        wanted_ = false;
        icon_->hide();
    }

    bool Added() const override { return wanted_; }

    void SetTip(const std::wstring& tip) override {
        if (tip == tip_) return;
        tip_ = tip;
        icon_->setToolTip(QString::fromStdWString(tip));
    }

    std::wstring Tip() const override { return tip_; }

    void PopupMenu(const std::vector<MenuRow>& rows) override {
        delete menu_.data();
        auto* menu = new QMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const MenuRow& row : rows) {
            QAction* action = menu->addAction(QString::fromStdWString(row.text));
            const int command = row.command;
            W::HWND owner = owner_;
            QObject::connect(action, &QAction::triggered, menu, [owner, command] {
                W::PostMessageW(owner, W::WM_COMMAND, static_cast<W::WPARAM>(command), 0);
            });
        }
        menu_ = menu;
        menu->popup(QCursor::pos());
    }

    void SetHostChangedHandler(std::function<void(bool)> handler) override { handler_ = std::move(handler); }

private:
    // Looks at the host; a change shows the wanted icon afresh (or takes it
    // down) and is told to the handler.
    void Look() {
        const bool now = QSystemTrayIcon::isSystemTrayAvailable();
        if (now == available_) return;
        available_ = now;
        if (wanted_) {
            icon_->hide();
            if (now) icon_->show();
        }
        if (handler_) {
            std::shared_ptr<bool> alive = alive_;
            std::function<void(bool)> handler = handler_;
            W::PostWindowTask(owner_, [alive, handler, now] {
                if (*alive) handler(now);
            });
        }
    }

    W::HWND owner_;
    W::UINT callback_;
    QSystemTrayIcon* icon_ = nullptr;
    QTimer* look_ = nullptr;
    QTimer* told_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    QPointer<QMenu> menu_;
    std::wstring tip_;
    bool wanted_ = false;
    bool available_ = false;
    std::function<void(bool)> handler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<TrayIcon> CreateDesktopTrayIcon(W::HWND owner, W::UINT callbackMessage) {
    if (!::platform::draw::EnsureQtApplication()) return nullptr;
    return std::make_unique<QtTrayIcon>(owner, callbackMessage);
}

}  // namespace keyloft::platform
