// KeyboardDlg: the program's main window and its controller.
//
// The window (an MDialog, 1280 x 720, borderless) carries the frame and the six
// pages that hang on the main tab control; the controller part owns the device
// state (ControllerModel), the device task queue, the worker thread (CThreadBasic
// running the worker pass over EngineTasks), the device list and layout
// (DeviceDescription), and the profile operations (ProfileController). Device
// notifications, messages from other processes and the controls' notifications
// all end here and are routed by control id.
//
// Ownership: the controls belong to the window's lists (the toolkit frees them);
// `controls_` only finds them by id. The controller owns its engines, which use
// the process-wide HID device manager and profile store.
//
// Threads: everything runs on the window's thread except the worker pass. What
// the worker asks of the window (disable/enable, end the wait dialog, the mode
// detection's changes, the page refreshes) is carried over to the window's thread
// and waited for; nothing is held while that runs. The worker is stopped before
// the controller's members go.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MDialog.h"
#include "MPanel.h"
#include "app/CThreadBasic.h"
#include "app/ControllerModel.h"
#include "app/DeviceDiscovery.h"
#include "app/DeviceTaskQueue.h"
#include "config/DeviceDescription.h"

namespace keyloft {

class CustomKeyDlg;
namespace platform {
class TrayIcon;
}

class EngineTasks;
class KeyEventSource;
class HidDeviceManager;
class HidReleaseNumbers;
class UpdateService;
class LightingSender;
struct PageSide;
class ProfileController;
class ProfileStore;
class WaitDlg;

using TesselUI::BOOL;
using TesselUI::LPARAM;
using TesselUI::LRESULT;
using TesselUI::UINT;
using TesselUI::WPARAM;

// Window messages of the main window besides the system's (numbers are a contract
// with other processes and the tray, so they are kept as they are).
inline constexpr UINT kMsgKeySoftwareFunction = 0x444;
inline constexpr UINT kMsgKeyboardHook = 0x676;
inline constexpr UINT kMsgTrayCallback = 0x69A;
inline constexpr UINT kMsgQuit = 0x69B;
inline constexpr WPARAM kQuitCode = 610;
inline constexpr UINT kMsgKeyMenuChoice = 0x721;
inline constexpr UINT kMsgProfileCommand = 0x722;
inline constexpr UINT kMsgMacroMenuChoice = 0x723;
inline constexpr UINT kMsgReloadTexts = 0x7E6;

// The device-change message: an HID interface arrived (kDeviceArrival) or was
// removed (kDeviceRemoveComplete); lParam points to the interface broadcast for
// the length of the call (so it is sent, never posted).
inline constexpr UINT kMsgDeviceChange = 0x0219;
inline constexpr WPARAM kDeviceArrival = 0x8000;
inline constexpr WPARAM kDeviceRemoveComplete = 0x8004;
inline constexpr int kDeviceTypeInterface = 5;
struct DeviceInterfaceBroadcast {
    int deviceType = kDeviceTypeInterface;
    std::string name;  // the interface's Windows-style name
};

// Commands of the key menu (the keyboard view's right click).
inline constexpr int kKeyMenuDefault = 606;
inline constexpr int kKeyMenuDisable = 607;
inline constexpr int kKeyMenuMacro = 608;
inline constexpr int kKeyMenuShortcut = 609;

// Main tab item ids (the settings item is 5: no item has id 4).
enum MainTabItem : int { kTabHome = 0, kTabKeys = 1, kTabMacros = 2, kTabLighting = 3, kTabSettings = 5 };

class KeyboardDlg : public TesselUI::MDialog, public CThreadBasic {
public:
    KeyboardDlg();
    ~KeyboardDlg() override;

