#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Presets.h"

namespace kvox
{
MainPanel::MainPanel (KelvoVocalsProcessor& p)
    : processor (p),
      inputKnob (p.apvts, "input", "K01", true, 240),
      loCutKnob (p.apvts, "loCut", "K02", false, 240),
      hiCutKnob (p.apvts, "hiCut", "K03", false, 240),
      lowKnob (p.apvts, "low", "K04", true, 240),
      lowFreqKnob (p.apvts, "lowFreq", "K07", false, 240),
      midKnob (p.apvts, "mid", "K05", true, 240),
      midToneKnob (p.apvts, "midTone", "K08", false, 240),
      highKnob (p.apvts, "high", "K06", true, 240),
      deEssKnob (p.apvts, "deEss", "K09", false, 240),
      controlKnob (p.apvts, "control", "K10", false, 240),
      saturateKnob (p.apvts, "saturate", "K12", false, 240),
      outputKnob (p.apvts, "output", "K13", true, 240),
      limitKnob (p.apvts, "limit", "K14", false, 240),
      heroKnob (p.apvts, "push", "K11"),
      lowShelfSelector (p.apvts, "lowShelf", "S02"),
      highModeSelector (p.apvts, "highMode", "S01"),
      satModeSelector (p.apvts, "satMode", "S04"),
      pushModeSelector (p.apvts, "pushMode", "S03"),
      oversamplingSelector (p.apvts, "oversampling", "S05"),
      presetActions (*this, dvskin::presetSourceOf (p, presets()), [this] { refresh(); })
{
    setLookAndFeel (&skin);

    addAndMakeVisible (faceplate);
    addAndMakeVisible (display);
    addAndMakeVisible (resetButton);
    for (auto* knob : { &inputKnob, &loCutKnob, &hiCutKnob, &lowKnob, &lowFreqKnob, &midKnob, &midToneKnob,
                        &highKnob, &deEssKnob, &controlKnob, &saturateKnob, &outputKnob, &limitKnob })
        addAndMakeVisible (*knob);
    addAndMakeVisible (heroKnob);
    for (auto* selector : { &lowShelfSelector, &highModeSelector, &satModeSelector, &pushModeSelector,
                            &oversamplingSelector })
        addAndMakeVisible (*selector);
    for (auto& strip : ledStrips)
        addAndMakeVisible (strip);
    addAndMakeVisible (meters);

    display.onPrev = [this] { presetActions.previous(); };
    display.onNext = [this] { presetActions.next(); };
    display.onMiddle = [this] { showPresetMenu(); };
    resetButton.onClick = [this] { presetActions.reload(); };

    resetButton.setTooltip ("Reload the current preset");
    deEssKnob.slider.setTooltip ("Reduces harsh S sounds");
    controlKnob.slider.setTooltip ("Levels out loud and quiet phrases");
    lowShelfSelector.setTooltip ("LOW band shape: peak or shelf");
    highModeSelector.setTooltip ("HIGH band character");
    pushModeSelector.setTooltip ("Character of the PUSH compressor");
    limitKnob.slider.setTooltip ("Output limiter amount");
    oversamplingSelector.setTooltip ("Oversampling for saturation and limiter");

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
                          { &processor.deEssReduction, &processor.controlReduction, &processor.limiterReduction } },
                        { meters, heroKnob, { &ledStrips[0], &ledStrips[1], &ledStrips[2] } });
}

void MainPanel::showPresetMenu()
{
    presetActions.showMenu (display);
}
} // namespace kvox
