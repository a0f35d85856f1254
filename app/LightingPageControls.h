// The controls of one lighting page (the keyboard's, ids 75 to 152, or the light
// box's, the same ids plus 79 with 153 to 157 for the first four), reached by
// their ids: which of them a mode's attribute bits show, and the values they
// show (a stored LightSetting, the custom colour in the red, green and blue
// sliders and fields).
//
// It owns nothing: the controls belong to the window, and `find` answers them
// by id (null for a control that is not there, which every call allows for).
// Window thread only. Nothing here stores or sends; the caller does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "MControl.h"
#include "store/StoreRecords.h"

namespace TesselUI {
class KeyboardCtrl;
class CColorButton;
}  // namespace TesselUI

namespace keyloft {

class LightingPageControls {
public:
    using Find = std::function<TesselUI::MControl*(int id)>;

    // `lightBox`: the light box page (ids shifted by 79).
    LightingPageControls(Find find, bool lightBox);

    bool LightBox() const { return lightBox_; }
    // The id on this page of a keyboard page id (75 to 152).
    int Id(int lightingId) const;
    // The keyboard page id of one of this page's ids, or 0 when it is not one.
    int LightingIdOf(int id) const;
    TesselUI::MControl* Control(int lightingId) const { return find_(Id(lightingId)); }
    template <typename T>
    T* Get(int lightingId) const {
        return dynamic_cast<T*>(Control(lightingId));
    }
    TesselUI::KeyboardCtrl* View() const;

    // The mode list's current mode (item data), 0 when nothing is selected.
    int SelectedMode() const;
    // Empties the mode list and fills it with the rows (text = the language
    // text of the row's name, data = the mode), then selects `activeMode`.
    void FillModeList(const std::vector<LightSetting>& rows, int activeMode);

    // Shows the settings controls the attribute bits ask for, set from `s`
    // (brightness, speed and direction, the custom colour and colourful box,
    // the red, green and blue controls, the preset and gradient rows) and hides
    // the rest, the per-key tools and the music controls among them.
    void ShowModeControls(const LightSetting& s, int attribute);
    // The per-key tools: the custom colour, the colour circle with the red,
    // green and blue controls, the shortcut colours and the apply button.
    void ShowPerKeyTools(std::uint32_t colour);
    // The music controls: the effect and amplitude (families 1 and 3), or the
    // second family's own set; the background controls stay hidden.
    void ShowMusicControls(bool show, bool family2);

    // The red, green and blue sliders and fields show `colour` (0x00BBGGRR).
    void ShowColourChannels(std::uint32_t colour);
    // The colour of the three fields as typed (each read as a number and clamped
    // to 0..255; a clamped field shows its clamped value and its slider follows).
    std::uint32_t ColourOfFields();
    // A slider moved: its field shows its value as decimal text.
    void SliderToField(int sliderLightingId);
    void SetCustomColourButton(std::uint32_t colour);
    bool ColourfulChecked() const;
    void SetColourful(bool checked);
    // Checks button `lightingId` of a swatch row (unchecking the others).
    void CheckSwatch(int lightingId);
    bool LeftChecked() const;
    bool UpChecked() const;

private:
    void Show(int lightingId, bool show);
    void ShowRange(int first, int last, bool show);

    Find find_;
    bool lightBox_;
};

}  // namespace keyloft
