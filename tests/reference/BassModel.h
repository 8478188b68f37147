#pragma once
#include "ReferenceModel.h"

#include <memory>
#include <vector>

namespace kelvoref
{
// KELVO BASS written again from its description: fourth-order cuts, the amp model inside its oversampler, EQ and
// dynamics, saturation inside its own oversampler, output gain and the look-ahead limiter, with a 5 Hz DC blocker on
// the wet path of both shapers. Values are plain (Params); `oversampling` is the choice index, 0 = 1X .. 3 = 8X.
// Until the first prepare the model holds the layout defaults; it must be prepared before it processes.
class BassModel final : public Model
{
public:
    BassModel();
    ~BassModel() override;

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void setParameters (const Params& values) override;
    void process (juce::AudioBuffer<float>& buffer) override;

    // Look-ahead plus both oversamplers' whole-sample latencies, for the choice applied by the last prepare or block.
    int latencySamples() const override;

private:
    struct Chain;
    std::unique_ptr<Chain> chain;
};

// The eight factory programs, index 0 first: every parameter but `oversampling`, which programs leave alone.
const std::vector<Program>& bassPrograms();
}
