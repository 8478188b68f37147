#include "Compare.h"
#include <cmath>

namespace kelvoref
{
namespace
{
juce::RangedAudioParameter* find (juce::AudioProcessor& processor, const std::string& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->paramID.toStdString() == id)
                return ranged;
    return nullptr;
}
}

void setPlainValues (juce::AudioProcessor& processor, const Params& values)
{
    for (const auto& [id, value] : values)
    {
        auto* p = find (processor, id);
        jassert (p != nullptr);
        if (p != nullptr)
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
}

Params plainValues (juce::AudioProcessor& processor)
{
    Params out;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            out[ranged->paramID.toStdString()] = ranged->convertFrom0to1 (ranged->getValue());
    return out;
}

double differenceRmsDb (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                        const juce::AudioBuffer<float>& input, double rate, int blockSize)
{
    return differenceRmsDb (processor, model, modelValues, input, rate, blockSize, {});
}

double differenceRmsDb (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                        const juce::AudioBuffer<float>& input, double rate, int blockSize,
                        const std::function<void (int)>& beforeBlock)
{
    return compare (processor, model, modelValues, input, rate, blockSize, beforeBlock).differenceDb;
}

Difference compare (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                    const juce::AudioBuffer<float>& input, double rate, int blockSize,
                    const std::function<void (int)>& beforeBlock)
{
    const int channels = input.getNumChannels();
    processor.setPlayConfigDetails (channels, channels, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    model.prepare (rate, blockSize, channels);
    model.setParameters (modelValues);

    juce::AudioBuffer<float> a (channels, blockSize), b (channels, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0, level = 0.0;
    const int total = input.getNumSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);
        const int n = std::min (blockSize, total - start);
        a.setSize (channels, n, false, false, true);
        b.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
        {
            a.copyFrom (ch, 0, input, ch, start, n);
            b.copyFrom (ch, 0, input, ch, start, n);
        }
        processor.processBlock (a, midi);
        model.process (b);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double d = (double) a.getSample (ch, i) - (double) b.getSample (ch, i);
                sum += d * d;
                level += juce::square ((double) b.getSample (ch, i));
            }
    }
    const auto db = [count = std::max (1, total * channels)] (double sumOfSquares)
    {
        const double rms = std::sqrt (sumOfSquares / count);
        return rms > 0.0 ? 20.0 * std::log10 (rms) : -400.0;
    };
    return { db (sum), db (level) };
}
}
