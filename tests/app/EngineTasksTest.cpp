// The worker's tasks run on the engines against the virtual keyboard: what the
// keyboard received for each family, the hooks the window will carry out, and
// that a failed send leaves the pass and the queue going.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppRig.h"
#include "app/EngineTasks.h"
#include "app/WorkerPass.h"
#include "lighting/LightingPackets.h"
#include "lighting/ScreenLight.h"
#include "update/TestHttpServer.h"
#include "update/UpdateService.h"

namespace keyloft {
namespace {

using testing::AppRig;
using testing::Setting;
using testing::KeyboardSetup;
using Lines = std::vector<std::string>;
using Pauses = std::vector<std::int64_t>;

// The window side and the hooks, recorded in one sequence so their order with the
// device work shows.
struct Recorder : WorkerWindow, EngineTaskHooks {
    std::vector<std::string> events;
    int relinkSelector = -2;  // what Relink reports as the new selector (-2: unchanged)

    void EnableMainWindow(bool enable) override { events.push_back(enable ? "enable" : "disable"); }
    void EndWaitDialog() override { events.push_back("end-wait"); }
    void RescanAndDetect(int code) override { events.push_back("rescan " + std::to_string(code)); }
    void StartVisualizer() override { events.push_back("visualizer"); }
    void Relink(LinkState& link) override {
        events.push_back("relink");
        if (relinkSelector != -2) link.selector = relinkSelector;
    }
    void RefreshMacroPage() override { events.push_back("macros"); }
    void RefreshProfilesAndSettings() override { events.push_back("profiles"); }
    void RefreshLightingPages() override { events.push_back("lighting"); }
    void ShowBattery(int level) override { events.push_back("battery " + std::to_string(level)); }
    void ReloadCurrentProfile() override { events.push_back("reload-profile"); }
    void ReloadAfterRestore() override { events.push_back("reload-all"); }
    void StartFirmwareTool() override { events.push_back("firmware-tool"); }
};

// One controller's worker side on a rig.
struct Bench {
    AppRig rig;
    Recorder rec;
    LightingSender lighting{rig.hid, rig.store};
    EngineTasks tasks{rig.hid, rig.store, lighting, rig.model, rec};

    explicit Bench(KeyboardSetup setup, int deviceType = devicesim::kK1DeviceType) : rig(std::move(setup), deviceType) {}

