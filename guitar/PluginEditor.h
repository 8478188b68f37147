#pragma once
#include "toolkit/PresetPanel.h"
#include "toolkit/Toolkit.h"
#include <juce_audio_processors/juce_audio_processors.h>

class KelvoGuitarsProcessor;

namespace kgtr
{
// The KELVO GUITAR control panel on its fixed 1100 x 640 canvas: every control bound to its parameter, the
// display and RESET wired to the factory presets, meters and LED strips fed by refresh(). Member order is
// construction order and, for the widgets, stacking order from the faceplate at the bottom up.
class MainPanel : public juce::Component
{
public:
    explicit MainPanel (KelvoGuitarsProcessor& processor);
    ~MainPanel() override;

    void resized() override;

    // The periodic update (every 33 ms from the editor, and after each preset action).
    void refresh();
    void showPresetMenu();

    KelvoGuitarsProcessor& processor;
    dvskin::SkinLookAndFeel skin;
    dv3d::Faceplate faceplate;
    dv3d::Lcd3D display;
    dv3d::Button3D resetButton { "B01", {} };

    dv3d::Knob3D inputKnob, hiCutKnob, loCutKnob, lowKnob, lowFreqKnob, midKnob, midToneKnob, highKnob,
        deHarshKnob, chugKnob, saturateKnob, outputKnob, limitKnob;
    dv3d::HeroKnob3D heroKnob;

    dv3d::Segment3D lowShelfSelector, highPresSelector, satModeSelector, oversamplingSelector;
    // L01 under DE-HARSH, L02 under CHUG CONTROL, L03 by LIMIT.
    dv3d::LedStrip3D ledStrips[3] { { "L01", 12.0f }, { "L02", 12.0f }, { "L03", 12.0f } };
    dv3d::Meters3D meters;

    dvskin::HeldMeters heldMeters;
    dvskin::PresetActions presetActions;
    juce::TooltipWindow tooltipWindow { this, 600 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
} // namespace kgtr

// The editor of KELVO GUITAR: the toolkit's editor host over the guitar panel.
class KelvoGuitarsEditor : public dvskin::PanelEditor<kgtr::MainPanel>
{
public:
    using PanelEditor::PanelEditor;
};
