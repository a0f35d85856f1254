// The main window as a user meets it, for the window tests: the real data files
// beside the built program, a fresh per-user folder, the virtual keyboard under the
// device manager (or nothing plugged), the real worker thread. The message box and
// the wait dialog are replaced by recorders so that nothing waits for a person.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DListBox.h"
#include "MComboBox.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "Manager.h"
#include "app/ClosePopups.h"
#include "app/KeyboardDlg.h"
#include "app/ProfileController.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "devicesim/Simulator.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"
#include "tesselui/Fixtures.h"

namespace keyloft_window_test {

using namespace keyloft;
using TesselUI::CRect;
using tesseltest::PumpUntil;

namespace W = ::platform;

inline std::wstring T(int number) { return GetLanguageText(kDialogSection, number); }

// A private $XDG_DATA_HOME / $XDG_CONFIG_HOME / $XDG_RUNTIME_DIR for one test.
class UserFolders {
public:
    UserFolders() {
        static std::atomic<int> serial{0};
        root_ = std::filesystem::temp_directory_path() /
                ("keyloft-window-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        for (const char* sub : {"data", "config", "run"}) std::filesystem::create_directories(root_ / sub);
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    }
    ~UserFolders() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The program as built: its folder with the data beside it, its name from the
// shipped configuration, English texts.
inline void UseBuiltProgram() {
    const std::string runtime = KEYLOFT_RUNTIME_DIR;
    TesselUI::Manager::SetProgramDir(TesselUI::CString(std::wstring(runtime.begin(), runtime.end())));
    SetProgramDirectory(runtime);
    TesselUI::Manager::SetDeviceName(L"Keyloft");
    SetSoftwareName(L"Keyloft");
    SetCurrentLanguageId(1033);
}

// A program folder in `folder` with the built program's data, but a device list
// and settings file (config.xml) changed by `edit`; the tests then run from it.
// False when the built folder's config.xml could not be read.
inline bool UseProgramWithConfig(const std::filesystem::path& folder, const std::function<void(std::string&)>& edit) {
    namespace fs = std::filesystem;
    const fs::path runtime = KEYLOFT_RUNTIME_DIR;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(runtime))
        if (entry.path().filename() != "config.xml") fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ifstream in(runtime / "config.xml");
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    edit(text);
    std::ofstream(folder / "config.xml") << text;
    TesselUI::Manager::SetProgramDir(TesselUI::CString((folder.wstring() + L"/").c_str()));
    SetProgramDirectory(folder.string() + "/");
    return true;
}

inline void LeaveBuiltProgram() {
    ProfileStore::Instance().Close();
    SetProgramDirectory("");
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { UseBuiltProgram(); }
    void TearDown() override {
        dialog.reset();
        LeaveBuiltProgram();
    }

    // Opens the main window as the program does, with recording dialogs.
    void Open() {
        dialog = std::make_unique<KeyboardDlg>();
        KeyboardDlg::Dialogs d;
        d.messageBox = [this](int title, int message, int) {
            boxes.push_back({title, message});
            return answer;
        };
        // Whether a wait dialog is up: showing one replaces the one shown, the
        // worker's end and the pop-up sweep close it.
        d.showWait = [this] {
            ++waitsShown;
            waitOpen = true;
        };
        d.endWait = [this] {
            ++waitsEnded;
            waitOpen = false;
        };
        d.closePopups = [this] {
            ++popupSweeps;
            waitOpen = false;
        };
        d.keyMenu = [this](TesselUI::CPoint, const std::vector<KeyboardDlg::KeyMenuRow>& rows) {
            menus.push_back(rows);
        };
        d.openProgram = [this](const std::wstring& path) {
            programsOpened.push_back(path);
            return true;
        };
        d.startDemo = [this] {
            ++demosStarted;
            return true;
        };
        if (adjustDialogs) adjustDialogs(d);
        dialog->SetDialogs(d);
        dialog->UseDeviceNotifications(deviceNotifications);
        dialog->SetDemo(demo);
        ASSERT_NE(dialog->Create(nullptr, L"Keyloft",
                                 W::WS_POPUP | W::WS_CLIPSIBLINGS | W::WS_CLIPCHILDREN | W::WS_MINIMIZEBOX, 0,
                                 CRect(0, 0, 1280, 720)),
                  nullptr);
        dialog->GetPaintManager().SetPaintPause(0);
        dialog->ShowWindow(W::SW_SHOWNA);
    }

    // Opens the window on the virtual keyboard and waits until the key page is
    // shown with the three first-run profiles and nothing is queued. The dialog
    // recorders count from then on.
    void OpenOnKeysPage() {
        Open();
        ASSERT_TRUE(PumpUntil([&] { return Tabs() && Tabs()->GetSelectItem() == 1 && Idle() && ProfileList() &&
                                           ProfileList()->GetItemCount() == 3; },
                              60000));
        boxes.clear();
        menus.clear();
        waitsShown = waitsEnded = popupSweeps = 0;
        waitOpen = false;
    }

    // Runs `action` on the window's thread as a user action runs (it may show the
    // real wait dialog modally) and answers whether it came back by itself within
    // `ms`. If not, the open pop-ups are closed to free the test and the answer is
    // false, so a dialog that nothing ends fails the test instead of hanging it.
    bool ComesBack(const std::function<void()>& action, int ms) {
        std::atomic<bool> returned{false}, rescued{false};
        const W::HWND hwnd = dialog->GetSafeHwnd();
        W::PostWindowTask(hwnd, [&] {
            action();
            returned = true;
        });
        std::thread watchdog([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!returned && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (returned) return;
            rescued = true;
            W::PostWindowTask(hwnd, [] { ClosePopups(); });
        });
        PumpUntil([&] { return returned.load(); }, ms + 10000);
        watchdog.join();
        return returned && !rescued;
    }

    // An HID interface arrived or left, as the device watcher reports it.
    void DeviceChange(bool arrival, const std::string& name) {
        DeviceInterfaceBroadcast broadcast{kDeviceTypeInterface, name};
        W::SendMessageW(dialog->GetSafeHwnd(), kMsgDeviceChange, arrival ? kDeviceArrival : kDeviceRemoveComplete,
                        reinterpret_cast<W::LPARAM>(&broadcast));
    }

    TesselUI::MTabCtrl* Tabs() { return dialog->Get<TesselUI::MTabCtrl>(49); }
    TesselUI::DListBox* ProfileList() { return dialog->Get<TesselUI::DListBox>(67); }
    std::wstring TitleOf(int id) {
        auto* f = dynamic_cast<TesselUI::MControlFont*>(dialog->Control(id));
        return f ? std::wstring(f->GetTitle()) : L"<none>";
    }
    bool Idle() { return dialog->Queue().Empty(); }

    void SavePage(const std::string& name) {
        dialog->GetPaintManager().Invalidate();
        W::UpdateWindow(dialog->GetSafeHwnd());
        EXPECT_TRUE(W::SaveWindowImage(dialog->GetSafeHwnd(), "app-window-" + name + ".png")) << name;
    }

    // Switches the language as the language box does.
    void ChooseLanguage(int id) {
        auto* box = dialog->Get<TesselUI::MComboBox>(273);
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->SelectData(id), 0);
        dialog->OnMessage(273, TesselUI::kNotifyClick, 0, 0);
        ASSERT_EQ(CurrentLanguageId(), id);
    }