    // Queues `code` and runs one pass; returns what the keyboard received.
    Lines Run(int code) {
        // The worker waits its interval between passes.
        rig.clock.Advance(16);
        const std::size_t mark = rig.Mark();
        rig.queue.Append(code);
        RunWorkerPass(rig.queue, rig.model.worker, rec, tasks);
        return rig.SentSince(mark);
    }
};

KeyboardSetup Cable() { return KeyboardSetup::Cable(); }
KeyboardSetup Receiver() { return KeyboardSetup::Receiver(); }
KeyboardSetup Family1() { return KeyboardSetup::Family1(); }
KeyboardSetup Family2() { return KeyboardSetup::Family2(); }
KeyboardSetup Family2Receiver() { return KeyboardSetup::Family2Receiver(); }

struct TaskCase {
    const char* name;
    KeyboardSetup (*setup)();
    int deviceType;
    int code;
    Lines sent;
    Pauses pauses;
    std::vector<std::string> events;
};

void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }

class FamilyTask : public ::testing::TestWithParam<TaskCase> {};

// Each case stores the same data: key 4 (A) remapped to key 5 (B) on the normal
// layer of profile 1, lighting mode 3 for the keyboard and mode 2 for the light box.
TEST_P(FamilyTask, SendsWhatTheFamilyExpects) {
    const TaskCase& c = GetParam();
    Bench b(c.setup(), c.deviceType);
    b.rig.model.keys.profile = 1;
    b.rig.model.lightingMode = 3;
    b.rig.model.lightBoxMode = 2;
    ASSERT_GT(b.rig.Key(0, 4, 2, 5), 0);
    ASSERT_GT(b.rig.store.AddLightSetting(Setting(1, 3, 4, 3, 2, 1)), 0);
    ASSERT_GT(b.rig.store.AddLightSetting(Setting(kLightBoxProfile, 2, 3, 4, 1, 5)), 0);
    b.lighting.ClearModeSelected();
    std::map<int, int> positions{{4, 2}};
    b.rig.model.keys.keyPositions = &positions;

    EXPECT_EQ(b.Run(c.code), c.sent) << c.name;
    EXPECT_EQ(b.rig.clock.PauseLengths(), c.pauses) << c.name;
    EXPECT_EQ(b.rec.events, c.events) << c.name;
    EXPECT_TRUE(b.rig.queue.Empty());
}

const std::vector<std::string> kBracket = {"disable", "end-wait", "enable"};
std::vector<std::string> Bracket(std::vector<std::string> inner, bool endsWait = true) {
    std::vector<std::string> out{"disable"};
    out.insert(out.end(), inner.begin(), inner.end());
    if (endsWait) out.push_back("end-wait");
    out.push_back("enable");
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Families, FamilyTask,
    ::testing::Values(
        TaskCase{"family 3 cable, all keys: key reset, then each row", Cable, 301, 6,
                 {"out 00 aa 55 cc 33 0f", "out 00 aa 55 cc 33 04 01 04 05"},
                 {100, 16, 200, 100}, Bracket({})},
        TaskCase{"family 3 receiver, all keys in framing B", Receiver, 301, 6,
                 {"out 00 aa 55 cc 0f", "out 00 aa 55 cc 04 01 04 05"},
                 {100, 16, 200, 100}, Bracket({})},
        TaskCase{"family 3 cable, lighting of the selected mode", Cable, 301, 9,
                 {"out 00 aa 55 cc 33 07 02 03 02 02 01"}, {100}, Bracket({})},
        TaskCase{"family 3 cable, keyboard then light box", Cable, 301, 10,
                 {"out 00 aa 55 cc 33 07 02 03 02 02 01", "out 00 aa 55 cc 33 07 81 82 83 81 85"},
                 {50, 100}, Bracket({})},
        TaskCase{"family 3 cable, restore", Cable, 301, 13, {"out 00 aa 55 cc 33 08"}, {100, 100},
                 Bracket({"reload-all"})},
        TaskCase{"family 3 refresh: battery, then the pages", Cable, 301, 5, {"out 00 aa 55 cc 33 0e"}, {},
                 Bracket({"macros", "battery 80", "profiles", "lighting"}, false)},
        TaskCase{"family 2 cable, lighting as a feature report", Family2, 201, 9,
                 {"fset 07 f7 02 01 02 02 03"}, {16, 100}, Bracket({})},
        TaskCase{"family 2 cable, restore", Family2, 201, 13, {"fset 07 f0 aa"}, {16, 100, 100},
                 Bracket({"reload-all"})},
        TaskCase{"family 2 receiver, restore in two packets 1600 ms apart", Family2Receiver, 201, 13,
                 {"out 00 bb aa 99 88 aa aa aa aa aa aa", "out 00 bb aa 99 88"}, {1600, 100},
                 Bracket({"reload-all"})},
        TaskCase{"family 2 refresh reads the slot table", Family2, 201, 5,
                 {"fset 07 fb 01", "fget 07 fb 01", "fget 07 fb 01", "fget 07 fb 01", "fget 07 fb 01"}, {16, 16, 16, 16},
                 Bracket({"macros", "profiles", "lighting"}, false)},
        TaskCase{"family 1 keys: the key table with A at position 2", Family1, 101, 6,
                 {"out 00 8d 3c 00 00 00 00 00 00 05 20", "out 00 8d 3c 3c", "out 00 8d 3c 78",
                  "out 00 8d 28 b4"},
                 {20, 10, 10, 10, 10, 100}, Bracket({})},
        TaskCase{"family 1 restore: pages, key table, then FF FE AA FF", Family1, 101, 13,
                 {"out 00 8d 3c 00 00 00 00 00 00 05 20", "out 00 8d 3c 3c", "out 00 8d 3c 78",
                  "out 00 8d 28 b4", "out 00 ff fe aa ff"},
                 {20, 10, 10, 10, 10, 100, 100}, Bracket({"reload-all"})},
        TaskCase{"family 1 refresh reads nothing", Family1, 101, 5, {}, {},
                 Bracket({"macros", "profiles", "lighting"}, false)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(EngineTasks, DeletedMacroIsTakenOffTheKeysAndTheProfileReloaded) {
    Bench b(KeyboardSetup::Cable());
    ProfileRecord p;
    p.name = L"P";
    b.rig.model.keys.profile = b.rig.store.AddProfile(p);
    const int macro = b.rig.store.AddMacro(L"M");
    ASSERT_GT(b.rig.Key(0, 7, 3, macro), 0);
    ASSERT_GT(b.rig.Key(0, 8, 2, 9), 0);
    b.rig.model.keys.deletedMacroId = macro;

    EXPECT_EQ(b.Run(kTaskClearDeletedMacro), (Lines{"out 00 aa 55 cc 33 04 01 07"}));
    EXPECT_EQ(b.rec.events, Bracket({"reload-profile"}));
    KeyAssignment row;
    EXPECT_FALSE(b.rig.store.GetKeyAssignment(b.rig.model.keys.profile, 0, 7, row));
    EXPECT_TRUE(b.rig.store.GetKeyAssignment(b.rig.model.keys.profile, 0, 8, row));
}

TEST(EngineTasks, PerKeyColoursAreArmedThenUploaded) {
    Bench b(KeyboardSetup::Cable());
    std::vector<KeyLight> lights(1);
    lights[0].light_id = 128;
    lights[0].key_code = 4;
    lights[0].key_rgb = 0x336699;
    ASSERT_EQ(b.rig.store.AddKeyLights(lights), 1);
    b.lighting.SetLightPositions({{4, 1}});

    const Lines sent = b.Run(kTaskUploadKeyColours);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], "out 00 aa 55 cc 33 09");
    const auto state = b.rig.kb.State();
    EXPECT_EQ(state.perKeyChunks, 6);
    // Position 1, red first.
    EXPECT_EQ(state.perKeyColours[3], 0x99);
    EXPECT_EQ(state.perKeyColours[4], 0x66);
    EXPECT_EQ(state.perKeyColours[5], 0x33);
}

TEST(EngineTasks, FailedSendsLetThePassesGoOn) {
    Bench b(KeyboardSetup::Cable());
    b.rig.model.lightingMode = 3;
    ASSERT_GT(b.rig.Key(0, 4, 2, 5), 0);
    ASSERT_GT(b.rig.store.AddLightSetting(Setting(1, 3, 4, 3, 2, 1)), 0);
    b.rig.kb.SetWriteFault({0, -1});
    b.rig.queue.Append(kTaskUploadKeys);
    b.rig.queue.Append(kTaskSendLighting);
    b.rig.queue.Append(kTaskRestoreDefaults);

    EXPECT_TRUE(RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks));
    EXPECT_TRUE(RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks));
    // Nothing was taken, yet both tasks ended and left the queue. The key upload
    // stopped at its first refused send and asked for a rescan (is the keyboard
    // still there?); it is to be sent again once, when a rescan finds a keyboard
    // of that family.
    EXPECT_EQ(b.rig.kb.State().keyAssignments.size(), 0u);
    EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{kTaskRestoreDefaults}));
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{"disable", "rescan 3", "end-wait", "enable", "disable",
                                                      "end-wait", "enable"}));
    EXPECT_FALSE(b.tasks.TakeResendFor(KeyboardFamily::Family1));
    EXPECT_TRUE(b.tasks.TakeResendFor(KeyboardFamily::Family3));
    EXPECT_FALSE(b.tasks.TakeResendFor(KeyboardFamily::Family3)) << "once";

    // Once the keyboard takes writes again the next task reaches it.
    b.rig.kb.ClearWriteFault();
    b.rec.events.clear();
    EXPECT_TRUE(RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks));
    EXPECT_EQ(b.rig.kb.State().restores, 1);
    EXPECT_EQ(b.rec.events, Bracket({"reload-all"}));
}

