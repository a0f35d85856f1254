// Paths, the settings file that stands in for the registry key, language files and
// the start-up choice of the UI language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/AppPaths.h"
#include "config/LanguageText.h"
#include "config/Settings.h"
#include "config/SoftwareInfo.h"
#include "config/XmlDocument.h"
#include "TestFiles.h"

namespace keyloft {
namespace {

using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;

// Every per-user folder inside a temporary one, and a software name of our own.
class UserFolders : public ::testing::Test {
protected:
    // dir_ is declared before config_ and data_, so the temporary folder already exists when these
    // initializers build XDG_CONFIG_HOME and XDG_DATA_HOME from it.
    UserFolders()
        : config_("XDG_CONFIG_HOME", (dir_ / "config").c_str()),
          data_("XDG_DATA_HOME", (dir_ / "data").c_str()) {}
    void SetUp() override {
        SetSoftwareName(L"Test Board");
        SetProgramDirectory(dir_ / "program");
    }
    // The software name, program directory and current language id are process-wide, so each is
    // reset here to keep one test from leaking into the next; 1033 is also what ReadLanguageId
    // answers when no settings can be had.
    void TearDown() override {
        SetSoftwareName(L"");
        SetProgramDirectory("");
        SetCurrentLanguageId(1033);
    }
    std::string SettingsFile() { return dir_ / "config/Test Board/settings.ini"; }

    TempDir dir_;
    ScopedEnv config_, data_;
};

TEST_F(UserFolders, PathsFollowTheSoftwareNameAndXdg) {
    EXPECT_EQ(SettingsFilePath(), SettingsFile());
    EXPECT_EQ(DataDirectory(), dir_ / "data/Test Board Files/");
    EXPECT_EQ(ProgramDirectory(), dir_ / "program/");
    // Passing false drops the trailing separator that the default form adds.
    EXPECT_EQ(ProgramDirectory(false), dir_ / "program");
    SetSoftwareName(L"");
    // With an empty software name, the data folder name keeps its leading space: "" + " Files"
    // gives " Files".
    EXPECT_EQ(DataDirectory(), dir_ / "data/ Files/");
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/path");  // ignored as XDG says
        ScopedEnv home("HOME", dir_.path().c_str());
        // A relative XDG_DATA_HOME is passed over, so the data folder falls back to HOME plus
        // ".local/share".
        EXPECT_EQ(DataDirectory(), dir_ / ".local/share/ Files/");
    }
}

TEST_F(UserFolders, CreateDirectoryPathMakesEveryMissingLevel) {
    const std::string deep = dir_ / "a/b/c/db";
    EXPECT_TRUE(CreateDirectoryPath(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(CreateDirectoryPath(deep));  // existing: true, nothing else happens
    WriteBytes(dir_ / "file", "x");
    // This fails because a plain file stands where a folder level has to be made.
    EXPECT_FALSE(CreateDirectoryPath(dir_ / "file/below"));
}

TEST_F(UserFolders, SettingValuesReadAsTheirLeadingNumber) {
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 0);  // first read creates the file
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    struct Case {
        const wchar_t* written;
        int read;
    } cases[] = {{L"2", 2}, {L"0", 0}, {L" 12x", 12}, {L"abc", 0}, {L"", 0}, {L"-3", -3}};
    for (const Case& c : cases) {
        WriteSettingValue(L"exit_mode", c.written);
        EXPECT_EQ(ReadSettingValue(L"exit_mode"), c.read) << c.written;
    }
    EXPECT_EQ(ReadSettingValue(L"no_such_value"), 0);
    EXPECT_EQ(ReadSettingValue(L"EXIT_MODE"), -3);  // value names ignore case, as the registry's do
}

TEST_F(UserFolders, WritesKeepOtherValuesAndNeverCreateTheFile) {
    // With no settings file yet, the write is dropped; only a read creates the file.
    WriteSettingValue(L"LCID", L"1046");
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    // The file has a comment line, a foreign value and a second section with its own LCID; the
    // writes below must change only the [settings] section.
    WriteBytes(SettingsFile(), "; kept\n[settings]\nexit_mode=1\nother=x\n[elsewhere]\nLCID=7\n");
    WriteLanguageId(2052);
    WriteSettingValue(L"exit_mode", L"2\nLCID=9");  // a line break cannot smuggle in a value
    EXPECT_EQ(ReadBytes(SettingsFile()),
              "; kept\n[settings]\nexit_mode=2 LCID=9\nother=x\nLCID=2052\n[elsewhere]\nLCID=7\n");
    EXPECT_EQ(ReadLanguageId(), 2052);
    // "2 LCID=9" reads as 2 under the leading-number rule.
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 2);
}

TEST_F(UserFolders, LanguageIdIs1033WhenTheSettingsCannotBeCreated) {
    // A file named config blocks the settings folder, so reads fall back to 1033 for the language
    // and 0 for other values.
    WriteBytes(dir_ / "config", "a file where the folder should be");
    EXPECT_EQ(ReadLanguageId(), 1033);
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 0);
}

