#include "CutStage.h"
#include "Lanes.h"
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

    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = juce::jmin (16, numSamples - start);

        if (loCutHz.isSmoothing() || hiCutHz.isSmoothing())
        {
            loCutHz.skip (len);
            hiCutHz.skip (len);
            update();
        }

        const bool lowCutOn = loCutHz.getCurrentValue() > loCutOffHz;
        const bool highCutOn = hiCutHz.getCurrentValue() < hiCutOffHz;
        if ((! lowCutOn && ! highCutOn) || numChannels == 0)
            continue;

        // Both channels in the lanes of one vector; a mono block runs channel 0 in both lanes.
        float* x0 = block.getChannelPointer (0) + start;
        float* x1 = numChannels > 1 ? block.getChannelPointer (1) + start : x0;
        lanes::SvfPair h1 (hp1), h2 (hp2), l1 (lp1), l2 (lp2);
        for (int i = 0; i < len; ++i)
        {
            auto v = lanes::pair (x0[i], x1[i]);
            if (lowCutOn)
                v = h2.process (h1.process (v));
            if (highCutOn)
                v = l2.process (l1.process (v));
            x1[i] = v[1];
            x0[i] = v[0];
        }
        if (lowCutOn)
        {
            h1.store (hp1, numChannels);
            h2.store (hp2, numChannels);
        }
        if (highCutOn)
        {
            l1.store (lp1, numChannels);
            l2.store (lp2, numChannels);
        }
    }
}
}
