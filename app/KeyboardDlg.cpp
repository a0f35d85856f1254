// The controller side of the main window: start-up, the worker, the views that
// the discovery, the engines and the profile operations talk to, and the routing
// of window messages and control notifications.
#include "app/KeyboardDlg.h"
#include "app/StartupTrace.h"
#include "app/KeyboardDlgExchange.h"
#include "app/KeyboardDlgKeyPage.h"
#include "app/KeyboardDlgMacroPage.h"
#include "app/KeyboardDlgTray.h"
#include "app/KeyboardDlgLighting.h"
#include "app/KeyboardDlgUpdate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// The dialog headers name the window layer as "platform::", so they come before
// the headers of keyloft::platform.
#include "app/CUIMessageBox.h"
#include "app/WaitDlg.h"

#include "CDeviceCtrl.h"
#include "CImageButton.h"
#include "DListBox.h"
#include "KeyLayerButton.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "Manager.h"
#include "BatteryCtrl.h"
#include "CCheckButton.h"
#include "platform/window/Window.h"
#include "MPicture.h"
#include "app/AutostartEntry.h"
#include "app/ClosePopups.h"
#include "app/EngineTasks.h"
#include "app/ProfileController.h"
#include "app/WorkerPass.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/DeviceModelRegistration.h"
#include "config/LanguageText.h"
#include "config/Settings.h"
#include "device/HidDeviceManager.h"
#include "lighting/LightingSender.h"
#include "platform/devnotify/DeviceNotifier.h"
#include "platform/system/FileDialog.h"
#include "platform/system/Shell.h"
#include "store/ProfileStore.h"
#include "update/UpdateService.h"

