#include "PanelSupport.h"
#include <cmath>

namespace panel_test
{
void playLoudBass (KelvoBassProcessor& processor, int blocks)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double step = juce::MathConstants<double>::twoPi * 55.0 / rate;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const auto v = (float) (0.98 * std::sin (phase));
            phase += step;
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
    }
}

std::vector<std::pair<juce::String, juce::Component*>> widgetsInOrder (kbass::MainPanel& p)
{
    std::vector<std::pair<juce::String, juce::Component*>> w {
        { "faceplate", &p.faceplate }, { "display", &p.display }, { "resetButton", &p.resetButton }
    };
    for (auto& [knob, id] : plainKnobs (p))
        w.emplace_back (id + "Knob", knob);
    w.insert (w.end(), { { "heroKnob", &p.heroKnob }, { "ampTypeSelector", &p.ampTypeSelector },
                         { "satModeSelector", &p.satModeSelector }, { "oversamplingSelector", &p.oversamplingSelector },
                         { "brightButton", &p.brightButton }, { "L01", &p.ledStrips[0] }, { "L02", &p.ledStrips[1] },
                         { "L03", &p.ledStrips[2] }, { "meters", &p.meters } });
    return w;
}

std::vector<std::pair<dv3d::Knob3D*, juce::String>> plainKnobs (kbass::MainPanel& p)
{
    return { { &p.inputKnob, "input" },         { &p.ampMixKnob, "ampMix" },       { &p.hiCutKnob, "hiCut" },
             { &p.loCutKnob, "loCut" },         { &p.lowKnob, "low" },             { &p.lowFreqKnob, "lowFreq" },
             { &p.lowCompKnob, "lowComp" },     { &p.lowMidKnob, "lowMid" },       { &p.lowMidFreqKnob, "lowMidFreq" },
             { &p.lowMidCompKnob, "lowMidComp" }, { &p.midKnob, "mid" },           { &p.midToneKnob, "midTone" },
             { &p.enhanceKnob, "enhance" },     { &p.saturateKnob, "saturate" },   { &p.outputKnob, "output" },
             { &p.limitKnob, "limit" } };
}

} // namespace panel_test
