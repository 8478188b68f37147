#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Presets.h"

namespace kbass
{
MainPanel::MainPanel (KelvoBassProcessor& p)
    : processor (p),
      inputKnob (p.apvts, "input", "K01", false, 240),
      ampMixKnob (p.apvts, "ampMix", "K02", false, 240),
      hiCutKnob (p.apvts, "hiCut", "K03", false, 240),
      loCutKnob (p.apvts, "loCut", "K04", false, 240),
      lowKnob (p.apvts, "low", "K05", true, 240),
      lowFreqKnob (p.apvts, "lowFreq", "K08", false, 240),
      lowCompKnob (p.apvts, "lowComp", "K11", false, 240),
      lowMidKnob (p.apvts, "lowMid", "K06", true, 240),
      lowMidFreqKnob (p.apvts, "lowMidFreq", "K09", false, 240),
      lowMidCompKnob (p.apvts, "lowMidComp", "K12", false, 240),
      midKnob (p.apvts, "mid", "K07", true, 240),
      midToneKnob (p.apvts, "midTone", "K10", false, 240),
      enhanceKnob (p.apvts, "enhance", "K13", false, 240),
      saturateKnob (p.apvts, "saturate", "K14", false, 240),
      outputKnob (p.apvts, "output", "K16", true, 240),
      limitKnob (p.apvts, "limit", "K17", false, 240),
      heroKnob (p.apvts, "compress", "K15"),
      ampTypeSelector (p.apvts, "ampType", "S01"),
      satModeSelector (p.apvts, "satMode", "S02"),
      oversamplingSelector (p.apvts, "oversampling", "S03"),
      presetActions (*this, dvskin::factoryPresets (p, presets()), [this] { refresh(); })
{
    setLookAndFeel (&skin);

    addAndMakeVisible (faceplate);
    addAndMakeVisible (display);
    addAndMakeVisible (resetButton);
    for (auto* knob : { &inputKnob, &ampMixKnob, &hiCutKnob, &loCutKnob, &lowKnob, &lowFreqKnob, &lowCompKnob,
                        &lowMidKnob, &lowMidFreqKnob, &lowMidCompKnob, &midKnob, &midToneKnob, &enhanceKnob,
                        &saturateKnob, &outputKnob, &limitKnob })
        addAndMakeVisible (*knob);
    addAndMakeVisible (heroKnob);
    addAndMakeVisible (ampTypeSelector);
    addAndMakeVisible (satModeSelector);
    addAndMakeVisible (oversamplingSelector);
    addAndMakeVisible (brightButton);
    for (auto& strip : ledStrips)
        addAndMakeVisible (strip);
    addAndMakeVisible (meters);

    brightButton.setClickingTogglesState (true);
    brightAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, "bright",
                                                                                               brightButton);

    display.onPrev = [this] { presetActions.previous(); };
    display.onNext = [this] { presetActions.next(); };
    display.onMiddle = [this] { showPresetMenu(); };
    resetButton.onClick = [this] { presetActions.reload(); };

    resetButton.setTooltip ("Reload the current preset");
    inputKnob.slider.setTooltip ("Drive into the amp");
    ampMixKnob.slider.setTooltip ("Blend between the clean signal and the amp");
    lowCompKnob.slider.setTooltip ("Compresses only the low band");
    lowMidCompKnob.slider.setTooltip ("Compresses only the low-mid band");
    brightButton.setTooltip ("Adds top-end sparkle");
    enhanceKnob.slider.setTooltip ("Harmonic enhancer");
    limitKnob.slider.setTooltip ("Output limiter amount");
    oversamplingSelector.setTooltip ("Oversampling for the amp and saturation");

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

void MainPanel::refresh()
{
    presetActions.showName (display);
    heldMeters.refresh ({ processor.inputPeak, processor.outputPeakLeft, processor.outputPeakRight,
                          processor.compReduction,
                          { &processor.lowCompReduction, &processor.lowMidCompReduction, &processor.limiterReduction } },
                        { meters, heroKnob, { &ledStrips[0], &ledStrips[1], &ledStrips[2] } });
}

void MainPanel::showPresetMenu()
{
    presetActions.showMenu (display);
}
} // namespace kbass