    // --- MDialog -------------------------------------------------------------
    LRESULT OnWindowMessage(UINT msg, WPARAM w, LPARAM l) override;
    BOOL OnInitDialog() override;
    void InitUI(TesselUI::CRect client) override;
    void UISize(TesselUI::CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    LRESULT OnLButtonDown(UINT flags, TesselUI::CPoint point) override;
    void OnTimer(UINT) override {}

    // Stops the worker (at most 1000 ms) and removes the tray icon.
    virtual void StopWorker();
    // What the program ends with: 0, or the code an update asked for.
    int ExitCode() const { return exitCode_; }
    // How the program's start shows the window: normally, or when started at
    // log-on hidden in the notification area (minimised where there is none).
    int StartShowCommand(bool autostarted);

    // --- Pages -----------------------------------------------------------------
    void ApplyLanguageTexts();
    void OnTabChanged(int position);

    // The control with this id, or null.
    TesselUI::MControl* Control(int id) const;
    template <typename T>
    T* Get(int id) const { return dynamic_cast<T*>(Control(id)); }

    // --- Controller state (UI thread) ------------------------------------------
    ControllerModel& Model() { return model_; }
    DeviceTaskQueue& Queue() { return queue_; }
    const DeviceDescription& Description() const { return description_; }
    ProfileController* Profiles() { return profiles_.get(); }
    bool KeyboardPresent() const { return model_.worker.keyboardPresent.load(); }
    int CurrentPage() const { return model_.worker.currentPage.load(); }

    // Appends a device task and shows a fresh wait dialog for it.
    void QueueTaskWithWait(int code);

    // Whether device arrivals and removals are watched through udev (the
    // default). Without it, or when the watcher cannot start, the worker looks
    // at the HID interfaces every 2 s instead. Before Create.
    void UseDeviceNotifications(bool use) { useNotifier_ = use; }
    // True when the 2 s look-out stands in for the device watcher.
    bool LookingOutForDevices() const { return lookout_.load(); }

    // The demo: the program on the virtual keyboard with a data folder of its
    // own; the window says so and offers no demo of its own. Before Create.
    void SetDemo(bool demo) { demo_ = demo; }
    bool IsDemo() const { return demo_; }

    // Why no keyboard answers, as the home page explains it.
    enum class Diagnosis { None, NoPermission, NotLinked };
    Diagnosis HomeDiagnosis() const { return diagnosis_; }

    // What a Wayland session keeps from the program's X11 windows; the page that
    // needs it says so, once a run (KeyboardDlgHome.cpp).
    enum class SessionLimit { RecordingKeys = 0, ScreenColours = 1, TypingText = 2 };
    void NoteSessionLimit(SessionLimit limit);

    // The skinned dialogs of the shell, supplied from outside the window so that
    // they can be swapped for tests: a message box of two language texts (answers
    // 0, 1 or 2; 2 = declined) and the wait dialog (show a new one, end the shown
    // one). Without a message box every question counts as declined.
    // The key menu opens at a screen point with its rows; the choice comes back
    // as kMsgKeyMenuChoice with the command in lParam.
    struct KeyMenuRow {
        int command;
        std::wstring title;
    };
    struct Dialogs {
        std::function<int(int titleText, int messageText, int style)> messageBox;
        std::function<void()> showWait;
        std::function<void()> endWait;
        std::function<void()> closePopups;
        std::function<void(TesselUI::CPoint at, const std::vector<KeyMenuRow>& rows)> keyMenu;
        // Starts a downloaded installer or tool (empty: the desktop's "open").
        std::function<bool(const std::wstring& path)> openProgram;
        // Starts this program again in demo mode (empty: itself with --demo).
        std::function<bool()> startDemo;
        // The desktop's open (save false) or save dialog with one filter; the
        // chosen path, empty when cancelled.
        std::function<std::wstring(bool save, const std::wstring& filterCaption, const std::wstring& pattern)>
            fileDialog;
        // Runs the custom key dialog modally over the window; its result (1 = stored).
        std::function<int(CustomKeyDlg& dialog)> customKey;
        // The macro list's popup menu; the choice comes back as kMsgMacroMenuChoice.
        std::function<void(TesselUI::CPoint at, const std::vector<KeyMenuRow>& rows)> macroMenu;
        // Where a recording's keys come from (empty: the keyboard grab). `ended`
        // is to be called on the window's thread if the source stops by itself.
        std::function<std::unique_ptr<KeyEventSource>(std::function<void()> ended)> keySource;
        // The close prompt (answers 1 when its choice was applied) and the
        // notification-area icon (empty: the real ones).
        std::function<int(bool noTray)> closePrompt;
        std::function<std::unique_ptr<platform::TrayIcon>()> makeTray;
    };
    void SetDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }

    // Whether the macro page is recording (the keyboard is taken).
    bool MacroRecording() const;

private:
    class WindowSide;
    class Hooks;
    class Discovery;
    class ProfileSide;
    class DescriptionHost;
    class KeyPage;
    class UpdateSide;
    class MacroSide;
    class ExchangeSide;
    class TraySide;
    class LightingSide;  // the lighting and light box pages (KeyboardDlgLighting.*)

    // Worker (CThreadBasic).
    void ThreadBody() override;
    void WaitBetweenPasses(int intervalMs) override;
    void WakeWorker() override;

    // Building, per page.
    void BuildFrame();
    void BuildHome();
    void BuildKeysPage();
    void BuildMacroPage();
    void BuildLightingPage(int base, bool lightBox);
    void BuildSettingsPage();
    void PlaceKeysPage(int w, int h);
    void PlaceMacroPage(int w, int h);
    void PlaceLightingPage(int base, int w, int h);
    void PlaceSettingsPage(int w, int h);
    void ApplyLightingTexts(int base);
    TesselUI::MControl* Make(TesselUI::MPanel* page, const wchar_t* className, int id, const wchar_t* title = L"");
    TesselUI::MControl* MakeArea(TesselUI::MPanel* page, const wchar_t* className, int id);
    // How the page tables (app/PageTable.h) reach page `pageId`'s controls.
    PageSide Side(int pageId, std::wstring groupPrefix = {}, std::function<int(int)> ids = {});
    void Place(int id, TesselUI::CRect rect);

