#include "ToneStage.h"
#include "dsp/Lanes.h"

namespace kvox
{
using kbass::DeEsser;

const DeEsser::Values ToneStage::deEssValues { DeEsser::Split::highPass, 5500.0f, Svf::butterworth2, 0.0005, 0.050,
                                               10.0f, 0.6f, 0.8f, 12.0f };
const kbass::Leveller::Values ToneStage::levellerValues { 0.010, -10.0f, -18.0f, 2.0f, 1.5f, 10.0f, 0.015, 0.250,
                                                          { 0.4, 0.3, 16.0f, 1.0e-7f } };
const kbass::ParallelCompressor::Values ToneStage::pushValues {
    { { -24.0f, 4.0f, 0.020, 0.300 },   // SMOOTH
      { -26.0f, 6.0f, 0.010, 0.100 },   // PUNCH
      { -30.0f, 20.0f, 0.0005, 0.050 } }, // AGGRO
    0.0001, 0.030, { 0.4, 0.3, 40.0f, 1.0e-7f }, 0.1f, 1.0f, 0.4, 0.3
};

void ToneStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    for (auto* f : { &lowEq, &midEq, &highEq })
        f->prepare (rate);
    for (auto* s : { &lowGainDb, &midGainDb, &highGainDb, &inputGainDb, &pushAmount })
        kbass::resetSmoother (*s, rate);
    for (auto* s : { &lowFreqHz, &midToneHz })
        kbass::resetSmoother (*s, rate);

    deEsser.prepare (rate);
    leveller.reset();
    parallelComp.reset();
    firstBlock = true;
}

void ToneStage::updateEq() noexcept
{
    const float low = lowGainDb.getCurrentValue();
    if (lastLowShelf)
        lowEq.setLowShelf (lowEq.clampHz (lowFreqHz.getCurrentValue()), low);
    else
        lowEq.setBell (lowEq.clampHz (lowFreqHz.getCurrentValue()), 1.0f, low);

    midEq.setBell (midEq.clampHz (midToneHz.getCurrentValue()), 0.9f, midGainDb.getCurrentValue());

    const float high = highGainDb.getCurrentValue();
    switch (lastHighMode)
    {
        case 1:  highEq.setBell (highEq.limitHz (4500.0f), 0.9f, high); break;        // PRESENCE
        case 2:  highEq.setHighShelf (highEq.limitHz (4000.0f), high); break;         // BRIGHT
        default: highEq.setHighShelf (highEq.limitHz (10000.0f), high); break;        // AIR
    }
}

ToneStage::Reductions ToneStage::process (const juce::dsp::AudioBlock<float>& block, const Controls& c) noexcept
{
    const bool jump = firstBlock;
    if (jump)
    {
        firstBlock = false;
        coeffsDirty = true;
    }
    if (c.lowShelf != lastLowShelf || c.highMode != lastHighMode)
    {
        lastLowShelf = c.lowShelf;
        lastHighMode = c.highMode;
        coeffsDirty = true;
    }

    kbass::retarget (lowGainDb, c.low, jump);
    kbass::retarget (midGainDb, c.mid, jump);
    kbass::retarget (highGainDb, c.high, jump);
    kbass::retarget (inputGainDb, c.input, jump);
    kbass::retarget (pushAmount, c.push, jump);
    kbass::retarget (lowFreqHz, c.lowFreq, jump);
    kbass::retarget (midToneHz, c.midTone, jump);

    deEsser.beginBlock (sampleRate, c.deEss);
    leveller.beginBlock (sampleRate, c.control);
    // The parallel path fades out over its ramp after PUSH goes to 0 before its state is cleared.
    parallelComp.beginBlock (sampleRate, c.pushMode, kbass::isOn (c.push) || pushAmount.isSmoothing());

    const int nc = juce::jmin ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };

    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = juce::jmin (16, numSamples - start);

        const bool ramping = kbass::skipAll (len, lowGainDb, midGainDb, highGainDb, inputGainDb, lowFreqHz, midToneHz);
        if (coeffsDirty || ramping)
        {
            updateEq();
            coeffsDirty = false;
        }

        const float inputGain = std::pow (10.0f, inputGainDb.getCurrentValue() / 20.0f);
        pushAmount.skip (len);
        const float p = pushAmount.getCurrentValue();

        const bool lowOn = std::abs (lowGainDb.getCurrentValue()) > 0.01f;
        const bool midOn = std::abs (midGainDb.getCurrentValue()) > 0.01f;
        const bool highOn = std::abs (highGainDb.getCurrentValue()) > 0.01f;

        if (nc == 0)
            continue;

        kbass::Svf* const eq[] = { &lowEq, &midEq, &highEq };
        kbass::lanes::filterSeries (channel, nc, start, len, inputGain, eq, { lowOn, midOn, highOn });
        deEsser.processBlock (channel, nc, start, len);
        float powers[16];
        leveller.processBlock (channel, nc, start, len, powers);
        parallelComp.processBlock (channel, nc, start, len, powers, p);
    }

    return { deEsser.meterDb, leveller.meterDb, parallelComp.meterDb };
}
}
