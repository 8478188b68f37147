#include "ToneStage.h"
#include "dsp/SvfQuad.h"

namespace kbass
{
const BandCompressor::Values ToneStage::lowBandValues { 0.002, 0.060, -6.0f, -24.0f, 0.75f, 0.012, 0.160 };
const BandCompressor::Values ToneStage::lowMidBandValues { 0.002, 0.060, -14.0f, -26.0f, 0.75f, 0.012, 0.160 };
const Enhancer::Values ToneStage::enhancerValues { 0.005, 0.080 };
const BusCompressor::Values ToneStage::busValues { 0.0005, 0.040, 0.0f, -30.0f, 2.0f, 4.0f, 6.0f, 0.010, 0.130, { 0.4, 0.3, 40.0f, 1.0e-7f } };

void ToneStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    for (auto* f : { &lowEq, &lowMidEq, &midEq, &brightEq, &lowComp.filter, &lowMidComp.filter,
                     &enhancer.source, &enhancer.highPass, &enhancer.lowPass })
        f->prepare (rate);

    for (auto* s : { &lowGainDb, &lowMidGainDb, &midGainDb, &brightGainDb, &enhanceAmount })
        resetSmoother (*s, rate);
    for (auto* s : { &lowMidFreqHz, &midToneHz, &lowFreqHz })
        resetSmoother (*s, rate);

    enhancer.source.setLowPass (enhancer.source.limitHz (110.0f), Svf::butterworth2);
    enhancer.highPass.setHighPass (enhancer.highPass.limitHz (140.0f), Svf::butterworth2);
    enhancer.lowPass.setLowPass (enhancer.lowPass.limitHz (1200.0f), Svf::butterworth2);
    lowComp.filter.setLowPass (lowComp.filter.limitHz (150.0f), Svf::butterworth2);

    lowComp.reset();
    lowMidComp.reset();
    enhancer.reset();
    bus.reset();
    firstBlock = true;
}

void ToneStage::updateEq() noexcept
{
    lowEq.setLowShelf (lowEq.clampHz (lowFreqHz.getCurrentValue()), lowGainDb.getCurrentValue());
    lowMidEq.setBell (lowMidEq.clampHz (lowMidFreqHz.getCurrentValue()), 1.0f, lowMidGainDb.getCurrentValue());
    midEq.setBell (midEq.clampHz (midToneHz.getCurrentValue()), 0.9f, midGainDb.getCurrentValue());
    brightEq.setHighShelf (brightEq.limitHz (brightHz), brightGainDb.getCurrentValue());
    lowMidComp.filter.setBandPass (lowMidComp.filter.clampHz (lowMidFreqHz.getCurrentValue()), 0.8333333f);
}

ToneStage::Reductions ToneStage::process (const juce::dsp::AudioBlock<float>& block, const Settings& s) noexcept
{
    const bool jump = firstBlock;
    retarget (lowGainDb, s.low, jump);
    retarget (lowMidGainDb, s.lowMid, jump);
    retarget (midGainDb, s.mid, jump);
    retarget (brightGainDb, s.bright ? brightDb : 0.0f, jump);
    retarget (enhanceAmount, s.enhance, jump);
    retarget (lowMidFreqHz, s.lowMidFreq, jump);
    retarget (lowFreqHz, s.lowFreq, jump);
    retarget (midToneHz, s.midTone, jump);
    if (jump)
    {
        firstBlock = false;
        coeffsDirty = true;
    }

    lowComp.beginBlock (sampleRate, s.lowComp);
    lowMidComp.beginBlock (sampleRate, s.lowMidComp);
    enhancer.beginBlock (sampleRate);
    bus.beginBlock (sampleRate, s.compress);

    const int nc = juce::jmin ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };

    // The EQ sections that are on, in their order, over frames start .. start + len.
    auto equalise = [&] (int start, int len) {
        Svf* eq[4];
        int count = 0;
        if (std::abs (lowGainDb.getCurrentValue()) > 0.01f)
            eq[count++] = &lowEq;
        if (std::abs (lowMidGainDb.getCurrentValue()) > 0.01f)
            eq[count++] = &lowMidEq;
        if (std::abs (midGainDb.getCurrentValue()) > 0.01f)
            eq[count++] = &midEq;
        if (brightGainDb.getCurrentValue() > 0.001f)
            eq[count++] = &brightEq;
        if (nc > 0)
            lanes::staggeredSeries (channel[0] + start, (nc > 1 ? channel[1] : channel[0]) + start, len, eq, count, nc);
    };

    // The band compressors and the enhancer at amount e over frames start .. start + len.
    auto dynamics = [&] (int start, int len, float e) {
        BandCompressor::processSeries (lowComp, lowMidComp, channel, nc, start, len);
        enhancer.processBlock (channel, nc, start, len, e);
    };

    // While the EQ rests its coefficients hold for the whole block, which is then one run of the EQ ahead of the
    // dynamics; a moving EQ goes 16 frames at a time, its coefficients following.
    const bool eqResting = ! (lowGainDb.isSmoothing() || lowMidGainDb.isSmoothing() || midGainDb.isSmoothing()
                              || brightGainDb.isSmoothing() || lowMidFreqHz.isSmoothing() || midToneHz.isSmoothing()
                              || lowFreqHz.isSmoothing());
    if (eqResting)
    {
        if (coeffsDirty)
        {
            updateEq();
            coeffsDirty = false;
        }
        equalise (0, numSamples);
    }

    // The dynamics go 16 frames at a time while the enhancer's amount moves, and over the whole block while it
    // rests: the EQ sections have all run by then, and how a block is split changes none of the dynamics.
    const bool enhanceResting = ! enhanceAmount.isSmoothing();
    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = juce::jmin (16, numSamples - start);

        const bool ramping = skipAll (len, lowGainDb, lowMidGainDb, midGainDb, brightGainDb, lowMidFreqHz, midToneHz, lowFreqHz);
        if (coeffsDirty || ramping)
        {
            updateEq();
            coeffsDirty = false;
        }
        if (! eqResting)
            equalise (start, len);

        if (! enhanceResting)
        {
            enhanceAmount.skip (len);
            dynamics (start, len, enhanceAmount.getCurrentValue());
        }
    }
    if (enhanceResting)
        dynamics (0, numSamples, enhanceAmount.getCurrentValue());
    // Last in the chain, so the whole block at once however the rest went.
    bus.processBlock (channel, nc, 0, numSamples);

    lowComp.endBlock();
    lowMidComp.endBlock();
    return { lowComp.meterDb, lowMidComp.meterDb, bus.meterDb };
}
}
