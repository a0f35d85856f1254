// Closing the program's pop-up windows before something must not be disturbed by
// them (the mode detection, the close-settings dialog).
#pragma once

namespace keyloft {

// For every top-level toolkit window (class "TesselClient") with one of the
// pop-up names: dialogs and menus get WM_CLOSE (a message box with w = 2, so it
// answers "declined"); the key tip and the combo drop-down are only hidden. Windows
// that are not open are skipped. Any thread: it only posts and hides.
void ClosePopups();

}  // namespace keyloft
