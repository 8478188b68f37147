#pragma once
#include "toolkit/PresetPanel.h"
#include "toolkit/Toolkit.h"
#include <juce_audio_processors/juce_audio_processors.h>

class KelvoDrumsProcessor;

namespace kelvo
{
// The KELVO DRUMS control panel on its fixed 1100 x 640 canvas: every control bound to its parameter, eight
// drum tabs and the display that load the drums' starting points, RESET that reloads the current one, meters
// and the clip strip fed by refresh(). The panel keeps no copy of the drum choice: every refresh derives the
// tabs and the display from the `drum` parameter. Member order is construction order and, for the widgets,
// stacking order from the faceplate up, except that the tabs are added last and so lie on top.
class MainPanel : public juce::Component
{
public:
    explicit MainPanel (KelvoDrumsProcessor& processor);
    ~MainPanel() override;

    void resized() override;

    // The periodic update (every 33 ms from the editor, and after each drum action).
    void refresh();

    // The drum index as the `drum` parameter holds it now (raw value, truncated toward zero).
    int currentDrum() const;
    // What the display shows for a drum index: its name and "  ·  FACTORY"; an unknown index has no name.
    static juce::String displayText (int drum);

    KelvoDrumsProcessor& processor;
    dvskin::SkinLookAndFeel skin;
    dv3d::Faceplate faceplate;
    dv3d::Lcd3D display;
    dv3d::Button3D resetButton { "B01", {} };
    juce::OwnedArray<dv3d::Button3D> drumTabs; // B02..B09, filled and added after every other child

    dv3d::Knob3D lowCutKnob, highCutKnob, midKnob, midFreqKnob, tightKnob, tightFreqKnob, smoothKnob, smoothFreqKnob,
        driveKnob, clipKnob, outputKnob;
    dv3d::HeroKnob3D heroKnob;

    dv3d::Button3D slamButton { "B10", {} };
    dv3d::Button3D phaseButton { "B11", {} };
    dv3d::LedStrip3D ledStrips[1] { { "L01", 12.0f } };
    dv3d::Meters3D meters;
    dv3d::Segment3D oversamplingSelector;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> slamAttachment, phaseAttachment;
    dvskin::HeldMeters heldMeters;
    dvskin::PresetActions drumActions; // previous, next and reload over the eight drum starting points
    juce::TooltipWindow tooltipWindow { this, 600 };

    static constexpr int tabRadioGroup = 1001;

private:
    void selectDrum (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
} // namespace kelvo

// The editor of KELVO DRUMS: the toolkit's editor host over the drums panel.
class KelvoDrumsEditor : public dvskin::PanelEditor<kelvo::MainPanel>
{
public:
    using PanelEditor::PanelEditor;
};
