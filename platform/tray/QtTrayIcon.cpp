// The notification-area icon over QSystemTrayIcon.
//
// Qt decides once per process between a StatusNotifierItem (when a watcher is on
// the session bus) and the XEmbed tray (the owner of _NET_SYSTEM_TRAY_S<screen>).
// It docks an XEmbed icon only if a tray exists when the icon is shown, and it
// registers a StatusNotifierItem only with the watcher of that moment; so when a
// host appears later the icon is shown afresh here. Qt tells of a new tray only
// through its private native interface, so the host is looked for every second
// instead (a selection-owner query, or one call on the session bus).
#include "platform/tray/TrayIcon.h"

#include <QApplication>
#include <QCursor>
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

// How often the host is looked for.
constexpr int kLookMs = 1000;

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
        available_ = QSystemTrayIcon::isSystemTrayAvailable();

        look_ = new QTimer;
        look_->setInterval(kLookMs);
        QObject::connect(look_, &QTimer::timeout, look_, [this] { Look(); });
        look_->start();
    }

    ~QtTrayIcon() override {
        *alive_ = false;
        delete menu_.data();
        delete look_;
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
