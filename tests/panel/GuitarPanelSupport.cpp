#include "GuitarPanelSupport.h"
#include "Signals.h"

namespace panel_test
{
void playGuitarDemo (KelvoGuitarsProcessor& processor, int blocks, const std::function<void()>& tick)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    const auto riff = khost::signals::guitarRiff (rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        const int start = (b * block) % (riff.getNumSamples() - block);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, riff, ch, start, block);
        processor.processBlock (buffer, midi);
        if (tick && b % 3 == 2)
            tick();
    }
}

std::vector<std::pair<juce::String, juce::Component*>> guitarWidgetsInOrder (kgtr::MainPanel& p)
{
    return { { "faceplate", &p.faceplate },
             { "display", &p.display },
             { "resetButton", &p.resetButton },
             { "inputKnob", &p.inputKnob },
             { "hiCutKnob", &p.hiCutKnob },
             { "loCutKnob", &p.loCutKnob },
             { "lowKnob", &p.lowKnob },
             { "lowFreqKnob", &p.lowFreqKnob },
             { "midKnob", &p.midKnob },
             { "midToneKnob", &p.midToneKnob },
             { "highKnob", &p.highKnob },
             { "deHarshKnob", &p.deHarshKnob },
             { "chugKnob", &p.chugKnob },
             { "saturateKnob", &p.saturateKnob },
             { "outputKnob", &p.outputKnob },
             { "limitKnob", &p.limitKnob },
             { "heroKnob", &p.heroKnob },
             { "lowShelfSelector", &p.lowShelfSelector },
             { "highPresSelector", &p.highPresSelector },
             { "satModeSelector", &p.satModeSelector },
             { "oversamplingSelector", &p.oversamplingSelector },
             { "L01", &p.ledStrips[0] },
             { "L02", &p.ledStrips[1] },
             { "L03", &p.ledStrips[2] },
             { "meters", &p.meters } };
}
} // namespace panel_test
