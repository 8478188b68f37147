#pragma once
#include "StripStages.h"

// KELVO VOCALS written a second time from its description: cut filters, input gain, three-band EQ, de-esser,
// leveller (CONTROL), parallel compressor (PUSH), oversampled saturation, output gain and look-ahead limiter.
namespace kelvoref
{
// The eight factory programs: name and the 17 values each sets (input and oversampling are never part of one).
const std::vector<Program>& vocalsPrograms();

class VocalsModel : public StripModel
{
public:
    VocalsModel();

    // The last block's largest de-esser, leveller and PUSH reductions, dB.
    std::array<float, 3> reductions {};

private:
    void prepareTone (double sampleRate) override;
    void processTone (juce::AudioBuffer<float>& buffer, const Params& values) override;

    struct Leveller
    {
        float reductionDb = 0.0f, meanSquare = 0.0f;
        AutoMakeup makeup;
    };

    struct ParallelCompressor
    {
        float detectorDb = -120.0f, reductionDb = 0.0f, blendPower = 0.0f, trim = 1.0f;
        AutoMakeup makeup;
    };

    double sampleRate = 44100.0;
    ThreeBandEq eq;
    Svf deEssFilter;
    LinearSmoother pushAmount;
    DeEsser deEsser;
    Leveller leveller;
    ParallelCompressor parallelComp;
};
}