TEST(EngineTasks, AnyTimeTasksGoToTheirHooks) {
    Bench b(KeyboardSetup::Nothing(), 301);
    for (int code : std::vector<int>{kTaskStartup, kTaskStartup, kTaskArrival, kTaskRemoval, kTaskStartFirmwareTool, 15})
        EXPECT_TRUE(b.Run(code).empty());
    // The start-up work runs once; without an update service the checks do nothing.
    EXPECT_EQ(b.rec.events,
              (std::vector<std::string>{"rescan 1", "visualizer", "rescan 2", "rescan 3", "firmware-tool"}));
}

TEST(EngineTasks, KeyboardTasksWithoutAKeyboardSendNothing) {
    Bench b(KeyboardSetup::Nothing(), 301);
    EXPECT_FALSE(b.rig.model.worker.keyboardPresent.load());
    for (int code : {5, 6, 9, 10, 11, 13}) EXPECT_TRUE(b.Run(code).empty()) << code;
    // The window is never disabled; only the wait dialogs of the five tasks that
    // show one are ended.
    EXPECT_EQ(b.rec.events, std::vector<std::string>(5, "end-wait"));
}

// The update side of the window: what the checks asked of it.
struct UpdateRecorder : UpdateHost {
    std::vector<std::string> calls;
    void PostDownloadProgress(int) override {}
    void SetUpgradeStatus(UpgradeButton button, int status) override {
        calls.push_back(std::string(button == UpgradeButton::kSoftware ? "software " : "firmware ") +
                        std::to_string(status));
    }
    void QueueCommand(int command) override { calls.push_back("queue " + std::to_string(command)); }
    int ShowMessageBox(int, int, int) override { return kMessageBoxDeclined; }
    bool OpenProgram(const std::wstring&) override { return false; }
    void EndProcess(int) override {}
};