namespace keyloft {

using namespace TesselUI;

namespace {

std::wstring DataDirectoryWide() { return Utf8ToWide(DataDirectory()); }

// With an interface of the keyboard open and nothing streaming, the worker looks
// for the keyboard's unasked status reports this often (they wait in the
// interface's queue meanwhile) and otherwise sleeps until a task or the next
// periodic status query.
constexpr std::int64_t kUnaskedReportCheckMs = 500;
// Without device notifications: how often the plugged interfaces are looked at.
constexpr std::int64_t kLookoutMs = 2000;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// --- What the worker asks of the window ------------------------------------------

class KeyboardDlg::WindowSide final : public WorkerWindow {
public:
    explicit WindowSide(KeyboardDlg& dlg) : dlg_(dlg) {}
    void EnableMainWindow(bool enable) override {
        dlg_.OnWindowThread([this, enable] { dlg_.EnableWindow(enable ? TRUE : FALSE); });
    }
    void EndWaitDialog() override {
        dlg_.OnWindowThread([this] {
            if (dlg_.dialogs_.endWait) dlg_.dialogs_.endWait();
        });
    }

private:
    KeyboardDlg& dlg_;
};

class KeyboardDlg::Hooks final : public EngineTaskHooks {
public:
    explicit Hooks(KeyboardDlg& dlg) : dlg_(dlg) {}
    void RescanAndDetect(int code) override { dlg_.RescanAndDetect(code); }
    void StartVisualizer() override {
        if (dlg_.lightingSide_) dlg_.lightingSide_->StartVisualizer();
    }
    void Relink(LinkState& link) override {
        dlg_.RescanAndDetect(2);
        link.connected = dlg_.model_.worker.connected.load();
        link.selector = dlg_.discovery_.framingSelector;
    }
    void RefreshMacroPage() override { dlg_.OnWindowThread([this] { dlg_.RefreshMacroPage(); }); }
    void RefreshProfilesAndSettings() override {
        dlg_.OnWindowThread([this] {
            if (dlg_.profiles_) dlg_.profiles_->Load();
        });
    }
    void RefreshLightingPages() override {
        dlg_.OnWindowThread([this] {
            dlg_.RefillLightModes(false);
            dlg_.RefillLightModes(true);
        });
    }
    void ShowBattery(int level) override {
        dlg_.OnWindowThread([this, level] {
            if (auto* b = dlg_.Get<BatteryCtrl>(46)) b->SetBatteryInfo(level, 0);
        });
    }
    void ReloadCurrentProfile() override { dlg_.OnWindowThread([this] { dlg_.ShowKeyAssignments(); }); }
    void ReloadAfterRestore() override {
        dlg_.OnWindowThread([this] {
            dlg_.RefreshMacroPage();
            if (dlg_.profiles_) dlg_.profiles_->Load();
            dlg_.RefillLightModes(false);
            dlg_.RefillLightModes(true);
        });
    }
    // The firmware tool belongs to the online update (later work).
    void StartFirmwareTool() override {}

private:
    KeyboardDlg& dlg_;
};

// The mode detection runs on the worker; each change it makes to the window is
// carried over and waited for, in the order the detection makes them.
class KeyboardDlg::Discovery final : public DiscoveryView {
public:
    explicit Discovery(KeyboardDlg& dlg) : dlg_(dlg) {}
    void ResetDeviceStates() override {
        Run([](KeyboardDlg& d) {
            if (auto* c = d.Get<CDeviceCtrl>(57)) c->ResetAllState();
        });
    }
    void SetDeviceState(int type) override {
        Run([type](KeyboardDlg& d) {
            if (auto* c = d.Get<CDeviceCtrl>(57)) c->SetDeviceState(type, 1);
        });
    }
    void ClosePopups() override {
        Run([](KeyboardDlg& d) {
            if (d.dialogs_.closePopups) d.dialogs_.closePopups();
        });
    }
    void SetStatusText(int textId) override {
        Run([textId](KeyboardDlg& d) {
            if (auto* t = d.Get<MText>(56)) t->SetTitle(GetLanguageText(kDialogSection, textId).c_str());
        });
    }
    void ShowAllPageTabs() override {
        Run([](KeyboardDlg& d) {
            if (auto* tabs = d.Get<MTabCtrl>(49))
                for (int i = 1; i <= 4; ++i) tabs->SetItemVisible(i, TRUE);
        });
    }
    void SelectTab(int position) override {
        Run([position](KeyboardDlg& d) {
            if (auto* tabs = d.Get<MTabCtrl>(49)) tabs->SetSelectItem(position);
        });
    }
    void SetVisible(int id, bool visible) override {
        Run([id, visible](KeyboardDlg& d) {
            if (MControl* c = d.Control(id)) c->SetVisible(visible ? TRUE : FALSE, TRUE);
        });
    }
    void SetImage(int id, const std::wstring& image) override {
        Run([id, image](KeyboardDlg& d) {
            if (auto* p = d.Get<MPicture>(id)) p->SetImage(image.c_str(), 1);
        });
    }
    void SetText(int id, int textId) override {
        Run([id, textId](KeyboardDlg& d) {
            if (auto* f = dynamic_cast<MControlFont*>(d.Control(id)))
                f->SetTitle(textId ? GetLanguageText(kDialogSection, textId).c_str() : L"");
        });
    }
    void SetFeatureFlags(int flags) override { dlg_.model_.featureFlags = flags; }
    void QueueTask(int code) override { dlg_.queue_.Append(code); }

private:
    template <typename F>
    void Run(F f) {
        dlg_.OnWindowThread([this, f] {
            f(dlg_);
            dlg_.GetPaintManager().Invalidate();
        });
    }
    KeyboardDlg& dlg_;
};

class KeyboardDlg::ProfileSide final : public ProfileView {
public:
    explicit ProfileSide(KeyboardDlg& dlg) : dlg_(dlg) {}
    DListBox* List() { return dlg_.Get<DListBox>(67); }
    void ClearProfileList() override {
        if (auto* l = List()) l->DeleteAllItems();
    }
    void AddProfileEntry(const std::wstring& text, int profileId) override {
        if (auto* l = List()) l->AddString(text.c_str(), static_cast<long>(profileId), 0);
    }
    void RemoveProfileEntry(int index) override {
        if (auto* l = List()) l->DeleteItem(index);
    }
    void SetProfileEntryText(int index, const std::wstring& text) override {
        if (auto* l = List()) l->ModifyItemString(index, text.c_str());
    }
    void SelectProfileEntry(int index) override {
        if (auto* l = List()) l->SetCurSel(index);
    }
    int ShowMessageBox(int title, int message, int style) override {
        if (!dlg_.dialogs_.messageBox) return kBoxDeclined;
        return dlg_.dialogs_.messageBox(title, message, style);
    }
    void ShowWaitDialog() override {
        if (dlg_.dialogs_.showWait) dlg_.dialogs_.showWait();
    }
    void ShowKeyAssignments() override { dlg_.ShowKeyAssignments(); }
    void ShowLightingSettings() override { dlg_.ShowLightingSettings(); }
    void EnableKeyboardView(bool enable) override {
        if (MControl* v = dlg_.Control(68)) v->SetEnabled(enable ? TRUE : FALSE);
    }
    void ShowLayer(int layer) override { dlg_.ShowLayerButtons(layer); }
    void ShowFnSwitch(int on) override {
        auto* off = dlg_.Get<KeyLayerButton>(71);
        auto* onButton = dlg_.Get<KeyLayerButton>(72);
        if (off) off->SetCheck(on ? FALSE : TRUE);
        if (onButton) onButton->SetCheck(on ? TRUE : FALSE);
    }
    void SelectSleepTime(int value) override {
        if (auto* b = dlg_.Get<MComboBox>(281)) b->SelectData(value);
    }
    void SelectKeyResponseTime(int value) override {
        if (auto* b = dlg_.Get<MComboBox>(283)) b->SelectData(value);
    }
    void ResetWindowSettings() override { dlg_.ResetWindowSettings(); }
    void LoadLayout(int deviceType) override;

private:
    KeyboardDlg& dlg_;
};

class KeyboardDlg::DescriptionHost final : public DeviceDescriptionHost {
public:
    explicit DescriptionHost(KeyboardDlg& dlg) : dlg_(dlg) {}
    void AddDevice(const std::wstring& name, int deviceType) override {
        if (auto* d = dlg_.Get<CDeviceCtrl>(57)) d->AddDevice(name.c_str(), 0, 0, deviceType, false);
    }
    void OpenModelStore(const std::wstring& modelName) override {
        dlg_.modelName_ = modelName;
        dlg_.store_.Close();
        if (!modelName.empty()) dlg_.store_.Open(DataDirectoryWide(), modelName);
    }
    // Kept for the record; the macro page takes its limit from the selected
    // model's device type (MaxMacroActions), which also covers the types this
    // call never names.
    void SetMacroEventLimit(int limit) override { dlg_.macroEventLimit_ = limit; }
    void SetTabVisible(int position, bool visible) override {
        if (auto* tabs = dlg_.Get<MTabCtrl>(49)) tabs->SetItemVisible(position, visible ? TRUE : FALSE);
    }
    void SetControlVisible(int id, bool visible) override {
        if (MControl* c = dlg_.Control(id)) c->SetVisible(visible ? TRUE : FALSE);
    }
    void SetSliderMaximum(int id, int maximum) override {
        if (auto* s = dlg_.Get<MSlider>(id)) s->SetMaxProgress(maximum);
    }
    void ClearKeyboardView(int id) override {
        if (auto* v = dlg_.Get<KeyboardCtrl>(id)) v->ClearItem();
    }
    void SetKeyboardPicture(int id, const KeyRect& place, const std::wstring& image, int width, int height) override {
        auto* v = dlg_.Get<KeyboardCtrl>(id);
        if (!v) return;
        v->SetRect(CRect(place.left, place.top, place.right, place.bottom));
        v->SetKeyboardImage(image.c_str());
        v->SetWidthAndHeight(width, height);
    }
    void AddKeyItem(int id, const LayoutKey& key) override {
        if (auto* v = dlg_.Get<KeyboardCtrl>(id))
            v->AddKeyItem(key.name.c_str(), key.description.c_str(), static_cast<DWORD>(key.code),
                          CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), L"");
    }

private:
    KeyboardDlg& dlg_;
};

void KeyboardDlg::ProfileSide::LoadLayout(int deviceType) {
    dlg_.description_.SelectModel(deviceType, *dlg_.descriptionHost_);
    dlg_.OnLayoutLoaded();
    // The firmware addresses come with the model's layout.
    dlg_.ApplyUpdateSettings();
}

struct KeyboardDlg::Notifier {
    platform::DeviceNotifier watcher;
};

// --- Life ------------------------------------------------------------------------

KeyboardDlg::KeyboardDlg() : hid_(HidDeviceManager::Instance()), store_(ProfileStore::Instance()) {
    windowThread_ = std::this_thread::get_id();
    queue_.SetContextSource([this] { return TaskSnapshot(); });
    windowSide_ = std::make_unique<WindowSide>(*this);
    hooks_ = std::make_unique<Hooks>(*this);
    discoveryView_ = std::make_unique<Discovery>(*this);
    profileSide_ = std::make_unique<ProfileSide>(*this);
    descriptionHost_ = std::make_unique<DescriptionHost>(*this);
    keyPage_ = std::make_unique<KeyPage>(*this);
    updateSide_ = std::make_unique<UpdateSide>(*this);
    macroSide_ = std::make_unique<MacroSide>(*this);
    exchangeSide_ = std::make_unique<ExchangeSide>(*this);
    traySide_ = std::make_unique<TraySide>(*this);
    closeBehaviour_ = ReadSettingValue(L"exit_mode");
    dialogs_.messageBox = [this](int title, int message, int style) {
        return ShowMessageBox(GetLanguageText(kDialogSection, message).c_str(), GetSafeHwnd(),
                              GetLanguageText(kDialogSection, title).c_str(), style);
    };
    // A new wait dialog replaces the one shown: the old one is ended and the new
    // one runs inside its loop until the worker ends it.
    dialogs_.showWait = [this] {
        if (wait_) wait_->DoOK();
        WaitDlg dialog;
        wait_ = &dialog;
        dialog.ShowOver(GetSafeHwnd());
        if (wait_ == &dialog) wait_ = nullptr;
    };
    dialogs_.endWait = [this] {
        if (wait_) wait_->DoOK();
    };
    dialogs_.closePopups = [] { ClosePopups(); };
    dialogs_.keyMenu = [this](CPoint at, const std::vector<KeyMenuRow>& rows) { ShowKeyMenu(at, rows); };
    dialogs_.macroMenu = [this](CPoint at, const std::vector<KeyMenuRow>& rows) {
        ShowPopupMenu(at, rows, kMsgMacroMenuChoice);
    };
    dialogs_.fileDialog = [](bool save, const std::wstring& caption, const std::wstring& pattern) {
        platform::FileDialogRequest request;
        request.save = save;
        request.filterCaption = caption;
        request.pattern = pattern;
        return platform::ChooseFile(request);
    };
}

KeyboardDlg::~KeyboardDlg() {
    // A recording lets go of the keyboard before anything else goes.
    macroSide_.reset();
    // The window goes first: a worker pass waiting for this window's thread is
    // then released instead of waiting for a thread that is busy here.
    if (GetSafeHwnd()) DestroyWindow();
    StopWorker();
    // The pass may still be carrying a call over to this window; wait it out.
    JoinThread();
    if (notifier_) notifier_->watcher.Stop();
}

void KeyboardDlg::StopWorker() {
    if (workerStopped_) return;
    workerStopped_ = true;
    // A download in progress ends after its current chunk, an upload before its
    // next packet: the program ends at once, not when the keyboard has its keys.
    if (update_) update_->StopTransfer();
    if (engine_) engine_->Stop();
    StopThread(1000);
    if (traySide_) traySide_->RemoveIcon();
}

void KeyboardDlg::OnWindowThread(const std::function<void()>& fn) {
    HWND hwnd = GetSafeHwnd();
    if (!hwnd) return;
    ::platform::RunOnWindowThread(hwnd, fn);
}

BOOL KeyboardDlg::OnInitDialog() {
    StartupMark("window-created");
    MDialog::OnInitDialog();
    StartupMark("pages-built");
    // Nothing reads the painted frames back (the window's own pixels are on the
    // screen); keeping the last one would hold another window-sized bitmap.
    GetPaintManager().KeepLastFrame(FALSE);
    // The size message of the creation came before the controls existed.
    UISize(clientRect_);
    // Marks the window as this program's main window for a second start.
    ::platform::SetPropW(GetSafeHwnd(), Manager::GetDeviceName().c_str(), reinterpret_cast<void*>(1));
    SetWindowTextW(Manager::GetDeviceName().c_str());
    ApplyDemoTitle();
    // The program's picture for the task bar and the window switcher.
    ::platform::SetWindowIconFile(GetSafeHwnd(), std::wstring(MRender::SkinPath(L"logo_app_256.png")));
    traySide_->AddIcon();
    // Device list, software information and the layout of the program's own
    // keyboard; every mode is registered with the device manager.
    description_.Load(*descriptionHost_, [this](const ModeEntry& mode) {
        RegisterDeviceModel(hid_, mode);
        modes_.emplace_back(mode);
    });
    model_.keys.fnLayerDisabled = &description_.FnLayerDisabled();
    model_.keys.keyPositions = &description_.KeyIndexByCode();
    const SoftwareInfo& software = description_.Software();
    if (auto* version = Get<MText>(59)) version->SetTitle((L"Ver: " + software.version).c_str());
    if (auto* notice = Get<MText>(58)) notice->SetTitle(software.notice.c_str());
    StartupMark("layout-loaded");
    if (!store_.IsOpen() && !modelName_.empty()) store_.Open(DataDirectoryWide(), modelName_);
    StartupMark("store-open");

    lighting_ = std::make_unique<LightingSender>(hid_, store_);
    releases_ = std::make_unique<HidReleaseNumbers>(hid_);
    update_ = std::make_unique<UpdateService>(*updateSide_, *releases_);
    ApplyUpdateSettings();
    engine_ = std::make_unique<EngineTasks>(hid_, store_, *lighting_, model_, *hooks_, update_.get());
    profiles_ = std::make_unique<ProfileController>(store_, hid_, queue_, model_, *profileSide_);
    profiles_->SetLanguage(CurrentLanguageId(), GetLanguageText(kDialogSection, profile_text::kProfile));
    lightingSide_ = std::make_unique<LightingSide>(*this);
    OnLayoutLoaded();

    // Device arrival and removal (the stand-in for the device-change message):
    // the watcher thread hands each event to the window's thread.
    notifier_ = std::make_unique<Notifier>();
    HWND hwnd = GetSafeHwnd();
    const bool watching = useNotifier_ && notifier_->watcher.Start([hwnd](const platform::DeviceNotification& n) {
        if (n.interfaceName.empty()) return;
        const WPARAM event = n.arrival ? kDeviceArrival : kDeviceRemoveComplete;
        DeviceInterfaceBroadcast broadcast{kDeviceTypeInterface, n.interfaceName};
        ::platform::PostWindowTask(hwnd, [hwnd, event, broadcast] {
            ::platform::SendMessageW(hwnd, kMsgDeviceChange, event, reinterpret_cast<LPARAM>(&broadcast));
        });
    });
    if (!watching) {
        // Containers and sandboxes often have no udev monitor: without the
        // look-out a keyboard plugged in later would never be found.
        lookout_ = true;
        if (useNotifier_)
            std::fprintf(stderr, "keyloft: no device notifications (udev monitor unavailable); "
                                 "looking for the keyboard every %lld s\n",
                         static_cast<long long>(kLookoutMs / 1000));
    }

    RefreshMacroPage();
    SetMTimer(10);
    StartThread(16);
    queue_.Append(kTaskCheckSoftware);
    queue_.Append(kTaskStartup);
    StartupMark("window-ready");
    return TRUE;
}

// --- Worker ------------------------------------------------------------------------

void KeyboardDlg::ThreadBody() {
    passStartedMs_ = SteadyMs();
    if (engine_) RunWorkerPass(queue_, model_.worker, *windowSide_, *engine_);
}

void KeyboardDlg::WaitBetweenPasses(int intervalMs) {
    if (lookout_) LookOutForDevices();
    // A lighting stream needs a frame every pass: passes start one interval
    // apart, so the frames keep the interval's rate whatever a frame costs (a
    // late pass starts at once, without catching up on the ones it missed).
    if (WorkerIsStreaming(model_.worker) && queue_.Empty()) {
        const std::int64_t due = passStartedMs_ + intervalMs - SteadyMs();
        if (due > 0) CThreadBasic::WaitBetweenPasses(static_cast<int>(due));
        return;
    }
    // Tasks run one per pass, a whole interval apart.
    if (!queue_.Empty()) {
        CThreadBasic::WaitBetweenPasses(intervalMs);
        return;
    }
    // Otherwise sleep until a task comes, or the next look for the keyboard's
    // unasked reports or its periodic status query is due (whenever an
    // interface is open, linked or not), or the next look-out.
    std::int64_t waitMs = -1;
    if (model_.worker.keyboardPresent.load()) {
        waitMs = kUnaskedReportCheckMs;
        if (engine_) waitMs = std::min(waitMs, engine_->MsUntilStatusQuery());
        waitMs = std::max<std::int64_t>(waitMs, intervalMs);
    }
    if (lookout_) {
        const std::int64_t untilLookout = std::max<std::int64_t>(nextLookoutMs_ - SteadyMs(), intervalMs);
        waitMs = waitMs < 0 ? untilLookout : std::min(waitMs, untilLookout);
    }
    const std::int64_t passEnded = SteadyMs();
    queue_.WaitForTask(std::chrono::milliseconds(waitMs));
    // A task that comes at once still starts a whole interval after the last
    // pass: the keyboard needs the gap (16 ms before a feature report, say)
    // between what one pass sent and what the next sends.
    const std::int64_t slept = SteadyMs() - passEnded;
    if (slept < intervalMs) CThreadBasic::WaitBetweenPasses(static_cast<int>(intervalMs - slept));
}

void KeyboardDlg::LookOutForDevices() {
    const std::int64_t now = SteadyMs();
    if (now < nextLookoutMs_) return;
    nextLookoutMs_ = now + kLookoutMs;
    const int present = hid_.AnyModelInterfacePresent() ? 1 : 0;
    // The first look only notes what start-up's rescan has already seen.
    if (lookoutSaw_ >= 0 && present != lookoutSaw_) queue_.Append(present ? kTaskArrival : kTaskRemoval);
    lookoutSaw_ = present;
}

TaskContext KeyboardDlg::TaskSnapshot() {
    if (std::this_thread::get_id() != windowThread_) {
        // The worker's own follow-ups (refresh, a profile sent again): the
        // current profile as last published, for whichever keyboard answers.
        TaskContext c = model_.Published();
        c.deviceType = 0;
        return c;
    }
    const TaskContext c = model_.CurrentContext();
    // The single-key flag is used up by the task 6 that follows it.
    model_.keys.singleKey = false;
    model_.PublishKeys();
    return c;
}

void KeyboardDlg::WakeWorker() {
    queue_.Wake();
    CThreadBasic::WakeWorker();
}

void KeyboardDlg::RescanAndDetect(int) {
    const RescanOutcome r = Rescan(hid_, modes_, *discoveryView_);
    discovery_.present = r.present;
    discovery_.connected = r.connected;
    if (r.firstConnectedType != 0) discovery_.deviceType = r.firstConnectedType;
    DetectMode(hid_, discovery_, *discoveryView_);
    model_.link.selector = discovery_.framingSelector;
    model_.link.connected = discovery_.connected && discovery_.framingSelector >= 0;
    model_.PublishLink();
    model_.worker.deviceType = discovery_.deviceType;
    model_.worker.connected = discovery_.connected;
    // Present as soon as an interface is open, linked or not: the status poll
    // must keep reading it, or a keyboard that links through its receiver later
    // (switched on, woken, back in range) is never noticed.
    model_.worker.keyboardPresent = discovery_.present;
    const Diagnosis diagnosis = Diagnose();
    OnWindowThread([this, diagnosis] { ShowHomeHelp(diagnosis); });
    // An upload that the keyboard's going away cut off is made whole once the
    // keyboard is back: the current profile's keys and lighting go again.
    if (engine_ && discovery_.connected && discovery_.framingSelector >= 0 &&
        engine_->TakeResendFor(FamilyOfDeviceType(discovery_.deviceType))) {
        TaskContext c = model_.Published();
        c.deviceType = discovery_.deviceType;
        c.resend = true;
        queue_.Append(kTaskUploadKeys, c);
        queue_.Append(kTaskSendLightingAndLightBox, c);
    }
}

void KeyboardDlg::QueueTaskWithWait(int code) {
    queue_.Append(code);
    if (dialogs_.showWait) dialogs_.showWait();
}

// --- Messages ------------------------------------------------------------------------

LRESULT KeyboardDlg::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case ::platform::WM_DESTROY:
        // The worker's live frames must not reach the lighting page's view once
        // the window's controls are going.
        if (lightingSide_) lightingSide_->DetachViews();
        break;
    case kMsgQuit:
        // The worker is stopped once the window has ended (see the destructor
        // and the program's entry), when no pass can be waiting for this thread.
        if (w == kQuitCode) traySide_->Quit();
        return 0;
    case kMsgTrayCallback:
        traySide_->OnCallback(l);
        return 0;
    case kMsgProfileCommand:
        OnProfileCommand(l);
        return 0;
    case kMsgReloadTexts:
        ApplyLanguageTexts();
        return 0;
    case kMsgDeviceChange:
        if ((w == kDeviceArrival || w == kDeviceRemoveComplete) && l) {
            const auto* broadcast = reinterpret_cast<const DeviceInterfaceBroadcast*>(l);
            if (broadcast->deviceType == kDeviceTypeInterface)
                OnDeviceChange(w == kDeviceArrival, broadcast->name);
        }
        return 0;
    case kMsgKeySoftwareFunction:  // a key's program, address, text or profile function
        OnKeySoftwareFunction(static_cast<int>(l));
        return 0;
    case kMsgKeyMenuChoice:
        OnKeyMenuCommand(static_cast<int>(l));
        return 0;
    case kMsgKeyboardHook:  // a key taken while the macro page records; non-zero: swallowed
        return macroSide_ && l && macroSide_->OnHookedKey(*reinterpret_cast<const KeyHookEvent*>(l)) ? 1 : 0;
    case kMsgMacroMenuChoice:
        if (macroSide_) macroSide_->OnMenuCommand(static_cast<int>(l));
        return 0;
    case ::platform::WM_PAINT:
        if (!firstFramePainted_) {
            StartupMark("first-paint-begins");
            const LRESULT painted = MDialog::OnWindowMessage(msg, w, l);
            firstFramePainted_ = true;
            ReportFirstFrame();
            return painted;
        }
        break;
    case ::platform::WM_COMMAND:
        if (w == 100 || w == 200) {  // tray menu: quit, close behaviour
            traySide_->OnCommand(w);
            return 0;
        }
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, w, l);
}

