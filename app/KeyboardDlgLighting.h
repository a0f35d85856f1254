// The lighting pages' side of the main window: the keyboard's lighting page and
// the light box page (which no tab shows), their handlers, and the engines that
// the lighting needs beside the worker's sender: the mode selection, the music
// visualizer and its controller, the screen sampler, and the lighting page's
// keyboard view as the worker's live frames see it.
//
// Owned by the controller (KeyboardDlg), created once the layout is loaded and
// the engines exist. Its handlers run on the window's thread; StartVisualizer
// runs on the worker (task 1); the view and the effect sources are read by the
// worker while a music or screen mode streams. Internal to the main window's
// sources.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "app/EngineTasks.h"
#include "app/KeyboardDlg.h"
#include "app/LightingPageControls.h"
#include "lighting/LightModeSelection.h"
#include "lighting/LightingView.h"
#include "lighting/MusicController.h"

namespace TesselUI {
class KeyboardCtrl;
}

namespace keyloft {

class ScreenLight;
class Visualizer;

// The lighting page's keyboard view for the worker's frames. A redraw is asked
// for only when a frame changed a key's colour (a still screen or silence costs
// no paints). Detach (window thread, before the window's controls go) makes
// every later call do nothing; a call in progress finishes first.
class ViewLights final : public LightingView {
public:
    explicit ViewLights(TesselUI::KeyboardCtrl* view) : view_(view) {}
    void Detach();
    void SetKeyColor(int keyCode, std::uint32_t colour) override;
    std::vector<KeyItem> GetKeyItems() override;
    void UpdateControl() override;

private:
    std::mutex mutex_;
    TesselUI::KeyboardCtrl* view_;
    bool changed_ = false;  // a key's colour changed since the last redraw
};

class KeyboardDlg::LightingSide final : public LightingPage, public MusicControls {
public:
    explicit LightingSide(KeyboardDlg& dlg);
    ~LightingSide() override;

    // After every layout load: light positions, key grid, the views' painting.
    void OnLayoutLoaded();
    // Fills a page for the current profile (the light box: for every profile),
    // creating the rows the first time, and shows its active mode.
    void RefreshLightPage(bool lightBox);
    // The keyboard page's mode list was clicked or its tab chosen.
    void SelectLightMode();
    // Another tab was chosen: nothing is captured for a page nobody sees.
    void LeavePage();
    // A notification of either page; false when the id is not one of theirs.
    bool OnMessage(UINT id, UINT code, WPARAM w, LPARAM l);
    // Worker, task 1: the visualizer finds the output and starts analysing.
    void StartVisualizer();
    // Window thread, as the window goes.
    void DetachViews() { viewLights_.Detach(); }

    // Read by tests and the worker.
    Visualizer& GetVisualizer() { return *visualizer_; }
    ScreenLight& GetScreenLight() { return *screen_; }
    MusicController& Music() { return *music_; }
    int Attribute() const { return selection_->Attribute(); }
    // The second family's music choices, recorded and not sent.
    struct Family2Music {
        int effect = 1;
        int sensitivity = 2;  // slider position / 50
        int periodMs = 33;
        int colour = 0;       // button id - 146
    };
    const Family2Music& Family2Choices() const { return family2_; }
    int CustomLightSet() const { return customSet_; }

    // LightingPage (the keyboard page)
    int SelectedMode() override { return page_.SelectedMode(); }
    void ShowModeControls(const LightSetting& setting, int attribute) override;
    void SetViewMode(int viewMode) override;
    void ShowCustomLighting(const std::vector<KeyLight>& lights, std::uint32_t paintColour) override;
    int SelectedMusicEffect() override;

    // MusicControls (the keyboard page)
    void SelectEffect(int effect) override;
    void SelectEffectItem(int index) override;
    void SetAmplitude(int position) override;
    void SelectBackground(int backmode) override;
    void SelectBackgroundItem(int index) override;
    void SetBackgroundBrightness(int value) override;
    bool MusicModeShown() override;

private:
    struct Target;
    Target TargetOf(bool lightBox) const;
    LightingPageControls& PageOf(bool lightBox) { return lightBox ? box_ : page_; }
    KeyboardFamily Family() const;

    void ShowLightBoxMode();
    void OnPageMessage(bool lightBox, int lightingId, UINT code, WPARAM w, LPARAM l);
    void ChangeSetting(bool lightBox, int field, int value);
    // `fromChannels`: the colour came from the red, green and blue controls,
    // which show it already (and may be in the middle of being typed into).
    void ChangeCustomColour(bool lightBox, std::uint32_t colour, bool fromChannels = false);
    void ChangeColourful(bool lightBox, bool byUser, bool fromChannels = false);
    void SaveCustomLighting(bool lightBox);
    // Task 9 (the light box: task 10) without a wait dialog, unless one is
    // already waiting behind the running task: that one reads the stored row
    // when it runs, so quick changes merge into it.
    void QueueSendMerged(bool lightBox);
    void RecordFamily2Music(int lightingId);
    void PublishSelection();

    KeyboardDlg& dlg_;
    LightingPageControls page_;
    LightingPageControls box_;
    std::unique_ptr<Visualizer> visualizer_;
    std::unique_ptr<ScreenLight> screen_;
    std::unique_ptr<MusicController> music_;
    std::unique_ptr<LightModeSelection> selection_;
    ViewLights viewLights_;
    int boxAttribute_ = 0;
    Family2Music family2_;
    int customSet_ = 1;
};

}  // namespace keyloft
