// Where the start-up time goes. With KEYLOFT_STARTUP_TRACE in the environment
// each StartupMark notes the wall-clock time of a start-up step, and
// ReportStartup writes them, with the end of the first paint, to the error
// output as "keyloft: startup <step> at <microseconds> us, processor <us> us"
// lines (wall clock; processor time of the UI thread since it began) that a script
// which noted the time of the launch turns into durations. Without the variable
// both do nothing. The UI thread calls them; marks of other threads are not
// taken. Nothing fails: a mark that cannot be kept is dropped.
#pragma once

namespace keyloft {

void StartupMark(const char* step);
// Writes every mark taken so far and the "first frame painted" line.
void ReportStartup();

}  // namespace keyloft
