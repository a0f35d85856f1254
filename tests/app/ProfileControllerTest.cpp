// The controller's profile and setting operations on a real store in a temporary
// folder, with a recording view for the window and the virtual keyboard for what
// they send.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "AppRig.h"
#include "app/EngineTasks.h"
#include "app/ProfileController.h"
#include "app/WorkerPass.h"

namespace keyloft {
namespace {

using testing::AppRig;
using testing::KeyboardSetup;
using Lines = std::vector<std::string>;

// One ShowMessageBox call as View records it. The defaulted equality lets a test compare the whole
// sequence of boxes with one vector.
struct Box {
    int title, message, style;
    bool operator==(const Box&) const = default;
};

// The window: the profile list as the list control would hold it, the message
// boxes asked with scripted answers, and the settings controls.
struct View : ProfileView {
    // One row of the list control: the shown text and the store id the controller attached to it.
    // Tests read ids from here to check what became active.
    struct Entry {
        std::wstring text;
        int id;
    };
    std::vector<Entry> list;
    // -1 means no row is selected. ClearProfileList puts it back to -1.
    int selected = -1;
    std::vector<Box> boxes;
    std::deque<int> answers;  // next answers of ShowMessageBox; 1 when none is left
    // These only count calls. Tests compare them before and after an operation to see whether that
    // operation showed the dialog or page.
    int waitDialogs = 0;
    int keysShown = 0;
    int lightingShown = 0;
    // Stays -1 until EnableKeyboardView runs, then holds the bool as 0 or 1, so "never called" and
    // "disabled" can be told apart.
    int keyboardViewEnabled = -1;
    // Each stays -1 until the controller pushes a value, so a missing push cannot pass for a real
    // setting.
    int layer = -1, fnSwitch = -1, sleepTime = -1, keyResponse = -1;
    int windowResets = 0;
    // The device type of every LoadLayout call, in call order.
    std::vector<int> layouts;

    void ClearProfileList() override { list.clear(), selected = -1; }
    void AddProfileEntry(const std::wstring& text, int id) override { list.push_back({text, id}); }
    // Removes by position, so later rows move down one index, as in the real control.
    void RemoveProfileEntry(int index) override { list.erase(list.begin() + index); }
    // at() throws on an index outside the list, which fails the test at once.
    void SetProfileEntryText(int index, const std::wstring& text) override { list.at(index).text = text; }
    void SelectProfileEntry(int index) override { selected = index; }
    // The box is recorded before the answer is taken. With no scripted answers it returns 1, which
    // the delete and restore tests treat as confirming.
    int ShowMessageBox(int title, int message, int style) override {
        boxes.push_back({title, message, style});
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowWaitDialog() override { ++waitDialogs; }
    void ShowKeyAssignments() override { ++keysShown; }
    void ShowLightingSettings() override { ++lightingShown; }
    void EnableKeyboardView(bool enable) override { keyboardViewEnabled = enable; }
    void ShowLayer(int l) override { layer = l; }
    void ShowFnSwitch(int on) override { fnSwitch = on; }
    void SelectSleepTime(int v) override { sleepTime = v; }
    void SelectKeyResponseTime(int v) override { keyResponse = v; }
    void ResetWindowSettings() override { ++windowResets; }
    void LoadLayout(int deviceType) override { layouts.push_back(deviceType); }

    // The shown texts in list order, for comparing with name vectors.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> out;
        for (const Entry& e : list) out.push_back(e.text);
        return out;
    }
};

using Names = std::vector<std::wstring>;

// A controller over the rig's store, device link, task queue and model, with the recording View as
// its window. Each test builds its own Bench, so nothing carries over between tests.
struct Bench {
    AppRig rig;
    View view;
    // Declared after rig and view so that both exist before the controller takes references to
    // them.
    ProfileController profiles{rig.store, rig.hid, rig.queue, rig.model, view};

    // A cabled keyboard unless the test passes another setup.
    explicit Bench(KeyboardSetup setup = KeyboardSetup::Cable()) : rig(std::move(setup)) {}