// With KEYLOFT_STARTUP_TRACE set the start-up steps and the end of the first
// paint are written to the error output (app/StartupTrace.h).
void KeyboardDlg::ReportFirstFrame() { ReportStartup(); }

void KeyboardDlg::OnProfileCommand(LPARAM command) {
    if (!profiles_) return;
    switch (command) {
    case 605: profiles_->Delete(); break;
    case 606:
        if (auto* list = Get<DListBox>(67)) list->ShowEdit();
        break;
    case 607: exchangeSide_->ImportProfile(); break;
    case 608: exchangeSide_->ExportProfile(); break;
    default: break;
    }
}

LRESULT KeyboardDlg::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    switch (id) {
    case 41:
        // A recording ends first: its keys must not go on to a window that is
        // hidden or gone.
        if (code == kNotifyClick) {
            if (macroSide_) macroSide_->StopRecording();
            traySide_->OnCloseButton();
        }
        return 0;
    case 42:
        if (code == kNotifyClick) {
            if (macroSide_) macroSide_->StopRecording();
            ShowWindow(::platform::SW_MINIMIZE);
        }
        return 0;
    case 44:
        if (code == kNotifyClick && !description_.Software().website.empty())
            ::keyloft::platform::ShellOpen(description_.Software().website);
        return 0;
    case 49:
        if (code == kNotifyClick) OnTabChanged(static_cast<int>(w));
        return 0;
    case 57:
        if (code == kNotifyPress) OnDeviceChosen();
        return 0;
    case 292:  // try without a keyboard
        if (code == kNotifyClick) StartDemo();
        return 0;
    case 61:
        if (code == kNotifyClick && profiles_) profiles_->Add();
        return 0;
    case 62:
        if (code == kNotifyClick && profiles_) profiles_->Delete();
        return 0;
    case 63:
        if (code == kNotifyClick)
            if (auto* list = Get<DListBox>(67)) list->ShowEdit();
        return 0;
    case 64:
        if (code == kNotifyClick) exchangeSide_->ImportProfile();
        return 0;
    case 65:
        if (code == kNotifyClick) exchangeSide_->ExportProfile();
        return 0;
    case 67:
        if (!profiles_) return 0;
        // Whatever moves the list's highlight (a press or click, the arrow
        // keys, a right click) makes that profile the current one.
        if (code == kNotifyClick || code == kNotifyPress || code == kNotifyRightClick) {
            if (auto* list = Get<DListBox>(67)) profiles_->Select(list->GetCurSel());
        } else if (code == kNotifyEditClosed) {
            if (auto* list = Get<DListBox>(67)) {
                const int row = static_cast<int>(l);
                profiles_->FinishRename(row, list->GetItemText(row));
            }
        }
        return 0;
    case 68:
        if (code == kNotifyClick) OnKeySelected();
        else if (code == kNotifyRightClick) OnKeyContextMenu();
        return 0;
    case 69:
    case 70:
        if (code == kNotifyClick) ShowLayer(id == 69 ? 0 : 1);
        return 0;
    case 74:
        if (code == kNotifyPress) OnFunctionPicked();
        return 0;
    case 71:
    case 72:
        if (code == kNotifyClick && profiles_) profiles_->SetFnSwitch(id == 72 ? 1 : 0);
        return 0;
    case 273:
        if (code == kNotifyClick) OnLanguageChosen();
        return 0;
    case 274:
        if (code == kNotifyClick) traySide_->OnAutostartBox();
        return 0;
    case 276:
        if (code == kNotifyClick) OnRestoreDefaults();
        return 0;
    case 277:
    case 278:
        if (code == kNotifyClick) OnUpgradeButton(static_cast<int>(id));
        return 0;
    case kDownloadButtonId:
        if (code == kNotifyClick) updateSide_->OnDownloadButton();
        return 0;
    case 281:
        if (code == kNotifyClick && profiles_)
            if (auto* box = Get<MComboBox>(281)) profiles_->SetSleepTime(static_cast<int>(box->GetCurData()));
        return 0;
    case 283:
        if (code == kNotifyClick && profiles_)
            if (auto* box = Get<MComboBox>(283)) profiles_->SetKeyResponseTime(static_cast<int>(box->GetCurData()));
        return 0;
    default:
        break;
    }
    if (id >= 232 && id <= 270) {
        if (macroSide_) macroSide_->OnMessage(id, code, w, l);
        return 0;
    }
    if (lightingSide_) lightingSide_->OnMessage(id, code, w, l);
    return 0;
}

