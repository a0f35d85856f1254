// The built program as a second start and other processes meet it: a second
// start hands over to the first and ends with 0; a quit message from another
// process of the user ends the first, other values of it do nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/InstanceChannel.h"
#include "support/SanitizerSettings.h"

namespace {

using keyloft::platform::InstanceChannel;
using keyloft::platform::InstanceMessage;
namespace fs = std::filesystem;

constexpr const wchar_t* kName = L"Keyloft";  // the name in the shipped config.xml

class Program {
public:
    explicit Program(const fs::path& home, const char* argument = nullptr) {
        pid_ = fork();
        if (pid_ == 0) {
            // Under a sanitizer the program meets the libraries the in-process
            // tests meet, with the same suppressions.
            keyloft::testing::PassSanitizerSettings(home);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (!argument) setenv("KEYLOFT_SIMULATOR", "cable", 1);
            else unsetenv("KEYLOFT_SIMULATOR");
            const char* program = std::getenv("KEYLOFT_PROGRAM");
            execl(program, program, argument, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status once it ended within `ms`; -1 while it runs, -2 killed by a signal.
    int WaitFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool done_ = false;
};

TEST(Program, OneInstanceAndTheQuitMessage) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    const fs::path home = fs::temp_directory_path() / ("keyloft-program-" + std::to_string(getpid()));
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string run = (home / "run").string();

    Program first(home);
    // The first start listens once its window is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(InstanceChannel::SocketPath(kName, run)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(InstanceChannel::SocketPath(kName, run)));
    ASSERT_EQ(first.WaitFor(0), -1);

    Program second(home);
    EXPECT_EQ(second.WaitFor(10000), 0) << "a second start ends at once with 0";
    EXPECT_EQ(first.WaitFor(300), -1) << "the first keeps running";

    // Another value of the quit message is not a quit.
    EXPECT_TRUE(InstanceChannel::PostMessage(kName, InstanceMessage{0x69B, 611, 0}, run));
    EXPECT_EQ(first.WaitFor(500), -1);
    EXPECT_TRUE(InstanceChannel::PostMessage(kName, InstanceMessage{0x69B, 610, 0}, run));
    EXPECT_EQ(first.WaitFor(10000), 0) << "610 ends the program normally";

    std::error_code ec;
    fs::remove_all(home, ec);
}

// The start-up version check runs over https in the helper beside the program:
// the program itself maps no TLS library, before or after the check.
TEST(Program, MapsNoTlsLibrary) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    const fs::path home = fs::temp_directory_path() / ("keyloft-program-tls-" + std::to_string(getpid()));
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string run = (home / "run").string();

    Program program(home);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(InstanceChannel::SocketPath(kName, run)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(InstanceChannel::SocketPath(kName, run)));
    // The check is queued first on the worker; give it time to run.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(program.WaitFor(0), -1);
    std::ifstream maps("/proc/" + std::to_string(program.pid()) + "/maps");
    ASSERT_TRUE(maps.good());
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);)
        for (const char* library : {"libcrypto", "libssl", "libcurl", "libgnutls"})
            if (line.find(library) != std::string::npos) found.push_back(line);
    EXPECT_TRUE(found.empty()) << found.size() << " mappings, the first: " << (found.empty() ? "" : found[0]);

    std::error_code ec;
    fs::remove_all(home, ec);
}

// `keyloft --demo` runs on the virtual keyboard under a name of its own: its own
// single instance (it starts beside the real program), its own data folder with
// the first-run profiles, and the real profile store is never touched.
TEST(Program, TheDemoKeepsToItsOwnFolders) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    const fs::path home = fs::temp_directory_path() / ("keyloft-demo-" + std::to_string(getpid()));
    for (const char* sub : {"data", "config", "run"}) fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string run = (home / "run").string();

    Program real(home);
    Program demo(home, "--demo");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const fs::path demoStore = home / "data" / "Keyloft Demo Files" / "db";
    auto stored = [&] {
        std::error_code ec;
        return fs::exists(demoStore, ec) && !fs::is_empty(demoStore, ec);
    };
    while ((!fs::exists(InstanceChannel::SocketPath(L"Keyloft Demo", run)) || !stored()) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(InstanceChannel::SocketPath(L"Keyloft Demo", run))) << "the demo is its own instance";
    EXPECT_TRUE(stored()) << "the demo's profiles are in a folder of their own";
    EXPECT_EQ(demo.WaitFor(0), -1);
    EXPECT_EQ(real.WaitFor(0), -1) << "the real program runs on beside the demo";

    EXPECT_TRUE(InstanceChannel::PostMessage(L"Keyloft Demo", InstanceMessage{0x69B, 610, 0}, run));
    EXPECT_EQ(demo.WaitFor(10000), 0);
    EXPECT_TRUE(InstanceChannel::PostMessage(kName, InstanceMessage{0x69B, 610, 0}, run));
    EXPECT_EQ(real.WaitFor(10000), 0);
    // The real program's store holds no trace of the demo.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home / "data" / "Keyloft Files", ec))
        EXPECT_EQ(entry.path().string().find("Demo"), std::string::npos) << entry.path();
    fs::remove_all(home, ec);
}

}  // namespace
