// The main window's paint pass: the whole window invalidated and painted, as
// after it was uncovered (every control copies its kept cells), and the first
// pass after the window was hidden and shown again (cells drawn and pictures
// decoded anew); and one frame of the live lighting: the lighting page's
// keyboard view with every key in a music colour, redrawn as each frame does.
// The window opens as the program opens it, on the built program's data, on
// Qt's offscreen platform (without a keyboard, or on the virtual one).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "app/KeyboardDlg.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "devicesim/Simulator.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

namespace {

using namespace keyloft;
namespace W = ::platform;

// The window with its own user folders for the length of one benchmark.
class OpenWindow {
public:
    explicit OpenWindow(devicesim::KeyboardSetup setup = devicesim::KeyboardSetup::Nothing()) : kb_(setup) {
        root_ = std::filesystem::temp_directory_path() / ("keyloft-window-bench-" + std::to_string(getpid()));
        for (const char* sub : {"data", "config", "run"}) std::filesystem::create_directories(root_ / sub);
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        const std::string runtime = KEYLOFT_RUNTIME_DIR;
        TesselUI::Manager::SetProgramDir(TesselUI::CString(std::wstring(runtime.begin(), runtime.end())));
        SetProgramDirectory(runtime);
        TesselUI::Manager::SetDeviceName(L"Keyloft");
        SetSoftwareName(L"Keyloft");
        SetCurrentLanguageId(1033);
        TesselUI::Manager::InitGdiplus();
        dialog_ = std::make_unique<KeyboardDlg>();
        dialog_->UseDeviceNotifications(false);
        hwnd_ = dialog_->Create(nullptr, L"Keyloft", W::WS_POPUP | W::WS_CLIPSIBLINGS | W::WS_CLIPCHILDREN, 0,
                                TesselUI::CRect(0, 0, 1280, 720));
        if (!hwnd_) return;
        dialog_->GetPaintManager().SetPaintPause(0);
        dialog_->GetPaintManager().KeepLastFrame(W::FALSE);
        dialog_->ShowWindow(W::SW_SHOWNA);
        W::UpdateWindow(hwnd_);
    }
    ~OpenWindow() {
        dialog_.reset();
        ProfileStore::Instance().Close();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    bool ok() const { return hwnd_ != nullptr; }
    W::HWND hwnd() const { return hwnd_; }
    KeyboardDlg& dialog() { return *dialog_; }

    void PaintWhole() {
        W::InvalidateRect(hwnd_, nullptr, W::FALSE);
        W::UpdateWindow(hwnd_);
    }

    // Runs the window's messages until `done` or 20 s have passed.
    template <typename Done>
    bool PumpUntil(Done done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            W::MSG msg;
            while (W::PeekMessageW(&msg, nullptr, 0, 0, W::PM_REMOVE)) {
                W::TranslateMessage(&msg);
                W::DispatchMessageW(&msg);
            }
            usleep(10000);
        }
        return done();
    }

private:
    devicesim::ScopedVirtualKeyboard kb_;
    std::filesystem::path root_;
    std::unique_ptr<KeyboardDlg> dialog_;
    W::HWND hwnd_ = nullptr;
};

void BM_MainWindowFullPaint(benchmark::State& state) {
    OpenWindow window;
    if (!window.ok()) {
        state.SkipWithError("the main window could not be made (build the keyloft target)");
        return;
    }
    window.PaintWhole();
    for (auto _ : state) window.PaintWhole();
}
BENCHMARK(BM_MainWindowFullPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowFirstPaintAfterShow(benchmark::State& state) {
    OpenWindow window;
    if (!window.ok()) {
        state.SkipWithError("the main window could not be made (build the keyloft target)");
        return;
    }
    window.PaintWhole();
    for (auto _ : state) {
        state.PauseTiming();
        W::ShowWindow(window.hwnd(), W::SW_HIDE);
        W::ShowWindow(window.hwnd(), W::SW_SHOWNA);
        state.ResumeTiming();
        W::UpdateWindow(window.hwnd());
    }
}
BENCHMARK(BM_MainWindowFirstPaintAfterShow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// One live frame on the lighting page: every key of the view takes a colour of
// the rainbow meter (a new one each frame) and the view is redrawn and put on
// the screen, as a music or screen-colour frame does 60 times a second.
void BM_LightingViewFrame(benchmark::State& state) {
    OpenWindow window(devicesim::KeyboardSetup::Cable());
    if (!window.ok()) {
        state.SkipWithError("the main window could not be made (build the keyloft target)");
        return;
    }
    KeyboardDlg& dialog = window.dialog();
    auto* view = dialog.Get<TesselUI::KeyboardCtrl>(77);
    auto* tabs = dialog.Get<TesselUI::MTabCtrl>(49);
    if (!view || !tabs || !window.PumpUntil([&] { return dialog.Queue().Empty() && !view->GetKeyItems().empty(); })) {
        state.SkipWithError("the keyboard's layout did not load");
        return;
    }
    tabs->SetSelectItem(3);
    dialog.OnTabChanged(3);
    window.PumpUntil([&] { return dialog.Queue().Empty(); });
    view->SetKeyboardCtrlMode(TesselUI::KeyboardCtrl::kModeMusic);
    std::vector<TesselUI::DWORD> keys;
    for (TesselUI::KEY_INFO* k : view->GetKeyItems()) keys.push_back(k->keyValue);
    static const TesselUI::COLORREF kHues[] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0};
    int frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < keys.size(); ++i) view->SetKeyColor(keys[i], kHues[(i + frame) % 8]);
        ++frame;
        view->UpdateControl(TesselUI::TRUE, TesselUI::FALSE);
        W::UpdateWindow(window.hwnd());
    }
}
BENCHMARK(BM_LightingViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
