#include "PluginEditor.h"
#include "Parameters.h"
#include "PluginProcessor.h"

namespace kelvo
{
namespace
{
dvskin::PresetSource drumSource (MainPanel& panel, KelvoDrumsProcessor& p)
{
    return { drumNames(), [&panel] { return panel.currentDrum(); }, [&p] (int index) { p.loadDrumPreset (index); } };
}
} // namespace

MainPanel::MainPanel (KelvoDrumsProcessor& p)
    : processor (p),
      lowCutKnob (p.apvts, "lowCut", "K01", false, 240),
      highCutKnob (p.apvts, "highCut", "K02", false, 240),
      midKnob (p.apvts, "mid", "K03", true, 240),
      midFreqKnob (p.apvts, "midFreq", "K04", false, 240),
      tightKnob (p.apvts, "tight", "K05", false, 240),
      tightFreqKnob (p.apvts, "tightFreq", "K06", false, 240),
      smoothKnob (p.apvts, "smooth", "K07", false, 240),
      smoothFreqKnob (p.apvts, "smoothFreq", "K08", false, 240),
      driveKnob (p.apvts, "drive", "K10", false, 240),
      clipKnob (p.apvts, "clip", "K11", false, 240),
      outputKnob (p.apvts, "output", "K12", false, 240),
      heroKnob (p.apvts, "comp", "K09"),
      oversamplingSelector (p.apvts, "oversampling", "S01"),
      drumActions (*this, drumSource (*this, p), [this] { refresh(); })
{
    setLookAndFeel (&skin);

    addAndMakeVisible (faceplate);
    addAndMakeVisible (display);
    addAndMakeVisible (resetButton);
    for (auto* knob : { &lowCutKnob, &highCutKnob, &midKnob, &midFreqKnob, &tightKnob, &tightFreqKnob, &smoothKnob,
                        &smoothFreqKnob, &driveKnob, &clipKnob, &outputKnob })
        addAndMakeVisible (*knob);
    addAndMakeVisible (heroKnob);
    addAndMakeVisible (slamButton);
    addAndMakeVisible (phaseButton);
    addAndMakeVisible (ledStrips[0]);
    addAndMakeVisible (meters);
    addAndMakeVisible (oversamplingSelector);

    // A tab's state is only ever set by refresh() from the `drum` parameter: a click loads that drum and
    // refreshes, and the radio group keeps one tab lit.
    const auto& names = drumNames();
    for (int i = 0; i < 8; ++i)
    {
        const auto name = names[i];
        auto* tab = drumTabs.add (new dv3d::Button3D ("B0" + juce::String (i + 2), name));
        tab->setRadioGroupId (tabRadioGroup);
        tab->onClick = [this, i] { selectDrum (i); };
        tab->setTooltip ("Load the starting point for " + name);
        addAndMakeVisible (tab);
    }

    slamButton.setClickingTogglesState (true);
    phaseButton.setClickingTogglesState (true);
    slamAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, "slam", slamButton);
    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, "phase", phaseButton);

    display.onPrev = [this] { drumActions.previous(); };
    display.onNext = [this] { drumActions.next(); };
    display.onMiddle = [this] { drumActions.reload(); };
    resetButton.onClick = [this] { drumActions.reload(); };

    slamButton.setTooltip ("Fast, heavy compression");
    phaseButton.setTooltip ("Invert polarity");
    resetButton.setTooltip ("Reload factory settings");
    tightKnob.slider.setTooltip ("Shortens the low-end tail below FREQ without touching the hit");
    smoothKnob.slider.setTooltip ("Smooths harsh highs above FREQ");
    oversamplingSelector.setTooltip ("Oversampling for Drive and Clip");

    setSize (1100, 640);
    refresh();
}

MainPanel::~MainPanel()
{
    setLookAndFeel (nullptr);
}

void MainPanel::resized()
{
    faceplate.setBounds (getLocalBounds());
}

int MainPanel::currentDrum() const
{
    return (int) processor.apvts.getRawParameterValue ("drum")->load();
}

juce::String MainPanel::displayText (int drum)
{
    const auto& names = drumNames();
    const auto name = juce::isPositiveAndBelow (drum, names.size()) ? names[drum] : juce::String();
    return name + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  FACTORY"));
}

void MainPanel::selectDrum (int index)
{
    processor.loadDrumPreset (index);
    refresh();
}

void MainPanel::refresh()
{
    const int d = currentDrum();
    for (int i = 0; i < drumTabs.size(); ++i)
        if (auto* tab = drumTabs[i]; tab->getToggleState() != (i == d))
            tab->setToggleState (i == d, juce::dontSendNotification);

    if (auto text = displayText (d); text != display.text)
    {
        display.text = std::move (text);
        display.repaint();
    }

    heldMeters.refresh ({ processor.inputPeak, processor.outputPeakLeft, processor.outputPeakRight,
                          processor.compReduction, { &processor.clipReduction, nullptr, nullptr } },
                        { meters, heroKnob, { &ledStrips[0], nullptr, nullptr } });
}
} // namespace kelvo
