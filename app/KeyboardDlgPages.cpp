// The main window's frame and pages: what is made (InitUI), where it goes
// (UISize), the language texts (ApplyLanguageTexts) and the page switch.
//
// Each page is a table of its controls (app/PageTable.h) that makes, places and
// re-texts them; what a row cannot say follows the table's walk in the page's
// Build function. The frame is made and placed by hand.
//
// Controls are made with empty rectangles and placed only by the layout pass, so
// a control the pass leaves out is never drawn and never takes the mouse.
#include <cstdio>

#include "BatteryCtrl.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CirclePalette.h"
#include "DListBox.h"
#include "KeyFuncControl.h"
#include "KeyLayerButton.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "app/KeyboardDlg.h"
#include "app/LightingPageControls.h"
#include "app/PageTable.h"
#include "app/ProfileController.h"
#include "config/LanguageText.h"

namespace keyloft {

using namespace TesselUI;

namespace {

// ARGB with alpha in the top byte, as Gdiplus::Color takes it, so each colour here is opaque.
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kGrey = 0xFF969696;
constexpr Gdiplus::ARGB kMacroText = 0xFFE6E6E6;
// Alignment values for the font controls. SetLabel always passes kVCentre as the vertical one.
constexpr UINT kCentre = 1;
constexpr UINT kVCentre = 4;

// The same language lookup as the macro page uses, wrapped in CString for the controls' setters.
CString Text(int number) { return CString(GetLanguageText(kDialogSection, number)); }

// "<text> 1", "<text> 2", ... as the custom light set names are formed.
CString Numbered(int number, int n) {
    // For example, Numbered(86, 2) gives text 86, a space, then 2. The light pages name their
    // three custom sets this way.
    return CString(GetLanguageText(kDialogSection, number) + L" " + std::to_wstring(n));
}

// The picker's descriptions: item data and text number.
constexpr int kPickerDescriptions[][2] = {
    {249, 252}, {242, 270}, {240, 271}, {232, 272}, {238, 230}, {236, 231}, {237, 232}, {239, 233}, {234, 234},
    {233, 235}, {235, 236}, {241, 273}, {246, 274}, {245, 275}, {243, 276}, {244, 277}, {248, 278}, {247, 279}};

// Music effect box 132 and music mode box 136 (texts and item data, by position).
constexpr int kMusicEffects[][2] = {{120, 102}, {121, 110}, {122, 106}, {123, 107}, {124, 109}, {125, 108}};
// Item data does not follow position: position 5 carries 7 and position 6 carries 5. The box is
// therefore filled and re-texted by position, while the data travels with each item.
constexpr int kMusicModes[][2] = {{117, 0}, {111, 1}, {112, 2},  {113, 3},  {114, 4},  {118, 7},
                                  {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}};

// Looks and skins the tables share.
constexpr Look kWhiteText{kWhite};
// Macro page text uses its own light colour rather than white.
constexpr Look kMacroPlain{kMacroText};
constexpr Look kLabel{kWhite, 0, 0, 0, kVCentre};
constexpr Look kCentredLabel{kWhite, 0, 0, kCentre, kVCentre};
constexpr Look kGreyLabel{kGrey, 0, 0, 0, kVCentre};
// The colour rows' labels share their box's top with the custom colour swatch
// above them: their text sits at the box's bottom, clear of it.
constexpr Look kRowLabel{kWhite, 0, 0, 0, 8};
// Nearly white: the music sensitivity and the background brightness.
constexpr Look kFaintText{0xFEFFFFFF};
// The faint colour with vertical centring, for the label of a faint slider.
constexpr Look kFaintLabel{0xFEFFFFFF, 0, 0, 0, kVCentre};
constexpr Look kMacroLabel{kMacroText, 0, 0, 0, kVCentre};
constexpr Look kMacroCentred{kMacroText, 0, 0, kCentre, kVCentre};
// Each skin names an image file and the number passed with it to the control.
constexpr Skin kApplySkin{L"btn_apply.png", 4};
constexpr Skin kComboSkin{L"img_combobox.png", 4};
constexpr Skin kEditSkin{L"img_edit.png", 4};
constexpr Skin kListSkin{L"icon/icon_circle.png", 2};
constexpr Skin kRadioSkin{L"btn_radiobox.png", 8};
constexpr Skin kCheckSkin{L"btn_checkbox.png", 8};
constexpr Skin kSliderSkin{L"img_slider_back.png", 1};

// The home page (50): the keyboard's name over the device picture, the
// program's version and the status line along the bottom. The help shown when
// no keyboard answers is the home help's own (KeyboardDlgHome.cpp).
constexpr PageRow kHomePage[] = {
    // id class               skin                              text  look           place
    {56, L"MText",            {},                               60,   {kWhite, 20, 1, kCentre, kVCentre},
     {Centred(360), 280, Centred(360, 372), 318}},
    {57, L"CDeviceCtrl",      {L"img_device_state.png", 2},     0,    {kWhite, 12, 1, 0, kVCentre},
     {Centred(360), 318, Centred(360, 372), 580}},
    {59, L"MText",            {},                               0,    kGreyLabel,    {10, H(-40), 170, H(-5)}},
    {58, L"MText",            {},                               0,    {kGrey, 0, 0, kCentre, kVCentre},
     {Mid(-350), H(-40), Mid(350), H(-5)}},
};

// The settings page (55): language and start with the system on the left with
// the update buttons, the keyboard's own settings on the right. The restore
// button and the keyboard view are made but not placed.
constexpr PageRow kSettingsPage[] = {
    // id class               skin                              text  look           place
    {271, L"CArea",           {},                               0,    {},            {80, 100, 320, 719}},
    {272, L"MText",           {},                               150,  kLabel,        {105, 120, 260, 150}},
    {273, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {100, 150, 300, 188}},
    {274, L"CCheckButton",    kCheckSkin,                       151,  kWhiteText,    {100, 200, 310, 238}},
    {275, L"MButton",         kApplySkin,                       152,  kWhiteText,    {}},
    {276, L"MButton",         kApplySkin,                       153,  kWhiteText,    {100, 360, 310, 398}},
    {277, L"UpgradeButton",   kApplySkin,                       156,  kWhiteText,    {100, 415, 310, 453}},
    {278, L"UpgradeButton",   kApplySkin,                       157,  kWhiteText,    {100, 470, 310, 508}},
    {279, L"KeyboardCtrl",    {},                               0,    {},            {}},
    {280, L"MText",           {},                               178,  kLabel,        {475, 440, 670, 478}},
    {281, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {670, 440, 870, 478}},
    {282, L"MText",           {},                               183,  kLabel,        {475, 510, 670, 548}},
    {283, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {670, 510, 870, 548}},
    {284, L"MText",           {},                               187,  kLabel,        {475, 550, 1405, 588}},
    {285, L"MText",           {},                               188,  kLabel,        {475, 570, 1405, 608}},
    {286, L"MText",           {},                               189,  kLabel,        {475, 590, 1405, 628}},
    {287, L"MText",           {},                               190,  kGreyLabel,    {475, 620, 1405, 658}},
    {288, L"MText",           {},                               197,  {0xFFFF0000, 0, 0, 0, kVCentre}, {80, 680, 1010, 718}},
};

// The key assignment page (51): the profile list on the left, the layer
// buttons over the keyboard view, the function picker along the bottom.
constexpr PageRow kKeysPage[] = {
    // id class               skin                              text  look           place
    {60, L"CArea",            {},                               0,    {},            {80, 100, 320, 100}},
    {61, L"CImageButton",     {L"imgbtn_add.png", 4},           0,    {},            {110, 110, 140, 140}, Tip(28)},
    {62, L"CImageButton",     {L"imgbtn_del.png", 4},           0,    {},            {145, 110, 175, 140}, Tip(30)},
    {63, L"CImageButton",     {L"imgbtn_edit.png", 4},          0,    {},            {180, 110, 210, 140}, Tip(29)},
    {64, L"CImageButton",     {L"imgbtn_import.png", 4},        0,    {},            {215, 110, 245, 140}, Tip(26)},
    {65, L"CImageButton",     {L"imgbtn_export.png", 4},        0,    {},            {250, 110, 280, 140}, Tip(27)},
    {66, L"CArea",            {},                               0,    {},            {80, 150, 320, H(-1)}},
    {67, L"DListBox",         kListSkin,                        0,    kWhiteText,    {80, 150, 320, H(-1)}},
    {69, L"MButton",          {L"img_btn_layer_p.png", 4},      296,  kWhiteText,    {Centred(630, 310), 130, Centred(630, 460), 160}},
    {70, L"MButton",          {L"img_btn_layer_n.png", 4},      297,  kWhiteText,    {Centred(630, 470), 130, Centred(630, 620), 160}},
    {71, L"KeyLayerButton",   {},                               298,  {},            {W(-300), 130, W(-200), 160}},
    {72, L"KeyLayerButton",   {},                               299,  {},            {W(-190), 130, W(-80), 160}},
    {68, L"KeyboardCtrl",     {},                               0,    {},            {}},
    {74, L"KeyFuncControl",   {L"img_customkey.png", 4},        0,    {kWhite, 10, 0, 0, kVCentre}, {340, H(-270), W(-1), H(-1)}},
};

// The lighting page (52), and the light box page (53) with the same rows: its
// ids are the row ids plus 79, with 153, 155, 156 and 157 for 75 to 78, and its
// group names have a prefix of their own. The first column holds brightness,
// speed and direction, the second the colour rows and the custom colour with
// its circle; the music controls lie over the same region. Which of them show
// is the mode's business (LightingPageControls).
constexpr PageRow kLightingPage[] = {
    // id class               skin                              text  look           place
    {75, L"CArea",            {},                               0,    {},            {80, 100, 320, H(-1)}},
    {76, L"DListBox",         kListSkin,                        0,    kWhiteText,    {80, 100, 320, H(-1)}},
    {77, L"KeyboardCtrl",     {},                               0,    {},            {}},
    {78, L"CArea",            {},                               0,    {},            {330, H(-280), W(-10), H(-1)}},
    {79, L"MText",            {},                               82,   kLabel,        {345, H(-255), 593, H(-225)}},
    {81, L"MText",            {},                               83,   kLabel,        {345, H(-175), 593, H(-145)}},
    {83, L"MText",            {},                               85,   kLabel,        {345, H(-85), 593, H(-55)}},
    {80, L"MSlider",          kSliderSkin,                      0,    kWhiteText,    {345, H(-225), 593, H(-175)}, Slider(1, 4, 4)},
    {82, L"MSlider",          kSliderSkin,                      0,    kWhiteText,    {345, H(-145), 593, H(-95)}, Slider(1, 4, 3)},
    {84, L"CRadioButton",     {L"btn_direction_left.png", 8},   0,    {},            {365, H(-55), 395, H(-25)}, Group(L"DIRECTION1", true)},
    {85, L"CRadioButton",     {L"btn_direction_right.png", 8},  0,    {},            {445, H(-55), 475, H(-25)}, Group(L"DIRECTION1")},
    {86, L"CRadioButton",     {L"btn_direction_top.png", 8},    0,    {},            {365, H(-55), 395, H(-25)}, Group(L"DIRECTION2", true)},
    {87, L"CRadioButton",     {L"btn_direction_bottom.png", 8}, 0,    {},            {445, H(-55), 475, H(-25)}, Group(L"DIRECTION2")},
    {106, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {}},
    {107, L"MButton",         kApplySkin,                       87,   kWhiteText,    {360, H(-160), 588, H(-122)}},
    {88, L"MText",            {},                               89,   kRowLabel,     {740, H(-230), 890, H(-200)}},
    {89, L"CColorButton",     {},                               0,    {},            {762, H(-200), 792, H(-170)}, Swatch(0x0000FF, L"COLORS")},
    {90, L"CColorButton",     {},                               0,    {},            {797, H(-200), 827, H(-170)}, Swatch(0x00FF00, L"COLORS")},
    {91, L"CColorButton",     {},                               0,    {},            {832, H(-200), 862, H(-170)}, Swatch(0xFF0000, L"COLORS")},
    {92, L"CColorButton",     {},                               0,    {},            {867, H(-200), 897, H(-170)}, Swatch(0x00FFFF, L"COLORS")},
    {93, L"CColorButton",     {},                               0,    {},            {902, H(-200), 932, H(-170)}, Swatch(0xFF00FF, L"COLORS")},
    {94, L"CColorButton",     {},                               0,    {},            {937, H(-200), 967, H(-170)}, Swatch(0xFFFF00, L"COLORS")},
    {95, L"CColorButton",     {},                               0,    {},            {972, H(-200), 1002, H(-170)}, Swatch(0xFFFFFF, L"COLORS")},
    {96, L"CColorButton",     {L"btn_colorful.png", 4},         0,    {},            {1007, H(-200), 1037, H(-170)}, Group(L"COLORS")},
    {97, L"MText",            {},                               89,   kRowLabel,     {740, H(-230), 890, H(-200)}},
    {98, L"CColorButton",     {L"btn_colorful1.png", 4},        0,    {},            {762, H(-200), 792, H(-170)}, Group(L"GradientCOLORS")},
    {99, L"CColorButton",     {L"btn_colorful2.png", 4},        0,    {},            {797, H(-200), 827, H(-170)}, Group(L"GradientCOLORS")},
    {100, L"CColorButton",    {L"btn_colorful3.png", 4},        0,    {},            {832, H(-200), 862, H(-170)}, Group(L"GradientCOLORS")},
    {101, L"CColorButton",    {L"btn_colorful4.png", 4},        0,    {},            {867, H(-200), 897, H(-170)}, Group(L"GradientCOLORS")},
    {102, L"CColorButton",    {L"btn_colorful5.png", 4},        0,    {},            {902, H(-200), 932, H(-170)}, Group(L"GradientCOLORS")},
    {103, L"CColorButton",    {L"btn_colorful6.png", 4},        0,    {},            {937, H(-200), 967, H(-170)}, Group(L"GradientCOLORS")},
    {104, L"CColorButton",    {L"btn_colorful7.png", 4},        0,    {},            {972, H(-200), 1002, H(-170)}, Group(L"GradientCOLORS")},
    {105, L"CColorButton",    {L"btn_colorful8.png", 4},        0,    {},            {1007, H(-200), 1037, H(-170)}, Group(L"GradientCOLORS")},
    {108, L"CColorButton",    {},                               0,    {},            {740, H(-255), 790, H(-215)}, Swatch(0x0000FF)},
    {109, L"CCheckButton",    kCheckSkin,                       90,   kWhiteText,    {820, H(-255), 920, H(-215)}},
    {110, L"MText",           {},                               91,   kLabel,        {740, H(-215), 1000, H(-185)}},
    {111, L"CArea",           {},                               0,    {},            {720, H(-175), 1270, H(-25)}},
    {112, L"CirclePalette",   {L"img_circlepalette.png", 1},    0,    {},            {720, H(-165), 851, H(-34)}},
    {113, L"MText",           {},                               L"R", kCentredLabel, {870, H(-165), 900, H(-141)}},
    {114, L"MText",           {},                               L"G", kCentredLabel, {870, H(-135), 900, H(-111)}},
    {115, L"MText",           {},                               L"B", kCentredLabel, {870, H(-105), 900, H(-81)}},
    {116, L"MSlider",         kSliderSkin,                      0,    kWhiteText,    {902, H(-165), 1150, H(-141)}, Slider(0, 255, 0)},
    {117, L"MSlider",         kSliderSkin,                      0,    kWhiteText,    {902, H(-135), 1150, H(-111)}, Slider(0, 255, 0)},
    {118, L"MSlider",         kSliderSkin,                      0,    kWhiteText,    {902, H(-105), 1150, H(-81)}, Slider(0, 255, 0)},
    {119, L"MEdit",           kEditSkin,                        0,    {kWhite, 16},  {1155, H(-165), 1202, H(-141)}, Digits(3)},
    {120, L"MEdit",           kEditSkin,                        0,    {kWhite, 16},  {1155, H(-135), 1202, H(-111)}, Digits(3)},
    {121, L"MEdit",           kEditSkin,                        0,    {kWhite, 16},  {1155, H(-105), 1202, H(-81)}, Digits(3)},
    {122, L"CColorButton",    {},                               0,    {},            {902, H(-65), 932, H(-35)}, Swatch(0x000000, L"DEFAULTCOLOR")},
    {123, L"CColorButton",    {},                               0,    {},            {937, H(-65), 967, H(-35)}, Swatch(0x0000FF, L"DEFAULTCOLOR")},
    {124, L"CColorButton",    {},                               0,    {},            {972, H(-65), 1002, H(-35)}, Swatch(0x00FF00, L"DEFAULTCOLOR")},
    {125, L"CColorButton",    {},                               0,    {},            {1007, H(-65), 1037, H(-35)}, Swatch(0xFF0000, L"DEFAULTCOLOR")},
    {126, L"CColorButton",    {},                               0,    {},            {1042, H(-65), 1072, H(-35)}, Swatch(0x00FFFF, L"DEFAULTCOLOR")},
    {127, L"CColorButton",    {},                               0,    {},            {1077, H(-65), 1107, H(-35)}, Swatch(0xFF00FF, L"DEFAULTCOLOR")},
    {128, L"CColorButton",    {},                               0,    {},            {1112, H(-65), 1142, H(-35)}, Swatch(0xFFFF00, L"DEFAULTCOLOR")},
    {129, L"CColorButton",    {},                               0,    {},            {1147, H(-65), 1177, H(-35)}, Swatch(0xFFFFFF, L"DEFAULTCOLOR")},
    {130, L"CColorButton",    {},                               0,    {},            {}, Swatch(0x000000, L"DEFAULTCOLOR")},
    // The music visualizer's settings.
    {131, L"MText",           {},                               100,  kLabel,        {345, H(-255), 593, H(-225)}},
    {132, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {345, H(-225), 593, H(-187)}},
    {133, L"MText",           {},                               102,  kLabel,        {345, H(-175), 593, H(-145)}},
    {134, L"MSlider",         kSliderSkin,                      0,    kFaintText,    {345, H(-145), 593, H(-95)}, Slider(0, 100, 60)},
    {135, L"MText",           {},                               104,  kLabel,        {720, H(-255), 958, H(-225)}},
    {136, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {720, H(-225), 958, H(-187)}},
    {137, L"MText",           {},                               105,  kFaintLabel,   {720, H(-175), 958, H(-145)}},
    {138, L"MSlider",         kSliderSkin,                      0,    kFaintText,    {720, H(-145), 958, H(-95)}, Slider(0, 100, 100)},
    {139, L"MText",           {},                               100,  kLabel,        {345, H(-230), 593, H(-200)}},
    {140, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {345, H(-200), 593, H(-162)}},
    {141, L"MText",           {},                               103,  kLabel,        {345, H(-155), 593, H(-125)}},
    {142, L"MSlider",         kSliderSkin,                      0,    kWhiteText,    {345, H(-125), 593, H(-85)}, Slider(0, 200, 100)},
    {143, L"MText",           {},                               104,  kLabel,        {345, H(-85), 593, H(-62)}},
    {144, L"MComboBox",       kComboSkin,                       0,    kWhiteText,    {345, H(-62), 593, H(-24)}},
    {145, L"MText",           {},                               89,   kLabel,        {740, H(-230), 890, H(-200)}},
    {146, L"CColorButton",    {},                               0,    {},            {750, H(-200), 780, H(-170)}, Swatch(0x0000FF, L"MUSICCOLORS")},
    {147, L"CColorButton",    {},                               0,    {},            {785, H(-200), 815, H(-170)}, Swatch(0x00FF00, L"MUSICCOLORS")},
    {148, L"CColorButton",    {},                               0,    {},            {820, H(-200), 850, H(-170)}, Swatch(0xFF0000, L"MUSICCOLORS")},
    {149, L"CColorButton",    {},                               0,    {},            {855, H(-200), 885, H(-170)}, Swatch(0x00FFFF, L"MUSICCOLORS")},
    {150, L"CColorButton",    {},                               0,    {},            {890, H(-200), 920, H(-170)}, Swatch(0xFF00FF, L"MUSICCOLORS")},
    {151, L"CColorButton",    {},                               0,    {},            {925, H(-200), 955, H(-170)}, Swatch(0xFFFF00, L"MUSICCOLORS")},
    {152, L"CColorButton",    {},                               0,    {},            {960, H(-200), 990, H(-170)}, Swatch(0xFFFFFF, L"MUSICCOLORS")},
};

// The lighting page's side for the tables: the keyboard's (52) or the light box's (53).
std::wstring LightingGroupPrefix(bool lightBox) { return lightBox ? L"IDC_LIGHTBOX_STC_" : L"IDC_LIGHT_STC_"; }
// Builds a LightingPageControls with no window, used only for its id mapping. The returned
// function maps a table row id to the page's own id, for example 77 to 156 on the light box page.
std::function<int(int)> LightingIds(bool lightBox) {
    return [page = LightingPageControls(nullptr, lightBox)](int id) { return page.Id(id); };
}

// The macro page (54): the macro list on the left, how a macro repeats and
// waits in the middle, its recorded steps on the right. The macro kind, the
// event choices, the key field and a few buttons are made but not placed:
// nothing on this page shows them.
constexpr PageRow kMacroPage[] = {
    // id class               skin                              text  look           place
    {232, L"CArea",           {},                               0,    {},            {80, 130, 320, H(-1)}},
    {233, L"MText",           {},                               300,  kMacroLabel,   {80, 100, 260, 130}},
    {234, L"DListBox",        kListSkin,                        0,    kWhiteText,    {80, 130, 320, H(-1)}},
    {235, L"MText",           {},                               301,  kMacroLabel,   {}},
    {236, L"MComboBox",       kComboSkin,                       0,    kMacroPlain,   {}},
    {237, L"CRadioButton",    kRadioSkin,                       304,  kMacroPlain,   {}, Group(L"MACRO_EVENT", true)},
    {238, L"CRadioButton",    kRadioSkin,                       305,  kMacroPlain,   {}, Group(L"MACRO_EVENT")},
    {239, L"CRadioButton",    kRadioSkin,                       306,  kMacroPlain,   {}, Group(L"MACRO_EVENT")},
    {240, L"MEdit",           kEditSkin,                        0,    kMacroPlain,   {}, Chars(60)},
    {242, L"MComboBox",       kComboSkin,                       0,    kMacroPlain,   {}},
    {241, L"MEdit",           kEditSkin,                        0,    kMacroPlain,   {}, Digits(4)},
    {243, L"MButton",         kApplySkin,                       310,  kMacroPlain,   {}},
    {244, L"MButton",         kApplySkin,                       311,  kMacroPlain,   {350, 150, 460, 188}},
    {245, L"MButton",         kApplySkin,                       312,  kMacroPlain,   {470, 150, 580, 188}},
    {246, L"MButton",         kApplySkin,                       31,   kMacroPlain,   {350, 195, 460, 233}},
    {247, L"MButton",         kApplySkin,                       26,   kMacroPlain,   {}},
    {248, L"MButton",         kApplySkin,                       27,   kMacroPlain,   {}},
    {249, L"MButton",         kApplySkin,                       33,   kMacroPlain,   {590, 150, 700, 188}},
    {251, L"MText",           {},                               316,  kMacroLabel,   {350, 295, 510, 325}},
    {250, L"MEdit",           kEditSkin,                        L"1", kMacroPlain,   {510, 295, 570, 325}, Digits(2)},
    {252, L"CRadioButton",    kRadioSkin,                       317,  kMacroPlain,   {350, 345, 510, 375}, Group(L"DELAY_TIME", true)},
    {253, L"CRadioButton",    kRadioSkin,                       318,  kMacroPlain,   {350, 381, 510, 411}, Group(L"DELAY_TIME")},
    {254, L"CRadioButton",    kRadioSkin,                       319,  kMacroPlain,   {350, 417, 510, 447}, Group(L"DELAY_TIME")},
    {255, L"MEdit",           kEditSkin,                        L"10", kMacroPlain,  {510, 415, 570, 445}, Digits(4)},
    {256, L"MText",           {},                               320,  kMacroLabel,   {570, 415, 610, 445}},
    {257, L"MButton",         kApplySkin,                       321,  kWhiteText,    {W(-310), H(-60), W(-190), H(-22)}},
    {258, L"MButton",         kApplySkin,                       322,  kWhiteText,    {W(-310), H(-60), W(-190), H(-22)}},
    {260, L"MText",           {},                               323,  kMacroLabel,   {750, 120, 920, 150}},
    {261, L"CImageButton",    {L"btn_record_time.png", 4},      0,    {},            {}, Tip(325)},
    {262, L"CImageButton",    {L"btn_record_up.png", 4},        0,    {},            {W(-132), 120, W(-112), 140}, Tip(326)},
    {263, L"CImageButton",    {L"btn_record_down.png", 4},      0,    {},            {W(-102), 120, W(-82), 140}, Tip(327)},
    {264, L"CImageButton",    {L"btn_record_del.png", 4},       0,    {},            {W(-162), 120, W(-142), 140}, Tip(312)},
    {259, L"CArea",           {},                               0,    {},            {750, 150, W(-60), H(-80)}},
    {265, L"CArea",           {},                               0,    {},            {750, 150, W(-60), 180}},
    {266, L"MText",           {},                               335,  kMacroCentred, {750, 150, 910, 180}},
    {267, L"MText",           {},                               336,  kMacroCentred, {930, 150, 1030, 180}},
    {268, L"MText",           {},                               337,  kMacroCentred, {1050, 150, 1170, 180}},
    {269, L"CRecordList",     {},                               0,    kMacroPlain,   {750, 180, W(-60), H(-80)}},
    {270, L"MButton",         kApplySkin,                       329,  kMacroPlain,   {}},
};

// Only an area takes the panel colour. A null pointer or any other control is left alone.
void SetPanelColour(MControl* c) {
    if (auto* a = dynamic_cast<CArea*>(c)) a->SetTransparent(50, 50, kPanelColour);
}

// Only font controls are styled. A size or style of 0 keeps the control's own. An alignment sets
// both directions, with the vertical one centred; without one, only vertical centring is set.
void SetLabel(MControl* c, Gdiplus::ARGB colour, int size = 0, int style = 0, UINT align = 0) {
    auto* f = dynamic_cast<MControlFont*>(c);
    if (!f) return;
    f->SetTextColor(Gdiplus::Color(colour));
    if (size > 0) f->SetFontWidth(size);
    if (style) f->SetFontStyle(style);
    if (align) f->SetAlignment(align, kVCentre);
    else f->SetVAlignment(kVCentre);
}

// A null pointer or a control without text is skipped.
void SetTitleOf(MControl* c, const CString& text) {
    if (auto* f = dynamic_cast<MControlFont*>(c)) f->SetTitle(text.c_str());
}

}  // namespace

MControl* KeyboardDlg::Make(MPanel* page, const wchar_t* className, int id, const wchar_t* title) {
    // Made on the page's panel, or on the window itself when page is null, with an empty
    // rectangle. The control stays unplaced until UISize places it.
    MControl* c = page ? page->CreateControl(className, static_cast<UINT>(id), CRect(), title, 1, 1)
                       : CreateControl(className, static_cast<UINT>(id), CRect(), title, 1, 1);
    // Registered by id so Control and Get can find it. A second control made under the same id
    // replaces the entry.
    if (c) controls_[id] = c;
    return c;
}

// Bundles what a table walk needs for one page: how to make a row, how to find a made control, the
// id mapping and the radio group prefix.
PageSide KeyboardDlg::Side(int pageId, std::wstring groupPrefix, std::function<int(int)> ids) {
    auto* page = Get<MPanel>(pageId);
    PageSide side;
    side.make = [this, page](const PageRow& row, int id, const wchar_t* title) {
        // Rows that are areas go through MakeArea, which gives no title. All other rows go through
        // Make with the row's title.
        return row.Area() ? MakeArea(page, row.type, id) : Make(page, row.type, id, title);
    };
    side.find = [this](int id) { return Control(id); };
    side.id = std::move(ids);
    side.groupPrefix = std::move(groupPrefix);
    return side;
}

MControl* KeyboardDlg::MakeArea(MPanel* page, const wchar_t* className, int id) {
    // Like Make, but for non-interactive area controls, always with an empty title.
    MControl* c = page ? page->CreateArea(className, static_cast<UINT>(id), CRect(), L"", 1, 1)
                       : CreateArea(className, static_cast<UINT>(id), CRect(), L"", 1, 1);
    if (c) controls_[id] = c;
    return c;
}

// Returns null for an id never made, which lets every if-guard in this window simply skip a
// control that does not exist.
MControl* KeyboardDlg::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void KeyboardDlg::Place(int id, CRect rect) {
    // An unknown id is ignored.
    if (MControl* c = Control(id)) c->SetRect(rect);
}

// --- Building ------------------------------------------------------------------

void KeyboardDlg::InitUI(CRect) {
    // The frame goes first: it makes the page panels 50 to 55, and each page's Side looks its
    // panel up by id. Without the panel, the rows would be made on the window itself.
    BuildFrame();
    BuildHome();
    BuildKeysPage();
    BuildMacroPage();
    BuildLightingPage(0, false);
    // The light box page reuses the lighting table with base 79, so its ids are offset.
    BuildLightingPage(79, true);
    BuildSettingsPage();
    // Set only after every page is built.
    built_ = true;
}

void KeyboardDlg::BuildFrame() {
    // The window's background picture, sized to the whole client area in UISize.
    if (auto* p = dynamic_cast<MPicture*>(MakeArea(nullptr, L"MPicture", 30))) p->SetImage(L"main_bkg.png", 1);
    // Four areas that UISize places as one-pixel strips along the window's left, top, right and
    // bottom edges.
    for (int id : {31, 33, 32, 34})
        if (auto* a = dynamic_cast<CArea*>(MakeArea(nullptr, L"CArea", id))) a->SetTransparent(50, 50, 255);
    SetPanelColour(MakeArea(nullptr, L"CArea", 35));
    if (auto* p = dynamic_cast<MPicture*>(MakeArea(nullptr, L"MPicture", 36))) p->SetImage(L"pic_caption.png", 1);
    if (auto* p = dynamic_cast<MPicture*>(MakeArea(nullptr, L"MPicture", 37))) p->SetImage(L"logo/logo.png", 1);
    // The caption's fixed text, in red at size 15, style 1 and centred.
    SetLabel(MakeArea(nullptr, L"MText", 38), 0xFFFF0000, 15, 1, kCentre);
    // A literal, not a language text, so ApplyLanguageTexts leaves control 38 unchanged.
    SetTitleOf(Control(38), L"Orvane KX-200 3 Modes Membrane Keyboard");
    // Control 39 holds the current page's title, which OnTabChanged and ApplyLanguageTexts set.
    SetLabel(MakeArea(nullptr, L"MText", 39), kWhite, 22);
    // Picture 40 starts as the logo. OnTabChanged later puts the current page's icon into it.
    if (auto* p = dynamic_cast<MPicture*>(MakeArea(nullptr, L"MPicture", 40))) p->SetImage(L"logo/logo.png", 1);
    if (auto* b = dynamic_cast<BatteryCtrl*>(MakeArea(nullptr, L"BatteryCtrl", 46))) {
        b->SetImage(L"icon/icon_battery_bkg.png", 1);
        b->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
    }
    if (auto* p = dynamic_cast<MPicture*>(MakeArea(nullptr, L"MPicture", 47))) p->SetImage(L"icon/mode_usb.png", 1);

    const struct {
        int id;
        const wchar_t* image;
    } buttons[] = {{41, L"main_sysbtn_close.png"}, {42, L"main_sysbtn_min.png"}, {44, L"main_sysbtn_website.png"}};
    // The close, minimise and website buttons, each with a four-part image. Their tooltips come
    // from UpdateCloseTooltip.
    for (const auto& b : buttons)
        if (auto* c = dynamic_cast<MControlFont*>(Make(nullptr, L"CImageButton", b.id))) c->SetImage(b.image, 4);

    for (int id = 50; id <= 55; ++id) {
        MControl* page = Make(nullptr, L"MTabLayout", id);
        // The six page panels; only the home panel, 50, is visible at the start.
        if (page && id != 50) page->SetVisible(FALSE);
    }
    // The tab strip and its background show once a keyboard is chosen or found.
    if (MControl* strip = MakeArea(nullptr, L"CArea", 48)) {
        SetPanelColour(strip);
        strip->SetVisible(FALSE);
    }
    // The vertical tab control, 80 by 80 per item, hidden until a keyboard is chosen or found.
    auto* tabs = dynamic_cast<MTabCtrl*>(Make(nullptr, L"MTabCtrl", 49));
    if (tabs) {
        tabs->SetTextColor(Gdiplus::Color(0xFFADADAD));
        tabs->SetTabType(TAB_TYPE_VERTICAL);
        tabs->SetTabCtrlWidth(80);
        tabs->SetTabCtrlHeight(80);
        tabs->SetLeftRightPading(0, 80);
        tabs->SetTopBottomPading(0, 400);
        tabs->SetItemWidth(80, 80, 1);
        tabs->SetItemHeight(80, 80, 1);
        // Each tab item carries its item id, its text, its icon and the page it shows. The macro
        // tab shows page 54 and the lighting tab page 52; page 53 has no item here.
        const struct {
            int item, text;
            const wchar_t* icon;
            int page;
        } items[] = {{kTabHome, 50, L"icon/tab_home.png", 50},
                     {kTabKeys, 51, L"icon/tab_customkey.png", 51},
                     {kTabMacros, 52, L"icon/tab_macro.png", 54},
                     {kTabLighting, 53, L"icon/tab_light.png", 52},
                     {kTabSettings, 56, L"icon/tab_config.png", 55}};
        for (const auto& it : items)
            tabs->InsertItem(static_cast<UINT>(it.item), Text(it.text).c_str(), it.icon, Control(it.page), 4, 0);
        // The first item is selected at the start, while the control is still hidden.
        tabs->SetSelectItem(0);
        tabs->SetVisible(FALSE);
    }
    UpdateCloseTooltip();
}

void KeyboardDlg::UpdateCloseTooltip() {
    // The close tooltip's text number comes from CloseTooltipText. ApplyLanguageTexts calls this
    // again after a language change.
    if (MControl* c = Control(41)) c->SetTooltip(Text(CloseTooltipText()).c_str());
    if (MControl* c = Control(42)) c->SetTooltip(Text(2).c_str());
    if (MControl* c = Control(44)) c->SetTooltip(Text(5).c_str());
}

void KeyboardDlg::BuildHome() {
    // The table rows first, then the help that the home page shows when no keyboard answers.
    BuildRows(kHomePage, Side(50));
    BuildHomeHelp(Get<MPanel>(50));
}

void KeyboardDlg::BuildKeysPage() {
    BuildRows(kKeysPage, Side(51));
    // Beyond the table.
    if (auto* list = Get<DListBox>(67)) {
        // Lets list rows be renamed in place. Closing the edit is what RenameFinished handles on
        // the macro page, which enables the same below.
        list->SetEditImage(L"img_edit.png", 4);
        list->EnableShowEdit(TRUE);
    }
    for (int id : {71, 72})
        if (auto* b = Get<KeyLayerButton>(id)) b->SetFont(L"Segoe UI", 16, 4);
    // The first of the two layer buttons starts checked.
    if (auto* b = Get<KeyLayerButton>(71)) b->SetCheck(TRUE);
    if (auto* view = Get<KeyboardCtrl>(68)) {
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
        view->EnableKBTips(true);
    }
    if (auto* picker = Get<KeyFuncControl>(74)) {
        picker->InitItemInfo();
        // Each picker item, given by its item data, gets its description text. ApplyLanguageTexts
        // repeats the same loop.
        for (const auto& d : kPickerDescriptions) picker->SetItemDesc(d[0], Text(d[1]));
    }
}

void KeyboardDlg::BuildLightingPage(int base, bool lightBox) {
    // Row ids go through LightingIds, so on the light box page 75 to 78 become 153, 155, 156 and
    // 157 and the others become id plus 79.
    BuildRows(kLightingPage, Side(lightBox ? 53 : 52, LightingGroupPrefix(lightBox), LightingIds(lightBox)));
    // Beyond the table.
    auto id = [base](int lightingId) { return lightingId + base; };
    // The view is looked up by its mapped id, because the plain offset below would give 156 for 77
    // only by coincidence of the light box's mapping.
    if (auto* view = Get<KeyboardCtrl>(lightBox ? 156 : 77)) {
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeLight);
        view->SetRunTimer(1);
    }
    if (auto* box = Get<MComboBox>(id(106))) {
        // Three custom sets named from text 86 and numbered 1 to 3, with item data 1 to 3, and the
        // first one selected.
        for (int n = 1; n <= 3; ++n) box->AddItem(Numbered(86, n).c_str(), n);
        box->SetCurSel(0);
    }
    // Shown only with the per-key mode, whose tools take the speed slider's place.
    if (MControl* apply = Control(id(107))) apply->SetVisible(FALSE);
    // The custom colour swatch gets a border and a group name of its own per page.
    if (auto* c = Get<CColorButton>(id(108))) {
        c->SetVisibleBorder(true);
        c->SetGroupName(lightBox ? L"IDC_CUSTOMLIGHTBOX_STC_LIGHTCOLOR" : L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    }
    // The three colour sliders show no text of their own; the edit fields beside them show the
    // numbers.
    for (int i = 0; i < 3; ++i)
        if (auto* s = Get<MSlider>(id(116 + i))) s->SetShowText(FALSE);
    if (auto* box = Get<MComboBox>(id(132))) {
        for (const auto& e : kMusicEffects) box->AddItem(Text(e[0]).c_str(), e[1]);
        // Selects position 2, the item with text 122 and data 106.
        box->SetCurSel(2);
    }
    if (auto* box = Get<MComboBox>(id(136))) {
        for (const auto& m : kMusicModes) box->AddItem(Text(m[0]).c_str(), m[1]);
        box->SetCurSel(0);
    }
    if (auto* box = Get<MComboBox>(id(140))) {
        box->AddItem(Text(120).c_str(), 1);
        box->AddItem(Text(121).c_str(), 2);
        box->SetCurSel(0);
    }
    if (auto* box = Get<MComboBox>(id(144))) {
        // Three intervals, each shown with "ms" and carrying its millisecond count as data.
        for (int ms : {33, 66, 99}) box->AddItem((std::to_wstring(ms) + L"ms").c_str(), ms);
        box->SetCurSel(0);
    }
    // The colour rows (88 to 105) and the music controls (131 to 152) start hidden. Which of them
    // show depends on the mode.
    for (int i = 88; i <= 105; ++i)
        if (MControl* c = Control(id(i))) c->SetVisible(FALSE);
    for (int i = 131; i <= 152; ++i)
        if (MControl* c = Control(id(i))) c->SetVisible(FALSE);
    // The colour sliders and fields start from the circle's colour.
    auto* circle = Get<CirclePalette>(id(112));
    // Falls back to 0x0000FF when there is no circle.
    const COLORREF colour = circle ? circle->GetSelectColor() : 0x0000FF;
    // COLORREF keeps red in the low byte, then green, then blue. For example, 0x0000FF gives red
    // 255, green 0 and blue 0.
    const int channels[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                             static_cast<int>((colour >> 16) & 0xFF)};
    // Each channel goes to both its slider and its edit field, so the two agree from the start.
    for (int i = 0; i < 3; ++i) {
        if (auto* s = Get<MSlider>(id(116 + i))) s->SetProgress(channels[i]);
        if (auto* e = Get<MEdit>(id(119 + i))) e->SetTitle(std::to_wstring(channels[i]).c_str());
    }
}

void KeyboardDlg::BuildMacroPage() {
    BuildRows(kMacroPage, Side(54));
    // Beyond the table.
    if (auto* list = Get<DListBox>(234)) {
        // The macro list's rows can be renamed in place. RenameFinished handles the edit when it
        // closes.
        list->SetEditImage(L"img_edit.png", 4);
        list->EnableShowEdit(TRUE);
    }
    if (auto* box = Get<MComboBox>(236)) {
        // Two items, both carrying data 0.
        box->AddItem(Text(302).c_str(), 0);
        box->AddItem(Text(303).c_str(), 0);
        box->SetCurSel(0);
    }
    if (auto* box = Get<MComboBox>(242)) {
        // Three items with data 1 to 3.
        for (int i = 0; i < 3; ++i) box->AddItem(Text(307 + i).c_str(), i + 1);
        box->SetCurSel(0);
    }
    // Stop takes record's place while a recording runs.
    if (MControl* stop = Control(258)) stop->SetVisible(FALSE);
}

void KeyboardDlg::BuildSettingsPage() {
    BuildRows(kSettingsPage, Side(55));
    // Beyond the table.
    if (auto* box = Get<MComboBox>(273)) {
        // The languages shipped beside the program, each named in its own words.
        box->AddItem(L"English", 1033);
        box->AddItem(L"简体中文", 2052);
        box->AddItem(L"Español", 1034);
        box->AddItem(L"Português brasileiro", 1046);
        // Item data is the language id, so the box selects whatever CurrentLanguageId returns.
        box->SelectData(CurrentLanguageId());
    }
    // The check mirrors whether starting with the system is enabled now.
    if (auto* c = Get<CCheckButton>(274)) c->SetCheck(AutostartEnabled() ? TRUE : FALSE);
    if (auto* view = Get<KeyboardCtrl>(279)) view->SetKeyboardCtrlMode(KeyboardCtrl::kModeLight);
    if (auto* box = Get<MComboBox>(281)) {
        // Four items with data 1 to 4. SelectData(1) picks the first one.
        for (int i = 0; i < 4; ++i) box->AddItem(Text(179 + i).c_str(), i + 1);
        box->SelectData(1);
    }
    if (auto* box = Get<MComboBox>(283)) {
        for (int i = 0; i < 3; ++i) box->AddItem(Text(184 + i).c_str(), i + 1);
        box->SelectData(1);
    }
}

// --- Layout --------------------------------------------------------------------

void KeyboardDlg::UISize(CRect) {
    // Nothing is placed until the frame exists. Control 41 is made in BuildFrame, so a resize
    // before InitUI returns here.
    if (!Control(41)) return;
    RECT rc{};
    GetClientRect(&rc);
    // For a 1400 by 800 client area: the caption text 38 spans x 500 to 900, close sits at 1350 to
    // 1380, minimise at 1300 to 1330 and website at 1250 to 1280.
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Place(30, CRect(0, 0, w, h));
    Place(31, CRect(0, 0, 1, h));
    Place(32, CRect(0, 0, w, 1));
    Place(33, CRect(w - 1, 0, w, h));
    Place(34, CRect(0, h - 1, w, h));
    Place(36, CRect(1, 1, w - 1, 50));
    Place(38, CRect(w / 2 - 200, 10, w / 2 + 200, 40));
    Place(41, CRect(w - 50, 20, w - 20, 50));
    Place(42, CRect(w - 100, 20, w - 70, 50));
    Place(44, CRect(w - 150, 20, w - 120, 50));
    // All six page panels share one rectangle. Only their visibility decides which one is seen.
    for (int id = 50; id <= 55; ++id) Place(id, CRect(80, 100, w - 1, h - 1));
    Place(48, CRect(1, 100, 76, h - 1));
    Place(49, CRect(1, 110, 79, h - 10));
    // Each page's table places its rows against the same client width and height.
    PlaceRows(kHomePage, w, h, Side(50));
    PlaceHomeHelp(w, h);
    PlaceKeysPage(w, h);
    PlaceMacroPage(w, h);
    PlaceLightingPage(0, w, h);
    // The light box page is placed with its own id mapping, like the lighting page.
    PlaceLightingPage(79, w, h);
    PlaceSettingsPage(w, h);
}

void KeyboardDlg::PlaceKeysPage(int w, int h) { PlaceRows(kKeysPage, w, h, Side(51)); }

void KeyboardDlg::PlaceLightingPage(int base, int w, int h) {
    const bool lightBox = base != 0;
    PlaceRows(kLightingPage, w, h, Side(lightBox ? 53 : 52, LightingGroupPrefix(lightBox), LightingIds(lightBox)));
}

void KeyboardDlg::PlaceMacroPage(int w, int h) { PlaceRows(kMacroPage, w, h, Side(54)); }

void KeyboardDlg::PlaceSettingsPage(int w, int h) { PlaceRows(kSettingsPage, w, h, Side(55)); }

// --- Texts -----------------------------------------------------------------------

void KeyboardDlg::ApplyLanguageTexts() {
    // The selected tab item's id decides the caption. It stays -1 when there are no tabs.
    auto* tabs = Get<MTabCtrl>(49);
    int item = -1;
    if (tabs) {
        if (TabItemInfo* info = tabs->GetItemInfo(tabs->GetSelectItem())) item = static_cast<int>(info->id);
    }
    // Indexed by item id. An id outside 1 to 5, or a zero entry, leaves the caption empty.
    const int titles[] = {0, 51, 52, 53, 0, 56};
    SetTitleOf(Control(39), item >= 1 && item <= 5 && titles[item] ? Text(titles[item]) : CString());
    UpdateCloseTooltip();
    if (tabs) {
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            TabItemInfo* info = tabs->GetItemInfo(i);
            if (!info) continue;
            // Item id 0 takes text 50, ids 1 to 3 take 50 plus the id, and any other id takes 56.
            // For example, id 2 takes 52.
            const int n = info->id == 0 ? 50 : info->id <= 3 ? 50 + static_cast<int>(info->id) : 56;
            tabs->SetItemText(i, Text(n));
        }
        tabs->UpdateControl(TRUE, FALSE);
    }
    // The home title switches between texts 60 and 61, depending on whether a keyboard is present.
    SetTitleOf(Control(56), Text(KeyboardPresent() ? 60 : 61));
    ShowHomeHelp(diagnosis_);
    ApplyDemoTitle();
    // Key assignment page.
    ApplyRowTexts(kKeysPage, Side(51));
    if (auto* picker = Get<KeyFuncControl>(74))
        for (const auto& d : kPickerDescriptions) picker->SetItemDesc(d[0], Text(d[1]));
    // The profile list gets the new language and its profile word before the assignments are shown
    // again.
    if (profiles_) profiles_->SetLanguage(CurrentLanguageId(), GetLanguageText(kDialogSection, profile_text::kProfile));
    ShowKeyAssignments();
    // Lighting and light box pages.
    ApplyLightingTexts(0);
    ApplyLightingTexts(79);
    // Settings page.
    ApplyRowTexts(kSettingsPage, Side(55));
    if (auto* box = Get<MComboBox>(281))
        for (int i = 0; i < 4; ++i) box->SetItemText(i, Text(179 + i));
    if (auto* box = Get<MComboBox>(283))
        for (int i = 0; i < 3; ++i) box->SetItemText(i, Text(184 + i));
    // Macro page.
    ApplyRowTexts(kMacroPage, Side(54));
    if (auto* box = Get<MComboBox>(236))
        for (int i = 0; i < 2; ++i) box->SetItemText(i, Text(302 + i));
    if (auto* box = Get<MComboBox>(242))
        for (int i = 0; i < 3; ++i) box->SetItemText(i, Text(307 + i));
    const int language = CurrentLanguageId();
    // Only for the settings box's three languages other than 2052.
    if (auto* list = Get<DListBox>(234); list && (language == 1034 || language == 1033 || language == 1046)) {
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const CString name = list->GetItemText(i);
            // A row starting with "Macro" has those five characters replaced by text 331. For
            // example, "Macro 3" becomes text 331 followed by " 3".
            if (name.rfind(L"Macro", 0) == 0) list->ModifyItemString(i, (Text(331) + name.substr(5)).c_str());
        }
    }
    // One repaint after all texts have changed.
    GetPaintManager().Invalidate();
}

