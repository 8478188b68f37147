#include "CutStage.h"
#include "SvfQuad.h"
#include "ValueText.h"

namespace kbass
{
void CutStage::prepare (double rate) noexcept
{
    for (auto* f : { &hp1, &hp2, &lp1, &lp2 })
        f->prepare (rate);
    resetSmoother (loCutHz, rate);
    resetSmoother (hiCutHz, rate);
    firstBlock = true;
}

void CutStage::update() noexcept
{
    const float lo = loCutHz.getCurrentValue();
    const float hi = hiCutHz.getCurrentValue();
    hp1.setHighPass (hp1.clampHz (lo), Svf::butterworth4a);
    hp2.setHighPass (hp2.clampHz (lo), Svf::butterworth4b);
    lp1.setLowPass (lp1.clampHz (hi), Svf::butterworth4a);
    lp2.setLowPass (lp2.clampHz (hi), Svf::butterworth4b);
}

void CutStage::process (const juce::dsp::AudioBlock<float>& block, float loCut, float hiCut) noexcept
{
    retarget (loCutHz, loCut, firstBlock);
    retarget (hiCutHz, hiCut, firstBlock);
    if (firstBlock)
    {
        firstBlock = false;
        update();
    }

    const int numSamples = (int) block.getNumSamples();
    const int numChannels = juce::jmin ((int) block.getNumChannels(), 2);

    // Both channels in the lanes of one vector; a mono block runs channel 0 in both lanes. While the frequencies
    // move, the coefficients follow every 16 samples; at rest the whole block is one run.
    float* x0 = numChannels > 0 ? block.getChannelPointer (0) : nullptr;
    float* x1 = numChannels > 1 ? block.getChannelPointer (1) : x0;
    const bool moving = loCutHz.isSmoothing() || hiCutHz.isSmoothing();
    const int chunk = moving ? 16 : juce::jmax (1, numSamples);
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int len = juce::jmin (chunk, numSamples - start);

        if (loCutHz.isSmoothing() || hiCutHz.isSmoothing())
        {
            loCutHz.skip (len);
            hiCutHz.skip (len);
            update();
        }

        Svf* filters[4];
        int count = 0;
        if (loCutHz.getCurrentValue() > loCutOffHz)
        {
            filters[count++] = &hp1;
            filters[count++] = &hp2;
        }
        if (hiCutHz.getCurrentValue() < hiCutOffHz)
        {
            filters[count++] = &lp1;
            filters[count++] = &lp2;
        }
        if (numChannels > 0)
            lanes::staggeredSeries (x0 + start, x1 + start, len, filters, count, numChannels);
    }
}
}
