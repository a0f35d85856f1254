// A stand-in for the desktop's notification area, for the window tests: it can
// have a host or not (and lose or regain it, telling the window as the real one
// does), refuses a picture file that does not exist, and records the icon's
// life, every tip it was given and every menu it was asked to show.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/tray/TrayIcon.h"

namespace keyloft_window_test {

class FakeTray final : public keyloft::platform::TrayIcon {
public:
    struct Record {
        bool hostAvailable = true;
        bool added = false;
        int adds = 0;
        int removes = 0;
        std::wstring picture;
        std::vector<std::wstring> tips;  // every tip, in order
        std::vector<std::vector<MenuRow>> menus;
        std::function<void(bool)> hostChanged;
    };
    // The record outlives the icon, which the window destroys with itself.
    explicit FakeTray(Record& record) : r_(record) {}
    ~FakeTray() override { r_.hostChanged = nullptr; }

    bool HostAvailable() override { return r_.hostAvailable; }
    bool Add(const std::wstring& picture, const std::wstring& tip) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(picture), ec)) return false;
        r_.picture = picture;
        r_.added = true;
        ++r_.adds;
        r_.tips.push_back(tip);
        return r_.hostAvailable;
    }
    void Remove() override {
        r_.added = false;
        ++r_.removes;
    }
    bool Added() const override { return r_.added; }
    void SetTip(const std::wstring& tip) override {
        if (!r_.tips.empty() && r_.tips.back() == tip) return;
        r_.tips.push_back(tip);
    }
    std::wstring Tip() const override { return r_.tips.empty() ? std::wstring() : r_.tips.back(); }
    void PopupMenu(const std::vector<MenuRow>& rows) override { r_.menus.push_back(rows); }
    void SetHostChangedHandler(std::function<void(bool)> handler) override { r_.hostChanged = std::move(handler); }

private:
    Record& r_;
};

// The host comes or goes, told to the window as the real tray tells it.
inline void SetHost(FakeTray::Record& tray, bool available) {
    tray.hostAvailable = available;
    if (tray.hostChanged) tray.hostChanged(available);
}

}  // namespace keyloft_window_test
