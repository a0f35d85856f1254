// Every class name of the control factory's table makes a control: through the
// window factory where the table allows it, else through a panel's factory; the
// control then initialises against a real window and is freed again.
#include <cwchar>
#include <string>
#include <vector>

#include "ControlFactory.h"
#include "MPanel.h"
#include "WidgetFixture.h"

namespace widgets_test {
namespace {

class FactoryTable : public WidgetTest {};

TEST_F(FactoryTable, EveryClassNameHasAMaker) {
    Open(400, 300);
    PaintManager& pm = dialog.GetPaintManager();
    const std::vector<const wchar_t*> names = ControlFactory::TableNames();
    ASSERT_GE(names.size(), 43u);
    // The classes only a panel's factory makes are made on this plain panel.
    auto* panel = new MPanel(&dialog, 899, CRect(0, 0, 300, 200));
    pm.AddControl(panel, 1);
    std::wstring missing;
    for (const wchar_t* name : names) {
        const std::string narrow(name, name + std::wcslen(name));
        SCOPED_TRACE(narrow);
        const bool window = ControlFactory::Allows(ControlFactory::Window, name);
        ASSERT_TRUE(window || ControlFactory::Allows(ControlFactory::Panel, name));
        MControl* c = window ? pm.CreateControl(&dialog, name, 900, CRect(10, 10, 200, 120), L"Title", 1, 1)
                             : panel->CreateControl(name, 900, CRect(10, 10, 200, 120), L"Title", 1, 1);
        if (!c) {
            missing += std::wstring(missing.empty() ? L"" : L", ") + name;
            continue;
        }
        EXPECT_EQ(c->GetControlID(), 900u);
        EXPECT_EQ(c->GetManager(), &pm);
    }
    EXPECT_TRUE(missing.empty()) << "no maker registered for: " << std::string(missing.begin(), missing.end());
    // Drawing everything that was made must not fall over either.
    Paint();
    pm.ClearAllControls();
}

TEST_F(FactoryTable, NamesOutsideTheTableOrItsFactoryMakeNothing) {
    Open(100, 100);
    PaintManager& pm = dialog.GetPaintManager();
    EXPECT_EQ(pm.CreateControl(&dialog, L"", 1, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    EXPECT_EQ(pm.CreateControl(&dialog, L"keyboardctrl", 1, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    // The picker and the record list live on panels only.
    EXPECT_EQ(pm.CreateControl(&dialog, L"KeyFuncControl", 1, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    EXPECT_EQ(pm.CreateControl(&dialog, L"CRecordList", 1, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    EXPECT_TRUE(pm.GetControls().empty());
    // The window factory makes the keyboard view and the battery gauge.
    EXPECT_NE(pm.CreateControl(&dialog, L"KeyboardCtrl", 1, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    EXPECT_NE(pm.CreateControl(&dialog, L"BatteryCtrl", 2, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    EXPECT_EQ(pm.GetControls().size(), 2u);
}

}  // namespace
}  // namespace widgets_test
