#pragma once
#include "ReferenceModel.h"
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// KELVO DRUMS written a second time: polarity, cuts, mid bell, Tail, Tame and the Slam compressor at the host rate,
// then drive and soft clip inside an equiripple-FIR oversampler, hard clip and output gain.
namespace kelvoref
{
// Time constants in seconds that a drum type gives the compressor (Slam off) and the Tail's slow envelope.
struct DrumTiming
{
    double compAttack, tailRelease, compRelease;
};

// The eight drum starting points, KICK to BUS: `drum` set to the drum's index and its column of 13 values.
// Oversampling and phase are never part of a starting point.
const std::vector<Program>& drumPrograms();

// Timings for a raw `drum` value: truncated toward zero, 0..6 read the table, anything else the bus values.
DrumTiming drumTiming (float drumRaw);

// Every parameter at the value the layout declares (before the constructor's KICK load).
Params drumsLayoutDefaults();

class DrumsModel : public Model
{
public:
    DrumsModel();
    ~DrumsModel() override;

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void setParameters (const Params& values) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    int latencySamples() const override { return latency; }

private:
    // One filter section for two channels: 0 low-pass, 1 high-pass, 2 bell; cutoffs clamped to 10 Hz .. 0.49 fs.
    struct Svf
    {
        double sampleRate = 44100.0;
        int type = 0;
        float k = 1.4142f;
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float bellGain = 0.0f;
        float ic1eq[2] {}, ic2eq[2] {};

        // bellA is 10^(dB/40), read only by the bell.
        void update (int newType, float damping, float cutoffHz, float bellA = 1.0f);
        float processSample (float x, int ch);
        void clear();
    };

    // Parameter values read once at the start of a block, as the processor's raw values.
    struct Block
    {
        float drum, lowCut, highCut, mid, midFreq, tight, tightFreq, smooth, smoothFreq, comp, slam, drive, clip,
            output, oversampling, phase;
    };

    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n);
    void applyOversampling (float raw);
    void prepareTone();
    void processTone (juce::dsp::AudioBlock<float> block, int channels, const Block& p);
    void rerateSaturation (double rate);
    void processSaturation (juce::dsp::AudioBlock<float> block, float drive, float clip);

    Params values;
    double sampleRate = 44100.0;
    int maxBlock = 0;
    int outChannels = 2;
    int latency = 0;

    // Tone stage at the host rate.
    int toneChannels = 2;
    bool toneFirstBlock = true, refreshCoefficients = true;
    Svf hp1, hp2, lp1, lp2, midEq, tailSplit, tameSplit;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lowCutHz { 20.0f }, highCutHz { 22000.0f },
        midFreqHz { 800.0f }, tightFreqHz { 100.0f }, smoothFreqHz { 6000.0f };
    juce::SmoothedValue<float> midGainDb { 0.0f }, tightAmount { 0.0f }, smoothAmount { 0.0f };
    float fastEnvelope[2] {}, slowEnvelope[2] {}, tameEnvelope[2] {};
    float detectorDb = -120.0f, reductionDb = 0.0f, inPower = 0.0f, outPower = 0.0f, makeup = 1.0f;

    // Drive and clip at the oversampled rate.
    juce::SmoothedValue<float> driveAmount, clipAmount;
    bool satFirstBlock = true;
    float dcR = 1.0f;               // pole of the 5 Hz blocker on the drive curve's wet value
    std::vector<float> dcX1, dcY1;  // its input and output one sample back, per channel

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> oversamplers;
    int oversamplingIndex = -1;
    juce::SmoothedValue<float> outputGain;
};
}
