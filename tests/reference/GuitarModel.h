#pragma once
#include "StripStages.h"

// KELVO GUITAR written a second time from its description: cut filters, input gain, three-band EQ with
// switchable low and high shapes, chug control (low-band compressor), de-harsh, bus compressor, oversampled
// saturation (TAPE, TUBE, INFLATE), output gain and look-ahead limiter.
namespace kelvoref
{
// The eight factory programs: name and the 16 values each sets (input and oversampling are never part of one).
const std::vector<Program>& guitarPrograms();

class GuitarModel : public StripModel
{
public:
    GuitarModel();

    // The last block's largest chug, de-harsh and bus reductions, dB.
    std::array<float, 3> reductions {};

private:
    void prepareTone (double sampleRate) override;
    void processTone (juce::AudioBuffer<float>& buffer, const Params& values) override;

    double sampleRate = 44100.0;
    ThreeBandEq eq;
    Svf chugFilter, harshFilter;
    float chugEnvelope[2] {}, chugReductionDb = 0.0f;
    DeEsser deHarsh;
    BusCompressor bus;
};
}