    // Reads the names back from the store, so a test checks what was persisted rather than what
    // the list shows.
    Names StoredNames() {
        std::vector<ProfileRecord> list;
        rig.store.LoadProfiles(list);
        Names out;
        for (const auto& p : list) out.push_back(p.name);
        return out;
    }
    // Writes straight into the store, bypassing the controller. The store's result is returned; a
    // positive value is used as the new profile's id.
    int AddStored(const std::wstring& name) {
        ProfileRecord p;
        p.name = name;
        return rig.store.AddProfile(p);
    }
};

// --- first start and re-labelling -------------------------------------------

TEST(ProfileLoad, FirstStartCreatesThreeProfilesInTheLanguageAndSelectsTheFirst) {
    // Each case pairs a language number with the base word shown for it. On an empty store, Load
    // must create that base word numbered 1 to 3.
    const struct {
        int language;
        std::wstring base;
    } cases[] = {{1033, L"Profile"}, {1034, L"Perfil"}, {2052, L"\u914d\u7f6e"}};
    for (const auto& c : cases) {
        Bench b;
        b.profiles.SetLanguage(c.language, c.base);
        // SetLanguage comes first so the defaults Load creates use this case's base word.
        b.profiles.Load();
        const Names expected = {c.base + L" 1", c.base + L" 2", c.base + L" 3"};
        EXPECT_EQ(b.view.Texts(), expected) << c.language;
        EXPECT_EQ(b.StoredNames(), expected) << c.language;
        EXPECT_EQ(b.view.selected, 0);
        // The first row is both stored as active and loaded into the model, and the key page is
        // shown once.
        EXPECT_EQ(b.rig.store.GetActiveProfile(), b.view.list[0].id);
        EXPECT_EQ(b.rig.model.keys.profile, b.view.list[0].id);
        EXPECT_EQ(b.view.keysShown, 1);
    }
}

TEST(ProfileLoad, StoredDefaultNamesAreShownInTheUiLanguage) {
    // stored is what goes into the store, and shown is what the list must display. Near-spellings
    // of a base word followed by a number become the UI's base word with the same number.
    const struct {
        int language;
        std::wstring base;
        Names stored;
        Names shown;
    } cases[] = {
        {1034, L"Perfil", {L"Profile 2", L"Perfil 7", L"Gaming"}, {L"Perfil 2", L"Perfil 7", L"Gaming"}},
        {1033, L"Profile", {L"P erfil 1", L"Perfil 2", L"Work"}, {L"Profile 1", L"Profile 2", L"Work"}},
        {1046, L"Perfil", {L"Perfile 3", L"P erfil 4", L"Perfil 5"}, {L"Perfil 3", L"Perfil 4", L"Perfil 5"}},
        // Other languages show names as stored.
        {2052, L"\u914d\u7f6e", {L"Profile 1", L"Perfil 2"}, {L"Profile 1", L"Perfil 2"}},
    };
    for (const auto& c : cases) {
        Bench b;
        // The profiles exist before Load, so Load creates no defaults.
        for (const auto& n : c.stored) b.AddStored(n);
        b.profiles.SetLanguage(c.language, c.base);
        b.profiles.Load();
        EXPECT_EQ(b.view.Texts(), c.shown) << c.language;
        // Showing is not storing.
        EXPECT_EQ(b.StoredNames(), c.stored) << c.language;
    }
}

// Only the default-style rows follow the new language; the renamed row keeps its text, and no
// second Load is needed.
TEST(ProfileLoad, LanguageChangeRelabelsTheListShown) {
    Bench b;
    b.profiles.SetLanguage(1033, L"Profile");
    b.profiles.Load();
    b.profiles.FinishRename(1, L"Work");
    b.profiles.SetLanguage(1034, L"Perfil");
    EXPECT_EQ(b.view.Texts(), (Names{L"Perfil 1", L"Work", L"Perfil 3"}));
}

// The settings are written straight into the store. Because the second profile is active, Load
// must select row 1 and push each setting into the view, and the layer also into the model.
TEST(ProfileLoad, ActiveProfileAndSettingsComeBackFromTheStore) {
    Bench b;
    b.AddStored(L"A");
    const int second = b.AddStored(L"B");
    b.rig.store.SetActiveProfile(second);
    b.rig.store.SetConfigValue(L"fn_layer", L"1");
    b.rig.store.SetConfigValue(L"fn_switch", L"1");
    b.rig.store.SetConfigValue(L"sleeptime", L"3");
    b.rig.store.SetConfigValue(L"key_responsetime", L"2");
    b.profiles.Load();
    EXPECT_EQ(b.view.selected, 1);
    EXPECT_EQ(b.rig.model.keys.profile, second);
    EXPECT_EQ(b.view.layer, 1);
    EXPECT_EQ(b.rig.model.keys.layer, 1);
    EXPECT_EQ(b.view.fnSwitch, 1);
    EXPECT_EQ(b.view.sleepTime, 3);
    EXPECT_EQ(b.view.keyResponse, 2);
}

// 999 is an id no stored profile has. Load falls back to row 0 and writes that profile's id back
// as active.
TEST(ProfileLoad, ActiveProfileThatIsGoneFallsBackToTheFirstAndIsStored) {
    Bench b;
    const int first = b.AddStored(L"A");
    b.AddStored(L"B");
    b.rig.store.SetActiveProfile(999);
    b.profiles.Load();
    EXPECT_EQ(b.view.selected, 0);
    EXPECT_EQ(b.rig.store.GetActiveProfile(), first);
}

// --- select, add, rename, delete --------------------------------------------

// Runs every queued task through the worker pass with the real engines.
void RunQueued(Bench& b, std::vector<std::string>* hooks = nullptr) {
    // Serves both callback interfaces the worker pass and the engine tasks use. Only the end of a
    // wait dialog and the reload after a restore are logged; the other hooks do nothing.
    struct Window : WorkerWindow, EngineTaskHooks {
        std::vector<std::string>* log;
        void Note(const char* s) {
            if (log) log->push_back(s);
        }
        void EnableMainWindow(bool) override {}
        void EndWaitDialog() override { Note("end-wait"); }
        void RescanAndDetect(int) override {}
        void StartVisualizer() override {}
        void Relink(LinkState&) override {}
        void RefreshMacroPage() override {}
        void RefreshProfilesAndSettings() override {}
        void RefreshLightingPages() override {}
        void ShowBattery(int) override {}
        void ReloadCurrentProfile() override {}
        void ReloadAfterRestore() override { Note("reload-all"); }
        void StartFirmwareTool() override {}
    } window;
    // With a null log the hooks are not recorded.
    window.log = hooks;
    LightingSender lighting(b.rig.hid, b.rig.store);
    // The engines use the rig's link and store, so uploads read exactly what the test saved. One
    // pass runs at most one task, hence the loop until the queue is empty.
    EngineTasks tasks(b.rig.hid, b.rig.store, lighting, b.rig.model, window);
    while (!b.rig.queue.Empty()) RunWorkerPass(b.rig.queue, b.rig.model.worker, window, tasks);
}

// The key is saved for the second profile before Select. The keyboard can only receive value 5 if
// the upload reads the newly selected profile.
TEST(ProfileSelect, QueuesKeysAndLightingAndTheKeyboardGetsTheNewProfile) {
    Bench b;
    b.profiles.Load();
    const int second = b.view.list[1].id;
    KeyAssignment a;
    a.profile = second;
    a.key_code = 4;
    a.macro_type = 2;
    a.macro_value = 5;
    ASSERT_GT(b.rig.store.SaveKeyAssignment(a), 0);

    b.profiles.Select(1);
    EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{kTaskUploadKeys, kTaskSendLightingAndLightBox}));
    EXPECT_EQ(b.view.waitDialogs, 1);
    EXPECT_EQ(b.view.keyboardViewEnabled, 1);
    EXPECT_EQ(b.view.lightingShown, 1);
    EXPECT_EQ(b.rig.model.keys.profile, second);
    EXPECT_EQ(b.rig.store.GetActiveProfile(), second);