    // Routing.
    void UpdateCloseTooltip();
    int CloseTooltipText();
    void ReportFirstFrame();
    void ResetWindowSettings();
    void ShowLayer(int layer);
    std::string AutostartPath() const;
    bool AutostartEnabled() const;
    // Key assignment page.
    void ShowKeyAssignments();
    void OnKeySelected();
    void MarkSelectedKeyFunction();
    void OnKeyContextMenu();
    void ShowKeyMenu(TesselUI::CPoint at, const std::vector<KeyMenuRow>& rows);
    void OnKeyMenuCommand(int command);
    void OnFunctionPicked();
    void OnKeySoftwareFunction(int otherDataId);
    // The custom key dialog for the selected key (kind 3 or 7), then the upload.
    void OpenCustomKeyDialog(int mode);
    // A popup menu of rows at a screen point whose choice comes back as `message`.
    void ShowPopupMenu(TesselUI::CPoint at, const std::vector<KeyMenuRow>& rows, UINT message);
    // Online update.
    void ApplyUpdateSettings();
    void OnUpgradeButton(int id);
    // Where later feature work shows the store's data on the pages.
    void ShowLightingSettings();
    void RefillLightModes(bool lightBox);
    void SelectLightMode();
    void LeaveLightingPage();
    // After every layout load: the lighting's light positions and key grid.
    void OnLayoutLoaded();
    void RefreshMacroPage();
    void OnDeviceChosen();
    void OnLanguageChosen();
    void OnRestoreDefaults();
    void OnProfileCommand(LPARAM command);
    void OnDeviceChange(bool arrival, const std::string& interfaceName);
    void ShowLayerButtons(int layer);
    void RescanAndDetect(int code);
    // The home page's help (KeyboardDlgHome.cpp).
    Diagnosis Diagnose();
    void BuildHomeHelp(TesselUI::MPanel* home);
    void PlaceHomeHelp(int w, int h);
    void ShowHomeHelp(Diagnosis diagnosis);
    void ApplyDemoTitle();
    bool StartDemo();

    // Runs `fn` on the window's thread and waits (at once when already there).
    void OnWindowThread(const std::function<void()>& fn);
    // What a task queued now works on (the queue's context source): on the
    // window's thread the current state, which it also publishes; elsewhere what
    // the window's thread published last.
    TaskContext TaskSnapshot();
    // Worker: without device notifications, compares the plugged interfaces with
    // the last look and queues an arrival or removal when they changed.
    void LookOutForDevices();

    std::map<int, TesselUI::MControl*> controls_;
    ControllerModel model_;
    DeviceTaskQueue queue_;
    std::vector<ModeSlot> modes_;
    DeviceDescription description_;
    DiscoveryState discovery_;
    HidDeviceManager& hid_;
    ProfileStore& store_;
    std::unique_ptr<WindowSide> windowSide_;
    std::unique_ptr<Hooks> hooks_;
    std::unique_ptr<Discovery> discoveryView_;
    std::unique_ptr<ProfileSide> profileSide_;
    std::unique_ptr<DescriptionHost> descriptionHost_;
    std::unique_ptr<KeyPage> keyPage_;
    std::unique_ptr<UpdateSide> updateSide_;
    std::unique_ptr<MacroSide> macroSide_;
    std::unique_ptr<ExchangeSide> exchangeSide_;
    std::unique_ptr<TraySide> traySide_;
    std::unique_ptr<HidReleaseNumbers> releases_;
    std::unique_ptr<UpdateService> update_;
    std::unique_ptr<LightingSender> lighting_;
    std::unique_ptr<EngineTasks> engine_;
    std::unique_ptr<ProfileController> profiles_;
    std::unique_ptr<LightingSide> lightingSide_;
    struct Notifier;  // the device-change watcher
    std::unique_ptr<Notifier> notifier_;
    Dialogs dialogs_;
    std::wstring modelName_;
    int closeBehaviour_ = 0;   // exit_mode: 2 hides to the tray, else asks / quits
    int macroEventLimit_ = 0;
    WaitDlg* wait_ = nullptr;  // the wait dialog shown, window thread only
    bool built_ = false;
    bool firstFramePainted_ = false;
    int exitCode_ = 0;
    bool workerStopped_ = false;
    std::thread::id windowThread_;
    bool useNotifier_ = true;
    std::atomic<bool> lookout_{false};
    // Worker only: the look-out's last answer (-1 before the first look) and when
    // the next look is due (steady clock, ms).
    int lookoutSaw_ = -1;
    std::int64_t nextLookoutMs_ = 0;
    bool demo_ = false;
    bool sessionLimitTold_[3] = {false, false, false};
    Diagnosis diagnosis_ = Diagnosis::None;  // window thread
    std::int64_t passStartedMs_ = 0;  // worker only: when the last pass began (steady clock)
};

}  // namespace keyloft
