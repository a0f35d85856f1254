/*
 * Maps the keyboard page's control ids onto the light box page's and drives one lighting page's
 * controls through the window's lookup function. Every accessor goes through Id, so callers always
 * pass keyboard page ids, and a control the lookup does not find is skipped. ShowModeControls
 * turns a mode's attribute bits into which controls show and what they hold, and it hides the
 * per-key tools and the music controls. ShowPerKeyTools and ShowMusicControls then show those for
 * their own modes. The red, green and blue sliders and fields are kept in step by
 * ShowColourChannels, ColourOfFields and SliderToField.
 */
#include "app/LightingPageControls.h"

#include <cwchar>
#include <string>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MEdit.h"
#include "MSlider.h"
#include "config/LanguageText.h"
#include "lighting/LightSettings.h"

namespace keyloft {

using namespace TesselUI;

namespace {

// Keyboard page ids.
constexpr int kList = 76, kView = 77;
constexpr int kBrightnessLabel = 79, kBrightness = 80, kSpeedLabel = 81, kSpeed = 82, kDirectionLabel = 83;
constexpr int kLeft = 84, kRight = 85, kUp = 86, kDown = 87;
constexpr int kApply = 107;
constexpr int kPresetLabel = 88, kFirstPreset = 89, kLastPreset = 96;
constexpr int kGradientLabel = 97, kFirstGradient = 98, kLastGradient = 105;
constexpr int kCustomColour = 108, kColourful = 109, kCustomLabel = 110;
constexpr int kColourPanel = 111, kCircle = 112, kFirstChannelLabel = 113, kFirstSlider = 116, kFirstField = 119;
constexpr int kFirstShortcut = 122, kLastShortcut = 129;
constexpr int kFirstMusic = 131, kLastMusic = 134, kFirstBackground = 135, kLastBackground = 138;
constexpr int kFirstFamily2Music = 139, kLastFamily2Music = 152;

// Byte i of a 0x00BBGGRR colour: 0 is red, 1 is green and 2 is blue. For 0x00336699, i = 0 gives
// 0x99 = 153 and i = 2 gives 0x33 = 51.
int Channel(std::uint32_t colour, int i) { return static_cast<int>((colour >> (8 * i)) & 0xFF); }

}  // namespace

LightingPageControls::LightingPageControls(Find find, bool lightBox) : find_(std::move(find)), lightBox_(lightBox) {}

// On the light box, the first four keyboard ids map to 153 and to 155 to 157, so 154 is skipped.
// Every other id moves up by 79, so slider 116 becomes 195.
int LightingPageControls::Id(int lightingId) const {
    if (!lightBox_) return lightingId;
    switch (lightingId) {
    case 75: return 153;
    case 76: return 155;
    case 77: return 156;
    case 78: return 157;
    default: return lightingId + 79;
    }
}

// This is the inverse of Id. On the keyboard page only 75 to 152 count. On the light box, 158 to
// 231 map back to 79 to 152, and 154 or any other id gives 0.
int LightingPageControls::LightingIdOf(int id) const {
    if (!lightBox_) return id >= 75 && id <= 152 ? id : 0;
    switch (id) {
    case 153: return 75;
    case 155: return 76;
    case 156: return 77;
    case 157: return 78;
    default: return id >= 158 && id <= 231 ? id - 79 : 0;
    }
}

KeyboardCtrl* LightingPageControls::View() const { return Get<KeyboardCtrl>(kView); }

int LightingPageControls::SelectedMode() const {
    auto* list = Get<DListBox>(kList);
    if (!list || list->GetCurSel() < 0) return 0;
    return static_cast<int>(list->GetCurData());
}

void LightingPageControls::FillModeList(const std::vector<LightSetting>& rows, int activeMode) {
    auto* list = Get<DListBox>(kList);
    if (!list) return;
    list->DeleteAllItems();
    for (const LightSetting& row : rows) {
        // The row's name is the number of its language text.
        const int text = static_cast<int>(std::wcstol(row.name.c_str(), nullptr, 10));
        // A name that does not start with a positive number is shown as it stands, because wcstol
        // then gives 0 or a negative value; a name of "1234" shows language text 1234.
        const std::wstring name = text > 0 ? GetLanguageText(kDialogSection, text) : row.name;
        list->AddString(name.c_str(), static_cast<long>(row.mode), 0);
    }
    // The active row is found by its item data, the mode, and not by its position in the list.
    const int index = list->FindItemData(activeMode);
    list->SetCurSel(index);
    list->UpdateControl(TRUE, FALSE);
}

void LightingPageControls::Show(int lightingId, bool show) {
    if (MControl* c = Control(lightingId)) c->SetVisible(show ? TRUE : FALSE, TRUE);
}

void LightingPageControls::ShowRange(int first, int last, bool show) {
    for (int id = first; id <= last; ++id) Show(id, show);
}

void LightingPageControls::ShowModeControls(const LightSetting& s, int attribute) {
    // The brightness and speed sliders are set to 0 while hidden, so they do not keep the previous
    // mode's value.
    const bool brightness = attribute & light_attr::kBrightness;
    Show(kBrightnessLabel, brightness);
    Show(80, brightness);
    if (auto* slider = Get<MSlider>(80)) slider->SetProgress(brightness ? s.brightness : 0);

    const bool speed = attribute & light_attr::kSpeed;
    Show(kSpeedLabel, speed);
    Show(82, speed);
    if (auto* slider = Get<MSlider>(82)) slider->SetProgress(speed ? s.speed : 0);
    if (speed)
        if (KeyboardCtrl* view = View()) view->SetLightSpeed(s.speed);

    const bool leftRight = attribute & light_attr::kLeftRight;
    // Left-right takes precedence: a mode with both direction bits shows only the left and right
    // buttons.
    const bool upDown = !leftRight && (attribute & light_attr::kUpDown);
    Show(kDirectionLabel, leftRight || upDown);
    Show(kLeft, leftRight);
    Show(kRight, leftRight);
    Show(kUp, upDown);
    Show(kDown, upDown);
    if (leftRight)
        if (auto* b = Get<CRadioButton>(s.direction == 1 ? kLeft : kRight)) b->SetCheck(TRUE);
    if (upDown)
        if (auto* b = Get<CRadioButton>(s.direction == 2 ? kUp : kDown)) b->SetCheck(TRUE);

    const bool custom = attribute & light_attr::kCustomColour;
    Show(kCustomColour, custom);
    Show(kColourful, custom);
    // Its place is the colour rows' label's; no mode asks for it.
    Show(kCustomLabel, false);
    if (custom) {
        SetCustomColourButton(static_cast<std::uint32_t>(s.color_value));
        SetColourful(s.colorful == 1);
        if (KeyboardCtrl* view = View()) view->SetLightModeColor(s.colorful == 1, static_cast<COLORREF>(s.color_value));
    }

    const bool channels = attribute & light_attr::kRgbSliders;
    Show(kColourPanel, channels);
    // Ids 113 to 121 are the three channel labels, then the three sliders, then the three fields.
    ShowRange(kFirstChannelLabel, kFirstField + 2, channels);
    // With colourful on, the channels show kDefaultCustomColour instead of the stored colour.
    if (channels) ShowColourChannels(s.colorful == 1 ? kDefaultCustomColour : static_cast<std::uint32_t>(s.color_value));

    const bool presets = attribute & light_attr::kPresetColours;
    Show(kPresetLabel, presets);
    ShowRange(kFirstPreset, kLastPreset, presets);
    // Presets take precedence over gradients when both bits are set.
    const bool gradients = !presets && (attribute & light_attr::kGradients);
    Show(kGradientLabel, gradients);
    ShowRange(kFirstGradient, kLastGradient, gradients);
    // colorindex picks one of eight swatches, 0 to 7 onto 89 to 96 or onto 98 to 105; outside that
    // range no swatch is checked here.
    if (presets && s.colorindex >= 0 && s.colorindex <= 7) CheckSwatch(kFirstPreset + s.colorindex);
    if (gradients && s.colorindex >= 0 && s.colorindex <= 7) CheckSwatch(kFirstGradient + s.colorindex);

    // The per-key tools and the music controls belong to their own modes.
    Show(kCircle, false);
    ShowRange(kFirstShortcut, kLastShortcut, false);
    Show(kApply, false);
    ShowMusicControls(false, false);
}

// This only shows controls and hides none, so anything shown before it stays visible.
void LightingPageControls::ShowPerKeyTools(std::uint32_t colour) {
    Show(kCustomColour, true);
    SetCustomColourButton(colour);
    Show(kColourPanel, true);
    Show(kCircle, true);
    ShowRange(kFirstChannelLabel, kFirstField + 2, true);
    ShowColourChannels(colour);
    ShowRange(kFirstShortcut, kLastShortcut, true);
    if (auto* apply = Get<MButton>(kApply)) {
        apply->SetTitle(GetLanguageText(kDialogSection, 87).c_str());
        apply->SetEnabled(TRUE);
    }
    Show(kApply, true);
}

void LightingPageControls::ShowMusicControls(bool show, bool family2) {
    ShowRange(kFirstMusic, kLastMusic, show && !family2);
    // The background rows are hidden in every case, including when the music controls are shown.
    ShowRange(kFirstBackground, kLastBackground, false);
    ShowRange(kFirstFamily2Music, kLastFamily2Music, show && family2);
}

void LightingPageControls::ShowColourChannels(std::uint32_t colour) {
    for (int i = 0; i < 3; ++i) {
        const int value = Channel(colour, i);
        if (auto* slider = Get<MSlider>(kFirstSlider + i)) slider->SetProgress(value);
        if (auto* field = Get<MEdit>(kFirstField + i)) field->SetTitle(std::to_wstring(value).c_str());
    }
}

// A field the lookup lacks leaves its channel at 0. The result comes from the free function of the
// same name, which is qualified because an unqualified call here would name this member.
std::uint32_t LightingPageControls::ColourOfFields() {
    int channels[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto* field = Get<MEdit>(kFirstField + i);
        if (!field) continue;
        const ColourFieldValue v = ParseColourField(std::wstring(field->GetEditText()));
        channels[i] = v.value;
        if (v.clamped) field->SetTitle(std::to_wstring(v.value).c_str());
        if (auto* slider = Get<MSlider>(kFirstSlider + i)) slider->SetProgress(v.value);
    }
    return ::keyloft::ColourOfFields(channels[0], channels[1], channels[2]);
}

void LightingPageControls::SliderToField(int sliderLightingId) {
    // Sliders 116 to 118 pair with fields 119 to 121; any other id is ignored.
    const int i = sliderLightingId - kFirstSlider;
    if (i < 0 || i > 2) return;
    auto* slider = Get<MSlider>(sliderLightingId);
    auto* field = Get<MEdit>(kFirstField + i);
    if (slider && field) field->SetTitle(std::to_wstring(slider->GetProgress()).c_str());
}

void LightingPageControls::SetCustomColourButton(std::uint32_t colour) {
    if (auto* b = Get<CColorButton>(kCustomColour)) b->SetColor(static_cast<COLORREF>(colour));
}

bool LightingPageControls::ColourfulChecked() const {
    auto* box = Get<CCheckButton>(kColourful);
    return box && box->GetCheck();
}

void LightingPageControls::SetColourful(bool checked) {
    auto* box = Get<CCheckButton>(kColourful);
    // GetCheck is read as non-zero for checked, and the box is set only when its state differs
    // from `checked`.
    if (box && (box->GetCheck() != 0) != checked) box->SetCheck(checked ? TRUE : FALSE);
}

void LightingPageControls::CheckSwatch(int lightingId) {
    if (auto* b = Get<CColorButton>(lightingId)) b->SetCheck(TRUE);
}

bool LightingPageControls::LeftChecked() const {
    auto* b = Get<CRadioButton>(kLeft);
    return b && b->GetCheck();
}

bool LightingPageControls::UpChecked() const {
    auto* b = Get<CRadioButton>(kUp);
    return b && b->GetCheck();
}

}  // namespace keyloft
