// The exchange files from the main window: a profile (its key assignments and
// the macros they play) or one macro, exported to and imported from a file the
// user picks in the desktop's file dialog. The file formats and the rules of an
// import (read whole and checked before anything is stored, stored whole or not
// at all) are the exchange engine's (keys/ExchangeFiles); this class picks the
// file, shows what came in and says when nothing did.
//
// Internal to the main window's sources; window thread only. Each operation
// answers false when the user cancelled (or the file is gone), true otherwise.
#pragma once

#include <string>

#include "app/KeyboardDlg.h"

namespace keyloft {

class KeyboardDlg::ExchangeSide {
public:
    explicit ExchangeSide(KeyboardDlg& dlg) : dlg_(dlg) {}

    bool ExportProfile();
    bool ImportProfile();
    bool ExportMacro(int macroId);
    bool ImportMacro();

private:
    std::wstring Choose(bool save, const wchar_t* caption);
    void Tell(int titleText, int messageText);

    KeyboardDlg& dlg_;
};

}  // namespace keyloft
