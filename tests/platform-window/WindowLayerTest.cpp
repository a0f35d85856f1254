// The window layer on one thread: creation and destruction order, the queue's
// priorities (posted before paint before timers), paint regions, timers, classes
// and properties, pixels and key state.
#include <gtest/gtest.h>

#include <chrono>

#include "TestWindow.h"

using namespace platform;
using wintest::MakeWindow;
using wintest::PumpUntil;
using wintest::Recorder;

// An owner and an owned window are made; creation must deliver WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE in that sequence.
TEST(WindowLayer, CreationAndDestructionSendTheirMessagesInOrder) {
    Recorder rec, ownedRec;
    HWND hwnd = MakeWindow(&rec, L"owner");
    ASSERT_NE(hwnd, nullptr);
    HWND owned = MakeWindow(&ownedRec, L"owned", hwnd);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), hwnd);
    EXPECT_EQ(rec.Order({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    const auto size = rec.Messages(WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    // WM_SIZE packs the client width in the low word of lParam and the height in the high word.
    // Exactly one arrives, carrying the 160 x 120 size the window is made with.
    EXPECT_EQ(GET_X_LPARAM(size[0].l), 160);
    EXPECT_EQ(GET_Y_LPARAM(size[0].l), 120);

    // Destroying the owner also destroys the owned window, and each window still receives
    // WM_DESTROY before WM_NCDESTROY.
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(owned));  // owned windows go first
    EXPECT_EQ(rec.Order({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(ownedRec.Order({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    // A destroyed handle is refused: posting fails, sending returns 0 and a second DestroyWindow
    // reports failure.
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST(WindowLayer, PostedMessagesComeBeforeTimersAndTimersBeforePaint) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    ShowWindow(hwnd, SW_SHOWNA);
    PumpUntil([&] { return !rec.Messages(WM_PAINT).empty(); });
    // A 3 ms timer followed by a 5 ms sleep makes the timer due before the loop starts, so its
    // place in the order does not hang on timing inside the loop.
    SetTimer(hwnd, 7, 3, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    // Two invalid rectangles merge into their bounding box: left min(10, 30) = 10, top min(10, 5)
    // = 5, right max(20, 40) = 40, bottom max(20, 15) = 20.
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 20);
    // Both posts are queued after the timer became due and after the paint region was set, yet
    // they must be taken first and in posting order.
    PostMessageW(hwnd, WM_USER + 1, 0, 0);
    PostMessageW(hwnd, WM_USER + 2, 0, 0);

    std::vector<UINT> order;
    MSG m;
    // Only this window's messages other than WM_NULL are counted; four of them cover the two
    // posts, the timer and the paint.
    while (order.size() < 4 && GetMessageW(&m, nullptr, 0, 0)) {
        if (m.hwnd == hwnd && m.message != WM_NULL) order.push_back(m.message);
        DispatchMessageW(&m);  // the default procedure validates on WM_PAINT
    }
    // A due timer goes before painting: a window that repaints all the time must
    // not hold its timers back.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_TIMER, WM_PAINT}));
    // Dispatching WM_PAINT to the default procedure left no update region, so no further paint is
    // pending.
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    KillTimer(hwnd, 7);
    DestroyWindow(hwnd);
}

TEST(WindowLayer, HiddenWindowsGetNoPaint) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    InvalidateRect(hwnd, nullptr, FALSE);
    MSG m;
    // The whole client area is invalid, but while the window is hidden no WM_PAINT can be taken;
    // once it is shown, the same invalid area yields one.
    EXPECT_FALSE(PeekMessageW(&m, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    ShowWindow(hwnd, SW_SHOWNA);
    EXPECT_TRUE(PeekMessageW(&m, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(WindowLayer, TimerRepeatsUntilKilled) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    // SetTimer on a window returns the id it was given, and each tick carries that id in wParam.
    ASSERT_EQ(SetTimer(hwnd, 42, 5, nullptr), 42u);
    ASSERT_TRUE(PumpUntil([&] { return rec.Messages(WM_TIMER).size() >= 3; }));
    for (const auto& s : rec.Messages(WM_TIMER)) EXPECT_EQ(s.w, 42u);
    EXPECT_TRUE(KillTimer(hwnd, 42));
    // A second KillTimer for the same id fails because the timer is already gone.
    EXPECT_FALSE(KillTimer(hwnd, 42));
    const size_t count = rec.Messages(WM_TIMER).size();
    // Pumping for 60 ms, twelve 5 ms periods, must add no tick after the kill.
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(rec.Messages(WM_TIMER).size(), count);
    DestroyWindow(hwnd);
}

TEST(WindowLayer, FindWindowPropertiesAndStyles) {
    Recorder r1, r2;
    HWND a = MakeWindow(&r1, L"Menu Window");
    HWND b = MakeWindow(&r2, L"ComboWnd");
    // FindWindowW matches class and title together, or the title alone when the class is null, and
    // it returns null for an unregistered class.
    EXPECT_EQ(FindWindowW(L"LayerTestClass", L"ComboWnd"), b);
    EXPECT_EQ(FindWindowW(nullptr, L"Menu Window"), a);
    EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
    int value = 5;
    // Properties belong to one window: the pointer stored on a is not seen on b, and RemovePropW
    // hands the stored pointer back.
    EXPECT_TRUE(SetPropW(a, L"Control", &value));
    EXPECT_EQ(GetPropW(a, L"Control"), &value);
    EXPECT_EQ(GetPropW(b, L"Control"), nullptr);
    EXPECT_EQ(RemovePropW(a, L"Control"), &value);
    EXPECT_EQ(GetPropW(a, L"Control"), nullptr);

    // The visible and disabled states are read from the style bits, which ShowWindow and
    // EnableWindow update.
    EXPECT_FALSE(GetWindowLongPtrW(a, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(a, SW_SHOWNA);
    EXPECT_TRUE(GetWindowLongPtrW(a, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(EnableWindow(a, FALSE));  // was enabled
    EXPECT_TRUE(GetWindowLongPtrW(a, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(a, TRUE));  // was disabled
    DestroyWindow(a);
    DestroyWindow(b);
    // Once destroyed, the window no longer turns up in title lookups.
    EXPECT_EQ(FindWindowW(nullptr, L"Menu Window"), nullptr);
}

TEST(WindowLayer, PresentedPixelsLandWhereTheyBelong) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    // A 160 x 120 bottom-up image: row 0 in memory is the bottom row.
    std::vector<std::uint32_t> img(160 * 120, 0xFF000000);
    img[0] = 0xFF00FF00;                    // bottom-left
    img[static_cast<size_t>(119) * 160] = 0xFFFF0000;  // top-left
    RECT all{0, 0, 160, 120};
    // The true argument marks the image bottom-up, so it is flipped when stored. Memory row 119
    // becomes shown row 0, which is why red reads back at index 0 and green at 119 * 160.
    ASSERT_TRUE(PresentPixels(hwnd, img.data(), 160, 120, 160 * 4, true, all));
    int w = 0, h = 0;
    auto shown = GetWindowPixels(hwnd, &w, &h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_EQ(shown[0], 0xFFFF0000u);
    EXPECT_EQ(shown[static_cast<size_t>(119) * 160], 0xFF00FF00u);
    // Only the given area is copied.
    std::vector<std::uint32_t> blue(160 * 120, 0xFF0000FF);
    // In top-down window coordinates this rectangle is the 10 x 10 bottom-right corner. Index 119
    // * 160 + 159 is its last pixel, while the top-left pixel keeps the red from before.
    RECT part{150, 110, 160, 120};
    PresentPixels(hwnd, blue.data(), 160, 120, 160 * 4, false, part);
    shown = GetWindowPixels(hwnd, &w, &h);
    EXPECT_EQ(shown[static_cast<size_t>(119) * 160 + 159], 0xFF0000FFu);
    EXPECT_EQ(shown[0], 0xFFFF0000u);
    // Per-pixel alpha only for layered windows.
    EXPECT_FALSE(UpdateLayeredWindowPixels(hwnd, blue.data(), 160, 120, 160 * 4, false, 255));
    DestroyWindow(hwnd);
}

// A shown window that keeps no copy puts each frame straight into what it
// shows: the same pixels as the kept copy gives, partial updates included;
// hidden it keeps the frame until it is shown, and the layer asks for a paint
// when something needs the pixels again.
TEST(WindowLayer, WithoutAKeptCopyTheSamePixelsReachTheScreen) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    std::vector<std::uint32_t> frame(160 * 120);
    // Every pixel gets a value that changes from index to index, so a misplaced row or column
    // would show up in the comparison.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    std::vector<std::uint32_t> blue(160 * 120, 0xFF0000FF);
    const RECT all{0, 0, 160, 120}, part{150, 110, 160, 120};
    ShowWindow(hwnd, SW_SHOWNA);
    PumpUntil([&] { return !rec.Messages(WM_PAINT).empty(); });

    // With the kept copy on, the full frame followed by the blue corner gives the reference image
    // read back as kept.
    ASSERT_TRUE(PresentPixels(hwnd, frame.data(), 160, 120, 160 * 4, false, all));
    ASSERT_TRUE(PresentPixels(hwnd, blue.data(), 160, 120, 160 * 4, false, part));
    int w = 0, h = 0;
    const std::vector<std::uint32_t> kept = GetWindowPixels(hwnd, &w, &h);
    ASSERT_EQ(kept.size(), frame.size());

    // After the kept copy is turned off, a black frame is shown first; any pixel that the next two
    // presents fail to write would stay black and differ from the reference.
    ASSERT_TRUE(KeepPresentedPixels(hwnd, FALSE));
    std::vector<std::uint32_t> black(160 * 120, 0xFF000000);
    PresentPixels(hwnd, black.data(), 160, 120, 160 * 4, false, all);
    ASSERT_TRUE(PresentPixels(hwnd, frame.data(), 160, 120, 160 * 4, false, all));
    ASSERT_TRUE(PresentPixels(hwnd, blue.data(), 160, 120, 160 * 4, false, part));
    const std::vector<std::uint32_t> shown = GetShownPixelsForTesting(hwnd, &w, &h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    std::size_t differing = 0;
    // Every pixel is compared, and a single difference means the direct path and the kept-copy
    // path disagree.
    for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != kept[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(GetWindowPixels(hwnd, &w, &h), shown) << "read back from what the window shows";

    // Hidden, the frame is kept (nothing can show it) and shown on the next show.
    ShowWindow(hwnd, SW_HIDE);
    // Presenting while hidden still succeeds, because the frame is held until the window can show
    // it.
    ASSERT_TRUE(PresentPixels(hwnd, blue.data(), 160, 120, 160 * 4, false, all));
    // Clearing the recorder makes the check below see only paints that come after the window is
    // shown again.
    rec.seen.clear();
    ShowWindow(hwnd, SW_SHOWNA);
    PumpUntil([&] { return !rec.Messages(WM_PAINT).empty(); });
    EXPECT_FALSE(rec.Messages(WM_PAINT).empty()) << "a window shown again is asked to paint";
    DestroyWindow(hwnd);
}

TEST(WindowLayer, KeyStateFollowsKeyMessagesAsTheyAreTaken) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    // Bit 29 of lParam is the context code marking the key as pressed with Alt.
    PostMessageW(hwnd, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    EXPECT_GE(GetKeyState(VK_MENU), 0);  // still in the queue
    PumpUntil([&] { return !rec.Messages(WM_SYSKEYDOWN).empty(); });
    // A negative GetKeyState value, with the high bit set, means the key is down once the message
    // has been retrieved.
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    PostMessageW(hwnd, WM_SYSKEYUP, VK_MENU, 0);
    PumpUntil([&] { return !rec.Messages(WM_SYSKEYUP).empty(); });
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    DestroyWindow(hwnd);
}

TEST(WindowLayer, QuitEndsGetMessageWithTheCode) {
    // GetMessageW returns FALSE for WM_QUIT, and the code given to PostQuitMessage arrives in
    // wParam.
    PostQuitMessage(3);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST(WindowLayer, DroppedFilesReachOnlyWindowsThatAcceptThem) {
    Recorder rec;
    HWND hwnd = MakeWindow(&rec);
    const std::vector<std::wstring> files{L"/tmp/a.png", L"/tmp/b.txt"};
    // Until DragAcceptFiles(TRUE) is called the window is not a drop target, so a drop is refused
    // and no WM_DROPFILES is recorded.
    EXPECT_FALSE(IsDropTarget(hwnd));
    EXPECT_FALSE(DropFilesOnWindow(hwnd, files, POINT{3, 4}));
    EXPECT_TRUE(rec.Messages(WM_DROPFILES).empty());

    ASSERT_TRUE(DragAcceptFiles(hwnd, TRUE));
    EXPECT_TRUE(IsDropTarget(hwnd));
    EXPECT_FALSE(DropFilesOnWindow(hwnd, {}, POINT{3, 4}));  // nothing to drop
    EXPECT_TRUE(DropFilesOnWindow(hwnd, files, POINT{3, 4}));
    const auto drops = rec.Messages(WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u);
    // wParam carries the drop handle, so it must not be zero, and the message arrives on the
    // test's own thread.
    EXPECT_NE(drops[0].w, 0u);
    EXPECT_EQ(drops[0].thread, std::this_thread::get_id());

    // Turning acceptance off refuses drops again, and a destroyed window can neither accept files
    // nor take a drop.
    ASSERT_TRUE(DragAcceptFiles(hwnd, FALSE));
    EXPECT_FALSE(DropFilesOnWindow(hwnd, files, POINT{3, 4}));
    DestroyWindow(hwnd);
    EXPECT_FALSE(DragAcceptFiles(hwnd, TRUE));
    EXPECT_FALSE(DropFilesOnWindow(hwnd, files, POINT{3, 4}));
    // The queries refuse a missing drop.
    std::wstring name;
    EXPECT_EQ(DragQueryFileW(nullptr, 0, &name), 0u);
    POINT at{};
    EXPECT_FALSE(DragQueryPoint(nullptr, &at));
}