    // The session as the program tells it: Wayland (a display name set) or X11.
    static void SetWaylandSession(bool wayland) {
        if (wayland) setenv("WAYLAND_DISPLAY", "wayland-keyloft-test", 1);
        else unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
    }
    // The message boxes shown so far, as (title, message) text numbers.
    std::vector<std::pair<int, int>> Told() const {
        std::vector<std::pair<int, int>> told;
        for (const Box& b : boxes) told.emplace_back(b.title, b.message);
        return told;
    }

    UserFolders folders;
    std::unique_ptr<KeyboardDlg> dialog;
    bool deviceNotifications = true;  // false: as where no udev monitor can start
    bool demo = false;                // the window of `keyloft --demo`
    struct Box {
        int title, message;
    };
    std::vector<Box> boxes;
    int answer = 1;
    int waitsShown = 0;
    int waitsEnded = 0;
    bool waitOpen = false;
    int popupSweeps = 0;
    std::vector<std::vector<KeyboardDlg::KeyMenuRow>> menus;  // key menus opened
    std::vector<std::wstring> programsOpened;                 // installers started
    int demosStarted = 0;
    // Changes the dialogs of the next Open (a stand-in tray, a prompt, the
    // recording's key source).
    std::function<void(KeyboardDlg::Dialogs&)> adjustDialogs;
};

}  // namespace keyloft_window_test