TEST_F(UserFolders, FirstRunUsesTheUserLanguageAndStoresOneForLaterRuns) {
    // Only Brazilian Portuguese (1046) has a language file here.
    WriteBytes(dir_ / "program/language/1046.lan", "[KB.DIALOG]\n1=Fechar\n");
    struct Case {
        const char* locale;
        int thisRun, stored;
    } cases[] = {
        {"de_DE.UTF-8", 1031, 2052},  // no texts shipped: later runs use 2052
        {"en_US.UTF-8", 1033, 1033},
        {"pt_BR.UTF-8", 1046, 1046},  // shipped: kept for later runs
        {"C", 1033, 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Removing the settings each round makes every round a first run with no stored id.
        std::filesystem::remove_all(dir_ / "config");
        // LANGUAGE, LC_ALL and LC_MESSAGES are cleared so that LANG alone decides; the locale test
        // below shows LANGUAGE would win over LC_ALL.
        ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
        ScopedEnv lang("LANG", c.locale);
        EXPECT_EQ(ChooseStartupLanguage(), c.thisRun);
        EXPECT_EQ(CurrentLanguageId(), c.thisRun);
        EXPECT_EQ(ReadLanguageId(), c.stored);
        // A later run starts with the stored id whatever the locale says.
        EXPECT_EQ(ChooseStartupLanguage(), c.stored);
    }
    // Choosing the start-up language also creates the db folder inside the data folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data/Test Board Files/db"));
}

TEST(LocaleNames, MapToLanguageIds) {
    struct Case {
        const char* locale;
        int id;
    } cases[] = {
        {"en_US.UTF-8", 1033}, {"en", 1033},        {"en_GB", 2057},         {"zh_CN.UTF-8", 2052},
        {"zh_TW", 1028},       {"pt_BR.UTF-8", 1046}, {"pt_PT", 2070},       {"pt", 1046},
        {"es_ES.UTF-8", 1034}, {"es_MX", 2058},       {"de_DE@euro", 1031},  {"C", 0},
        {"POSIX", 0},          {"", 0},               {"xx_YY", 0},
    };
    // The encoding (".UTF-8") and modifier ("@euro") are ignored. Bare "en" and "pt" give 1033 and
    // 1046. "C", "POSIX", an empty name and unknown names all give 0.
    for (const Case& c : cases) EXPECT_EQ(LanguageIdFromLocaleName(c.locale), c.id) << c.locale;
    ScopedEnv language("LANGUAGE", "xx:es_ES:en"), all("LC_ALL", "de_DE.UTF-8");
    // In "xx:es_ES:en", the unknown xx is skipped and es_ES gives 1034, which beats LC_ALL's
    // German.
    EXPECT_EQ(UserDefaultUILanguage(), 1034);  // the first known entry of LANGUAGE
}

TEST_F(UserFolders, LanguageTextsComeFromTheSectionOfTheCurrentFile) {
    const std::string longText(300, 'x');
    // A UTF-8 byte-order mark, a comment, a CRLF line end and a lower-case section header; the
    // dialog section is still found, and the same id in [Other] is not taken from there.
    WriteBytes(dir_ / "program/language/1034.lan",
               "\xEF\xBB\xBF; comment\n[Other]\n5=wrong section\n[kb.dialog]\r\n"
               " 5 = Sitio web \r\n65=Perfil\n70=\"  quoted  \"\n80=" + longText + "\n90\n");
    SetCurrentLanguageId(1034);
    EXPECT_EQ(GetLanguageText(kDialogSection, 5), L"Sitio web");
    EXPECT_EQ(GetLanguageText(kDialogSection, 65), L"Perfil");
    EXPECT_EQ(GetLanguageText(kDialogSection, 70), L"  quoted  ");
    // The 300-character value comes back cut to 259 characters. A line with no '=' (90) and an
    // absent id (6) both give an empty text.
    EXPECT_EQ(GetLanguageText(kDialogSection, 80), std::wstring(259, L'x'));
    EXPECT_EQ(GetLanguageText(kDialogSection, 90), L"");
    EXPECT_EQ(GetLanguageText(kDialogSection, 6), L"");
    EXPECT_EQ(GetLanguageText(L"Other", 5), L"wrong section");
    SetCurrentLanguageId(1041);  // no such file
    // A language with no file gives empty texts rather than failing.
    EXPECT_EQ(GetLanguageText(kDialogSection, 5), L"");
}

// Texts follow the file as it is now: an edit of the same length, a longer
// one, a file replaced by another and a file taken away all show at once.
TEST_F(UserFolders, AnEditedLanguageFileShowsAtTheNextCall) {
    namespace fs = std::filesystem;
    const fs::path file = dir_ / "program/language/1034.lan";
    SetCurrentLanguageId(1034);
    struct Step {
        const char* what;
        std::string contents;  // empty: the file is removed
        std::wstring text5;
    };
    const Step steps[] = {
        {"first", "[KB.DIALOG]\n5=Uno\n", L"Uno"},
        {"same length", "[KB.DIALOG]\n5=Dos\n", L"Dos"},
        {"longer", "[KB.DIALOG]\n5=Tres tres\n", L"Tres tres"},
        {"removed", "", L""},
        {"back", "[KB.DIALOG]\n5=Cuatro\n", L"Cuatro"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::error_code ec;
        if (step.contents.empty()) {
            fs::remove(file, ec);
        } else {
            // A new file under the name, as editors save: a new inode, whatever its time.
            WriteBytes(dir_ / "program/language/next.lan", step.contents);
            // Renaming over the name replaces the file whole. The "same length" step, "Uno" to
            // "Dos", shows that a change of size is not needed for the new text to be seen.
            fs::rename(dir_ / "program/language/next.lan", file, ec);
        }
        EXPECT_EQ(GetLanguageText(kDialogSection, 5), step.text5);
        // Asking twice checks that the text read the first time is not replaced by an older one on
        // the next call.
        EXPECT_EQ(GetLanguageText(kDialogSection, 5), step.text5) << "asked again";
    }
}

TEST_F(UserFolders, SoftwareInformationIsReadInItsOrder) {
    const std::string ordered =
        "<config><device.info/><software name=\"Kb\" version=\"1.0.1\"><website url=\"w\"/><store url=\"s\"/>"
        "<upgrade url=\"u\"/><copyright info=\"c &amp; co\"/></software></config>";
    const std::string upgradeFirst =
        "<config><software name=\"Kb\"><website url=\"w\"/><upgrade url=\"u\"/><store url=\"s\"/>"
        "<copyright info=\"c\"/></software><device.info/></config>";
    WriteBytes(dir_ / "a.xml", ordered);
    WriteBytes(dir_ / "b.xml", upgradeFirst);
    WriteBytes(dir_ / "broken.xml", "<config><software name=\"Kb\"></config>");

    XmlDocument doc;
    // The document is left on device.info inside config; ReadSoftwareInfo then finds the software
    // element from there.
    ASSERT_TRUE(doc.LoadFile(dir_ / "a.xml") && doc.FindElement(L"config") && doc.EnterElement() &&
                doc.FindElement(L"device.info"));
    SoftwareInfo info;
    ReadSoftwareInfo(doc, info);
    EXPECT_EQ(info.version, L"1.0.1");
    EXPECT_EQ(info.store, L"s");
    EXPECT_EQ(info.upgrade, L"u");
    EXPECT_EQ(info.notice, L"c & co");

    XmlDocument other;
    ASSERT_TRUE(other.LoadFile(dir_ / "b.xml") && other.FindElement(L"config") && other.EnterElement());
    // The same info is reused. upgrade was "u" after the first read and is now empty, so a field
    // that is not read is cleared rather than kept.
    ReadSoftwareInfo(other, info);
    EXPECT_EQ(info.store, L"s");
    EXPECT_EQ(info.upgrade, L"");  // upgrade before store is not seen
    EXPECT_EQ(info.notice, L"c");

    // At start-up the name is found wherever software stands.
    EXPECT_EQ(ReadSoftwareName(dir_ / "b.xml"), L"Kb");
    // An unclosed software element and a missing file both give an empty name.
    EXPECT_EQ(ReadSoftwareName(dir_ / "broken.xml"), L"");
    EXPECT_EQ(ReadSoftwareName(dir_ / "missing.xml"), L"");
}

TEST_F(UserFolders, UpdateLimitAndSigningKeyComeFromTheUpgradeElement) {
    struct Case {
        const char* attributes;
        std::uint64_t maxBytes;
        const wchar_t* key;
    };
    // max_bytes is read as an unsigned 64-bit decimal: 9999999999999999999 fits below 2^64, while
    // the 20-digit value does not and gives 0. A unit suffix, a sign or a leading space also gives
    // 0, so only plain digits count. signing_key comes back as written.
    const Case cases[] = {
        {"", 0, L""},
        {" max_bytes=\"1048576\" signing_key=\"AAEC\"", 1048576, L"AAEC"},
        {" max_bytes=\"9999999999999999999\"", 9999999999999999999ull, L""},
        {" max_bytes=\"99999999999999999999\"", 0, L""},  // does not fit
        {" max_bytes=\"256M\"", 0, L""},
        {" max_bytes=\"-5\"", 0, L""},
        {" max_bytes=\" 5\"", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Each case's attributes are spliced into the upgrade element before its closing "/>".
        WriteBytes(dir_ / "u.xml", std::string("<config><software name=\"Kb\"><upgrade url=\"https://u/\"") +
                                       c.attributes + "/></software></config>");
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(dir_ / "u.xml") && doc.FindElement(L"config") && doc.EnterElement());
        SoftwareInfo info;
        ReadSoftwareInfo(doc, info);
        EXPECT_EQ(info.upgrade, L"https://u/");
        EXPECT_EQ(info.upgradeMaxBytes, c.maxBytes);
        EXPECT_EQ(info.upgradeSigningKey, c.key);
    }
}

}  // namespace
}  // namespace keyloft
