#include "VocalsPanelSupport.h"
#include "tools/host/Signals.h"

namespace panel_test
{
std::vector<std::pair<juce::String, juce::Component*>> widgetsInOrder (kvox::MainPanel& p)
{
    return { { "faceplate", &p.faceplate },
             { "display", &p.display },
             { "resetButton", &p.resetButton },
             { "inputKnob", &p.inputKnob },
             { "loCutKnob", &p.loCutKnob },
             { "hiCutKnob", &p.hiCutKnob },
             { "lowKnob", &p.lowKnob },
             { "lowFreqKnob", &p.lowFreqKnob },
             { "midKnob", &p.midKnob },
             { "midToneKnob", &p.midToneKnob },
             { "highKnob", &p.highKnob },
             { "deEssKnob", &p.deEssKnob },
             { "controlKnob", &p.controlKnob },
             { "saturateKnob", &p.saturateKnob },
             { "outputKnob", &p.outputKnob },
             { "limitKnob", &p.limitKnob },
             { "heroKnob", &p.heroKnob },
             { "lowShelfSelector", &p.lowShelfSelector },
             { "highModeSelector", &p.highModeSelector },
             { "satModeSelector", &p.satModeSelector },
             { "pushModeSelector", &p.pushModeSelector },
             { "oversamplingSelector", &p.oversamplingSelector },
             { "L01", &p.ledStrips[0] },
             { "L02", &p.ledStrips[1] },
             { "L03", &p.ledStrips[2] },
             { "meters", &p.meters } };
}

void playVocalPhrase (KelvoVocalsProcessor& processor, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    const auto phrase = khost::signals::vocalPhrase (rate);
    const int total = juce::jmin (phrase.getNumSamples(), (int) (seconds * rate));
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start + block <= total; start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, phrase, ch, start, block);
        processor.processBlock (buffer, midi);
    }
}
} // namespace panel_test
