// The lighting and light box pages of the main window: the mode lists, the
// settings and colour controls, painting keys in the keyboard view, the music
// controls, and what each of them stores and queues. The rules of what is stored
// and sent are the lighting engine's (lighting/); this file carries them to the
// pages' controls and back.
#include "app/KeyboardDlgLighting.h"

#include <algorithm>

#include "CColorButton.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MSlider.h"
#include "base/DeviceTask.h"
#include "config/LanguageText.h"
#include "lighting/LightSettings.h"
#include "lighting/LightingPackets.h"
#include "lighting/LightingSender.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "platform/audio/LoopbackAudio.h"
#include "store/FirstRunContent.h"
#include "store/ProfileStore.h"

namespace keyloft {

using namespace TesselUI;

namespace {

// Keyboard page ids (the light box's are found through LightingPageControls).
constexpr int kList = 76, kView = 77, kBrightness = 80, kSpeed = 82;
constexpr int kLeft = 84, kRight = 85, kUp = 86, kDown = 87;
constexpr int kFirstPreset = 89, kLastPreset = 96, kFirstGradient = 98, kLastGradient = 105;
constexpr int kCustomSet = 106, kApply = 107, kColourful = 109, kCircle = 112;
constexpr int kFirstSlider = 116, kLastSlider = 118, kFirstField = 119, kLastField = 121;
constexpr int kFirstShortcut = 122, kLastShortcut = 129;
constexpr int kMusicEffect = 132, kAmplitude = 134;
constexpr int kFamily2Effect = 140, kFamily2Sensitivity = 142, kFamily2Period = 144;
constexpr int kFirstFamily2Colour = 146, kLastFamily2Colour = 152;
constexpr int kMusicLayerText = 101;
// The second family's sensitivity slider position is stored in steps of 50.
constexpr int kFamily2SensitivityStep = 50;
// What choosing up or down stores (the left/right pair uses 1 and 0).
constexpr int kDirectionUp = 2, kDirectionDown = 3;

bool In(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

// --- The view as the worker sees it ------------------------------------------------

void ViewLights::Detach() {
    std::lock_guard lock(mutex_);
    view_ = nullptr;
}

void ViewLights::SetKeyColor(int keyCode, std::uint32_t colour) {
    std::lock_guard lock(mutex_);
    if (!view_) return;
    const auto key = static_cast<DWORD>(keyCode);
    if (view_->GetKeyColor(key) == static_cast<COLORREF>(colour)) return;
    view_->SetKeyColor(key, static_cast<COLORREF>(colour));
    changed_ = true;
}

std::vector<LightingView::KeyItem> ViewLights::GetKeyItems() {
    std::vector<KeyItem> items;
    std::lock_guard lock(mutex_);
    if (!view_) return items;
    for (const KeyboardCtrl::KeyColour& k : view_->GetKeyColours())
        items.push_back(KeyItem{static_cast<int>(k.keyValue), static_cast<std::uint32_t>(k.colour)});
    return items;
}

void ViewLights::UpdateControl() {
    std::lock_guard lock(mutex_);
    // From the worker this is a request that waits, merged, for the window's
    // next frame.
    if (view_ && changed_) view_->UpdateChangedArea();
    changed_ = false;
}

// --- Life ------------------------------------------------------------------------------

struct KeyboardDlg::LightingSide::Target {
    int profile;
    int task;      // what sends this page's lighting
    int lightSet;  // where its painted keys are stored
};

KeyboardDlg::LightingSide::LightingSide(KeyboardDlg& dlg)
    : dlg_(dlg),
      page_([&dlg](int id) { return dlg.Control(id); }, false),
      box_([&dlg](int id) { return dlg.Control(id); }, true),
      viewLights_(dlg.Get<KeyboardCtrl>(kView)) {
    visualizer_ = std::make_unique<Visualizer>(platform::CreatePulseAudioEndpoints());
    screen_ = std::make_unique<ScreenLight>();
    music_ = std::make_unique<MusicController>(dlg_.store_, *visualizer_, *screen_, *this,
                                               GetLanguageText(kDialogSection, kMusicLayerText));
    selection_ = std::make_unique<LightModeSelection>(dlg_.store_, *this, *dlg_.lighting_, *music_, *visualizer_,
                                                      *screen_);
}

KeyboardDlg::LightingSide::~LightingSide() {
    viewLights_.Detach();
    // The worker's frames read the sampler and the view: it has stopped by now
    // (the controller joins it before its members go).
}

KeyboardFamily KeyboardDlg::LightingSide::Family() const {
    return FamilyOfDeviceType(dlg_.model_.worker.deviceType.load());
}

KeyboardDlg::LightingSide::Target KeyboardDlg::LightingSide::TargetOf(bool lightBox) const {
    if (lightBox) return Target{kLightBoxProfile, kTaskSendLightingAndLightBox, kLightBoxLightSet};
    return Target{dlg_.model_.keys.profile, kTaskSendLighting, kKeyboardLightSet};
}

void KeyboardDlg::LightingSide::OnLayoutLoaded() {
    const DeviceDescription& d = dlg_.description_;
    dlg_.lighting_->SetLightPositions(d.LightIndexByCode());
    EffectSources sources;
    sources.screen = screen_.get();
    sources.view = &viewLights_;
    sources.grid.matrix = d.Matrix();
    sources.grid.rows = d.Picture().rowCount;
    sources.grid.columns = d.Picture().columnCount;
    MusicController* music = music_.get();
    Visualizer* visualizer = visualizer_.get();
    sources.effect = [music] { return music->CurrentEffect(); };
    sources.level = [visualizer] { return visualizer->Level(); };
    if (dlg_.engine_) dlg_.engine_->SetEffectSources(std::move(sources));
    selection_->SetKeyboard(dlg_.model_.worker.deviceType.load(), d.Picture().columnCount, d.Picture().rowCount);
    // Both pages paint keys with clicks and the rubber band.
    for (bool lightBox : {false, true})
        if (KeyboardCtrl* view = PageOf(lightBox).View()) view->EnableFrameSelect(TRUE);
}

void KeyboardDlg::LightingSide::StartVisualizer() {
    // The visualizer starts inactive; a music mode shown meanwhile has made it
    // active, and that stays.
    visualizer_->Initialize();
    visualizer_->StartThread();
}

// --- Filling and showing -----------------------------------------------------------------

void KeyboardDlg::LightingSide::RefreshLightPage(bool lightBox) {
    ProfileStore& store = dlg_.store_;
    if (!store.IsOpen()) return;
    const DeviceDescription& d = dlg_.description_;
    const Target target = TargetOf(lightBox);
    // The light box has no list of its own on some keyboards: it takes the
    // keyboard's. Its rows start from the keyboard's defaults.
    const std::vector<LightModeEntry>& modes =
        lightBox && !d.LightBoxModes().empty() ? d.LightBoxModes() : d.LightModes();
    EnsureLightSettings(store, target.profile, modes, d.Light(), Family());
    std::vector<LightSetting> rows;
    store.LoadLightSettings(target.profile, rows);
    int active = store.GetActiveLightMode(target.profile);
    if (!rows.empty() && std::none_of(rows.begin(), rows.end(), [&](const LightSetting& r) { return r.mode == active; })) {
        // The default mode is not one of this list's: its first mode is.
        active = rows.front().mode;
        store.SetActiveLightMode(target.profile, active);
    }
    PageOf(lightBox).FillModeList(rows, active);
    if (lightBox) {
        ShowLightBoxMode();
        return;
    }
    selection_->SetKeyboard(dlg_.model_.worker.deviceType.load(), d.Picture().columnCount, d.Picture().rowCount);
    selection_->ShowLightMode(target.profile);
    // The music layer and the screen sampler are made ready with the page (a
    // music mode has just done so).
    if (!(selection_->Attribute() & light_attr::kMusic)) music_->StartMusic(d.Picture().columnCount, d.Picture().rowCount);
    // Filled while another page is shown (a profile switch, the refresh): the
    // screen is captured only for the lighting page.
    if (dlg_.model_.worker.currentPage.load() != 3) screen_->SetCapture(false);
    PublishSelection();
}

void KeyboardDlg::LightingSide::PublishSelection() {
    // Tasks queued from now on send this mode; the worker streams for it.
    dlg_.model_.lightingMode = page_.SelectedMode();
    dlg_.model_.worker.lightingAttribute = selection_->Attribute();
    dlg_.model_.PublishKeys();
    dlg_.queue_.Wake();
}

void KeyboardDlg::LightingSide::SelectLightMode() {
    if (!dlg_.store_.IsOpen()) return;
    const DeviceDescription& d = dlg_.description_;
    selection_->SetKeyboard(dlg_.model_.worker.deviceType.load(), d.Picture().columnCount, d.Picture().rowCount);
    dlg_.model_.worker.lightingAttribute = 0;  // no frame for the old mode meanwhile
    const bool send = selection_->SelectLightMode(dlg_.model_.keys.profile);
    // Under Wayland the capture sees only what X11 programs show.
    if (selection_->Attribute() & light_attr::kScreen) dlg_.NoteSessionLimit(SessionLimit::ScreenColours);
    PublishSelection();
    if (send) dlg_.QueueTaskWithWait(kTaskSendLighting);
}

void KeyboardDlg::LightingSide::LeavePage() {
    // The page is not seen: no sound is analysed and no screen captured for it.
    // Coming back selects the mode again, which starts them again.
    visualizer_->SetActive(false);
    screen_->SetCapture(false);
    dlg_.queue_.Wake();
}

void KeyboardDlg::LightingSide::ShowLightBoxMode() {
    ProfileStore& store = dlg_.store_;
    const int mode = box_.SelectedMode();
    LightSetting s;
    if (!store.GetLightSetting(kLightBoxProfile, mode, s)) return;
    boxAttribute_ = s.config_func;
    store.SetActiveLightMode(kLightBoxProfile, mode);
    dlg_.model_.lightBoxMode = mode;
    dlg_.model_.PublishKeys();
    KeyboardCtrl* view = box_.View();
    if (view) view->SetKeyboardCtrlMode(kViewPlain);
    box_.ShowModeControls(s, boxAttribute_);
    if (boxAttribute_ & light_attr::kPerKey) {
        std::vector<KeyLight> lights;
        store.LoadKeyLights(kLightBoxLightSet, lights);
        if (view) {
            view->SetKeyboardCtrlMode(kViewPerKey);
            view->SetLightModeColor(FALSE, 0);
            for (const KeyLight& k : lights) view->SetKeyColor(static_cast<DWORD>(k.key_code), static_cast<COLORREF>(k.key_rgb));
            view->SetCustomColor(static_cast<COLORREF>(s.color_value));
        }
        box_.ShowPerKeyTools(static_cast<std::uint32_t>(s.color_value));
    }
    // No music effect or screen colours are driven for the light box: its page
    // only shows the controls such a mode has.
    if (boxAttribute_ & (light_attr::kMusic | light_attr::kScreen)) {
        if (view) view->SetKeyboardCtrlMode(kViewSoftwareLighting);
        box_.ShowMusicControls((boxAttribute_ & light_attr::kMusic) != 0, Family() == KeyboardFamily::Family2);
    }
    if (view) view->UpdateControl(TRUE, FALSE);
}

// --- LightingPage -------------------------------------------------------------------------

void KeyboardDlg::LightingSide::ShowModeControls(const LightSetting& setting, int attribute) {
    page_.ShowModeControls(setting, attribute);
    const bool family2 = Family() == KeyboardFamily::Family2;
    page_.ShowMusicControls((attribute & light_attr::kMusic) != 0, family2);
    if (family2 && (attribute & light_attr::kMusic))
        for (int id : {kFamily2Effect, kFamily2Sensitivity, kFamily2Period}) RecordFamily2Music(id);
}

void KeyboardDlg::LightingSide::SetViewMode(int viewMode) {
    KeyboardCtrl* view = page_.View();
    if (!view) return;
    // The live colours start from dark keys, not from what another mode left.
    if (viewMode == kViewSoftwareLighting && view->GetKeyboardCtrlMode() != kViewSoftwareLighting)
        view->ResetAllItemsColor(0);
    view->SetKeyboardCtrlMode(viewMode);
}

void KeyboardDlg::LightingSide::ShowCustomLighting(const std::vector<KeyLight>& lights, std::uint32_t paintColour) {
    if (KeyboardCtrl* view = page_.View()) {
        view->SetLightModeColor(FALSE, 0);
        for (const KeyLight& k : lights)
            view->SetKeyColor(static_cast<DWORD>(k.key_code), static_cast<COLORREF>(k.key_rgb));
        view->SetCustomColor(static_cast<COLORREF>(paintColour));
        view->UpdateControl(TRUE, FALSE);
    }
    page_.ShowPerKeyTools(paintColour);
}

int KeyboardDlg::LightingSide::SelectedMusicEffect() {
    auto* box = page_.Get<MComboBox>(kMusicEffect);
    return box ? static_cast<int>(box->GetCurData()) : kEffectFlowFromMiddle;
}

// --- MusicControls ----------------------------------------------------------------------

void KeyboardDlg::LightingSide::SelectEffect(int effect) {
    if (auto* box = page_.Get<MComboBox>(kMusicEffect)) box->SelectData(effect);
}

void KeyboardDlg::LightingSide::SelectEffectItem(int index) {
    if (auto* box = page_.Get<MComboBox>(kMusicEffect)) box->SetCurSel(index);
}

void KeyboardDlg::LightingSide::SetAmplitude(int position) {
    if (auto* slider = page_.Get<MSlider>(kAmplitude)) slider->SetProgress(position);
}

void KeyboardDlg::LightingSide::SelectBackground(int backmode) {
    if (auto* box = page_.Get<MComboBox>(136)) box->SelectData(backmode);
}

void KeyboardDlg::LightingSide::SelectBackgroundItem(int index) {
    if (auto* box = page_.Get<MComboBox>(136)) box->SetCurSel(index);
}

void KeyboardDlg::LightingSide::SetBackgroundBrightness(int value) {
    if (auto* slider = page_.Get<MSlider>(138)) slider->SetProgress(value);
}

bool KeyboardDlg::LightingSide::MusicModeShown() {
    // The selection's attribute is the shown mode's from the start of showing it.
    return dlg_.model_.worker.currentPage.load() == 3 && (selection_->Attribute() & light_attr::kMusic) != 0;
}

// --- Handlers ------------------------------------------------------------------------------

bool KeyboardDlg::LightingSide::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    const int onKeyboard = page_.LightingIdOf(static_cast<int>(id));
    const int onBox = box_.LightingIdOf(static_cast<int>(id));
    if (!onKeyboard && !onBox) return false;
    OnPageMessage(onBox != 0, onKeyboard ? onKeyboard : onBox, code, w, l);
    return true;
}

void KeyboardDlg::LightingSide::OnPageMessage(bool lightBox, int id, UINT code, WPARAM, LPARAM l) {
    LightingPageControls& page = PageOf(lightBox);
    const int attribute = lightBox ? boxAttribute_ : selection_->Attribute();
    if (id == kList) {
        if (code != kNotifyClick) return;
        if (!lightBox) {
            SelectLightMode();
        } else {
            ShowLightBoxMode();
            dlg_.QueueTaskWithWait(kTaskSendLightingAndLightBox);
        }
        return;
    }
    if (id == kView) {
        if ((code == kNotifyClick || code == kNotifyRightClick) && (attribute & light_attr::kPerKey))
            SaveCustomLighting(lightBox);
        return;
    }
    // Sliders act on the release: a drag is one change.
    if ((id == kBrightness || id == kSpeed) && code == kNotifyClick) {
        auto* slider = page.Get<MSlider>(id);
        if (!slider) return;
        const int value = slider->GetProgress();
        if (id == kSpeed)
            if (KeyboardCtrl* view = page.View()) view->SetLightSpeed(value);
        ChangeSetting(lightBox, static_cast<int>(id == kBrightness ? LightField::Brightness : LightField::Speed), value);
        return;
    }
    if ((id == kLeft || id == kRight) && code == kNotifyClick) {
        ChangeSetting(lightBox, static_cast<int>(LightField::Direction), DirectionValue(page.LeftChecked(), Family()));
        return;
    }
    if ((id == kUp || id == kDown) && code == kNotifyClick) {
        ChangeSetting(lightBox, static_cast<int>(LightField::Direction), page.UpChecked() ? kDirectionUp : kDirectionDown);
        return;
    }
    if ((In(id, kFirstPreset, kLastPreset) || In(id, kFirstGradient, kLastGradient)) && code == kNotifyClick) {
        page.CheckSwatch(id);
        const int index = In(id, kFirstPreset, kLastPreset) ? id - kFirstPreset : id - kFirstGradient;
        ChangeSetting(lightBox, static_cast<int>(LightField::ColourIndex), index);
        return;
    }
    if (id == kColourful && code == kNotifyClick) {
        ChangeColourful(lightBox, true);
        return;
    }
    if (id == kCircle && code == kNotifyColour) {
        ChangeCustomColour(lightBox, static_cast<std::uint32_t>(l));
        return;
    }
    if (In(id, kFirstShortcut, kLastShortcut) && code == kNotifyClick) {
        if (auto* b = page.Get<CColorButton>(id)) ChangeCustomColour(lightBox, b->GetColor());
        return;
    }
    if (In(id, kFirstSlider, kLastSlider) && code == kNotifyScroll) {
        page.SliderToField(id);
        ChangeCustomColour(lightBox, page.ColourOfFields(), true);
        return;
    }
    if (In(id, kFirstField, kLastField) && code == kNotifyEditChanged) {
        ChangeCustomColour(lightBox, page.ColourOfFields(), true);
        return;
    }
    if (id == kApply && code == kNotifyClick) {
        // Sent at once from here: it may fall between two packets of the worker.
        dlg_.lighting_->ApplyLighting(dlg_.model_.CurrentFraming());
        return;
    }
    if (id == kCustomSet && code == kNotifyClick) {
        if (auto* box = page.Get<MComboBox>(id)) customSet_ = static_cast<int>(box->GetCurData());
        return;
    }
    if (lightBox) return;  // no music effect is driven for the light box
    if (id == kMusicEffect && code == kNotifyClick) {
        if (auto* box = page.Get<MComboBox>(id)) music_->ChangeMusicEffect(static_cast<int>(box->GetCurData()));
        return;
    }
    if (id == kAmplitude && code == kNotifyClick) {
        if (auto* slider = page.Get<MSlider>(id)) music_->ChangeMusicAmplitude(slider->GetProgress());
        return;
    }
    if ((id == kFamily2Effect || id == kFamily2Period) && code == kNotifyClick) RecordFamily2Music(id);
    if (id == kFamily2Sensitivity && code == kNotifyClick) RecordFamily2Music(id);
    if (In(id, kFirstFamily2Colour, kLastFamily2Colour) && code == kNotifyClick) {
        page.CheckSwatch(id);
        RecordFamily2Music(id);
    }
}

void KeyboardDlg::LightingSide::ChangeSetting(bool lightBox, int field, int value) {
    const Target target = TargetOf(lightBox);
    const int mode = PageOf(lightBox).SelectedMode();
    if (!ChangeLightSetting(dlg_.store_, target.profile, mode, static_cast<LightField>(field), value)) return;
    // A task still waiting reads the row when it runs: the change goes with it.
    if (dlg_.queue_.Empty()) dlg_.QueueTaskWithWait(target.task);
}

void KeyboardDlg::LightingSide::QueueSendMerged(bool lightBox) {
    const int task = TargetOf(lightBox).task;
    const std::vector<int> queued = dlg_.queue_.Snapshot();
    // The front may be running already; one behind it has not read the row yet.
    if (std::find(queued.begin() + std::min<std::size_t>(1, queued.size()), queued.end(), task) != queued.end())
        return;
    dlg_.queue_.Append(task);
}

void KeyboardDlg::LightingSide::ChangeCustomColour(bool lightBox, std::uint32_t colour, bool fromChannels) {
    LightingPageControls& page = PageOf(lightBox);
    const Target target = TargetOf(lightBox);
    const int mode = page.SelectedMode();
    const int attribute = lightBox ? boxAttribute_ : selection_->Attribute();
    page.SetCustomColourButton(colour);
    if (!fromChannels) page.ShowColourChannels(colour);
    KeyboardCtrl* view = page.View();
    StoreCustomColour(dlg_.store_, target.profile, mode, colour);
    if (attribute & light_attr::kPerKey) {
        // The colour the next clicks paint with; nothing is sent until a key is.
        if (view) view->SetCustomColor(static_cast<COLORREF>(colour));
    } else {
        if (view) view->SetLightModeColor(FALSE, static_cast<COLORREF>(colour));
        QueueSendMerged(lightBox);
    }
    // The colourful choice belongs to the built-in modes; a paint colour leaves
    // it alone (the per-key mode sends nothing until a key is painted).
    if (!(attribute & light_attr::kPerKey) && page.ColourfulChecked()) {
        page.SetColourful(false);
        ChangeColourful(lightBox, false, fromChannels);
    }
}

void KeyboardDlg::LightingSide::ChangeColourful(bool lightBox, bool byUser, bool fromChannels) {
    LightingPageControls& page = PageOf(lightBox);
    const Target target = TargetOf(lightBox);
    const int mode = page.SelectedMode();
    const int attribute = lightBox ? boxAttribute_ : selection_->Attribute();
    const bool checked = page.ColourfulChecked();
    std::uint32_t colour = kDefaultCustomColour;
    if (!StoreColourful(dlg_.store_, target.profile, mode, checked, byUser, &colour)) return;
    if (!checked) ChangeCustomColour(lightBox, colour, fromChannels);
    if (!(attribute & light_attr::kPerKey))
        if (KeyboardCtrl* view = page.View()) view->SetLightModeColor(checked ? TRUE : FALSE, static_cast<COLORREF>(colour));
    QueueSendMerged(lightBox);
}

void KeyboardDlg::LightingSide::SaveCustomLighting(bool lightBox) {
    KeyboardCtrl* view = PageOf(lightBox).View();
    if (!view) return;
    std::vector<LightingView::KeyItem> items;
    for (const KeyboardCtrl::KeyColour& k : view->GetKeyColours())
        items.push_back(LightingView::KeyItem{static_cast<int>(k.keyValue), static_cast<std::uint32_t>(k.colour)});
    if (lightBox) {
        // The light box's set is kept; nothing uploads it.
        dlg_.store_.DeleteKeyLights(kLightBoxLightSet);
        std::vector<KeyLight> lights;
        for (const LightingView::KeyItem& item : items) {
            KeyLight k;
            k.profile = dlg_.model_.keys.profile;
            k.light_id = kLightBoxLightSet;
            k.key_code = item.keyValue;
            k.key_rgb = static_cast<int>(item.colour);
            lights.push_back(k);
        }
        dlg_.store_.AddKeyLights(lights);
        return;
    }
    ::keyloft::SaveCustomLighting(dlg_.store_, dlg_.model_.keys.profile, items);
    dlg_.QueueTaskWithWait(kTaskUploadKeyColours);
}

void KeyboardDlg::LightingSide::RecordFamily2Music(int id) {
    if (id == kFamily2Effect) {
        if (auto* box = page_.Get<MComboBox>(id)) family2_.effect = static_cast<int>(box->GetCurData());
    } else if (id == kFamily2Sensitivity) {
        if (auto* slider = page_.Get<MSlider>(id)) family2_.sensitivity = slider->GetProgress() / kFamily2SensitivityStep;
    } else if (id == kFamily2Period) {
        if (auto* box = page_.Get<MComboBox>(id))
            if (const int period = static_cast<int>(box->GetCurData())) family2_.periodMs = period;
    } else if (In(id, kFirstFamily2Colour, kLastFamily2Colour)) {
        family2_.colour = id - kFirstFamily2Colour;
    }
}

// --- The controller's routing -------------------------------------------------------------

void KeyboardDlg::ShowLightingSettings() {
    if (!lightingSide_) return;
    lightingSide_->RefreshLightPage(false);
    lightingSide_->RefreshLightPage(true);
}

void KeyboardDlg::RefillLightModes(bool lightBox) {
    if (lightingSide_) lightingSide_->RefreshLightPage(lightBox);
}

void KeyboardDlg::SelectLightMode() {
    if (lightingSide_) lightingSide_->SelectLightMode();
}

void KeyboardDlg::LeaveLightingPage() {
    if (lightingSide_) lightingSide_->LeavePage();
}

void KeyboardDlg::OnLayoutLoaded() {
    if (lightingSide_) lightingSide_->OnLayoutLoaded();
}

}  // namespace keyloft