LRESULT KeyboardDlg::OnLButtonDown(UINT, CPoint point) {
    // The window has no caption: a press on its background moves it. This runs
    // before the controls see the press, so a press that a control takes (a key,
    // a button) must not start a move as well: the desktop would carry the window
    // along with the pointer after a quick click.
    if (GetPaintManager().HoverTakes(point)) return 0;
    ReleaseCapture();
    PostMessageW(::platform::WM_NCLBUTTONDOWN, ::platform::HTCAPTION, 0);
    return 0;
}

// --- Operations ------------------------------------------------------------------

void KeyboardDlg::OnDeviceChosen() {
    auto* devices = Get<CDeviceCtrl>(57);
    if (!devices) return;
    const int type = devices->GetCurDeviceType();
    for (int id : {35, 48, 49})
        if (MControl* c = Control(id)) c->SetVisible(TRUE, TRUE);
    if (type != 0 && type != model_.worker.deviceType.load()) {
        // The worker changes the device type together with the interface it
        // talks to, or not at all (nothing of that model answers).
        TaskContext c = model_.CurrentContext();
        c.chosenDeviceType = type;
        queue_.Append(kTaskNothing, c);
    }
    if (type < 400)
        if (auto* tabs = Get<MTabCtrl>(49)) tabs->SetSelectItem(1);
    GetPaintManager().Invalidate();
}

