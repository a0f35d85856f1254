// The program's entry: who we are (the device name of config.xml), one running
// instance per name, the UI language, the per-user data folder, then the main
// window run modally until the user quits.
//
// A second start asks the first, over the instance channel, to show its window
// and exits with 0. Window messages that only other processes send arrive over
// the same channel and are posted to the main window; anything else is ignored.
// With KEYLOFT_SIMULATOR set the device manager talks to the virtual keyboard.
//
// The one argument: --autostart, which the autostart entry passes at log-on, starts
// the window hidden in the notification area (minimised where the desktop has
// none yet), so logging on does not put a window in the user's way.
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Manager.h"
#include "app/CUIMessageBox.h"
#include "app/AutostartEntry.h"
#include "app/KeyboardDlg.h"
#include "app/StartupTrace.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "config/SoftwareInfo.h"
#include "config/UserFolders.h"
#include "devicesim/Simulator.h"
#include "platform/system/InstanceChannel.h"
#include "platform/system/Session.h"
#include "platform/window/Window.h"
#include "store/ProfileStore.h"

using namespace keyloft;
namespace channel_ns = keyloft::platform;

namespace {

constexpr const wchar_t* kDefaultDeviceName = L"Key Loft";

// Texts of the start-up notices.
constexpr int kTextFolderTitle = 924;
constexpr int kTextFolderUnsafe = 925;
constexpr int kTextNoHomeTitle = 926;
constexpr int kTextNoHome = 927;
constexpr int kTextRepairedTitle = 928;
constexpr int kTextRepaired = 929;

// A language text with its "%s" replaced by `argument`.
std::wstring Formatted(int id, const std::wstring& argument) {
    std::wstring text = GetLanguageText(kDialogSection, id);
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

// The user's folders could not be made safe: nothing has been written into
// them, and nothing will be. The language comes from the environment, since
// the stored one lives in the settings folder that is not to be touched.
int RefuseUnsafeFolders(const FolderCheck& check) {
    int language = UserDefaultUILanguage();
    std::error_code ec;
    if (language == 0 || !std::filesystem::exists(LanguageFilePath(language), ec)) language = 1033;
    SetCurrentLanguageId(language);
    const bool noHome = check.problem == FolderProblem::kNoHome;
    const std::wstring title = GetLanguageText(kDialogSection, noHome ? kTextNoHomeTitle : kTextFolderTitle);
    const std::wstring message = noHome ? GetLanguageText(kDialogSection, kTextNoHome)
                                        : Formatted(kTextFolderUnsafe, Utf8ToWide(check.path));
    std::fprintf(stderr, "keyloft: %s\n", WideToUtf8(message).c_str());
    TesselUI::Manager::InitGdiplus();
    TesselUI::Manager::SetInstance(nullptr);
    ShowMessageBox(message.c_str(), nullptr, title.c_str(), CUIMessageBox::kStyleOk);
    return 1;
}

// The only window messages other processes may post to the main window.
bool AcceptedFromOutside(std::uint32_t message) {
    return message == kMsgKeySoftwareFunction || message == kMsgQuit || message == kMsgProfileCommand ||
           message == kMsgReloadTexts;
}

}  // namespace

int main(int argc, char** argv) {
    StartupMark("main");
    // --demo: the whole program on the virtual keyboard, under a name of its own
    // (its own data folder, settings and single instance), so that trying it
    // never touches the real profiles.
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--demo") demo = true;
    if (demo) setenv("KEYLOFT_SIMULATOR", "cable", 0);
    // In a Wayland session the program runs through XWayland: its keyboard grab,
    // screen capture and typed text are X11's. A platform the user chose stays.
    if (::keyloft::platform::SessionIsWayland()) setenv("QT_QPA_PLATFORM", "xcb", 0);
    // Frames and skin pictures are megabytes each and short-lived; glibc would
    // otherwise raise its mmap threshold after the first one is freed and keep
    // every later one in the heap for good. A fixed threshold hands them back.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    bool autostarted = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == kAutostartArgument) autostarted = true;
    std::string note;
    if (devicesim::InstallSimulatorFromEnvironment(&note) == devicesim::SimulatorChoice::UnknownName)
        std::fprintf(stderr, "keyloft: %s\n", note.c_str());

    // 1. The device name names everything that identifies this program. An empty
    //    name would give a data folder " Files" and an unnamed lock, so it counts
    //    as none.
    std::wstring name = ReadSoftwareName(ProgramDirectory() + "config.xml");
    if (name.empty()) name = kDefaultDeviceName;
    if (demo) name += L" Demo";
    TesselUI::Manager::SetDeviceName(name.c_str());
    SetSoftwareName(name);

    // 2. One instance per name.
    channel_ns::InstanceChannel::Claim claim = channel_ns::InstanceChannel::Claim::Unavailable;
    std::unique_ptr<channel_ns::InstanceChannel> channel = channel_ns::InstanceChannel::Take(name, claim);
    if (claim == channel_ns::InstanceChannel::Claim::Second) {
        channel_ns::InstanceChannel::AskToShow(name);
        return 0;
    }

    // The user's own folders, before anything is read from or written to them:
    // a folder someone else can change would let them swap the profile
    // database or an installer. The program says so and stops rather than run
    // on without its profiles and settings.
    const FolderCheck folders = PrepareUserFolders();
    if (!folders.ok()) return RefuseUnsafeFolders(folders);

    // 4. The drawing and window system.
    TesselUI::Manager::InitGdiplus();
    StartupMark("display-open");
    // 5. The language (stored, else the user's; also makes the data folder's db).
    ChooseStartupLanguage();
    // 6., 7. Resources from beside the program; the data folder with "db".
    TesselUI::Manager::SetInstance(nullptr);
    CreateDirectoryPath(DataDirectory() + "db");  // checked above: never empty here

    // 9. The main window, modal until the user quits.
    StartupMark("language-chosen");
    auto dialog = std::make_unique<KeyboardDlg>();
    dialog->SetDemo(demo);
    // The virtual keyboard is plugged and unplugged inside this process, where
    // the system's device notifications never look: the look-out sees it.
    if (devicesim::InstalledSimulator()) dialog->UseDeviceNotifications(false);
    // Started at log-on, the window is not shown before it knows where it goes.
    const ::platform::HWND hwnd =
        dialog->Create(nullptr, name.c_str(),
                       ::platform::WS_POPUP | (autostarted ? 0 : ::platform::WS_VISIBLE) |
                           ::platform::WS_CLIPSIBLINGS | ::platform::WS_CLIPCHILDREN | ::platform::WS_MINIMIZEBOX,
                       0, TesselUI::CRect(0, 0, 1280, 720));
    if (!hwnd) {
        std::fprintf(stderr, "keyloft: the main window could not be created\n");
        return 1;
    }
    dialog->CenterWindow();
    // A damaged profile database was kept aside while the window was made and
    // a fresh one started: say so once, over the window, where it was kept.
    const std::string keptDatabase = ProfileStore::Instance().TakeRecoveredFrom();
    if (!keptDatabase.empty()) {
        const std::wstring message = Formatted(kTextRepaired, Utf8ToWide(keptDatabase));
        std::fprintf(stderr, "keyloft: %s\n", WideToUtf8(message).c_str());
        ::platform::PostWindowTask(hwnd, [hwnd, message] {
            ShowMessageBox(message.c_str(), hwnd, GetLanguageText(kDialogSection, kTextRepairedTitle).c_str(),
                           CUIMessageBox::kStyleOk);
        });
    }
    if (channel) {
        channel->Listen(
            [hwnd] {
                ::platform::PostWindowTask(hwnd, [hwnd] {
                    ::platform::ShowWindow(hwnd, ::platform::SW_SHOWNORMAL);
                    ::platform::SetForegroundWindow(hwnd);
                    ::platform::UpdateWindow(hwnd);
                });
            },
            [hwnd](const channel_ns::InstanceMessage& m) {
                if (!AcceptedFromOutside(m.message)) return;
                ::platform::PostMessageW(hwnd, m.message, static_cast<::platform::WPARAM>(m.wParam),
                                         static_cast<::platform::LPARAM>(m.lParam));
            });
    }
    // KEYLOFT_HIDE_AFTER_MS=<ms>: the window hides itself that long after it was
    // shown, as the close prompt's "hide" does, so that a script can measure
    // the program hidden in the tray (a second start shows it again).
    // It sleeps in one wait, so that it adds no wake-ups to what is measured.
    std::thread hider;
    std::mutex hiderLock;
    std::condition_variable hiderWake;
    bool ending = false;
    if (const char* after = std::getenv("KEYLOFT_HIDE_AFTER_MS"); after && std::atoi(after) > 0) {
        const int ms = std::atoi(after);
        hider = std::thread([hwnd, ms, &hiderLock, &hiderWake, &ending] {
            std::unique_lock lock(hiderLock);
            if (hiderWake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return ending; })) return;
            ::platform::PostWindowTask(hwnd, [hwnd] { ::platform::ShowWindow(hwnd, ::platform::SW_HIDE); });
        });
    }
    dialog->ShowModal(dialog->StartShowCommand(autostarted));
    {
        std::lock_guard lock(hiderLock);
        ending = true;
    }
    hiderWake.notify_all();
    if (hider.joinable()) hider.join();

    // 10. The worker goes before the window object; the channel last.
    dialog->StopWorker();
    // A normal end is success to the shell and the session (the Windows program
    // answered 1 here, which Linux callers would read as a failure); an update
    // that started its installer asks for its own code.
    const int exitCode = dialog->ExitCode();
    dialog.reset();
    channel.reset();
    return exitCode;
}
