// Where the per-user folders are when HOME is missing, and that the folders and
// files holding the user's profiles and settings are the user's alone: made
// private whatever the umask, tightened when an older run left them looser,
// and refused when someone else owns them or may change them.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/AppPaths.h"
#include "config/Settings.h"
#include "config/UserFolders.h"
#include "TestFiles.h"

namespace keyloft {
namespace {

using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

// The umask most desktops start programs with; it would make new folders 0755.
class UsualUmask {
public:
    UsualUmask() : old_(::umask(022)) {}
    ~UsualUmask() { ::umask(old_); }

private:
    mode_t old_;
};

class PrivateFolders : public ::testing::Test {
public:
    PrivateFolders()
        : config_("XDG_CONFIG_HOME", (dir_ / "config").c_str()), data_("XDG_DATA_HOME", (dir_ / "data").c_str()) {}
    void SetUp() override { SetSoftwareName(L"Test Board"); }
    void TearDown() override { SetSoftwareName(L""); }

    std::string DataFolder() const { return dir_ / "data/Test Board Files"; }
    std::string DbFolder() const { return dir_ / "data/Test Board Files/db"; }
    std::string SettingsFolder() const { return dir_ / "config/Test Board"; }
    std::string SettingsFile() const { return dir_ / "config/Test Board/settings.ini"; }

