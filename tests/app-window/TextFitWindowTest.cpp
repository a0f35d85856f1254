// Every text of the main window fits the place it is drawn in, in each of the
// four languages: the window is opened, the language chosen as the language box
// chooses it, and each control's texts (titles, combo box rows, tab captions,
// list rows) are measured with the control's own font and compared with the room
// the control gives them, as it draws them. One line per text that does not fit.
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "tesselui/TextFit.h"
#include "tesselui/controls/PopupPaint.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CRect;
using TesselUI::CString;
namespace TU = TesselUI;

// The ids of the main window's controls (frame and pages).
constexpr int kFirstId = 30, kLastId = 288;

class TextFit : public MainWindow {
protected:
    // "<id> '<text>': needs W x H, has w x h" for each text of the window that
    // does not fit its room (cut at the window's edge).
    std::vector<std::string> Overflows() {
        std::vector<std::string> out;
        for (int id = kFirstId; id <= kLastId; ++id) {
            TU::MControl* c = dialog->Control(id);
            if (!c) continue;
            for (const tesseltest::DrawnText& t : tesseltest::TextsOf(c))
                if (auto line = tesseltest::Overflow(dialog->GetPaintManager(), t, CRect(0, 0, 1280, 720)))
                    out.push_back(std::to_string(id) + " " + *line);
        }
        return out;
    }
};

TEST_F(TextFit, EveryTextFitsItsPlaceInEveryLanguage) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    struct Language {
        int id;
        const char* name;
    } languages[] = {{1033, "en"}, {1034, "es"}, {1046, "pt-BR"}, {2052, "zh"}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(language.id));
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
        const std::vector<std::string> overflows = Overflows();
        std::string all;
        for (const std::string& line : overflows) all += "\n  " + line;
        EXPECT_TRUE(overflows.empty()) << overflows.size() << " texts do not fit:" << all;
        // The pages in this language, for review.
        for (const auto& page : {std::pair<int, const char*>{1, "keys"}, {2, "macros"}, {3, "lighting"}, {4, "settings"}}) {
            Tabs()->SetSelectItem(page.first);
            PumpUntil([] { return false; }, 30);
            SavePage(std::string("fit-") + page.second + "-" + language.name);
        }
        Tabs()->SetSelectItem(1);
    }
}

}  // namespace

// The key tip widens for a long line up to a limit: every caption and label a
// key tip shows, in every language, stays within it.
TEST_F(TextFit, KeyTipLinesStayWithinTheWidestTip) {
    constexpr int kWidestTipLine = 520 - 2 * 10;
    std::vector<int> captions = {202, 205, 206, 207, 208, 209, 210, 211, 212};
    std::vector<int> labels = {220, 222, 223, 227, 228, 230, 231, 232, 233, 234, 235, 236, 252};
    for (int n = 270; n <= 279; ++n) labels.push_back(n);
    for (int n = 701; n <= 715; ++n) labels.push_back(n);
    for (int language : {1033, 1034, 1046, 2052}) {
        SetCurrentLanguageId(language);
        std::string all;
        auto check = [&](int number, float size) {
            const std::wstring text = T(number);
            EXPECT_FALSE(text.empty()) << language << " has no text " << number;
            const int need = TesselUI::MRender::GetTextBounds(TesselUI::popup::LibraryFont(size), CString(text)).cx;
            if (need > kWidestTipLine)
                all += "\n  " + std::to_string(number) + " '" + tesseltest::Utf8(text) + "': needs " +
                       std::to_string(need);
        };
        for (int n : captions) check(n, 14.0f);
        for (int n : labels) check(n, 18.0f);
        EXPECT_TRUE(all.empty()) << "language " << language << ":" << all;
    }
}
