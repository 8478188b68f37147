#include "CutStage.h"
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
        if (! lowCutOn && ! highCutOn)
            continue;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch) + start;
            for (int i = 0; i < len; ++i)
            {
                float v = x[i];
                if (lowCutOn)
                    v = hp2.processSample (hp1.processSample (v, ch), ch);
                if (highCutOn)
                    v = lp2.processSample (lp1.processSample (v, ch), ch);
                x[i] = v;
            }
        }
    }
}
}