    RunQueued(b);
    const auto state = b.rig.kb.State();
    // After the upload the keyboard's entry at {1, 4} holds the macro value saved for the second
    // profile.
    ASSERT_EQ(state.keyAssignments.count({1, 4}), 1u);
    EXPECT_EQ(state.keyAssignments.at({1, 4}), 5);
}

TEST(ProfileSelect, ThreeQuickSwitchesRunSixTasksInOrderAndTheLastProfileWins) {
    Bench b;
    b.profiles.Load();
    // Each profile gets its own value on the same key (10, 11, 12), so the keyboard's final state
    // shows which profile the uploads read.
    for (int i = 0; i < 3; ++i) {
        KeyAssignment a;
        a.profile = b.view.list[i].id;
        a.key_code = 4;
        a.macro_type = 2;
        a.macro_value = 10 + i;
        ASSERT_GT(b.rig.store.SaveKeyAssignment(a), 0);
    }
    b.profiles.Select(1);
    b.profiles.Select(0);
    b.profiles.Select(2);
    // 6 and 10 are the upload and lighting task codes. Each Select appends both and removes
    // nothing queued earlier.
    EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{6, 10, 6, 10, 6, 10}));
    EXPECT_EQ(b.view.waitDialogs, 3);  // each one replacing the one before

    std::vector<std::string> hooks;
    RunQueued(b, &hooks);
    // Each of the six tasks ends a wait dialog.
    EXPECT_EQ(hooks, std::vector<std::string>(6, "end-wait"));
    // Every upload read the profile current when it ran: the last one chosen.
    EXPECT_EQ(b.rig.kb.State().keyAssignments.at({1, 4}), 12);
}

