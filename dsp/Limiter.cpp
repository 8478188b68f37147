#include "Limiter.h"

namespace kbass
{
int Limiter::lookaheadFor (double rate) noexcept
{
    return juce::jmax (1, (int) std::round (lookaheadSeconds * rate));
}

void Limiter::prepare (double rate, int channels)
{
    sampleRate = rate;
    lookahead = lookaheadFor (rate);
    numChannels = juce::jlimit (1, 2, channels);
    const size_t ringSize = (size_t) lookahead + 1;
    delay[0].assign (ringSize, 0.0f);
    delay[1].assign (ringSize, 0.0f);
    gainNeed.assign (ringSize, 1.0f);
    writePos = 0;
    gain = 1.0f;
    attackCoef = (float) std::exp (-1.0 / (lookahead / 3.0));
    releaseCoef = (float) std::exp (-1.0 / (releaseSeconds * rate));
}

void OutputStage::prepare (double rate, int outputChannels)
{
    limiter.prepare (rate, outputChannels);
    resetSmoother (outputGain, rate);
    resetSmoother (limitDrive, rate);
    outputFirstBlock = true;
}

OutputStage::Result OutputStage::process (const juce::dsp::AudioBlock<float>& block, float outputDb, float limitDb) noexcept
{
    const float outputTarget = std::pow (10.0f, 0.05f * outputDb);
    const float driveTarget = std::pow (10.0f, 0.05f * limitDb);
    retarget (outputGain, outputTarget, outputFirstBlock);
    retarget (limitDrive, driveTarget, outputFirstBlock);
    outputFirstBlock = false;

    auto& L = limiter;
    const int nc = juce::jmin ((int) block.getNumChannels(), L.numChannels);
    const int numSamples = (int) block.getNumSamples();
    const int ringSize = L.lookahead + 1;
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };
    float peaks[2] = { 0.0f, 0.0f };
    Result result;

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = outputGain.getNextValue() * limitDrive.getNextValue();

        float peak = 0.0f;
        for (int ch = 0; ch < nc; ++ch)
        {
            const float w = d * channel[ch][i];
            L.delay[ch][(size_t) L.writePos] = w;
            peak = std::fmax (peak, std::abs (w));
        }

        L.gainNeed[(size_t) L.writePos] = peak > Limiter::ceiling ? Limiter::ceiling / peak : 1.0f;

        // The needs are never NaN, so a plain comparison gives the same minimum and lets the scan vectorise.
        float lowest = 1.0f;
        for (float need : L.gainNeed)
            lowest = need < lowest ? need : lowest;

        const float coef = lowest < L.gain ? L.attackCoef : L.releaseCoef;
        L.gain = lowest + coef * (L.gain - lowest);

        L.writePos = (L.writePos + 1) % ringSize;

        for (int ch = 0; ch < nc; ++ch)
        {
            const float out = juce::jlimit (-Limiter::ceiling, Limiter::ceiling, L.delay[ch][(size_t) L.writePos] * L.gain);
            channel[ch][i] = out;
            peaks[ch] = std::fmax (peaks[ch], std::abs (out));
        }

        result.reductionDb = std::fmax (result.reductionDb, -gainToDb (L.gain));
    }

    result.peakLeft = peaks[0];
    result.peakRight = nc > 1 ? peaks[1] : peaks[0];
    return result;
}
}
