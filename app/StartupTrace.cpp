/*
 * Records wall-clock and UI-thread processor time at named start-up steps, but only when
 * KEYLOFT_STARTUP_TRACE is set. Marks collect in one function-local vector until ReportStartup
 * prints them to stderr with the end time and then clears them.
 */
#include "app/StartupTrace.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace keyloft {

namespace {

struct Mark {
    // Only the pointer is kept, so the text must stay valid until ReportStartup prints it.
    const char* step;
    long long us;
    long long cpuUs;  // processor time of the UI thread so far
};

bool Tracing() {
    // The environment is read once, on the first call; later changes to it are ignored.
    static const bool on = std::getenv("KEYLOFT_STARTUP_TRACE") != nullptr;
    return on;
}

long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long ThreadCpuUs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
    // For example, 2 s and 500000 ns give 2000500 us; -1 means the clock could not be read.
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

std::vector<Mark>& Marks() {
    static std::vector<Mark> marks;
    return marks;
}

}  // namespace

void StartupMark(const char* step) {
    if (!Tracing()) return;
    Marks().push_back({step, NowUs(), ThreadCpuUs()});
}

void ReportStartup() {
    if (!Tracing()) return;
    const long long end = NowUs();
    const long long endCpu = ThreadCpuUs();
    for (const Mark& m : Marks())
        std::fprintf(stderr, "keyloft: startup %s at %lld us, processor %lld us\n", m.step, m.us, m.cpuUs);
    // Clearing means a second report prints only the marks taken after the first.
    Marks().clear();
    std::fprintf(stderr, "keyloft: startup first-frame at %lld us, processor %lld us\n", end, endCpu);
    std::fprintf(stderr, "keyloft: first frame painted at %lld us\n", end);
    std::fflush(stderr);
}

}  // namespace keyloft