TEST(ProfileSelect, NothingSelectedDisablesTheKeyboardViewAndQueuesNothing) {
    Bench b;
    b.profiles.Load();
    // -1 is the no-selection index the list reports.
    b.profiles.Select(-1);
    EXPECT_EQ(b.view.keyboardViewEnabled, 0);
    EXPECT_TRUE(b.rig.queue.Empty());
    EXPECT_EQ(b.view.waitDialogs, 0);
}

TEST(ProfileSelect, WithTheKeyboardUnpluggedTheChoiceIsStoredAndTheTasksDropped) {
    // Nothing gives a rig with no keyboard attached. The store still records the choice, while the
    // worker drops the tasks, so no report reaches the keyboard.
    Bench b(KeyboardSetup::Nothing());
    b.profiles.Load();
    b.profiles.Select(2);
    EXPECT_EQ(b.rig.store.GetActiveProfile(), b.view.list[2].id);
    RunQueued(b);
    EXPECT_TRUE(b.rig.kb.Reports().empty());
}

// Renaming row 1 frees the number 2, and Add takes it even though it appends a fourth row. A
// second Add then gets 4, because 1 to 3 are taken again.
TEST(ProfileAdd, TakesTheFirstFreeNumberSelectsItAndQueuesTheKeys) {
    Bench b;
    b.profiles.SetLanguage(1033, L"Profile");
    b.profiles.Load();
    ASSERT_TRUE(b.profiles.FinishRename(1, L"Work"));
    ASSERT_TRUE(b.profiles.Add());
    EXPECT_EQ(b.view.Texts(), (Names{L"Profile 1", L"Work", L"Profile 3", L"Profile 2"}));
    EXPECT_EQ(b.view.selected, 3);
    EXPECT_EQ(b.rig.model.keys.profile, b.view.list[3].id);
    EXPECT_EQ(b.rig.store.GetActiveProfile(), b.view.list[3].id);
    EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{kTaskUploadKeys, kTaskSendLightingAndLightBox}));
    EXPECT_EQ(b.view.waitDialogs, 1);
    ASSERT_TRUE(b.profiles.Add());
    EXPECT_EQ(b.view.list.back().text, L"Profile 4");
    EXPECT_EQ(b.StoredNames().back(), L"Profile 4");
}

