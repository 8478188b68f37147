#pragma once
#include "toolkit/PresetPanel.h"
#include "toolkit/Toolkit.h"
#include <juce_audio_processors/juce_audio_processors.h>

class KelvoVocalsProcessor;

namespace kvox
{
// The KELVO VOCALS control panel on its fixed 1100 x 640 canvas: every control bound to its parameter, the
// display and RESET wired to the factory presets, meters and the de-ess, control and limiter strips fed by
// refresh(). Member order is construction order and, for the widgets, stacking order from the faceplate up.
class MainPanel : public juce::Component
{
public:
    explicit MainPanel (KelvoVocalsProcessor& processor);
    ~MainPanel() override;

    void resized() override;

    // The periodic update (every 33 ms from the editor, and after each preset action).
    void refresh();
    void showPresetMenu();

    KelvoVocalsProcessor& processor;
    dvskin::SkinLookAndFeel skin;
    dv3d::Faceplate faceplate;
    dv3d::Lcd3D display;
    dv3d::Button3D resetButton { "B01", {} };

    // Declared in panel order; the layout ids number the knobs by their place, so they are not in sequence.
    dv3d::Knob3D inputKnob, loCutKnob, hiCutKnob, lowKnob, lowFreqKnob, midKnob, midToneKnob, highKnob, deEssKnob,
        controlKnob, saturateKnob, outputKnob, limitKnob;
    dv3d::HeroKnob3D heroKnob;

    dv3d::Segment3D lowShelfSelector, highModeSelector, satModeSelector, pushModeSelector, oversamplingSelector;
    dv3d::LedStrip3D ledStrips[3] { { "L01", 12.0f }, { "L02", 12.0f }, { "L03", 12.0f } };
    dv3d::Meters3D meters;

    dvskin::HeldMeters heldMeters;
    dvskin::PresetActions presetActions;
    juce::TooltipWindow tooltipWindow { this, 600 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
} // namespace kvox

// The editor of KELVO VOCALS: the toolkit's editor host over the vocals panel.
class KelvoVocalsEditor : public dvskin::PanelEditor<kvox::MainPanel>
{
public:
    using PanelEditor::PanelEditor;
};
