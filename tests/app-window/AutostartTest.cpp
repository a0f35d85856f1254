// The autostart entry: how its command is written for the desktop (quoting,
// escapes, field codes), which program it starts, and the settings page's box
// writing, reading back after a restart and removing it, an entry written by
// another program counting as on.
#include <sys/stat.h>

#include <sstream>

#include "CCheckButton.h"
#include "MainWindowFixture.h"
#include "app/AutostartEntry.h"
#include "update/TestHttpServer.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
namespace fs = std::filesystem;

// The Exec value of a desktop entry read back as the desktop reads it: string
// escapes first, then the arguments with their quoting and "%%".
std::vector<std::string> ExecArguments(const std::string& value) {
    // First pass, the desktop entry's string escapes: "\s", "\n", "\t" and "\r" become their
    // characters, and any other escaped character stands for itself, so "\\" becomes "\". A
    // backslash as the last character is kept as it is.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            unescaped += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    // Second pass, the Exec quoting. Inside quotes a backslash takes the next character literally;
    // outside quotes a space ends the argument and "%%" becomes "%". A run of spaces never yields
    // empty arguments, but "" still yields one, because the opening quote sets inArg.
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            // Example: the file holds "/home/a\\\\b/keyloft" in quotes; the first pass leaves a\\b
            // and this step leaves a\b.
            if (c == '\\' && i + 1 < unescaped.size()) arg += unescaped[++i];
            else if (c == '"') quoted = false;
            else arg += c;
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            arg += '%';
            ++i;
            inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(arg);
    return args;
}

// Gives the value of the first line that starts with "key=". The rfind at position 0 is a prefix
// test.
std::string Line(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    // A sentinel that no entry value equals, so tests can check that a key is absent.
    return "<none>";
}

