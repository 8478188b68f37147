#include "ToneStage.h"
#include "dsp/Lanes.h"

namespace kgtr
{
// Chug: threshold -8 - 16 x chug dB, slope 0.5 + 0.25 x chug, target at most 12 dB, reduced once per frame.
const kbass::BandCompressor::Values ToneStage::chugValues { 0.0005, 0.040, -8.0f, -16.0f, 0.5f, 0.003, 0.090, 0.25f, 12.0f, true };
// De-harsh: target (band dB - full dB + 13) x (0.6 + 0.6 x deHarsh), at most 10 x deHarsh dB.
const kbass::DeEsser::Values ToneStage::deHarshValues { kbass::DeEsser::Split::bandPass, 3400.0f, 1.1111112f, 0.002, 0.060,
                                                        13.0f, 0.6f, 0.6f, 10.0f };
const kbass::BusCompressor::Values ToneStage::busValues { 0.0005, 0.040, 0.0f, -30.0f, 2.0f, 4.0f, 6.0f, 0.008, 0.120, { 0.4, 0.3, 40.0f, 1.0e-7f } };

void ToneStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    for (auto* f : { &lowEq, &midEq, &highEq, &chug.filter })
        f->prepare (rate);

    for (auto* s : { &lowGainDb, &midGainDb, &highGainDb, &inputGainDb })
        kbass::resetSmoother (*s, rate);
    for (auto* s : { &lowFreqHz, &midToneHz })
        kbass::resetSmoother (*s, rate);

    chug.filter.setLowPass (chug.filter.limitHz (chugHz), Svf::butterworth2);

    deHarsh.prepare (rate);
    chug.reset();
    bus.reset();
    firstBlock = true;
}

void ToneStage::updateEq() noexcept
{
    const float low = lowGainDb.getCurrentValue();
    const float lowHz = lowEq.clampHz (lowFreqHz.getCurrentValue());
    if (lastLowShelf)
        lowEq.setLowShelf (lowHz, low);
    else
        lowEq.setBell (lowHz, 1.0f, low);

    midEq.setBell (midEq.clampHz (midToneHz.getCurrentValue()), 0.9f, midGainDb.getCurrentValue());

    if (lastHighPres)
        highEq.setBell (highEq.limitHz (presenceHz), 0.8f, highGainDb.getCurrentValue());
    else
        highEq.setHighShelf (highEq.limitHz (highShelfHz), highGainDb.getCurrentValue());
}

ToneStage::Reductions ToneStage::process (const juce::dsp::AudioBlock<float>& block, const Settings& s) noexcept
{
    const bool jump = firstBlock;
    if (jump)
    {
        firstBlock = false;
        coeffsDirty = true;
    }
    if (s.lowShelf != lastLowShelf || s.highPres != lastHighPres)
    {
        lastLowShelf = s.lowShelf;
        lastHighPres = s.highPres;
        coeffsDirty = true;
    }
    kbass::retarget (lowGainDb, s.low, jump);
    kbass::retarget (midGainDb, s.mid, jump);
    kbass::retarget (highGainDb, s.high, jump);
    kbass::retarget (inputGainDb, s.input, jump);
    kbass::retarget (lowFreqHz, s.lowFreq, jump);
    kbass::retarget (midToneHz, s.midTone, jump);

    chug.beginBlock (sampleRate, s.chug);
    deHarsh.beginBlock (sampleRate, s.deHarsh);
    bus.beginBlock (sampleRate, s.compress);

    const int nc = juce::jmin ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };

    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = juce::jmin (16, numSamples - start);

        const bool ramping = kbass::skipAll (len, lowGainDb, midGainDb, highGainDb, inputGainDb, lowFreqHz, midToneHz);
        if (coeffsDirty || ramping)
        {
            coeffsDirty = false;
            updateEq();
        }

        const float inputGain = std::pow (10.0f, inputGainDb.getCurrentValue() / 20.0f);
        const bool lowOn = std::abs (lowGainDb.getCurrentValue()) > 0.01f;
        const bool midOn = std::abs (midGainDb.getCurrentValue()) > 0.01f;
        const bool highOn = std::abs (highGainDb.getCurrentValue()) > 0.01f;

        kbass::Svf* const eq[] = { &lowEq, &midEq, &highEq };
        kbass::lanes::filterSeries (channel, nc, start, len, inputGain, eq, { lowOn, midOn, highOn });
        chug.processBlock (channel, nc, start, len);
        deHarsh.processBlock (channel, nc, start, len);
    }
    // Last in the chain, so the whole block at once: its followers run side by side over long runs.
    bus.processBlock (channel, nc, 0, numSamples);

    chug.endBlock();
    return { chug.meterDb, deHarsh.meterDb, bus.meterDb };
}
}
