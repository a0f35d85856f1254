// keyloft-acceptance-helper: what the acceptance script (scripts/acceptance.sh)
// cannot do with xdotool alone.
//
//   keyloft-acceptance-helper places          where things are in the main window,
//                                              one "name x y" line each (client
//                                              coordinates), from the same window
//                                              laid out offscreen with the virtual
//                                              keyboard, so the script follows the
//                                              layout files
//   keyloft-acceptance-helper shot FILE.png [X Y W H]
//                                              the X server's screen ($DISPLAY), or
//                                              that part of it, as PNG
//   keyloft-acceptance-helper bright X Y W H  how many pixels of that part of the
//                                              screen are bright (text, icons)
//
// Names: tab-<position>, control-<id>, key-<key code>, pick-<function data>,
// row-<profile row>, device (the home page's device button). Exit code 0 on
// success, 1 when the window or the screen could not be had.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CDeviceCtrl.h"
#include "DListBox.h"
#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "app/KeyboardDlg.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "devicesim/Simulator.h"
#include "platform/draw/Image.h"
#include "platform/screen/ScreenCapture.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;
namespace W = ::platform;
namespace fs = std::filesystem;

namespace {

void Print(const std::string& name, CPoint p) { std::printf("%s %d %d\n", name.c_str(), p.x, p.y); }

// Pumps the window's messages until `done` or `ms` pass.
template <typename F>
bool PumpUntil(F done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        W::MSG msg;
        while (W::PeekMessageW(&msg, nullptr, 0, 0, W::PM_REMOVE)) {
            W::TranslateMessage(&msg);
            W::DispatchMessageW(&msg);
        }
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

int Places() {
    // A private, throw-away user folder: laying the window out touches no profiles.
    const fs::path home = fs::temp_directory_path() / ("keyloft-places-" + std::to_string(getpid()));
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(home / sub);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KEYLOFT_SIMULATOR", "cable", 1);
    unsetenv("KEYLOFT_SIMULATOR_LOG");
    unsetenv("KEYLOFT_SIMULATOR_CONTROL");
    devicesim::InstallSimulatorFromEnvironment();
    TesselUI::Manager::SetDeviceName(L"Keyloft");
    SetSoftwareName(L"Keyloft Places");
    SetCurrentLanguageId(1033);
    TesselUI::Manager::InitGdiplus();
    TesselUI::Manager::SetInstance(nullptr);
    int result = 1;
    {
        KeyboardDlg dialog;
        KeyboardDlg::Dialogs quiet;
        quiet.showWait = [] {};
        quiet.endWait = [] {};
        dialog.SetDialogs(quiet);
        dialog.UseDeviceNotifications(false);
        if (dialog.Create(nullptr, L"Keyloft places", W::WS_POPUP, 0, CRect(0, 0, 1280, 720))) {
            auto* view = dialog.Get<TesselUI::KeyboardCtrl>(68);
            auto* picker = dialog.Get<TesselUI::KeyFuncControl>(74);
            auto* tabs = dialog.Get<TesselUI::MTabCtrl>(49);
            auto* list = dialog.Get<TesselUI::DListBox>(67);
            auto* devices = dialog.Get<TesselUI::CDeviceCtrl>(57);
            dialog.ShowWindow(W::SW_SHOWNA);
            const bool ready = view && picker && tabs && list && devices && PumpUntil([&] {
                return dialog.Queue().Empty() && !view->GetKeyItems().empty() && list->GetItemCount() == 3;
            }, 20000);
            if (ready) {
                for (int i = 0; i < tabs->GetItemCount(); ++i)
                    if (TesselUI::TabItemInfo* info = tabs->GetItemInfo(i))
                        Print("tab-" + std::to_string(i), info->rect.CenterPoint());
                for (int id = 30; id <= 300; ++id)
                    if (TesselUI::MControl* c = dialog.Control(id); c && !c->GetRect().IsRectEmpty())
                        Print("control-" + std::to_string(id), c->GetRect().CenterPoint());
                for (TesselUI::KEY_INFO* k : view->GetKeyItems())
                    Print("key-" + std::to_string(k->keyValue), view->GetKeyClientRect(*k).CenterPoint());
                for (TesselUI::KeyFuncItem* item : picker->GetItems()) {
                    CRect r = item->rect;
                    r.OffsetRect(picker->GetRect().left, picker->GetRect().top);
                    Print("pick-" + std::to_string(item->data), r.CenterPoint());
                }
                // The rows of the settings page's drop-down lists, by item data: the
                // list opens below its box, inside a 6-pixel frame.
                for (int id : {273, 281, 283}) {
                    auto* box = dialog.Get<TesselUI::MComboBox>(id);
                    if (!box) continue;
                    const CRect r = box->GetRect();
                    for (int i = 0; i < box->GetItemCount(); ++i)
                        Print("combo-" + std::to_string(id) + "-" + std::to_string(box->GetItemData(i)),
                              CPoint((r.left + r.right) / 2, r.bottom + 2 + 6 + 30 * i + 15));
                }
                const CRect lr = list->GetRect();
                for (int row = 0; row < 8; ++row) Print("row-" + std::to_string(row), CPoint(lr.left + 80, lr.top + 32 * row + 16));
                // The lighting page: its mode list's rows by mode, and the keys of
                // its keyboard view, laid out once the page shows.
                tabs->SetSelectItem(3);
                dialog.OnTabChanged(3);
                auto* modes = dialog.Get<TesselUI::DListBox>(76);
                auto* lightView = dialog.Get<TesselUI::KeyboardCtrl>(77);
                PumpUntil([&] { return dialog.Queue().Empty() && lightView && !lightView->GetKeyItems().empty(); }, 20000);
                if (modes) {
                    // Each row's middle: the first and last line that hits it.
                    const CRect mr = modes->GetRect();
                    std::map<int, std::pair<int, int>> lines;
                    for (int y = mr.top; y < mr.bottom; ++y) {
                        const int row = modes->RowAtPoint(CPoint(mr.left + 40, y));
                        if (row < 0) continue;
                        auto [it, fresh] = lines.try_emplace(row, y, y);
                        if (!fresh) it->second.second = y;
                    }
                    for (const auto& [row, span] : lines)
                        Print("mode-" + std::to_string(modes->GetItemData(row)),
                              CPoint(mr.left + 40, (span.first + span.second) / 2));
                }
                if (lightView)
                    for (TesselUI::KEY_INFO* k : lightView->GetKeyItems())
                        Print("lkey-" + std::to_string(k->keyValue), lightView->GetKeyClientRect(*k).CenterPoint());
                tabs->SetSelectItem(0);
                dialog.OnTabChanged(0);
                dialog.GetPaintManager().Invalidate();
                W::UpdateWindow(dialog.GetSafeHwnd());
                for (const TesselUI::DeviceItem& item : devices->GetItems()) {
                    if (item.state != TesselUI::CDeviceCtrl::kStateConnected) continue;
                    CRect r = item.rect;
                    r.OffsetRect(devices->GetRect().left, devices->GetRect().top);
                    Print("device", r.CenterPoint());
                }
                result = 0;
            } else {
                std::fprintf(stderr, "keyloft-acceptance-helper: the window was not ready\n");
            }
            dialog.StopWorker();
        }
    }
    ProfileStore::Instance().Close();
    std::error_code ec;
    fs::remove_all(home, ec);
    return result;
}

// The whole screen, pixel for pixel; false without a display.
bool Screen(std::vector<std::uint32_t>& pixels, int& w, int& h) {
    auto capture = ::keyloft::platform::OpenX11ScreenCapture(nullptr, false);
    if (!capture) return false;
    std::vector<std::uint32_t> probe(1);
    if (!capture->Capture(1, 1, probe.data())) return false;
    w = capture->ScreenWidth();
    h = capture->ScreenHeight();
    if (w <= 0 || h <= 0) return false;
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    return capture->Capture(w, h, pixels.data());
}

int Shot(const char* file, int x, int y, int cw, int ch) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!Screen(pixels, w, h)) return 1;
    if (cw <= 0 || ch <= 0) {
        x = 0;
        y = 0;
        cw = w;
        ch = h;
    }
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    cw = std::min(cw, w - x);
    ch = std::min(ch, h - y);
    std::vector<std::uint32_t> part(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
    for (int j = 0; j < ch; ++j)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((y + j) * w + x), cw,
                    part.begin() + static_cast<std::ptrdiff_t>(j * cw));
    auto image = ::platform::draw::Image::FromArgb(cw, ch, part.data());
    return image && image->SavePng(Utf8ToWide(file)) ? 0 : 1;
}

int Bright(int x, int y, int cw, int ch) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!Screen(pixels, w, h)) return 1;
    long count = 0;
    for (int j = std::max(0, y); j < std::min(h, y + ch); ++j)
        for (int i = std::max(0, x); i < std::min(w, x + cw); ++i) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + i];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r * 30 + g * 59 + b * 11 > 180 * 100) ++count;
        }
    std::printf("%ld\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "places") return Places();
    if (command == "shot" && argc > 6)
        return Shot(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (command == "shot" && argc > 2) return Shot(argv[2], 0, 0, 0, 0);
    if (command == "bright" && argc > 5) return Bright(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: keyloft-acceptance-helper places | shot FILE.png | bright X Y W H\n");
    return 2;
}
