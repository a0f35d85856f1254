/*
 * Tests the macro page functions against a step store: picking free names, copying, renaming,
 * deleting, clamping playback settings, editing steps and recording up to a keyboard's action
 * limit. FakeMacroPage stands in for the page's host and logs every call, so a test can check
 * which boxes, tasks and reloads a function caused, and in what order. The MacroPage fixture adds
 * Names(), which reads the macro names back from the store; NewMacro and CopyMacro take that list
 * to choose a number. The recording tests drive one MacroRecorder through StartMacroRecording,
 * HandleRecordedKey and StopMacroRecording.
 */
#include "keys/MacroPage.h"

#include "KeysTestSupport.h"
#include "keys/KeyFunction.h"
#include "keys/KeyUpload.h"

#include <gtest/gtest.h>

#include <string>

namespace keyloft {
namespace {

struct FakeMacroPage : MacroPageHost {
    std::vector<std::pair<int, int>> boxes;
    std::vector<std::string> events;  // "ended <steps>" and "box", in order
    std::vector<int> tasks;
    int reloads = 0;
    // Answers every box with 1 and keeps its (t, m) pair, so a function that asks a question
    // always gets the same answer here.
    int MessageBox(int t, int m) override {
        boxes.emplace_back(t, m);
        events.push_back("box");
        return 1;
    }
    void RecordingEnded(const std::vector<RecordedStep>& steps) override {
        events.push_back("ended " + std::to_string(steps.size()));
    }
    void QueueDeviceTask(int task) override { tasks.push_back(task); }
    void ReloadProfile() override { ++reloads; }
};

// Names() reloads the store on each call, so a name taken earlier in the same test counts as used.
struct MacroPage : test::StoreFixture {
    FakeMacroPage host;
    std::vector<std::wstring> Names() {
        std::vector<MacroRecord> list;
        store.LoadMacros(list);
        std::vector<std::wstring> names;
        for (const auto& m : list) names.push_back(m.name);
        return names;
    }
};

TEST_F(MacroPage, NewAndCopyTakeTheFirstFreeNumber) {
    // The match is case-sensitive: "Macro 1" and "Macro 3" are taken, but "macro 2" is not "Macro
    // 2", so 2 is the first free number.
    EXPECT_EQ(FirstFreeName(L"Macro", {L"Macro 1", L"Macro 3", L"macro 2"}), L"Macro 2");
    const int a = NewMacro(store, L"Macro", Names());
    // The second call sees the name the first one took, so b gets number 2.
    const int b = NewMacro(store, L"Macro", Names());
    MacroRecord m;
    ASSERT_TRUE(store.GetMacro(b, m));
    EXPECT_EQ(m.name, L"Macro 2");
    EXPECT_EQ(m.play_times, 1);
    EXPECT_EQ(m.delay_type, 1);

    const int source = Macro(L"Game", 7, 3, 45);
    MacroRecord settings;
    store.GetMacro(source, settings);
    settings.delay_type = 3;
    settings.delay_time = 120;
    store.UpdateMacroPlayback(settings);
    // Copies are named "Game - N". The second copy sees the first one's name and gets 2. Each copy
    // also takes the delay settings saved just above.
    const int copy1 = CopyMacro(store, source, Names());
    const int copy2 = CopyMacro(store, source, Names());
    ASSERT_TRUE(store.GetMacro(copy2, m));
    EXPECT_EQ(m.name, L"Game - 2");
    EXPECT_EQ(m.play_times, 7);
    EXPECT_EQ(m.delay_type, 3);
    EXPECT_EQ(m.delay_time, 120);
    std::vector<MacroStep> original, copied;
    store.LoadMacroSteps(source, original);
    store.LoadMacroSteps(copy1, copied);
    // The helper was given 3 presses, which are stored as press/release pairs: 6 steps, copied in
    // order with their record indexes.
    ASSERT_EQ(copied.size(), 6u);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].value, original[i].value);
        EXPECT_EQ(copied[i].type, original[i].type);
        EXPECT_EQ(copied[i].delay_time, original[i].delay_time);
        EXPECT_EQ(copied[i].record_index, original[i].record_index);
    }
    // A source id that is not in the store yields 0 and creates nothing.
    EXPECT_EQ(CopyMacro(store, 9999, Names()), 0);
    EXPECT_GT(a, 0);
}

TEST_F(MacroPage, RenameReachesTheKeysAndRefusesAnEmptyName) {
    const int m = Macro(L"Old", 1, 1);
    Key(0, 4, kKindMacro, m, L"Old");
    Key(1, 5, kKindMacro, m, L"Old");
    // The empty name is refused with one box and nothing is renamed. The next call renames the
    // macro and the desc of both keys bound to it, then reloads the profile once.
    EXPECT_FALSE(RenameMacroItem(store, host, m, L""));
    EXPECT_EQ(host.boxes, (std::vector<std::pair<int, int>>{{33, 330}}));
    ASSERT_TRUE(RenameMacroItem(store, host, m, L"New"));
    KeyAssignment a;
    ASSERT_TRUE(store.GetKeyAssignment(profile, 1, 5, a));
    EXPECT_EQ(a.macro_desc, L"New");
    MacroRecord r;
    store.GetMacro(m, r);
    EXPECT_EQ(r.name, L"New");
    EXPECT_EQ(host.reloads, 1);
}

