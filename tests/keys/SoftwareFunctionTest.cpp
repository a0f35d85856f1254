/*
 * Checks that RunKeySoftwareFunction turns a stored key function record into at most one call on a
 * SoftwareFunctionHost, and that WebPageAddress lets out only web and mail addresses. FakeDesktop
 * writes each host call as one line of text, so a test can compare the whole list at once. The
 * SoftwareFunction fixture adds one KeyOtherData row to the fixture's store and returns its id.
 * DesktopRoad puts a recording script ahead of xdg-open on PATH and passes host calls on to the
 * platform functions. It then reads the files its scripts append to, to show which targets reach
 * the desktop and that the planted script never runs.
 */
#include "keys/SoftwareFunction.h"

#include "KeysTestSupport.h"
#include "base/WideString.h"
#include "platform/system/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

namespace keyloft {
namespace {

// Host that performs nothing: each call is appended to calls as "<verb> <argument>", and the bool
// methods report success, so a false result can only come from RunKeySoftwareFunction itself.
struct FakeDesktop : SoftwareFunctionHost {
    std::vector<std::wstring> calls;
    bool OpenWebAddress(const std::wstring& a) override {
        calls.push_back(L"web " + a);
        return true;
    }
    bool StartProgram(const std::wstring& p) override {
        calls.push_back(L"start " + p);
        return true;
    }
    bool PasteText(const std::wstring& t) override {
        calls.push_back(L"paste " + t);
        return true;
    }
    void SwitchProfile(int p) override { calls.push_back(L"profile " + std::to_wstring(p)); }
    // Title and message numbers are joined as "refused T/M", which lets a test tell a web refusal
    // from a program refusal.
    void ShowRefusal(int title, int message) override {
        calls.push_back(L"refused " + std::to_wstring(title) + L"/" + std::to_wstring(message));
    }
};

struct SoftwareFunction : test::StoreFixture {
    // Stores one key function record and returns the id that RunKeySoftwareFunction later looks
    // up.
    int Other(int type, const std::wstring& desc, const std::wstring& param) {
        KeyOtherData d;
        d.type = type;
        d.macro_desc = desc;
        d.param = param;
        return store.AddKeyOtherData(d);
    }
};

TEST_F(SoftwareFunction, EachTypeReachesItsDesktopService) {
    const std::wstring program = L"/bin/sh";
    // done is the expected return value; call is the single host call expected, or empty when the
    // host must not be called at all.
    struct Row { int type; std::wstring desc, param; bool done; std::wstring call; };
    const Row rows[] = {
        {8, L"Shell", program, true, L"start " + program},
        {8, L"Nothing", L"", false, L""},
        {9, L"example.org", L"", true, L"web http://www.example.org"},
        {9, L"www.example.org/a", L"", true, L"web http://www.example.org/a"},
        {9, L"https://example.org", L"", true, L"web https://example.org"},
        {10, L"Hello, wörld", L"", true, L"paste Hello, wörld"},
        {10, L"", L"", false, L""},
        {11, L"Work", std::to_wstring(profile), true, L"profile " + std::to_wstring(profile)},
        {11, L"Gone", L"4711", false, L""},
        {11, L"Junk", L"x", false, L""},
        {12, L"?", L"?", false, L""},
    };
    for (const Row& r : rows) {
        // A fresh desktop per row, so calls holds only that row's calls.
        FakeDesktop desktop;
        const int id = Other(r.type, r.desc, r.param);
        EXPECT_EQ(RunKeySoftwareFunction(store, id, desktop), r.done) << r.desc;
        // Either no call or exactly the one expected call; desc labels a failing row.
        EXPECT_EQ(desktop.calls, r.call.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{r.call})
            << r.desc;
    }
    FakeDesktop desktop;
    // An id with no stored record fails without touching the host.
    EXPECT_FALSE(RunKeySoftwareFunction(store, 999, desktop));
    EXPECT_TRUE(desktop.calls.empty());
}

TEST(WebPageAddress, OnlyWebAndMailAddressesComeOut) {
    struct Case { const wchar_t* text; const wchar_t* address; };
    const Case cases[] = {
        {L"example.org", L"http://www.example.org"},
        {L"www.example.org", L"http://www.example.org"},
        {L"  www.example.org:8080/a?b=1#c ", L"http://www.example.org:8080/a?b=1#c"},
        {L"example.org/www.html", L"http://example.org/www.html"},
        {L"HTTPS://Example.org/", L"https://Example.org/"},
        {L"http://[::1]:8080/", L"http://[::1]:8080/"},
        {L"http://user@example.org/", L"http://user@example.org/"},
        {L"https://b\u00fccher.example/", L"https://b\u00fccher.example/"},
        {L"mailto:someone@example.org", L"mailto:someone@example.org"},
        // Everything else is refused.
        {L"/home/u/www.downloads/run-me", L""},
        {L"~/www.x/run-me", L""},
        {L"../www.x", L""},
        {L"file:///home/u/www.x/run-me", L""},
        {L"smb://server/www.share", L""},
        {L"javascript:alert('www.')", L""},
        {L"x-scheme-handler:www.payload", L""},
        {L"https:///www.no-host", L""},
        {L"https://", L""},
        {L"mailto:", L""},
        {L"www.example.org --help", L""},
        {L"www.example.org\n/bin/sh", L""},
        {L"", L""},
        {L"   ", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(WebPageAddress(c.text), c.address) << WideToUtf8(c.text);
}

// The whole road of a key's function to the desktop, with a stand-in for
// xdg-open that notes what it was given, and a script under a folder named
// "www.downloads" that notes when it runs.
class DesktopRoad : public SoftwareFunction {
protected:
    // The fake xdg-open appends its first argument to opened.txt, and run-me appends "ran" to
    // ran.txt. Putting bin first on PATH makes the platform find the fake opener, while /usr/bin
    // and /bin still resolve other programs.
    void SetUp() override {
        SoftwareFunction::SetUp();
        bin = dir.path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(dir.path() / "www.downloads");
        Script(bin / "xdg-open", "printf '%s\\n' \"$1\" >> '" + (dir.path() / "opened.txt").string() + "'\n");
        runMe = dir.path() / "www.downloads/run-me";
        Script(runMe, "echo ran >> '" + (dir.path() / "ran.txt").string() + "'\n");
        // getenv may return null; an empty string is kept then, and TearDown puts back whatever
        // was saved.
        const char* old = std::getenv("PATH");
        oldPath = old ? old : "";
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    static void Script(const std::filesystem::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    // Polls every 10 ms for up to waitMs (300 ms is 30 reads). It returns the text once it ends
    // with a newline, so a half-written line is never taken, and returns empty on timeout. It
    // serves both to wait for a script that should run and to give one that must not run time to
    // show up.
    std::string Noted(const char* name, int waitMs) {
        const auto path = dir.path() / name;
        for (int waited = 0; waited < waitMs; waited += 10) {
            std::ifstream in(path);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    // Records each call as FakeDesktop does but returns the platform function's result, so an
    // allowed call really reaches the launch path and the fake opener.
    struct Desktop : FakeDesktop {
        bool OpenWebAddress(const std::wstring& a) override {
            FakeDesktop::OpenWebAddress(a);
            return platform::OpenWebAddress(a);
        }
        bool StartProgram(const std::wstring& p) override {
            FakeDesktop::StartProgram(p);
            return platform::StartProgram(p);
        }
    };

    std::filesystem::path bin, runMe;
    std::string oldPath;
};

TEST_F(DesktopRoad, NothingButAWebAddressReachesTheDesktopAndNothingIsRun) {
    struct Case { int type; std::wstring desc, param; };
    const std::wstring script = runMe.wstring();
    const Case refused[] = {
        {9, script, L""},                                  // a path with "www." in it
        {9, L"file://" + script, L""},
        {9, L"smb://server/www.share", L""},
        {9, L"x-custom:www.run", L""},
        {8, L"Run me", L"www.downloads/run-me"},           // not an absolute path
        {8, L"Run me", L"run-me"},                         // not even with the folder on PATH
        {8, L"Folder", (dir.path() / "www.downloads").wstring()},
        {8, L"Not executable", (dir.path() / "opened.txt").wstring()},
    };
    setenv("PATH", ((dir.path() / "www.downloads").string() + ":" + bin.string() + ":/usr/bin:/bin").c_str(), 1);
    // An empty file with no execute bit, used as the "Not executable" program target.
    std::ofstream(dir.path() / "opened.txt").close();  // a plain file, no execute bit
    for (const Case& c : refused) {
        Desktop desktop;
        EXPECT_FALSE(RunKeySoftwareFunction(store, Other(c.type, c.desc, c.param), desktop)) << WideToUtf8(c.desc);
        // Web refusals show 920/921 and program refusals 922/923. Each refused case must show
        // exactly that one call and no OpenWebAddress or StartProgram call.
        const std::wstring refusal = c.type == 9 ? L"refused 920/921" : L"refused 922/923";
        EXPECT_EQ(desktop.calls, std::vector<std::wstring>{refusal}) << WideToUtf8(c.desc);
    }
    // The platform refuses such targets on its own as well.
    EXPECT_FALSE(platform::OpenWebAddress(script));
    EXPECT_FALSE(platform::OpenWebAddress(L"file://" + script));
    EXPECT_FALSE(platform::StartProgram(L"www.downloads/run-me"));
    // Gives the script 300 ms in which a run would be noted; ran.txt must stay absent or empty.
    EXPECT_EQ(Noted("ran.txt", 300), "");
    // Removes the empty file so the next Noted waits for the line the fake opener writes.
    std::remove((dir.path() / "opened.txt").c_str());

    Desktop web;
    EXPECT_TRUE(RunKeySoftwareFunction(store, Other(9, L"www.example.org/a", L""), web));
    // The fake opener receives the address with the scheme that WebPageAddress added.
    EXPECT_EQ(Noted("opened.txt", 5000), "http://www.example.org/a\n");
    Desktop program;
    // An absolute path to an executable file is started, and the script's note shows it ran.
    EXPECT_TRUE(RunKeySoftwareFunction(store, Other(8, L"Run me", script), program));
    EXPECT_EQ(Noted("ran.txt", 5000), "ran\n");
}

}  // namespace
}  // namespace keyloft