// With 200 profiles stored, Add shows one box and stores, shows and queues nothing. The queue is
// cleared first so the empty-queue check is about Add alone.
TEST(ProfileAdd, TheTwoHundredAndFirstIsRefusedWithAMessageBox) {
    Bench b;
    for (int i = 1; i <= 200; ++i) ASSERT_GT(b.AddStored(L"P" + std::to_wstring(i)), 0);
    b.profiles.Load();
    b.rig.queue.Clear();
    const int waits = b.view.waitDialogs;

    EXPECT_FALSE(b.profiles.Add());
    EXPECT_EQ(b.view.boxes, (std::vector<Box>{{65, 295, 0}}));
    EXPECT_EQ(b.view.list.size(), 200u);
    EXPECT_EQ(b.StoredNames().size(), 200u);
    EXPECT_TRUE(b.rig.queue.Empty());
    EXPECT_EQ(b.view.waitDialogs, waits);

    // One fewer and the add goes through.
    b.view.boxes.clear();
    // Confirms the delete, which brings the count to 199. The only box recorded after that is the
    // delete confirmation, so the Add that follows asked nothing.
    b.view.answers = {1};
    b.profiles.Select(199);
    ASSERT_TRUE(b.profiles.Delete());
    EXPECT_TRUE(b.profiles.Add());
    EXPECT_EQ(b.view.boxes, (std::vector<Box>{{291, 290, 4}}));
}

TEST(ProfileRename, RefusedNamesShowTheBoxAndTheOldNameAgain) {
    const std::wstring refused[] = {L"", L"sb", L"Asbestos", L"MY SB", L"\u4e2d\u56fd", L"x\u7b14"};
    for (const auto& name : refused) {
        Bench b;
        b.profiles.SetLanguage(1033, L"Profile");
        b.profiles.Load();
        b.view.list[1].text = name;  // what the inline editor left in the list
        // The list row already holds the refused text, as the inline editor left it. FinishRename
        // must put the old name back in the row and leave the store untouched.
        EXPECT_FALSE(b.profiles.FinishRename(1, name));
        EXPECT_EQ(b.view.boxes, (std::vector<Box>{{33, 330, 0}}));
        EXPECT_EQ(b.view.list[1].text, L"Profile 2");
        EXPECT_EQ(b.StoredNames()[1], L"Profile 2");
    }
}

// A rename changes only the store and the row; no task is queued.
TEST(ProfileRename, AnAcceptedNameIsStoredAndShown) {
    Bench b;
    b.profiles.Load();
    EXPECT_TRUE(b.profiles.FinishRename(2, L"Gaming \u00e9"));
    EXPECT_TRUE(b.view.boxes.empty());
    EXPECT_EQ(b.view.list[2].text, L"Gaming \u00e9");
    std::wstring stored;
    ASSERT_TRUE(b.rig.store.GetProfileName(b.view.list[2].id, stored));
    EXPECT_EQ(stored, L"Gaming \u00e9");
    EXPECT_TRUE(b.rig.queue.Empty());
}

// Each case gives the link setup, the row selected before deleting, the row expected afterwards
// and the single report expected on delete.
TEST(ProfileDelete, ConfirmedDeleteResetsTheKeysAndSelectsTheEntryBefore) {
    const struct {
        const char* name;
        KeyboardSetup (*setup)();
        int selected;
        int expectedSelected;
        const char* reset;
    } cases[] = {
        {"last entry, cable", &KeyboardSetup::Cable, 2, 1, "out 00 aa 55 cc 33 0f"},
        {"middle entry, receiver", &KeyboardSetup::Receiver, 1, 0, "out 00 aa 55 cc 0f"},
        {"first entry: the new first", &KeyboardSetup::Cable, 0, 0, "out 00 aa 55 cc 33 0f"},
    };
    for (const auto& c : cases) {
        Bench b(c.setup());
        b.profiles.Load();
        b.profiles.Select(c.selected);
        // Runs the select's tasks first, so the mark taken after it covers only what Delete sends.
        RunQueued(b);
        const int deleted = b.view.list[c.selected].id;
        Names expected = b.view.Texts();
        expected.erase(expected.begin() + c.selected);
        // SentSince returns only the reports sent after this mark.
        const std::size_t mark = b.rig.Mark();

        b.view.answers = {1};
        ASSERT_TRUE(b.profiles.Delete()) << c.name;
        EXPECT_EQ(b.view.boxes, (std::vector<Box>{{291, 290, 4}})) << c.name;
        EXPECT_EQ(b.rig.SentSince(mark), Lines{c.reset}) << c.name;
        // The clock records exactly one pause, of 100.
        EXPECT_EQ(b.rig.clock.PauseLengths(), (std::vector<std::int64_t>{100})) << c.name;
        EXPECT_EQ(b.view.Texts(), expected) << c.name;
        EXPECT_EQ(b.StoredNames(), expected) << c.name;
        // Deleting row 0 leaves no row before it, so the new first row, index 0, is selected.
        EXPECT_EQ(b.view.selected, c.expectedSelected) << c.name;
        const int now = b.view.list[c.expectedSelected].id;
        EXPECT_NE(now, deleted);
        EXPECT_EQ(b.rig.model.keys.profile, now) << c.name;
        EXPECT_EQ(b.rig.store.GetActiveProfile(), now) << c.name;
        EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{kTaskUploadKeys, kTaskSendLightingAndLightBox})) << c.name;
    }
}