TEST_F(MacroPage, DeleteRemembersTheIdAndQueuesTheKeyReset) {
    const int m = Macro(L"M", 1, 2);
    KeyState state;
    // Deleting stores the id in KeyState and queues the reset task. Id 0 is refused.
    ASSERT_TRUE(DeleteMacroItem(store, state, host, m));
    EXPECT_EQ(state.deletedMacroId, m);
    EXPECT_EQ(host.tasks, (std::vector<int>{kTaskClearDeletedMacro}));
    MacroRecord r;
    EXPECT_FALSE(store.GetMacro(m, r));
    std::vector<MacroStep> steps;
    EXPECT_EQ(store.LoadMacroSteps(m, steps), 0);
    EXPECT_FALSE(DeleteMacroItem(store, state, host, 0));
}

TEST_F(MacroPage, PlaybackSettingsAreClamped) {
    const int m = Macro(L"M", 1, 1);
    struct Row { PlaybackFields in; std::wstring shown; int times, type, delay; };
    // Repeat counts are clamped to 1..99, and anything that is not a number gives 1. An unknown
    // delay type (9) becomes type 1. Types 1 and 2 store a delay of 10. The fixed type keeps its
    // delay, capped at 9999, or 0 if unreadable. For example, "150" with kDelayNone shows "99" and
    // stores 99, 2, 10.
    const Row rows[] = {
        {{L"0", kDelayRealTime, L"55"}, L"1", 1, 1, 10},
        {{L"150", kDelayNone, L""}, L"99", 99, 2, 10},
        {{L"abc", kDelayFixed, L"250"}, L"1", 1, 3, 250},
        {{L"-5", kDelayFixed, L"x"}, L"1", 1, 3, 0},
        {{L"12", kDelayFixed, L"99999"}, L"12", 12, 3, 9999},
        {{L"99999999999999", 9, L"5"}, L"99", 99, 1, 10},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SaveMacroPlayback(store, m, r.in), r.shown) << r.in.repeat;
        MacroRecord got;
        ASSERT_TRUE(store.GetMacro(m, got));
        EXPECT_EQ(got.play_times, r.times) << r.in.repeat;
        EXPECT_EQ(got.delay_type, r.type) << r.in.repeat;
        EXPECT_EQ(got.delay_time, r.delay) << r.in.repeat;
    }
    // An empty or non-numeric fixed delay falls back to 10.
    EXPECT_EQ(RecordingFixedDelay(L""), 10);
    EXPECT_EQ(RecordingFixedDelay(L"x1"), 10);
    EXPECT_EQ(RecordingFixedDelay(L"50"), 50);
}

TEST_F(MacroPage, StepEditsAreSavedInListOrder) {
    const int m = Macro(L"M", 1, 0);
    std::vector<RecordedStep> steps = {
        {L"A", 2, 'A', 10}, {L"A", 3, 'A', 20}, {L"B", 2, 'B', 30}, {L"B", 3, 'B', 0},
    };
    // Moves return the new index, or -1 at either end. Trace: [A down, A up, B down, B up]; moving
    // 2 up gives [A down, B down, A up, B up]; moving 0 down gives [B down, A down, A up, B up];
    // deleting 3 leaves 3 steps and selects 2.
    EXPECT_EQ(MoveStepUp(steps, 0), -1);
    EXPECT_EQ(MoveStepUp(steps, 2), 1);    // B press before A release
    EXPECT_EQ(MoveStepDown(steps, 3), -1);
    EXPECT_EQ(MoveStepDown(steps, 0), 1);  // A press after B press
    EXPECT_EQ(DeleteStep(steps, 3), 2);    // the last one: selection moves up
    EXPECT_EQ(DeleteStep(steps, 7), -1);
    ASSERT_TRUE(SaveMacroSteps(store, m, steps));
    std::vector<MacroStep> stored;
    ASSERT_EQ(store.LoadMacroSteps(m, stored), 3);
    EXPECT_EQ(ToRecordedSteps(stored), (std::vector<RecordedStep>{
                                           {L"B", 2, 'B', 30}, {L"A", 2, 'A', 10}, {L"A", 3, 'A', 20}}));
    // Saving rewrites record_index as 0..n-1 in list order.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stored[i].record_index, i);

    // saving again replaces, it does not add
    steps.resize(1);
    ASSERT_TRUE(SaveMacroSteps(store, m, steps));
    EXPECT_EQ(store.LoadMacroSteps(m, stored), 1);
    EXPECT_EQ(store.CountMacroActions(m), 1);
}

