// The home page's help when no keyboard answers: why (the keyboard's interfaces
// are there but this user may not open them; the receiver is there but its
// keyboard is not linked) and what to do about it, and the way to try the
// program without a keyboard (demo mode, the virtual keyboard with a data folder
// of its own).
#include "app/KeyboardDlg.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "CTextButton.h"
#include "MText.h"
#include "base/WideString.h"
#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "device/HidDeviceManager.h"
#include "platform/system/Session.h"
#include "platform/system/Shell.h"

namespace keyloft {

using namespace TesselUI;

namespace {

constexpr int kHelpText = 291;
constexpr int kDemoLink = 292;
constexpr int kTextNoPermission = 1020;
constexpr int kTextNotLinked = 1021;
constexpr int kTextTryDemo = 1022;
constexpr int kTextDemo = 1023;
constexpr int kTextWaylandTitle = 1024;
constexpr int kTextWaylandLimits[] = {1025, 1026, 1027};

std::wstring Text(int number) { return GetLanguageText(kDialogSection, number); }

// The command that installs the udev rule shipped beside the program.
std::wstring UdevCommand() {
    const std::string rule = ProgramDirectory() + "udev/70-keyloft.rules";
    // Two lines, each whole: a command broken inside an option is hard to copy.
    return Utf8ToWide("sudo cp '" + rule + "' /etc/udev/rules.d/\n"
                      "sudo udevadm control --reload && sudo udevadm trigger");
}

}  // namespace

KeyboardDlg::Diagnosis KeyboardDlg::Diagnose() {
    if (!discovery_.present) return hid_.UnopenedInterfaces() > 0 ? Diagnosis::NoPermission : Diagnosis::None;
    if (discovery_.connected && discovery_.framingSelector >= 0) return Diagnosis::None;
    std::vector<DeviceEntry> entries;
    hid_.GetEntries(entries);
    for (const DeviceEntry& e : entries)
        if (e.mode == kModeReceiver) return Diagnosis::NotLinked;
    return Diagnosis::None;
}

void KeyboardDlg::BuildHomeHelp(MPanel* home) {
    if (auto* help = dynamic_cast<MText*>(Make(home, L"MText", kHelpText))) {
        help->EnableMultiLine(TRUE);
        help->SetTextColor(Gdiplus::Color(0xFFD8D8D8));
        help->SetFontWidth(14);
        help->SetAlignment(1, 0);
        help->SetVisible(FALSE);
    }
    if (auto* link = dynamic_cast<CTextButton*>(Make(home, L"CTextButton", kDemoLink, Text(kTextTryDemo).c_str()))) {
        link->SetTextButtonColor(0xFFFF4D5E, 0xFFFF8A95, 0xFFCC3344, 0xFF808080);
        link->SetFontWidth(15);
        link->SetCursorEx(L"hand");
        link->SetVisible(FALSE);
    }
}

void KeyboardDlg::PlaceHomeHelp(int w, int) {
    Place(kHelpText, CRect(w / 2 - 360, 330, w / 2 + 360, 420));
    Place(kDemoLink, CRect(w / 2 - 160, 430, w / 2 + 160, 462));
}

void KeyboardDlg::ShowHomeHelp(Diagnosis diagnosis) {
    diagnosis_ = diagnosis;
    if (auto* help = Get<MText>(kHelpText)) {
        std::wstring text;
        if (diagnosis == Diagnosis::NoPermission) text = Text(kTextNoPermission) + L"\n" + UdevCommand();
        if (diagnosis == Diagnosis::NotLinked) text = Text(kTextNotLinked);
        help->SetTitle(text.c_str());
        help->SetVisible(text.empty() ? FALSE : TRUE);
    }
    if (auto* link = Get<CTextButton>(kDemoLink)) {
        link->SetTitle(Text(kTextTryDemo).c_str());
        // Offered while no keyboard answers, and never inside the demo itself.
        link->SetVisible(!demo_ && !(model_.worker.connected.load() && model_.FramingSelector() >= 0) ? TRUE : FALSE);
    }
    GetPaintManager().Invalidate();
}

void KeyboardDlg::ApplyDemoTitle() {
    if (!demo_) return;
    if (auto* title = Get<MText>(38)) {
        std::wstring text = title->GetTitle();
        const std::wstring mark = L" \u2014 " + Text(kTextDemo);
        const std::size_t at = text.find(L" \u2014 ");
        if (at != std::wstring::npos) text.erase(at);
        title->SetTitle((text + mark).c_str());
    }
}

void KeyboardDlg::NoteSessionLimit(SessionLimit limit) {
    const int i = static_cast<int>(limit);
    if (sessionLimitTold_[i] || !::keyloft::platform::SessionIsWayland()) return;
    sessionLimitTold_[i] = true;
    if (dialogs_.messageBox) dialogs_.messageBox(kTextWaylandTitle, kTextWaylandLimits[i], 0);
}

bool KeyboardDlg::StartDemo() {
    if (dialogs_.startDemo) return dialogs_.startDemo();
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    return ::keyloft::platform::StartProgram(Utf8ToWide(self), {L"--demo"});
}

}  // namespace keyloft
