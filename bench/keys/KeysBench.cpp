// What the key page costs besides the keyboard's own pauses: building event
// lists, the recorder's per-event work, a full upload's CPU time (pauses run on
// the virtual clock) and an exchange-file round trip.
#include "base/Clock.h"
#include "config/XmlDocument.h"
#include "devicesim/Simulator.h"
#include "keys/ExchangeFiles.h"
#include "keys/KeyEvents.h"
#include "keys/KeyFunction.h"
#include "keys/KeyUpload.h"
#include "keys/LongFunction.h"
#include "keys/MacroRecorder.h"
#include "store/ProfileStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace keyloft {
namespace {

std::vector<StepView> Steps(int n) {
    std::vector<StepView> s;
    for (int i = 0; i < n; ++i) s.push_back({i % 2 ? 3 : 2, 'A' + (i / 2) % 26, 17 * i % 4000});
    return s;
}

void BM_LongBlockFrom100Steps(benchmark::State& state) {
    const auto steps = Steps(100);
    for (auto _ : state) {
        LongBlock b = BuildLongBlock(0, 4, 1, EncodeStrokes(MacroStrokes(steps)));
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_LongBlockFrom100Steps);

void BM_RecorderEvent(benchmark::State& state) {
    MacroRecorder r;
    std::int64_t t = 0;
    int i = 0;
    for (auto _ : state) {
        if (!r.Recording()) {
            state.PauseTiming();
            r.Stop();
            r.Start({}, 0, 80, kDelayRealTime, 0);
            state.ResumeTiming();
        }
        const int vk = 'A' + (i / 2) % 26;
        benchmark::DoNotOptimize(r.Feed({i % 2 ? 0x101 : 0x100, vk, 30, 0, t += 40}));
        ++i;
    }
}
BENCHMARK(BM_RecorderEvent);

struct BenchStore {
    std::filesystem::path dir;
    ProfileStore store;
    int profile = 0;
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keyloft-keys-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        store.Open(dir.wstring() + L"/", L"Keyloft K1");
        ProfileRecord p;
        p.name = L"Bench";
        profile = store.AddProfile(p);
        MacroRecord m;
        m.name = L"Macro";
        m.play_times = 1;
        const int macro = store.AddMacroWithSettings(m);
        std::vector<MacroStep> steps;
        for (const auto& v : Steps(60)) {
            MacroStep s;
            s.macro_id = macro, s.type = v.type, s.value = v.value, s.delay_time = v.delayMs;
            s.record_index = static_cast<int>(steps.size());
            steps.push_back(s);
        }
        store.AddMacroSteps(steps);
        for (int k = 4; k < 24; ++k) {
            KeyAssignment a;
            a.profile = profile, a.fn_layer = k % 2, a.key_code = k, a.macro_type = 2, a.macro_value = k + 1;
            store.SaveKeyAssignment(a);
        }
        for (int k = 30; k < 35; ++k) {
            KeyAssignment a;
            a.profile = profile, a.key_code = k, a.macro_type = 3, a.macro_value = macro;
            store.SaveKeyAssignment(a);
        }
    }
    ~BenchStore() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// 20 short and 5 long keys; the keyboard's pauses (about 5.9 s) are virtual.
void BM_FullUploadCable(benchmark::State& state) {
    BenchStore s;
    VirtualClock clock;
    ScopedClock scope(clock);
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    KeyState ks;
    ks.profile = s.profile, ks.deviceType = 301, ks.selector = kb.selector();
    for (auto _ : state) {
        UploadAllKeyFunctions(kb.manager(), s.store, ks);
        state.PauseTiming();
        kb->ClearReports();
        clock.ClearPauses();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullUploadCable)->Unit(benchmark::kMillisecond);

// The same upload as the program runs it: the real clock, so the keyboard's
// pauses are slept. Against the sum of those pauses (taken from one run on the
// virtual clock) the rest is the upload's own cost: packing, sending, the
// sleeps' overshoot. overhead_pct = (time - pauses) / pauses * 100.
void BM_FullUploadCableRealClock(benchmark::State& state) {
    BenchStore s;
    std::int64_t pausesMs = 0;
    {
        VirtualClock clock;
        ScopedClock scope(clock);
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        KeyState ks;
        ks.profile = s.profile, ks.deviceType = 301, ks.selector = kb.selector();
        UploadAllKeyFunctions(kb.manager(), s.store, ks);
        pausesMs = clock.TotalPausedMs();
    }
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    KeyState ks;
    ks.profile = s.profile, ks.deviceType = 301, ks.selector = kb.selector();
    double elapsedMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        UploadAllKeyFunctions(kb.manager(), s.store, ks);
        elapsedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        kb->ClearReports();
        state.ResumeTiming();
    }
    const double perUpload = elapsedMs / static_cast<double>(state.iterations());
    state.counters["pauses_ms"] = static_cast<double>(pausesMs);
    state.counters["overhead_pct"] = pausesMs > 0 ? (perUpload - pausesMs) / pausesMs * 100.0 : 0.0;
}
BENCHMARK(BM_FullUploadCableRealClock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ProfileExportImport(benchmark::State& state) {
    BenchStore s;
    const auto path = s.dir / "Bench.xml";
    for (auto _ : state) {
        ExportProfile(s.store, s.profile, L"Bench", path);
        benchmark::DoNotOptimize(ImportProfile(s.store, path));
    }
}
BENCHMARK(BM_ProfileExportImport)->Unit(benchmark::kMillisecond);

// The process's peak resident memory since the last reset, in MiB: the
// kernel's high-water mark (VmHWM), which writing 5 to clear_refs resets.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Hostile files of `bytes` bytes: 120,000 key items (fewer in a smaller
// file), or one macro of as many steps as fit. Each iteration imports into an empty store (made outside the timing).
std::filesystem::path WriteHostileFile(const std::filesystem::path& dir, bool keys,
                                       std::size_t bytes = 8u << 20) {
    const std::size_t kLimit = bytes;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    if (keys) {
        const int kItems = static_cast<int>(std::min<std::size_t>(120000, kLimit / 80));
        text += "<profile>\r\n<keyitems>\r\n";
        const std::size_t tail = std::string("</keyitems>\r\n</profile>\r\n").size();
        const std::size_t perItem = (kLimit - text.size() - tail) / kItems;
        for (int i = 0; i < kItems; ++i) {
            std::string item = "<item fn_layer=\"" + std::to_string(i % 2) + "\" key_code=\"" +
                               std::to_string(1 + i % 255) + "\" macro_value=\"" + std::to_string(1 + i % 97) +
                               "\" d=\"";
            const std::size_t fill = perItem > item.size() + 5 ? perItem - item.size() - 5 : 0;
            item += std::string(fill, 'k') + "\"/>\r\n";
            text += item;
        }
        text += "</keyitems>\r\n</profile>\r\n";
    } else {
        text += "<macro>\r\n<macroinfo times=\"1\" type=\"1\" delaytime=\"0\"/>\r\n<macroitems>\r\n";
        const std::string item = "<item type=\"2\" value=\"65\"/>\r\n";
        const std::string tail = "</macroitems>\r\n</macro>\r\n";
        while (text.size() + item.size() + tail.size() <= kLimit) text += item;
        text += tail;
    }
    const auto path = dir / (keys ? "Keys.xml" : "Steps.xml");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// peak_rss_mib: the whole process's peak while the imports ran (the store,
// the benchmark library and the file's bytes included). Hostile files are
// refused whole; what the iterations measure is the cost of saying no. A
// refusal takes microseconds while making a fresh store takes milliseconds,
// so the rows run a fixed number of iterations.
void HostileImport(benchmark::State& state, bool keys, std::size_t bytes = 8u << 20) {
    std::string pattern = (std::filesystem::temp_directory_path() / "keyloft-keys-bench-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    const auto path = WriteHostileFile(dir, keys, bytes);
    ProfileStore store;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.DeleteDatabaseFile(dir.wstring() + L"/", L"Bench");
        store.Open(dir.wstring() + L"/", L"Bench");
        ResetPeakMemory();
        state.ResumeTiming();
        const ImportResult r = keys ? ImportProfile(store, path) : ImportMacro(store, path);
        state.PauseTiming();
        peak = std::max(peak, PeakMemoryMiB());
        state.ResumeTiming();
        benchmark::DoNotOptimize(r);
    }
    store.Close();
    state.counters["peak_rss_mib"] = peak;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// 8 MiB: refused by size before the file is read.
void BM_ImportHostile8MiBKeyItems(benchmark::State& state) { HostileImport(state, true); }
BENCHMARK(BM_ImportHostile8MiBKeyItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ImportHostile8MiBMacroSteps(benchmark::State& state) { HostileImport(state, false); }
BENCHMARK(BM_ImportHostile8MiBMacroSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Just under the size limit: read, then refused for what they hold.
void BM_ImportHostileAtLimitKeyItems(benchmark::State& state) {
    HostileImport(state, true, kMaxExchangeFileBytes - 64);
}
BENCHMARK(BM_ImportHostileAtLimitKeyItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ImportHostileAtLimitMacroSteps(benchmark::State& state) {
    HostileImport(state, false, kMaxExchangeFileBytes - 64);
}
BENCHMARK(BM_ImportHostileAtLimitMacroSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The XML reader alone on an 8 MiB file of small elements: its text and
// element index are what an import would pay before any check could look at
// it (about 80 MiB, which is why imports refuse such files by size first).
void BM_XmlLoad8MiB(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "keyloft-keys-bench-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    const auto path = WriteHostileFile(dir, false);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakMemory();
        state.ResumeTiming();
        {
            XmlDocument doc;
            benchmark::DoNotOptimize(doc.LoadFile(path));
        }
        state.PauseTiming();
        peak = std::max(peak, PeakMemoryMiB());
        state.ResumeTiming();
    }
    state.counters["peak_rss_mib"] = peak;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_XmlLoad8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace keyloft