// For each path, checks both the quoted form DesktopExecArgument writes and that the written entry
// reads back as exactly the path plus "--autostart". Example: "/home/100%/keyloft" is written with
// "%%" and needs no quotes.
TEST(AutostartEntry, TheCommandSurvivesTheDesktopsReading) {
    struct Case {
        std::string path;
        std::string exec;  // as written, before the string escapes
    };
    const Case cases[] = {
        {"/usr/bin/keyloft", "/usr/bin/keyloft"},
        {"/opt/Key Loft/bin/keyloft", "\"/opt/Key Loft/bin/keyloft\""},
        {"/home/a\"b/keyloft", "\"/home/a\\\"b/keyloft\""},
        {"/home/$USER/keyloft", "\"/home/\\$USER/keyloft\""},
        {"/home/a`b/keyloft", "\"/home/a\\`b/keyloft\""},
        {"/home/a\\b/keyloft", "\"/home/a\\\\b/keyloft\""},
        {"/home/100%/keyloft", "/home/100%%/keyloft"},
        {"/home/it's/keyloft", "\"/home/it's/keyloft\""},
        {"/srv/日本/keyloft", "/srv/日本/keyloft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopExecArgument(c.path), c.exec);
        const std::string text = AutostartEntryText(L"Keyloft", c.path);
        EXPECT_EQ(ExecArguments(Line(text, "Exec")), (std::vector<std::string>{c.path, "--autostart"}));
    }
}

TEST(AutostartEntry, TheEntryNamesTheProgramAndNothingThatSwitchesItOff) {
    // A leading space and a backslash in the name check the string escapes, which Name is written
    // with: "\s" and "\\".
    const std::string text = AutostartEntryText(L" Key\\Loft", "/usr/bin/keyloft");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(Line(text, "Type"), "Application");
    EXPECT_EQ(Line(text, "Name"), "\\sKey\\\\Loft");
    EXPECT_EQ(Line(text, "Hidden"), "<none>");
    EXPECT_EQ(Line(text, "X-GNOME-Autostart-enabled"), "<none>");
    // A slash in the name becomes an underscore in the file name.
    EXPECT_EQ(AutostartEntryPath(L"Key/Loft"), ConfigHome() + "/autostart/Key_Loft.desktop");
}

// The installed launcher (<prefix>/bin/keyloft for <prefix>/lib/keyloft/) when it
// is there and can be run, else the program file itself.
TEST(AutostartEntry, ItStartsTheInstalledLauncherWhereThereIsOne) {
    // The pid in the folder name keeps concurrent test runs apart.
    const fs::path prefix = fs::temp_directory_path() / ("keyloft-prefix-" + std::to_string(getpid()));
    fs::create_directories(prefix / "lib/keyloft");
    fs::create_directories(prefix / "bin");
    SetProgramDirectory(prefix / "lib/keyloft");
    // Before any launcher exists, the command is the program file inside lib/keyloft.
    EXPECT_EQ(AutostartCommandPath(), (prefix / "lib/keyloft/keyloft").string());
    std::ofstream(prefix / "bin/keyloft") << "#!/bin/sh\n";
    // A launcher without execute permission is passed over.
    chmod((prefix / "bin/keyloft").c_str(), 0644);
    EXPECT_EQ(AutostartCommandPath(), (prefix / "lib/keyloft/keyloft").string()) << "a launcher that cannot run";
    chmod((prefix / "bin/keyloft").c_str(), 0755);
    EXPECT_EQ(AutostartCommandPath(), (prefix / "bin/keyloft").string());
    // Resets the program directory for later tests. The error_code overload keeps a failed cleanup
    // from throwing.
    SetProgramDirectory("");
    std::error_code ec;
    fs::remove_all(prefix, ec);
}

class Autostart : public MainWindow {
protected:
    TesselUI::CCheckButton* Box() { return dialog->Get<TesselUI::CCheckButton>(274); }
    void ClickBox(bool check) {
        ASSERT_TRUE(Box());
        Box()->SetCheck(check ? TesselUI::TRUE : TesselUI::FALSE);
        // The check state is set before the click notification, so the handler sees the state a
        // user's click would leave.
        dialog->OnMessage(274, TesselUI::kNotifyClick, 0, 0);
    }
    fs::path Entry() { return AutostartEntryPath(L"Keyloft"); }
    void Restart() {
        // A fresh dialog reads the box's state from disk again rather than from memory.
        dialog.reset();
        Open();
    }
};

TEST_F(Autostart, TheBoxWritesTheEntryReadsItBackAndRemovesIt) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    EXPECT_FALSE(Box()->GetCheck());
    ClickBox(true);
    ASSERT_TRUE(fs::exists(Entry()));
    EXPECT_EQ(Entry(), folders.Root() / "config/autostart/Keyloft.desktop");
    const std::string text = test::ReadFile(Entry());
    EXPECT_EQ(ExecArguments(Line(text, "Exec")),
              (std::vector<std::string>{AutostartCommandPath(), "--autostart"}));
    EXPECT_TRUE(fs::path(AutostartCommandPath()).is_absolute());
    EXPECT_TRUE(fs::exists(AutostartCommandPath())) << AutostartCommandPath();
    // No ".part" file is left beside the finished entry.
    EXPECT_FALSE(fs::exists(Entry().string() + ".part"));

    Restart();
    EXPECT_TRUE(Box()->GetCheck()) << "the entry was not read back";
    // Unchecking deletes the file, and after the next restart the box reads as off.
    ClickBox(false);
    EXPECT_FALSE(fs::exists(Entry()));
    Restart();
    EXPECT_FALSE(Box()->GetCheck());
}

// Any entry of that name counts as on, however it was written; unchecking
// removes it.
TEST_F(Autostart, AnEntryWrittenByHandCountsAsOn) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    fs::create_directories(Entry().parent_path());
    // The entry names another program and carries X-GNOME-Autostart-enabled=false, yet the box
    // shows it as on.
    std::ofstream(Entry()) << "[Desktop Entry]\nType=Application\nExec=something-else\nX-GNOME-Autostart-enabled=false\n";
    Open();
    EXPECT_TRUE(Box()->GetCheck());
    ClickBox(false);
    EXPECT_FALSE(fs::exists(Entry()));
}

// Where the entry cannot be written the box keeps the user's click and nothing
// else happens.
TEST_F(Autostart, AFolderThatCannotBeWrittenChangesNothingElse) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    // A plain file where the folder belongs, so the folder cannot be created.
    std::ofstream(folders.Root() / "config/autostart") << "a file where the folder should be";
    Open();
    ClickBox(true);
    EXPECT_TRUE(Box()->GetCheck());
    EXPECT_FALSE(fs::is_directory(folders.Root() / "config/autostart"));
    // The window is still open after the failed write.
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

}  // namespace