// Answer 2 declines the confirmation. Nothing is stored, shown, sent or queued.
TEST(ProfileDelete, DeclinedOrOnlyProfileChangesNothing) {
    Bench b;
    b.profiles.Load();
    b.profiles.Select(1);
    b.rig.queue.Clear();
    const std::size_t mark = b.rig.Mark();
    b.view.answers = {2};
    EXPECT_FALSE(b.profiles.Delete());
    EXPECT_EQ(b.StoredNames().size(), 3u);
    EXPECT_EQ(b.view.list.size(), 3u);
    EXPECT_TRUE(b.rig.SentSince(mark).empty());
    EXPECT_TRUE(b.rig.queue.Empty());

    // Down to one profile: no question, nothing sent.
    b.view.answers = {1, 1};
    // Two confirmed deletes leave one profile. The third Delete asks nothing and returns false.
    ASSERT_TRUE(b.profiles.Delete());
    ASSERT_TRUE(b.profiles.Delete());
    b.view.boxes.clear();
    const std::size_t mark2 = b.rig.Mark();
    EXPECT_FALSE(b.profiles.Delete());
    EXPECT_TRUE(b.view.boxes.empty());
    EXPECT_TRUE(b.rig.SentSince(mark2).empty());
    EXPECT_EQ(b.StoredNames().size(), 1u);
}

// After Close, Add, Delete and FinishRename must each return false and leave the list, the
// selection and the queue as they were.
TEST(ProfileStoreFailure, EndsTheOperationWithoutAChangeOnScreen) {
    Bench b;
    b.profiles.Load();
    b.profiles.Select(1);
    b.rig.queue.Clear();
    const int waits = b.view.waitDialogs;
    const auto before = b.view.Texts();
    b.rig.store.Close();

    EXPECT_FALSE(b.profiles.Add());
    // Delete gets a confirming answer, so a declined box cannot be why it returns false.
    b.view.answers = {1};
    EXPECT_FALSE(b.profiles.Delete());
    EXPECT_FALSE(b.profiles.FinishRename(2, L"Other"));
    EXPECT_EQ(b.view.Texts(), before);
    EXPECT_EQ(b.profiles.SelectedIndex(), 1);
    EXPECT_EQ(b.profiles.Entries().size(), 3u);
    EXPECT_TRUE(b.rig.queue.Empty());
    EXPECT_EQ(b.view.waitDialogs, waits);
}

// --- settings and restore ---------------------------------------------------