TEST_F(MacroPage, RecordingStopsAtTheModelsLimitAndSavesTheSteps) {
    // 29 press/release pairs and one press: 59 actions, plus a step of type 1
    // (not an action) from an imported file.
    const int m = Macro(L"Near full", 1, 29);
    // The extra press makes 59 actions, 60 steps. The type-1 step adds a 61st step but no action.
    MacroStep extra;
    extra.macro_id = m, extra.type = 2, extra.value = 'Z', extra.record_index = 58;
    store.AddMacroStep(extra);
    extra.type = 1, extra.record_index = 59;
    store.AddMacroStep(extra);
    std::vector<MacroStep> stored;
    store.LoadMacroSteps(m, stored);
    ASSERT_EQ(store.CountMacroActions(m), 59);

    MacroRecorder recorder;
    ASSERT_TRUE(StartMacroRecording(store, recorder, host, m, 301, kDelayFixed, L"", ToRecordedSteps(stored)));
    // Model 301 allows 60 actions, so the single Q press reaches the limit. The recorder stops,
    // one box is shown, and the store holds 61 steps.
    EXPECT_TRUE(HandleRecordedKey(store, recorder, host, m, {0x100, 'Q', 0x10, 0, 0}));
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(host.boxes, (std::vector<std::pair<int, int>>{{370, 369}}));
    ASSERT_EQ(store.LoadMacroSteps(m, stored), 61);
    EXPECT_EQ(stored.back().value, 'Q');
    EXPECT_EQ(stored[59].delay_time, 10);  // the fixed delay default, on the old last step
    // The recorder has already ended, so Q's release is not taken.
    EXPECT_FALSE(HandleRecordedKey(store, recorder, host, m, {0x101, 'Q', 0x10, 0, 5}));

    // The macro is full for model 301, so a new start is refused with a second box. Model 201
    // still has room.
    EXPECT_FALSE(StartMacroRecording(store, recorder, host, m, 301, kDelayRealTime, L"", ToRecordedSteps(stored)));
    EXPECT_EQ(host.boxes.size(), 2u);
    // the same macro still has room on a keyboard of another family
    EXPECT_TRUE(StartMacroRecording(store, recorder, host, m, 201, kDelayRealTime, L"", ToRecordedSteps(stored)));
    EXPECT_TRUE(HandleRecordedKey(store, recorder, host, m, {0x100, 'W', 0x11, 0, 0}));
    const auto saved = StopMacroRecording(store, recorder, m);
    ASSERT_TRUE(saved.has_value());
    // 61 stored steps plus W give 62.
    EXPECT_EQ(saved->size(), 62u);
    EXPECT_EQ(store.LoadMacroSteps(m, stored), 62);
}

TEST_F(MacroPage, AStopAfterTheLimitOrWhileIdleKeepsEveryStep) {
    struct Case {
        const char* what;
        int presses;         // press/release pairs stored before
        bool record;         // start a recording on a 60-action keyboard
        int keys;            // presses fed while recording
        std::size_t stored;  // steps in the store after the page's own stop
    } cases[] = {
        {"59 actions and one more key reach the limit", 29, true, 2, 60},
        {"a stop without a recording", 5, false, 0, 10},
        {"an empty macro stopped while idle", 0, false, 0, 0},
    };
    // In the first case, 59 actions plus 'Q' reach 60. RecordingEnded sees 60 steps before the
    // box, the second key is dropped, and the later stop finds no recording and returns nothing.
    // In the other cases the stop runs while idle and the stored steps stay as they were: 5 pairs
    // give 10 steps, and an empty macro gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int m = Macro(L"M", 1, c.presses);
        if (c.presses == 29) {
            MacroStep extra;
            extra.macro_id = m, extra.type = 2, extra.value = 'Z', extra.record_index = 58;
            store.AddMacroStep(extra);
        }
        std::vector<MacroStep> stored;
        store.LoadMacroSteps(m, stored);
        MacroRecorder recorder;
        host.events.clear();
        if (c.record) {
            ASSERT_TRUE(StartMacroRecording(store, recorder, host, m, 301, kDelayNone, L"", ToRecordedSteps(stored)));
            for (int i = 0; i < c.keys; ++i) HandleRecordedKey(store, recorder, host, m, {0x100, 'Q' + i, 0x10, 0, i});
            // The keyboard is let go before the box that needs its Enter key.
            EXPECT_EQ(host.events, (std::vector<std::string>{"ended 60", "box"}));
        }
        // The page's stop button, pressed after the recorder has ended (or never ran).
        EXPECT_FALSE(StopMacroRecording(store, recorder, m).has_value());
        EXPECT_EQ(store.LoadMacroSteps(m, stored), static_cast<int>(c.stored));
        EXPECT_FALSE(recorder.Recording());
    }
}

}  // namespace
}  // namespace keyloft