void KeyboardDlg::OnLanguageChosen() {
    auto* box = Get<MComboBox>(273);
    if (!box) return;
    const int id = static_cast<int>(box->GetCurData());
    if (id <= 0) return;
    ChangeLanguage(id);
    ApplyLanguageTexts();
}

void KeyboardDlg::OnRestoreDefaults() {
    if (!profiles_) return;
    const int firstType = modes_.empty() ? 0 : modes_.front().entry.deviceType;
    profiles_->RestoreDefaults(DataDirectoryWide(), modelName_, firstType);
}

void KeyboardDlg::ResetWindowSettings() {
    WriteSettingValue(L"exit_mode", L"0");
    closeBehaviour_ = 0;
    const int language = CurrentLanguageId() == 2052 ? 2052 : 1033;
    WriteLanguageId(language);
    if (auto* box = Get<MComboBox>(273)) box->SelectData(language);
    for (int id : {106, 185})
        if (auto* box = Get<MComboBox>(id)) box->SetCurSel(0);
    for (int id : {132, 211})
        if (auto* box = Get<MComboBox>(id)) box->SetCurSel(2);
    for (int id : {281, 283})
        if (auto* box = Get<MComboBox>(id)) box->SelectData(1);
    if (auto* box = Get<MComboBox>(273)) ChangeLanguage(static_cast<int>(box->GetCurData()));
    ApplyLanguageTexts();
    if (auto* c = Get<CCheckButton>(274)) c->SetCheck(FALSE);
    RemoveAutostartEntry(Manager::GetDeviceName());
}

