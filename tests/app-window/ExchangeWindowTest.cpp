// Exchange files from the window: a profile exported with its keys and macros
// and imported into a fresh data folder gives the virtual keyboard the same key
// functions; a damaged or foreign file imports nothing and says so; a single
// macro goes out and comes back under the file's name.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MacroWindowFixture.h"
#include "app/CustomKeyDlg.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
namespace fs = std::filesystem;

constexpr int kKeyA = 4;
constexpr int kKeyC = 6;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ExchangeWindow : public MacroWindow {
protected:
    // A macro "Combo" recorded as A, B and given to key A; key C gets the third
    // shortcut function.
    void MakeKeys() {
        OpenMacroPage();
        Click(244);
        Rename(L"Combo");
        Click(257);
        Key('A', 0x1E, false, 0);
        Key('A', 0x1E, true, 30);
        Key('B', 0x30, false, 80);
        Key('B', 0x30, true, 95);
        Click(258);
        SelectTab(1);
        customKey = [&](CustomKeyDlg& dlg) {
            ClickDialog(dlg, CustomKeyDlg::kApply);
            return dlg.Stored() ? 1 : 2;
        };
        ChooseKey(kKeyA);
        MenuCommand(kKeyMenuMacro);
        customKey = [&](CustomKeyDlg& dlg) {
            dynamic_cast<TesselUI::MComboBox*>(dlg.GetControl(CustomKeyDlg::kChoice))->SetCurSel(2);
            ClickDialog(dlg, CustomKeyDlg::kApply);
            return dlg.Stored() ? 1 : 2;
        };
        ChooseKey(kKeyC);
        MenuCommand(kKeyMenuShortcut);
        Settle();
    }
    int MacroCount() {
        std::vector<MacroRecord> macros;
        return ProfileStore::Instance().LoadMacros(macros);
    }
    fs::path Dir() {
        const fs::path d = folders.Root() / "files";
        fs::create_directories(d);
        return d;
    }
};

TEST_F(ExchangeWindow, AProfileGoesToAFreshFolderWithItsMacros) {
    devicesim::KeyFunctionBlock macroKey, shortcutKey;
    const fs::path profileFile = Dir() / "Work.keys.xml";
    const fs::path macroFile = Dir() / "Solo.xml";
    {
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        OpenOnKeysPage();
        MakeKeys();
        macroKey = kb->State().keyFunctionBlocks[{1, kKeyA}];
        shortcutKey = kb->State().keyFunctionBlocks[{1, kKeyC}];
        ASSERT_EQ(macroKey.eventCount, 4);
        filePath = profileFile.wstring();
        Click(65);
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0], (std::pair<bool, std::wstring>{true, L"Profile *.xml"}));
        ASSERT_TRUE(fs::exists(profileFile));
        // The macro alone, through the macro list's popup command 608.
        OpenMacroPage();
        filePath = macroFile.wstring();
        W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 608);
        ASSERT_TRUE(fs::exists(macroFile));
        dialog.reset();
        LeaveBuiltProgram();
    }

    UserFolders fresh;  // another user's data folder, and a keyboard that holds nothing
    UseBuiltProgram();
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    ASSERT_EQ(MacroCount(), 0);
    filePath = profileFile.wstring();
    Click(64);
    Settle();
    ASSERT_EQ(ProfileList()->GetItemCount(), 4);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(ProfileList()->GetCurSel())), L"Work")
        << "the new profile, named after the file, is the current one";
    EXPECT_TRUE(boxes.empty());
    const auto imported = kb->State().keyFunctionBlocks;
    ASSERT_TRUE(imported.count({1, kKeyA}) && imported.count({1, kKeyC}));
    EXPECT_EQ(imported.at({1, kKeyA}).bytes, macroKey.bytes) << "the macro plays the same events and timings";
    EXPECT_EQ(imported.at({1, kKeyC}).bytes, shortcutKey.bytes);
    EXPECT_EQ(MacroCount(), 1);
    EXPECT_EQ(ListCount(), 1);
    EXPECT_EQ(ListText(0), L"Combo");

    // The single macro comes back under the file's name with the same steps.
    const auto comboSteps = StoredSteps(static_cast<int>(List()->GetItemData(0)));
    filePath = macroFile.wstring();
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 607);
    ASSERT_EQ(ListCount(), 2);
    EXPECT_EQ(ListText(1), L"Solo");
    EXPECT_EQ(StoredSteps(SelectedMacro()), comboSteps);
}

TEST_F(ExchangeWindow, ABadFileImportsNothingAndSaysSo) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    MakeKeys();
    // The profile command 608 of another process exports as the button does.
    const fs::path good = Dir() / "Good.xml";
    filePath = good.wstring();
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgProfileCommand, 0, 608);
    ASSERT_TRUE(fs::exists(good));
    const std::string text = ReadAll(good);
    ASSERT_GT(text.size(), 200u);
    const fs::path macroFile = Dir() / "Macro.xml";
    OpenMacroPage();
    filePath = macroFile.wstring();
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 608);

    const int profiles = ProfileList()->GetItemCount();
    const int macros = MacroCount();
    struct Case {
        const char* what;
        std::string bytes;
        bool asMacro;  // through the macro import
    } cases[] = {
        {"a profile cut off halfway", text.substr(0, text.size() / 2), false},
        {"a macro file taken for a profile", ReadAll(macroFile), false},
        {"a profile taken for a macro", text, true},
        {"bytes that are not XML", std::string("\x00\xff\xfe<profile", 11), false},
        {"an empty file", "", true},
        {"a profile with a key of 300 macros' worth of steps",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><keyitems/>" +
             [] {
                 std::string many;
                 for (int i = 0; i < 300; ++i)
                     many += "<macroinfo name=\"M\" macro_id=\"" + std::to_string(i + 1000) +
                             "\" times=\"1\" type=\"1\" delaytime=\"0\"><macroitems/></macroinfo>";
                 return many;
             }() +
             "<macroinfo name=\"X\" macro_id=\"1\" times=\"1\" type=\"1\" delaytime=\"0\"><macroitems>" +
             "<item desc=\"A\" type=\"2\" value=\"99999999999999999999\" delay_time=\"-5\"/>" +
             "</macroitems></macroinfo></profile>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = Dir() / "Bad.xml";
        std::ofstream(bad, std::ios::binary) << c.bytes;
        filePath = bad.wstring();
        boxes.clear();
        const std::size_t reports = kb->Reports().size();
        if (c.asMacro) {
            W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 607);
        } else {
            SelectTab(1);
            Click(64);
        }
        Settle();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.asMacro ? 964 : 962);
        EXPECT_EQ(boxes[0].message, c.asMacro ? 965 : 963);
        EXPECT_EQ(ProfileList()->GetItemCount(), profiles);
        EXPECT_EQ(MacroCount(), macros);
        // Nothing but the idle passes' status queries (a slow run has time for one).
        std::size_t sent = 0;
        for (const auto& r : kb->ReportsAfter(reports)) {
            const std::size_t at = 1 + CommandOffset(Framing::A);
            sent += !(r.kind == devicesim::ReportKind::Out && r.bytes.size() > at && r.bytes[at] == cmd::kStatus);
        }
        EXPECT_EQ(sent, 0u) << "nothing was sent";
    }
    // A cancelled dialog does nothing and says nothing.
    filePath.clear();
    boxes.clear();
    SelectTab(1);
    Click(64);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ProfileList()->GetItemCount(), profiles);
}

}  // namespace