    UsualUmask umask_;
    TempDir dir_;
    ScopedEnv config_, data_;
};

TEST(HomeFolder, WithoutAUsableHomeThePasswordDatabaseNamesIt) {
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const std::string home = me->pw_dir;
    ASSERT_FALSE(home.empty());
    SetSoftwareName(L"Test Board");
    ScopedEnv noData("XDG_DATA_HOME", nullptr), noConfig("XDG_CONFIG_HOME", nullptr);
    const char* const homes[] = {nullptr, "", "relative/home"};
    for (const char* value : homes) {
        SCOPED_TRACE(value ? value : "(unset)");
        ScopedEnv env("HOME", value);
        EXPECT_EQ(HomeDirectory(), home);
        EXPECT_EQ(DataDirectory(), home + "/.local/share/Test Board Files/");
        EXPECT_EQ(ConfigHome(), home + "/.config");
        EXPECT_EQ(SettingsFilePath(), home + "/.config/Test Board/settings.ini");
    }
    SetSoftwareName(L"");
}

TEST_F(PrivateFolders, NewFoldersAndFilesAreOpenToTheUserAlone) {
    ASSERT_TRUE(PrepareUserFolders().ok());
    EXPECT_EQ(ReadSettingValue(L"LCID"), 0);  // creates the settings file
    WriteSettingValue(L"exit_mode", L"2");    // replaces it
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 2);
    struct Case {
        std::string path;
        unsigned mode;
    };
    const Case cases[] = {
        {dir_ / "data", 0700},  {DataFolder(), 0700},   {DbFolder(), 0700},
        {dir_ / "config", 0700}, {SettingsFolder(), 0700}, {SettingsFile(), 0600},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeOf(c.path), c.mode) << std::oct << c.path;
    // Folders made by other means (the store's, the update's) are private too.
    ASSERT_TRUE(CreateDirectoryPath(dir_ / "elsewhere/a/b"));
    EXPECT_EQ(ModeOf(dir_ / "elsewhere/a"), 0700u);
    EXPECT_EQ(ModeOf(dir_ / "elsewhere/a/b"), 0700u);
}

TEST_F(PrivateFolders, LooserFoldersOfOursAreTightenedAndKeepWhatTheyHold) {
    fs::create_directories(DbFolder());
    WriteBytes(SettingsFile(), "[settings]\nLCID=1046\n");
    for (const std::string& folder : {DataFolder(), DbFolder(), SettingsFolder()}) ::chmod(folder.c_str(), 0755);
    ::chmod(SettingsFile().c_str(), 0644);
    // A group that is the user's own (named after the user, nobody else in it)
    // is no other user: a folder it may write to is tightened, not refused.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    ::chmod(DbFolder().c_str(), 0775);

    const FolderCheck check = PrepareUserFolders();
    if (!check.ok() && ::getgrgid(me->pw_gid) == nullptr) GTEST_SKIP() << "the user has no group entry";
    ASSERT_TRUE(check.ok()) << check.path;
    EXPECT_EQ(ModeOf(DataFolder()), 0700u);
    EXPECT_EQ(ModeOf(DbFolder()), 0700u);
    EXPECT_EQ(ModeOf(SettingsFolder()), 0700u);
    EXPECT_EQ(ModeOf(SettingsFile()), 0600u);
    EXPECT_EQ(ReadBytes(SettingsFile()), "[settings]\nLCID=1046\n");
    // Folders above ours are checked, not changed (this one was made 0755 above).
    EXPECT_EQ(ModeOf(dir_ / "data"), 0755u);
}

TEST_F(PrivateFolders, FoldersSomeoneElseCanChangeAreRefusedAndLeftAsTheyAre) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(PrivateFolders&)> arrange;
        FolderProblem problem;
        std::function<std::string(PrivateFolders&)> at;
        bool needsRoot;
    };
    const Case cases[] = {
        {"data folder writable by all",
         [](PrivateFolders& t) { ::chmod(t.DataFolder().c_str(), 0777); }, FolderProblem::kOthersCanWrite,
         [](PrivateFolders& t) { return t.DataFolder(); }, false},
        {"settings folder writable by all",
         [](PrivateFolders& t) { ::chmod(t.SettingsFolder().c_str(), 0757); }, FolderProblem::kOthersCanWrite,
         [](PrivateFolders& t) { return t.SettingsFolder(); }, false},
        {"the folder above writable by all, no sticky bit",
         [](PrivateFolders& t) { ::chmod((t.dir_ / "data").c_str(), 0777); }, FolderProblem::kOthersCanWrite,
         [](PrivateFolders& t) { return t.dir_ / "data"; }, false},
        {"data folder writable by a shared group",
         [](PrivateFolders& t) {
             ::chown(t.DataFolder().c_str(), -1, 100);
             ::chmod(t.DataFolder().c_str(), 0770);
         },
         FolderProblem::kOthersCanWrite, [](PrivateFolders& t) { return t.DataFolder(); }, true},
        {"data folder of another user",
         [](PrivateFolders& t) { ::chown(t.DataFolder().c_str(), 65534, 65534); }, FolderProblem::kNotOurs,
         [](PrivateFolders& t) { return t.DataFolder(); }, true},
        {"db folder of another user",
         [](PrivateFolders& t) { ::chown(t.DbFolder().c_str(), 65534, 65534); }, FolderProblem::kNotOurs,
         [](PrivateFolders& t) { return t.DbFolder(); }, true},
        {"the folder above of another user",
         [](PrivateFolders& t) { ::chown((t.dir_ / "data").c_str(), 65534, 65534); }, FolderProblem::kNotOurs,
         [](PrivateFolders& t) { return t.dir_ / "data"; }, true},
        {"a file where the db folder goes",
         [](PrivateFolders& t) {
             fs::remove(t.DbFolder());
             WriteBytes(t.DbFolder(), "x");
         },
         FolderProblem::kNotAFolder, [](PrivateFolders& t) { return t.DbFolder(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;  // only root can hand a folder to someone else
        fs::remove_all(dir_ / "data");
        fs::remove_all(dir_ / "config");
        fs::create_directories(DbFolder());
        fs::create_directories(SettingsFolder());
        c.arrange(*this);
        const std::string at = c.at(*this);
        const unsigned before = ModeOf(at);

        const FolderCheck check = PrepareUserFolders();
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(fs::path(check.path), fs::canonical(at));
        EXPECT_EQ(ModeOf(at), before);
    }
    // Nothing is made inside a folder that others may change.
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "config");
    fs::create_directories(DataFolder());
    ::chmod(DataFolder().c_str(), 0777);
    EXPECT_EQ(PrepareUserFolders().problem, FolderProblem::kOthersCanWrite);
    EXPECT_FALSE(fs::exists(DbFolder()));
    EXPECT_FALSE(fs::exists(SettingsFolder()));
    // Writes by others are harmless in a sticky folder (as /tmp): they cannot
    // remove or rename what is ours in it.
    fs::remove_all(dir_ / "data");
    fs::create_directories(DbFolder());
    ::chmod((dir_ / "data").c_str(), 01777);
    EXPECT_TRUE(PrepareUserFolders().ok());
}

}  // namespace
}  // namespace keyloft
