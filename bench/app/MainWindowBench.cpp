// The main window's paint pass: the whole window invalidated and painted, as
// after it was uncovered (every control copies its kept cells), and the first
// pass after the window was hidden and shown again (cells drawn and pictures
// decoded anew). The window opens as the program opens it, on the built
// program's data, without a keyboard, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
    OpenWindow() : kb_(devicesim::KeyboardSetup::Nothing()) {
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