TEST(EngineTasks, VersionChecksReachTheServerAndCompareWithTheKeyboardsRelease) {
    test::TempDir root;
    test::WriteFile(root / "version", "1.2.0");
    test::WriteFile(root / "dongle_version", "105");
    std::filesystem::create_directories(root / "fw");
    test::WriteFile(root / "fw/version", "106");
    test::TestHttpServer server;
    if (!server.StartHttps(root.path())) GTEST_SKIP() << "no local HTTPS server (python3 missing)";

    AppRig rig(KeyboardSetup::CableAndReceiver());
    Recorder rec;
    UpdateRecorder host;
    HidReleaseNumbers releases(rig.hid);
    UpdateService update(host, releases);
    update.Session().SetCertificateAuthorityFile(server.CertificateFile());
    UpdateSettings settings;
    settings.dataDirectory = rig.Directory();
    settings.softwareVersion = L"1.1.9";
    settings.softwareAddress = server.Url("/files/");
    settings.firmwareAddress = server.Url("/files/fw/");
    settings.receiverAddress = server.Url("/files/");
    update.SetSettings(settings);
    LightingSender lighting(rig.hid, rig.store);
    EngineTasks tasks(rig.hid, rig.store, lighting, rig.model, rec, &update);

    // The program is 1.1.9 and the server has 1.2.0. The keyboard and the
    // receiver both report release 0x0105: firmware "106" is newer, the
    // receiver's "105" is what it has.
    for (int code : {kTaskCheckSoftware, kTaskCheckFirmware, kTaskCheckReceiverFirmware}) {
        rig.queue.Append(code);
        RunWorkerPass(rig.queue, rig.model.worker, rec, tasks);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"software 1", "queue 18", "firmware 1", "queue 19"}));
    EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string>{"/files/version", "/files/fw/version", "/files/dongle_version"}));
    EXPECT_TRUE(rig.queue.Empty());
}

// A lighting view that only counts redraws.
struct CountingView : LightingView {
    int updates = 0;
    void SetKeyColor(int, std::uint32_t) override {}
    std::vector<KeyItem> GetKeyItems() override { return {}; }
    void UpdateControl() override { ++updates; }
};

TEST(EngineTasks, IdlePassOnAMusicModeSendsAFrameThenPolls) {
    Bench b(KeyboardSetup::Cable());
    ScreenLight screen;
    CountingView view;
    EffectSources sources;
    sources.screen = &screen;
    sources.view = &view;
    sources.grid.rows = 1;
    sources.grid.columns = 1;
    sources.effect = [] { return 0; };
    sources.level = [] { return 0.5f; };
    b.tasks.SetEffectSources(std::move(sources));
    b.rig.model.worker.currentPage = 3;
    b.rig.model.worker.lightingAttribute = 0x200;

    std::size_t mark = b.rig.Mark();
    EXPECT_FALSE(RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks));
    const Lines first = b.rig.SentSince(mark);
    // Armed once, then an eight-colour frame (0xF0 alone in framing A).
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "out 00 aa 55 cc 33 09");
    EXPECT_EQ(first[1].rfind("out 00 aa 55 cc 33 f0", 0), 0u) << first[1];
    EXPECT_EQ(view.updates, 1);

    // 5 s later the same idle pass also sends the status query, after the frame.
    b.rig.clock.Advance(5000);
    mark = b.rig.Mark();
    RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks);
    const Lines second = b.rig.SentSince(mark);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].rfind("out 00 aa 55 cc 33 f0", 0), 0u);
    EXPECT_EQ(second[1], "out 00 aa 55 cc 33 0e");
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{"battery 80"}));

    // On another page no frame is computed.
    b.rig.model.worker.currentPage = 1;
    mark = b.rig.Mark();
    RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks);
    EXPECT_TRUE(b.rig.SentSince(mark).empty());
}

TEST(EngineTasks, StatusPollThatSeesAnotherLinkRelinks) {
    Bench b(KeyboardSetup::Receiver());
    ASSERT_EQ(b.rig.model.link.selector, 2);
    b.rig.model.link.lastQueryMs = b.rig.clock.NowMs();
    b.rig.clock.Advance(5000);
    // The keyboard's replies now say it is on the cable.
    b.rig.kb.SetLink(2, devicesim::kLinkCable);
    const std::size_t mark = b.rig.Mark();
    RunWorkerPass(b.rig.queue, b.rig.model.worker, b.rec, b.tasks);
    EXPECT_EQ(b.rig.SentSince(mark), (Lines{"out 00 aa 55 cc 0e"}));
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{"relink", "battery 80"}));
    EXPECT_EQ(b.rig.model.link.selector, 0);
}

}  // namespace
}  // namespace keyloft
