// Two threads on one HID handle: the UI thread sends single packets while the
// worker reads. hidapi's hidraw backend frees and replaces a per-device error
// string in every write and read without a lock, so the backend the manager runs
// on must never let two calls on one handle overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/Clock.h"
#include "device/CommandPacket.h"
#include "device/HidDeviceManager.h"
#include "device/SerialisedHidBackend.h"
#include "devicesim/Simulator.h"

namespace keyloft::testing {
namespace {

// One command interface of the own keyboard that takes every write and answers
// every read with a cable status report. Each call counts the calls on its handle
// that are still in flight when it starts.
class CountingBackend final : public HidBackend {
public:
    bool Init() override { return true; }
    void Shutdown() override {}
    std::vector<HidInterfaceInfo> Enumerate() override {
        return {{"/dev/hidraw5", 0x35C1, 0x4011, 0x0105, 0xFF02, 2, 2}};
    }
    HidHandle* Open(const std::string&) override { return reinterpret_cast<HidHandle*>(&token_); }
    void Close(HidHandle*) override {}
    int Write(HidHandle*, const std::uint8_t*, std::size_t length) override {
        Busy busy(*this);
        return static_cast<int>(length);
    }
    int ReadTimeout(HidHandle*, std::uint8_t* data, std::size_t length, int) override {
        Busy busy(*this);
        const std::uint8_t reply[] = {0xAA, 0x55, 0xCC, 0x33, 0x0E, 80, 3};
        std::fill(data, data + length, 0);
        std::copy_n(reply, std::min(length, sizeof reply), data);
        return static_cast<int>(length);
    }
    int SendFeatureReport(HidHandle*, const std::uint8_t*, std::size_t length) override {
        Busy busy(*this);
        return static_cast<int>(length);
    }
    int GetFeatureReport(HidHandle*, std::uint8_t*, std::size_t length) override {
        Busy busy(*this);
        return static_cast<int>(length);
    }

    std::atomic<int> inFlight{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};

private:
    struct Busy {
        explicit Busy(CountingBackend& b) : b(b) {
            ++b.calls;
            if (b.inFlight.fetch_add(1) > 0) ++b.overlaps;
            // Give the other thread a chance to enter, as a real write or poll would.
            std::this_thread::yield();
        }
        ~Busy() { b.inFlight.fetch_sub(1); }
        CountingBackend& b;
    };
    int token_ = 0;
};

TEST(HandleSerialisation, SendsAndReadsOnOneHandleNeverOverlap) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    CountingBackend counting;
    SerialisedHidBackend serialised(counting);
    HidDeviceManager hid(serialised);
    devicesim::RegisterConfiguredModels(hid);
    hid.OpenAll();
    hid.SetOpened(1);
    hid.SetSelectedType(301);
    ASSERT_NE(hid.GetActiveInterface(), nullptr);
    counting.overlaps = 0;

    constexpr int kRounds = 20000;
    std::atomic<int> sent{0}, read{0};
    std::thread ui([&] {
        CommandPacket p = MakeCommand(Framing::A, cmd::kSleepTime, {2});
        for (int i = 0; i < kRounds; ++i) sent += hid.SendCommand(p.span(), false) ? 1 : 0;
    });
    CommandPacket buffer;
    for (int i = 0; i < kRounds; ++i) read += hid.ReadAnyReply(buffer.span()) ? 1 : 0;
    ui.join();

    EXPECT_EQ(sent.load(), kRounds);
    EXPECT_EQ(read.load(), kRounds);
    EXPECT_EQ(counting.overlaps.load(), 0) << "calls on one handle overlapped";
}

// The program's hidapi backend is the serialised one.
TEST(HandleSerialisation, TheHidapiBackendIsSerialised) {
    EXPECT_NE(dynamic_cast<SerialisedHidBackend*>(&HidapiBackendInstance()), nullptr);
}

}  // namespace
}  // namespace keyloft::testing
