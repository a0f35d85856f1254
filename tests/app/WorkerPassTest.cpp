#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WorkerPass.h"

namespace keyloft {
namespace {

// Records what one pass asked of the window and the keyboard, in order.
struct Recorder : WorkerWindow, WorkerDevice {
    std::vector<std::string> events;
    void EnableMainWindow(bool enable) override { events.push_back(enable ? "enable" : "disable"); }
    void EndWaitDialog() override { events.push_back("end-wait"); }
    void RunAnyTimeTask(int code) override { events.push_back("any " + std::to_string(code)); }
    void RunKeyboardTask(int code, KeyboardFamily family, const TaskContext& context) override {
        events.push_back("task " + std::to_string(code) + " f" + std::to_string(static_cast<int>(family)));
        profiles.push_back(context.profile);
    }
    void ChooseDeviceType(int type) override { events.push_back("choose " + std::to_string(type)); }
    std::vector<int> profiles;  // the profile each keyboard task was given
    void SendEffectFrame() override { events.push_back("frame"); }
    void RunStatusPoll() override { events.push_back("poll"); }
    void Pause(int ms) override { events.push_back("pause " + std::to_string(ms)); }
};

struct TaskCase {
    int code;
    bool present;
    bool connected;
    int deviceType;
    std::vector<std::string> expected;
};

using V = std::vector<std::string>;
const V kBracket6 = {"disable", "task 6 f3", "end-wait", "pause 100", "enable"};

TEST(WorkerPass, EachTaskRunsUnderItsRules) {
    const TaskCase cases[] = {
        // Start-up, notifications and update tasks run whatever the keyboard does.
        {1, false, false, 301, {"any 1"}},
        {3, true, true, 301, {"any 3"}},
        {15, false, false, 301, {"any 15"}},
        {21, false, false, 999, {"any 21"}},
        // Keyboard tasks need a present and connected keyboard, else they are
        // dropped; the wait dialog shown for them is ended all the same.
        {6, true, true, 301, kBracket6},
        {6, false, false, 301, {"end-wait"}},
        {6, true, false, 301, {"end-wait"}},
        {5, false, false, 301, {}},
        {9, true, true, 150, {"disable", "task 9 f1", "end-wait", "pause 100", "enable"}},
        {11, true, true, 250, {"disable", "task 11 f2", "end-wait", "pause 100", "enable"}},
        {13, true, true, 301, {"disable", "task 13 f3", "end-wait", "pause 100", "enable"}},
        // Task 4 only disables and enables; task 5 ends no wait dialog.
        {4, true, true, 301, {"disable", "enable"}},
        {5, true, true, 301, {"disable", "task 5 f3", "enable"}},
        // Task 7 reaches only the third family; the bracket stays.
        {7, true, true, 301, {"disable", "task 7 f3", "end-wait", "pause 100", "enable"}},
        {7, true, true, 150, {"disable", "end-wait", "pause 100", "enable"}},
        // Types of 400 and above: family tasks do nothing.
        {6, true, true, 400, {"disable", "end-wait", "pause 100", "enable"}},
        // Unused codes inside the keyboard range only bracket; others are dropped.
        {12, true, true, 301, {"disable", "enable"}},
        {14, true, true, 301, {}},
        {99, true, true, 301, {}},
        // Present but not linked (a receiver whose keyboard sleeps): dropped.
        {9, true, false, 301, {"end-wait"}},
    };
    for (const TaskCase& c : cases) {
        DeviceTaskQueue queue;
        WorkerState state;
        state.keyboardPresent = c.present;
        state.connected = c.connected;
        state.deviceType = c.deviceType;
        Recorder r;
        queue.Append(c.code);
        queue.Append(42);  // the next task waits for the next pass
        EXPECT_TRUE(RunWorkerPass(queue, state, r, r));
        EXPECT_EQ(r.events, c.expected) << "task " << c.code << " type " << c.deviceType;
        EXPECT_EQ(queue.Snapshot(), std::vector<int>{42}) << "task " << c.code;
    }
}

// The front stays queued while its task runs: a handler that looks at the queue
// (or appends to it) sees it, and it goes only after the task.
TEST(WorkerPass, TheFrontStaysQueuedWhileItsTaskRuns) {
    struct Peeking : Recorder {
        DeviceTaskQueue* queue = nullptr;
        void RunAnyTimeTask(int code) override {
            int front = 0;
            ASSERT_TRUE(queue->Front(front));
            EXPECT_EQ(front, code);
            queue->Append(kTaskRefresh);  // mode detection queues further work
        }
    } r;
    DeviceTaskQueue queue;
    r.queue = &queue;
    WorkerState state;
    queue.Append(kTaskArrival);
    RunWorkerPass(queue, state, r, r);
    EXPECT_EQ(queue.Snapshot(), std::vector<int>{kTaskRefresh});
}

TEST(WorkerPass, IdlePassesSendFramesOnlyOnTheLightingPageInSoftwareModes) {
    struct IdleCase {
        bool present;
        int page;
        int attribute;
        int deviceType;
        std::vector<std::string> expected;
    };
    const IdleCase cases[] = {
        {false, 3, 0x200, 301, {}},               // no keyboard: nothing at all
        {true, 0, 0x200, 301, {"poll"}},          // another page: no frame
        {true, 3, 0x000, 301, {"poll"}},          // a built-in mode
        {true, 3, 0x200, 301, {"frame", "poll"}}, // music
        {true, 3, 0x400, 150, {"frame", "poll"}}, // screen, family 1
        {true, 3, 0x400, 250, {"poll"}},          // family 2 has no software frames
    };
    for (const IdleCase& c : cases) {
        DeviceTaskQueue queue;
        WorkerState state;
        state.keyboardPresent = c.present;
        state.connected = true;
        state.currentPage = c.page;
        state.lightingAttribute = c.attribute;
        state.deviceType = c.deviceType;
        Recorder r;
        EXPECT_FALSE(RunWorkerPass(queue, state, r, r));
        EXPECT_EQ(r.events, c.expected) << "page " << c.page << " attr " << c.attribute << " type " << c.deviceType;
        EXPECT_EQ(WorkerHasIdleWork(state), c.present);
    }
}

// A task runs on what it was queued with, and only for the kind of keyboard it
// was queued for: one queued for the third family is not spoken in its protocol
// to a first-family keyboard that came in the meantime.
TEST(WorkerPass, ATaskRunsOnItsSnapshotForItsOwnFamily) {
    struct SnapshotCase {
        int queuedFor;  // device type in the snapshot (0: any)
        int handled;    // device type the worker talks to when it runs
        bool runs;
    };
    const SnapshotCase cases[] = {{301, 301, true}, {0, 150, true}, {301, 150, false}, {150, 120, true}};
    for (const SnapshotCase& c : cases) {
        DeviceTaskQueue queue;
        WorkerState state;
        state.keyboardPresent = true;
        state.connected = true;
        state.deviceType = c.handled;
        TaskContext context;
        context.profile = 7;
        context.deviceType = c.queuedFor;
        queue.Append(kTaskUploadKeys, context);
        Recorder r;
        RunWorkerPass(queue, state, r, r);
        EXPECT_EQ(r.profiles, c.runs ? std::vector<int>{7} : std::vector<int>{}) << c.queuedFor << " " << c.handled;
        EXPECT_TRUE(queue.Empty());
    }
}

// The device list's choice reaches the worker as task 4 with the chosen type; the
// worker alone changes the type and the interface it talks to.
TEST(WorkerPass, ADeviceTypeChoiceGoesToTheWorker) {
    DeviceTaskQueue queue;
    WorkerState state;
    state.keyboardPresent = true;
    state.connected = true;
    TaskContext context;
    context.chosenDeviceType = 101;
    queue.Append(kTaskNothing, context);
    Recorder r;
    RunWorkerPass(queue, state, r, r);
    EXPECT_EQ(r.events, (V{"disable", "choose 101", "enable"}));
}

// Three quick profile switches queue six tasks; they run one a pass, in order, and
// no frame goes out while a task is queued.
TEST(WorkerPass, QueuedTasksRunOneAPassInOrder) {
    DeviceTaskQueue queue;
    WorkerState state;
    state.keyboardPresent = true;
    state.connected = true;
    state.currentPage = 3;
    state.lightingAttribute = 0x200;
    for (int i = 0; i < 3; ++i) {
        queue.Append(kTaskUploadKeys);
        queue.Append(kTaskSendLightingAndLightBox);
    }
    Recorder r;
    std::vector<std::string> ran;
    for (int pass = 0; pass < 7; ++pass) {
        r.events.clear();
        RunWorkerPass(queue, state, r, r);
        for (const std::string& e : r.events)
            if (e.rfind("task", 0) == 0 || e == "frame") ran.push_back(e);
    }
    EXPECT_EQ(ran, (V{"task 6 f3", "task 10 f3", "task 6 f3", "task 10 f3", "task 6 f3", "task 10 f3", "frame"}));
}

}  // namespace
}  // namespace keyloft
