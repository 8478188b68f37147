#pragma once
#include "Dsp.h"
#include "Svf.h"
#include <juce_dsp/juce_dsp.h>

// Fourth-order Butterworth low cut (high-pass) and high cut (low-pass) on channels 0 and 1, in Hz.
// A cut at its end of travel is left out of the signal path, its filter states frozen.
namespace kbass
{
struct CutStage
{
    Svf hp1, hp2, lp1, lp2;
    MultiplicativeSmoother loCutHz { 20.0f };
    MultiplicativeSmoother hiCutHz { 20000.0f };
    bool firstBlock = true;

    void prepare (double rate) noexcept;
    void update() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block, float loCut, float hiCut) noexcept;
};
}
