// The profile and macro exchange files from the main window (see
// KeyboardDlgExchange.h).
#include "app/KeyboardDlgExchange.h"

#include <filesystem>

#include "DListBox.h"
#include "app/KeyboardDlgMacroPage.h"
#include "app/ProfileController.h"
#include "app/ProfileNames.h"
#include "keys/ExchangeFiles.h"
#include "store/ProfileStore.h"

namespace keyloft {

namespace {

// Texts of the exchange boxes.
constexpr int kNoProfileMessage = 960, kExportProfileTitle = 961, kImportProfileTitle = 962,
              kProfileNotImported = 963, kImportMacroTitle = 964, kMacroNotImported = 965,
              kProfileNotWritten = 966, kMacroNotWritten = 967;
constexpr int kNoMacroMessage = 540, kExportMacroTitle = 541;

}  // namespace

std::wstring KeyboardDlg::ExchangeSide::Choose(bool save, const wchar_t* caption) {
    if (!dlg_.dialogs_.fileDialog) return {};
    return dlg_.dialogs_.fileDialog(save, caption, L"*.xml");
}

void KeyboardDlg::ExchangeSide::Tell(int titleText, int messageText) {
    if (dlg_.dialogs_.messageBox) dlg_.dialogs_.messageBox(titleText, messageText, kBoxOneButton);
}

bool KeyboardDlg::ExchangeSide::ExportProfile() {
    ProfileController* profiles = dlg_.profiles_.get();
    const int index = profiles ? profiles->SelectedIndex() : -1;
    if (!profiles || index < 0 || index >= static_cast<int>(profiles->Entries().size())) {
        Tell(kExportProfileTitle, kNoProfileMessage);
        return true;
    }
    const ProfileEntry entry = profiles->Entries()[static_cast<std::size_t>(index)];
    const std::wstring path = Choose(true, L"Profile");
    if (path.empty()) return false;
    if (!keyloft::ExportProfile(dlg_.store_, entry.profile, entry.text, std::filesystem::path(path)))
        Tell(kExportProfileTitle, kProfileNotWritten);
    return true;
}

bool KeyboardDlg::ExchangeSide::ImportProfile() {
    ProfileController* profiles = dlg_.profiles_.get();
    if (!profiles) return false;
    if (profiles->Entries().size() >= static_cast<std::size_t>(kMaxProfiles)) {
        Tell(profile_text::kProfile, profile_text::kLimitReached);
        return true;
    }
    const std::wstring path = Choose(false, L"Custom Key");
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), ec)) return false;
    // A file holding more than two layers of this layout's keys is none the
    // program could have written: it is refused whole.
    ImportLimits limits;
    if (!dlg_.description_.Keys().empty()) limits.layoutKeys = static_cast<int>(dlg_.description_.Keys().size());
    const ImportResult r = keyloft::ImportProfile(dlg_.store_, std::filesystem::path(path), limits);
    if (!r.accepted || !r.stored || r.profileId < 1) {
        // The engine stores all of a file or none of it: nothing has changed.
        Tell(kImportProfileTitle, kProfileNotImported);
        return true;
    }
    for (const auto& [name, id] : r.newMacros) dlg_.macroSide_->AddAndSelect(name, id);
    // The list is read again with the new profile, which then becomes the
    // current one and goes to the keyboard.
    profiles->Load();
    profiles->SwitchToProfile(r.profileId);
    return true;
}

bool KeyboardDlg::ExchangeSide::ExportMacro(int macroId) {
    if (macroId < 1) {
        Tell(kExportMacroTitle, kNoMacroMessage);
        return true;
    }
    const std::wstring path = Choose(true, L"Macro");
    if (path.empty()) return false;
    if (!keyloft::ExportMacro(dlg_.store_, macroId, std::filesystem::path(path)))
        Tell(kExportMacroTitle, kMacroNotWritten);
    return true;
}

bool KeyboardDlg::ExchangeSide::ImportMacro() {
    const std::wstring path = Choose(false, L"Macros");
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), ec)) return false;
    const ImportResult r = keyloft::ImportMacro(dlg_.store_, std::filesystem::path(path));
    if (!r.accepted || !r.stored || r.macroId < 1) {
        Tell(kImportMacroTitle, kMacroNotImported);
        return true;
    }
    MacroRecord macro;
    dlg_.store_.GetMacro(r.macroId, macro);
    dlg_.macroSide_->AddAndSelect(macro.name, r.macroId);
    return true;
}

}  // namespace keyloft