TEST(DeviceSettings, AreSentInTheLinksFramingStoredAndRestoredOnTheNextLoad) {
    // The expected reports for each link type. Each of the three valid calls sends one report, in
    // call order.
    const struct {
        KeyboardSetup (*setup)();
        Lines sent;
    } cases[] = {
        {&KeyboardSetup::Cable,
         {"out 00 aa 55 cc 33 10 01", "out 00 aa 55 cc 33 0c 03", "out 00 aa 55 cc 33 0d 02"}},
        {&KeyboardSetup::Receiver, {"out 00 aa 55 cc 10 01", "out 00 aa 55 cc 0c 03", "out 00 aa 55 cc 0d 02"}},
    };
    for (const auto& c : cases) {
        Bench b(c.setup());
        b.profiles.Load();
        const std::size_t mark = b.rig.Mark();
        EXPECT_TRUE(b.profiles.SetFnSwitch(1));
        EXPECT_TRUE(b.profiles.SetSleepTime(3));
        EXPECT_TRUE(b.profiles.SetKeyResponseTime(2));
        // Values the selectors never offer are neither sent nor stored.
        EXPECT_FALSE(b.profiles.SetSleepTime(5));
        EXPECT_FALSE(b.profiles.SetKeyResponseTime(0));
        EXPECT_FALSE(b.profiles.SetFnSwitch(2));
        EXPECT_EQ(b.rig.SentSince(mark), c.sent);
        const auto state = b.rig.kb.State();
        EXPECT_EQ(state.fnSwitch, 1);
        EXPECT_EQ(state.sleepTime, 3);
        EXPECT_EQ(state.keyResponseTime, 2);

        // A second controller with a fresh view over the same store shows that the values were
        // stored, not only held by the first controller.
        View fresh;
        ProfileController again(b.rig.store, b.rig.hid, b.rig.queue, b.rig.model, fresh);
        again.Load();
        EXPECT_EQ(fresh.fnSwitch, 1);
        EXPECT_EQ(fresh.sleepTime, 3);
        EXPECT_EQ(fresh.keyResponse, 2);
    }
}

// Before the restore the store has a renamed profile, a fourth profile and a changed sleep time.
// After confirming, it holds only the three default names and sleeptime 1, the layout for the
// passed type is loaded, and one restore task is queued.
TEST(RestoreDefaults, RecreatesTheStoreAndQueuesTheDeviceRestore) {
    Bench b;
    b.profiles.SetLanguage(1033, L"Profile");
    b.profiles.Load();
    b.profiles.FinishRename(0, L"Mine");
    b.profiles.Add();
    b.rig.store.SetConfigValue(L"sleeptime", L"4");
    b.rig.queue.Clear();

    b.view.answers = {1};
    EXPECT_TRUE(b.profiles.RestoreDefaults(b.rig.Directory(), AppRig::kModel, 301));
    EXPECT_EQ(b.view.boxes, (std::vector<Box>{{168, 167, 4}}));
    EXPECT_EQ(b.view.windowResets, 1);
    EXPECT_EQ(b.view.layouts, (std::vector<int>{301}));
    EXPECT_EQ(b.StoredNames(), (Names{L"Profile 1", L"Profile 2", L"Profile 3"}));
    EXPECT_EQ(b.view.Texts(), (Names{L"Profile 1", L"Profile 2", L"Profile 3"}));
    std::wstring sleep;
    ASSERT_TRUE(b.rig.store.GetConfigValue(L"sleeptime", sleep));
    EXPECT_EQ(sleep, L"1");
    EXPECT_EQ(b.rig.queue.Snapshot(), (std::vector<int>{kTaskRestoreDefaults}));

    std::vector<std::string> hooks;
    RunQueued(b, &hooks);
    EXPECT_EQ(b.rig.kb.State().restores, 1);
    // When the restore task runs, it asks for a full reload before it ends the wait dialog.
    EXPECT_EQ(hooks, (std::vector<std::string>{"reload-all", "end-wait"}));
}

// Declining leaves the window settings and the store alone.
TEST(RestoreDefaults, DeclinedOrWithoutModesLeavesTheStore) {
    Bench b;
    b.profiles.Load();
    b.profiles.FinishRename(0, L"Mine");
    b.rig.queue.Clear();

    b.view.answers = {2};
    EXPECT_FALSE(b.profiles.RestoreDefaults(b.rig.Directory(), AppRig::kModel, 301));
    EXPECT_EQ(b.view.windowResets, 0);
    EXPECT_EQ(b.StoredNames()[0], L"Mine");

    b.view.answers = {1};
    // With device type 0 the confirmation is accepted and the window settings are reset. Yet the
    // call returns false, and the store and the queue stay unchanged.
    EXPECT_FALSE(b.profiles.RestoreDefaults(b.rig.Directory(), AppRig::kModel, 0));
    EXPECT_EQ(b.view.windowResets, 1);
    EXPECT_EQ(b.StoredNames()[0], L"Mine");
    EXPECT_TRUE(b.rig.queue.Empty());
}

}  // namespace
}  // namespace keyloft
