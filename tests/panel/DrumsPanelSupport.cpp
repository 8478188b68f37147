#include "DrumsPanelSupport.h"
#include "tools/host/Signals.h"

namespace panel_test
{
void playDrumGroove (KelvoDrumsProcessor& processor, int blocks)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    const auto groove = khost::signals::drumGroove (rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        const int start = (b * block) % (groove.getNumSamples() - block);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, groove, ch, start, block);
        processor.processBlock (buffer, midi);
    }
}

std::vector<std::pair<juce::String, juce::Component*>> drumsWidgetsInOrder (kelvo::MainPanel& p)
{
    std::vector<std::pair<juce::String, juce::Component*>> w {
        { "faceplate", &p.faceplate }, { "display", &p.display }, { "resetButton", &p.resetButton }
    };
    for (auto& k : drumsPlainKnobs (p))
        w.emplace_back (k.parameterID + "Knob", k.knob);
    w.insert (w.end(), { { "heroKnob", &p.heroKnob }, { "slamButton", &p.slamButton }, { "phaseButton", &p.phaseButton },
                         { "L01", &p.ledStrips[0] }, { "meters", &p.meters },
                         { "oversamplingSelector", &p.oversamplingSelector } });
    for (auto* tab : p.drumTabs)
        w.emplace_back (tab->getName(), tab);
    return w;
}

std::vector<PlainKnob> drumsPlainKnobs (kelvo::MainPanel& p)
{
    return { { &p.lowCutKnob, "lowCut", "K01" },     { &p.highCutKnob, "highCut", "K02" },
             { &p.midKnob, "mid", "K03" },           { &p.midFreqKnob, "midFreq", "K04" },
             { &p.tightKnob, "tight", "K05" },       { &p.tightFreqKnob, "tightFreq", "K06" },
             { &p.smoothKnob, "smooth", "K07" },     { &p.smoothFreqKnob, "smoothFreq", "K08" },
             { &p.driveKnob, "drive", "K10" },       { &p.clipKnob, "clip", "K11" },
             { &p.outputKnob, "output", "K12" } };
}
} // namespace panel_test
