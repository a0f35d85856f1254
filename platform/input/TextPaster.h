// Typing a text into the focused program by pasting it: the text goes on the
// clipboard, then Ctrl+V is pressed through the X server's test extension.
//
// The clipboard belongs to this process on X11, so the target reads the text
// from us after the keys arrive. The call therefore keeps serving the event
// loop while the keys are held (100 ms) and gives the clipboard back only after
// a further grace period (while it still holds our text), instead of at once,
// which would leave the paste empty. The text is offered with the type
// "x-kde-passwordManagerHint" = "secret" beside it, which clipboard histories
// take as "do not keep", since typed texts may be passwords. What the
// clipboard held before (another program's copy) is read first and put back
// afterwards; with nothing before, the clipboard is emptied. Needs the
// program's Qt application object; UI thread only. False when there is no
// application, no X display or the server lacks the test extension.
#pragma once

#include <string>

namespace keyloft::platform {

inline constexpr int kPasteHoldMs = 100;
inline constexpr int kPasteClearAfterMs = 2000;

bool PasteText(const std::wstring& text);

}  // namespace keyloft::platform