void KeyboardDlg::ApplyLightingTexts(int base) {
    const bool lightBox = base != 0;
    // The same table and id mapping as BuildLightingPage, so each control gets its row's text.
    ApplyRowTexts(kLightingPage, Side(lightBox ? 53 : 52, LightingGroupPrefix(lightBox), LightingIds(lightBox)));
    auto id = [base](int lightingId) { return lightingId + base; };
    if (auto* box = Get<MComboBox>(id(106)))
        for (int n = 1; n <= 3; ++n) box->SetItemText(n - 1, Numbered(86, n));
    if (auto* box = Get<MComboBox>(id(136)))
        for (int i = 0; i < 12; ++i) box->SetItemText(i, Text(kMusicModes[i][0]));
    if (auto* box = Get<MComboBox>(id(132)))
        for (int i = 0; i < 6; ++i) box->SetItemText(i, Text(kMusicEffects[i][0]));
    if (auto* box = Get<MComboBox>(id(140)))
        for (int i = 0; i < 2; ++i) box->SetItemText(i, Text(120 + i));
    // The light mode choices are filled again for this page, which also brings them into the new
    // language.
    RefillLightModes(base != 0);
}

// --- Page switch ---------------------------------------------------------------

void KeyboardDlg::OnTabChanged(int position) {
    // The page position is stored for the worker before anything is shown.
    model_.worker.currentPage = position;
    // A page that streams lighting frames wants the worker's 16 ms cadence now,
    // not after its idle sleep.
    queue_.Wake();
    auto* tabs = Get<MTabCtrl>(49);
    TabItemInfo* info = tabs ? tabs->GetItemInfo(position) : nullptr;
    const int item = info ? static_cast<int>(info->id) : -1;
    CString title, icon;
    switch (item) {
    case kTabHome:
        // Going home hides the tab control and its background strip again, and leaves the title
        // and icon empty.
        if (tabs) tabs->SetVisible(FALSE, TRUE);
        if (MControl* strip = Control(48)) strip->SetVisible(FALSE, TRUE);
        break;
    case kTabKeys: title = Text(51); icon = L"icon/icon_keyboard.png"; break;
    case kTabMacros: title = Text(52); icon = L"icon/icon_macro.png"; break;
    case kTabLighting:
        title = Text(53);
        icon = L"icon/icon_lightmode.png";
        // Entering the lighting page selects its light mode.
        SelectLightMode();
        break;
    case kTabSettings: title = Text(56); icon = L"icon/icon_config.png"; break;
    default: break;
    }
    // Every other item, home included, leaves the lighting page.
    if (item != kTabLighting) LeaveLightingPage();
    SetTitleOf(Control(39), title);
    // An empty icon for home, or for an unknown item, clears the picture.
    if (auto* p = Get<MPicture>(40)) p->SetImage(icon.c_str(), 1);
    GetPaintManager().Invalidate();
}

}  // namespace keyloft