void KeyboardDlg::OnDeviceChange(bool arrival, const std::string& interfaceName) {
    const int task = TaskForDeviceChange(modes_, interfaceName, arrival);
    if (task != 0) queue_.Append(task);
}

void KeyboardDlg::ShowLayer(int layer) {
    model_.keys.layer = layer;
    model_.PublishKeys();
    ShowLayerButtons(layer);
    store_.SetConfigValue(L"fn_layer", layer ? L"1" : L"0");
    ShowKeyAssignments();
}

void KeyboardDlg::ShowLayerButtons(int layer) {
    model_.keys.layer = layer;
    auto* normal = Get<MButton>(69);
    auto* fn = Get<MButton>(70);
    if (normal) normal->SetImage(layer ? L"img_btn_layer_n.png" : L"img_btn_layer_p.png", 4);
    if (fn) fn->SetImage(layer ? L"img_btn_layer_p.png" : L"img_btn_layer_n.png", 4);
    if (normal) normal->UpdateControl(TRUE, FALSE);
    if (fn) fn->UpdateControl(TRUE, FALSE);
}

std::string KeyboardDlg::AutostartPath() const { return AutostartEntryPath(Manager::GetDeviceName()); }

bool KeyboardDlg::AutostartEnabled() const { return AutostartEntryExists(Manager::GetDeviceName()); }

}  // namespace keyloft
