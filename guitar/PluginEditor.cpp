#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Presets.h"

namespace kgtr
{
MainPanel::MainPanel (KelvoGuitarsProcessor& p)
    : processor (p),
      inputKnob (p.apvts, "input", "K01", true, 240),
      hiCutKnob (p.apvts, "hiCut", "K02", false, 240),
      loCutKnob (p.apvts, "loCut", "K03", false, 240),
      lowKnob (p.apvts, "low", "K04", true, 240),
      lowFreqKnob (p.apvts, "lowFreq", "K07", false, 240),
      midKnob (p.apvts, "mid", "K05", true, 240),
      midToneKnob (p.apvts, "midTone", "K08", false, 240),
      highKnob (p.apvts, "high", "K06", true, 240),
      deHarshKnob (p.apvts, "deHarsh", "K09", false, 240),
      chugKnob (p.apvts, "chug", "K10", false, 240),
      saturateKnob (p.apvts, "saturate", "K12", false, 240),
      outputKnob (p.apvts, "output", "K13", true, 240),
      limitKnob (p.apvts, "limit", "K14", false, 240),
      heroKnob (p.apvts, "compress", "K11"),
      lowShelfSelector (p.apvts, "lowShelf", "S02"),
      highPresSelector (p.apvts, "highPres", "S01"),
      satModeSelector (p.apvts, "satMode", "S03"),
      oversamplingSelector (p.apvts, "oversampling", "S04"),
      presetActions (*this, dvskin::presetSourceOf (p, presets()), [this] { refresh(); })
{
    setLookAndFeel (&skin);

    addAndMakeVisible (faceplate);
    addAndMakeVisible (display);
    addAndMakeVisible (resetButton);
    for (auto* knob : { &inputKnob, &hiCutKnob, &loCutKnob, &lowKnob, &lowFreqKnob, &midKnob, &midToneKnob, &highKnob,
                        &deHarshKnob, &chugKnob, &saturateKnob, &outputKnob, &limitKnob })
        addAndMakeVisible (*knob);
    addAndMakeVisible (heroKnob);
    for (auto* selector : { &lowShelfSelector, &highPresSelector, &satModeSelector, &oversamplingSelector })
        addAndMakeVisible (*selector);
    for (auto& strip : ledStrips)
        addAndMakeVisible (strip);
    addAndMakeVisible (meters);

    display.onPrev = [this] { presetActions.previous(); };
    display.onNext = [this] { presetActions.next(); };
    display.onMiddle = [this] { showPresetMenu(); };
    resetButton.onClick = [this] { presetActions.reload(); };

    resetButton.setTooltip ("Reload the current preset");
    deHarshKnob.slider.setTooltip ("Tames harsh upper mids only when they spike");
    chugKnob.slider.setTooltip ("Controls palm-mute low-end boom");
    lowShelfSelector.setTooltip ("LOW band shape: peak or shelf");
    highPresSelector.setTooltip ("HIGH band character");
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
                          { &processor.deHarshReduction, &processor.chugReduction, &processor.limiterReduction } },
                        { meters, heroKnob, { &ledStrips[0], &ledStrips[1], &ledStrips[2] } });
}

void MainPanel::showPresetMenu()
{
    presetActions.showMenu (display);
}
} // namespace kgtr
