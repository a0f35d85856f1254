/*
 * Maps control class names to the functions that build them. A fixed table lists every name the
 * factory accepts, whether it may be made in a window and in a panel, and how title, a and b reach
 * its constructor. Register accepts only table names and stores the maker in a mutex-guarded map
 * under the table's own string. Create finds the row, checks the permission for the requested
 * place, copies the maker under the lock, then reshapes Args by the row's form and calls the maker
 * outside the lock. A name with no registered maker yields null.
 */
#include "ControlFactory.h"

#include <map>
#include <mutex>
#include <string>

namespace TesselUI {
namespace {

// How the factory passes (title, a, b) to a constructor.
enum class Form {
    AB,          // a, b
    TitleA,      // title, a
    TitleAB,     // title, a, b
    A,           // a
    AOne,        // a, 1
    TitleAOne,   // title, a, 1
};

struct Row {
    // window and panel say where a name may be made: Allows and Create both refuse the name where
    // the flag is false.
    const wchar_t* name;
    Form form;
    bool window;
    bool panel;
};

// In the order the factory compares names; "CArea" is tested first.
const Row kTable[] = {
    {L"CArea", Form::AB, true, true},
    {L"MText", Form::TitleA, true, true},
    {L"MPicture", Form::AB, true, true},
    {L"CPhotoFrame", Form::AB, true, true},
    {L"CSliderPicture", Form::AB, true, true},
    {L"CGifPicture", Form::AB, true, true},
    {L"MProgress", Form::AB, true, true},
    {L"MSlider", Form::AB, true, true},
    {L"MLevelCtrl", Form::AB, true, true},
    {L"MButton", Form::TitleAB, true, true},
    {L"CImageButton", Form::TitleAB, true, true},
    {L"CTextButton", Form::TitleAB, true, true},
    {L"CCheckButton", Form::TitleAB, true, true},
    {L"CRadioButton", Form::TitleAB, true, true},
    {L"CColorButton", Form::AB, true, true},
    {L"MSpinButton", Form::AB, true, true},
    {L"CSpinButton", Form::AB, true, true},
    {L"CSwitchButton", Form::AB, true, true},
    {L"CIconButton", Form::TitleAB, true, true},
    {L"CTimerButton", Form::TitleAB, true, true},
    {L"CHelpButton", Form::TitleAB, true, true},
    {L"MEdit", Form::TitleAB, true, true},
    {L"MRichEdit", Form::TitleAB, true, true},
    {L"MEditEx", Form::TitleAB, true, true},
    {L"MComboBox", Form::AB, true, true},
    {L"MTabCtrl", Form::AB, true, true},
    {L"MTabLayout", Form::A, true, true},
    {L"MListBox", Form::A, true, true},
    {L"MPalette", Form::A, true, true},
    {L"CColorPalette", Form::A, true, true},
    {L"CColorSelect", Form::A, true, true},
    {L"CirclePalette", Form::AOne, true, true},
    {L"CComboBoxList", Form::AOne, true, false},
    {L"MenuItem", Form::TitleAOne, true, true},
    {L"KeyboardCtrl", Form::A, true, true},
    {L"KeyFuncControl", Form::A, false, true},
    {L"DListBox", Form::A, false, true},
    {L"CRecordList", Form::A, false, true},
    {L"CDeviceCtrl", Form::AOne, true, true},
    {L"BatteryCtrl", Form::AOne, true, false},
    {L"UpgradeButton", Form::TitleAB, false, true},
    {L"DownloadButton", Form::TitleAB, false, true},
    {L"KeyLayerButton", Form::TitleAB, false, true},
};

const Row* FindRow(const wchar_t* name) {
    // Names are matched exactly and case-sensitively by a linear scan, and a null or empty name
    // matches nothing.
    if (!name || !*name) return nullptr;
    const std::wstring n(name);
    for (const Row& r : kTable)
        if (n == r.name) return &r;
    return nullptr;
}

struct Registry {
    std::mutex mutex;
    std::map<std::wstring, ControlFactory::Maker> makers;
};

Registry& R() {
    // The registry is built on first use and never freed, so makers registered from other files'
    // static initialisers find it whatever the initialisation order.
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

bool ControlFactory::Register(const wchar_t* className, Maker maker) {
    const Row* row = FindRow(className);
    // Names not in the table and empty makers are refused. Registering the same name again
    // replaces the earlier maker.
    if (!row || !maker) return false;
    std::lock_guard lock(R().mutex);
    // The key is the table's string, not the caller's pointer.
    R().makers[row->name] = std::move(maker);
    return true;
}

bool ControlFactory::Allows(Which which, const wchar_t* className) {
    const Row* row = FindRow(className);
    return row && (which == Window ? row->window : row->panel);
}

std::vector<const wchar_t*> ControlFactory::TableNames() {
    std::vector<const wchar_t*> names;
    for (const Row& r : kTable) names.push_back(r.name);
    return names;
}

MControl* ControlFactory::Create(Which which, MObject* parent, const wchar_t* className, UINT id, CRect rect,
                                 const wchar_t* title, int a, int b) {
    const Row* row = FindRow(className);
    if (!row || !(which == Window ? row->window : row->panel)) return nullptr;
    Maker maker;
    {
        std::lock_guard lock(R().mutex);
        auto it = R().makers.find(row->name);
        if (it == R().makers.end()) return nullptr;
        // The maker is copied and called after the lock is released, so a maker that itself calls
        // the factory does not block on the mutex.
        maker = it->second;
    }
    // title starts null, so the AB and A forms never pass the caller's title through.
    Args args{parent, id, rect, nullptr, a, b};
    switch (row->form) {
    case Form::AB: break;
    // For MText's TitleA form the caller's b is replaced by 1, and any b the caller gave is lost.
    case Form::TitleA: args.title = title; args.b = 1; break;
    case Form::TitleAB: args.title = title; break;
    // A and AOne reshape the arguments identically here.
    case Form::A: args.b = 1; break;
    case Form::AOne: args.b = 1; break;
    case Form::TitleAOne: args.title = title; args.b = 1; break;
    }
    return maker(args);
}

}  // namespace TesselUI
