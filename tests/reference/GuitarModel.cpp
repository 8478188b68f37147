#include "GuitarModel.h"
#include <cmath>

namespace kelvoref
{
const std::vector<Program>& guitarPrograms()
{
    static const char* const ids[16] = { "hiCut",   "loCut", "low",     "lowFreq",  "lowShelf", "mid",
                                         "midTone", "high",  "highPres", "deHarsh", "chug",     "compress",
                                         "saturate", "satMode", "output", "limit" };
    struct Row
    {
        const char* name;
        float v[16];
    };
    // One row per program, in the order of ids (choices as their index, switches 0/1).
    static const Row rows[8] = {
        { "Default", { 20000, 20, 0, 120, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Rhythm Metal Tight", { 11000, 90, 1.5f, 110, 0, -3, 500, 1.5f, 1, 0.4f, 0.45f, 0.3f, 0.15f, 0, 0, 2 } },
        { "Djent Chug", { 10000, 100, 2, 100, 0, -4, 450, 2, 1, 0.5f, 0.65f, 0.4f, 0.2f, 2, 0, 1.5f } },
        { "Crunch Rock", { 12000, 80, 1, 140, 1, -1.5f, 700, 1, 1, 0.25f, 0.2f, 0.3f, 0.2f, 1, 0, 1.5f } },
        { "Lead Smooth", { 9000, 120, 0, 150, 0, 2.5f, 1100, 1, 0, 0.5f, 0, 0.35f, 0.25f, 1, 0, 1.5f } },
        { "Clean Sparkle", { 18000, 70, -1, 200, 1, -1.5f, 450, 3, 0, 0.15f, 0, 0.3f, 0.1f, 0, 0, 1 } },
        { "Acoustic Polish", { 18000, 80, -2, 200, 1, -2, 350, 2, 0, 0.2f, 0, 0.25f, 0.1f, 0, 0, 1 } },
        { "Wall of Fuzz", { 8000, 90, 2, 120, 1, 1.5f, 900, 0, 0, 0.6f, 0.3f, 0.45f, 0.3f, 2, 0, 1.5f } },
    };
    static const std::vector<Program> programs = [] {
        std::vector<Program> out;
        for (const auto& row : rows)
        {
            Program program { row.name, {} };
            for (int i = 0; i < 16; ++i)
                program.values[ids[i]] = row.v[i];
            out.push_back (program);
        }
        return out;
    }();
    return programs;
}

namespace
{
const DeEsser::Values deHarshValues { 13.0f, 0.6f, 0.6f, 10.0f, 0.002, 0.060 };
const BusCompressor::Values busValues { 0.0005, 0.040, 0.008, 0.120, 40.0f };

// Shape 0 the 8 kHz shelf (TOP), 1 the 3.5 kHz presence bell (PRES).
void designHighBand (Svf& filter, int shape, float gainDb)
{
    if (shape == 1)
        filter.bell (filter.limitHz (3500.0f), gainDb, 0.8f);
    else
        filter.highShelf (filter.limitHz (8000.0f), gainDb);
}
}

GuitarModel::GuitarModel() : StripModel ({ 9.0f, SaturateStage::ThirdCurve::inflate }), eq (120.0f, designHighBand)
{
}

void GuitarModel::prepareTone (double rate)
{
    sampleRate = rate;
    eq.prepare (rate);
    chugFilter.prepare (rate);
    harshFilter.prepare (rate);
    chugFilter.lowPass (std::min (220.0f, (float) (0.45 * rate)), butterworth2);
    harshFilter.bandPass (std::min (3400.0f, (float) (0.45 * rate)), 1.1111112f);
    chugEnvelope[0] = chugEnvelope[1] = 0.0f;
    chugReductionDb = 0.0f;
    deHarsh = {};
    bus = {};
}

void GuitarModel::processTone (juce::AudioBuffer<float>& buffer, const Params& values)
{
    eq.begin (valueOf (values, "input", 0.0f), valueOf (values, "low", 0.0f), valueOf (values, "lowFreq", 120.0f),
              valueOf (values, "lowShelf", 0.0f) > 0.5f, valueOf (values, "mid", 0.0f),
              valueOf (values, "midTone", 1000.0f), valueOf (values, "high", 0.0f),
              valueOf (values, "highPres", 0.0f) > 0.5f ? 1 : 0);
    const float harsh = valueOf (values, "deHarsh", 0.0f), chug = valueOf (values, "chug", 0.0f);
    const float compress = valueOf (values, "compress", 0.0f);

    const float envAttack = onePole (sampleRate, 0.0005), envRelease = onePole (sampleRate, 0.040);
    const float chugAttack = onePole (sampleRate, 0.003), chugRelease = onePole (sampleRate, 0.090);
    deHarsh.begin (deHarshValues, sampleRate, harsh);
    bus.begin (busValues, sampleRate, compress);
    const bool chugOn = chug > activeAbove;
    const float chugThreshold = -8.0f - 16.0f * chug;
    const float chugSlope = 0.5f + 0.25f * chug;

    const int m = std::min (buffer.getNumChannels(), 2);
    const int total = buffer.getNumSamples();
    float chugMax = 0.0f, harshMax = 0.0f, busMax = 0.0f;
    float* ch[2] = { buffer.getWritePointer (0), m > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int start = 0; start < total; start += 16)
    {
        const int len = std::min (16, total - start);
        const float inputGain = eq.chunk (len);

        for (int i = start; i < start + len; ++i)
        {
            float frame[2] {};
            const float chugGain = std::pow (10.0f, -chugReductionDb / 20.0f) - 1.0f;
            for (int c = 0; c < m; ++c)
            {
                float x = eq.process (ch[c][i] * inputGain, c);
                const float band = chugFilter.process (x, c);
                if (chugOn)
                {
                    follow (chugEnvelope[c], std::abs (band), envAttack, envRelease);
                    x = x + band * chugGain;
                }
                x = deHarsh.channelStep (harshFilter, x, c);
                frame[c] = x;
            }

            if (chugOn)
            {
                const float level = std::max (chugEnvelope[0], chugEnvelope[m - 1]);
                const float overDb = 20.0f * std::log10 (std::max (level, 1e-9f)) - chugThreshold;
                follow (chugReductionDb, juce::jlimit (0.0f, 12.0f, chugSlope * overDb), chugAttack, chugRelease);
                chugMax = std::max (chugMax, chugReductionDb);
            }
            else
                chugReductionDb = 0.0f;
            deHarsh.reductionStep (m, harshMax);
            bus.frame (frame, m, busMax);
            for (int c = 0; c < m; ++c)
                ch[c][i] = frame[c];
        }
    }
    reductions = { chugMax, harshMax, busMax };
}
}
