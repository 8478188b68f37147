#include "VocalsModel.h"
#include <cmath>

namespace kelvoref
{
const std::vector<Program>& vocalsPrograms()
{
    // One row per parameter, one column per program (choices as their index, switches 0/1).
    struct Row
    {
        const char* id;
        float v[8];
    };
    static const char* const names[8] = { "Default",        "Pop Lead",      "Rock Scream",  "Rap Upfront",
                                          "Soft Ballad",    "Backing Vocals", "Podcast Voice", "Radio Lo-Fi" };
    static const Row rows[] = {
        { "loCut", { 20, 90, 110, 80, 80, 150, 80, 400 } },
        { "hiCut", { 20000, 20000, 16000, 18000, 20000, 14000, 16000, 5000 } },
        { "low", { 0, -1.5f, -2, 1.5f, 1, -3, 1, 0 } },
        { "lowFreq", { 200, 250, 300, 150, 180, 250, 150, 200 } },
        { "lowShelf", { 0, 0, 0, 1, 1, 1, 1, 0 } },
        { "mid", { 0, -1, 2, -2, -1.5f, -2, -2, 5 } },
        { "midTone", { 1000, 450, 1500, 400, 350, 500, 350, 1200 } },
        { "high", { 0, 3, 2, 2.5f, 2, 1.5f, 1.5f, 0 } },
        { "highMode", { 0, 0, 1, 2, 0, 0, 1, 1 } },
        { "deEss", { 0, 0.45f, 0.5f, 0.4f, 0.35f, 0.55f, 0.4f, 0.2f } },
        { "control", { 0, 0.45f, 0.55f, 0.55f, 0.4f, 0.55f, 0.6f, 0.5f } },
        { "push", { 0, 0.3f, 0.45f, 0.4f, 0.15f, 0.2f, 0.25f, 0.5f } },
        { "pushMode", { 0, 0, 2, 1, 0, 0, 0, 2 } },
        { "saturate", { 0, 0.15f, 0.3f, 0.2f, 0.1f, 0.1f, 0.05f, 0.45f } },
        { "satMode", { 0, 1, 2, 0, 1, 0, 0, 2 } },
        { "output", { 0, 0, 0, 0, 0, -3, 0, 0 } },
        { "limit", { 0, 2, 2.5f, 3, 1, 1, 3, 2 } },
    };
    static const std::vector<Program> programs = [] {
        std::vector<Program> out;
        for (int p = 0; p < 8; ++p)
        {
            Program program { names[p], {} };
            for (const auto& row : rows)
                program.values[row.id] = row.v[p];
            out.push_back (program);
        }
        return out;
    }();
    return programs;
}

namespace
{
const DeEsser::Values deEssValues { 10.0f, 0.6f, 0.8f, 12.0f, 0.0005, 0.050 };

struct PushMode
{
    float thresholdDb, ratio;
    double attack, release;
};

PushMode pushModeOf (int index)
{
    if (index == 1)
        return { -26.0f, 6.0f, 0.010, 0.100 };
    if (index == 2)
        return { -30.0f, 20.0f, 0.0005, 0.050 };
    return { -24.0f, 4.0f, 0.020, 0.300 };
}

// AIR (and any other index) a 10 kHz shelf, PRESENCE a 4.5 kHz bell, BRIGHT a 4 kHz shelf.
void designHighBand (Svf& filter, int mode, float gainDb)
{
    if (mode == 1)
        filter.bell (filter.limitHz (4500.0f), gainDb, 0.9f);
    else if (mode == 2)
        filter.highShelf (filter.limitHz (4000.0f), gainDb);
    else
        filter.highShelf (filter.limitHz (10000.0f), gainDb);
}
}

VocalsModel::VocalsModel()
    : StripModel ({ 9.0f, SaturateStage::ThirdCurve::clippedCubic }), eq (200.0f, designHighBand)
{
}

void VocalsModel::prepareTone (double rate)
{
    sampleRate = rate;
    eq.prepare (rate);
    deEssFilter.prepare (rate);
    pushAmount.reset (rate, 0.03);
    deEssFilter.highPass (std::min (5500.0f, (float) (0.45 * rate)), butterworth2);
    deEsser = {};
    leveller = {};
    parallelComp = {};
}

void VocalsModel::processTone (juce::AudioBuffer<float>& buffer, const Params& values)
{
    const float push = valueOf (values, "push", 0.0f);
    if (eq.firstBlock)
        pushAmount.setCurrentAndTargetValue (push);
    eq.begin (valueOf (values, "input", 0.0f), valueOf (values, "low", 0.0f), valueOf (values, "lowFreq", 200.0f),
              valueOf (values, "lowShelf", 0.0f) > 0.5f, valueOf (values, "mid", 0.0f),
              valueOf (values, "midTone", 1000.0f), valueOf (values, "high", 0.0f),
              (int) valueOf (values, "highMode", 0.0f));
    pushAmount.setTargetValue (push);
    const float deEss = valueOf (values, "deEss", 0.0f), control = valueOf (values, "control", 0.0f);
    const int pushMode = (int) valueOf (values, "pushMode", 0.0f);

    deEsser.begin (deEssValues, sampleRate, deEss);
    const float lev10 = onePole (sampleRate, 0.010), lev15 = onePole (sampleRate, 0.015),
                lev250 = onePole (sampleRate, 0.250);
    const PushMode mode = pushModeOf (pushMode);
    const float det01 = onePole (sampleRate, 0.0001), det30 = onePole (sampleRate, 0.030);
    const float pushAttack = onePole (sampleRate, mode.attack), pushRelease = onePole (sampleRate, mode.release);
    const float power400 = onePole (sampleRate, 0.4), makeup300 = onePole (sampleRate, 0.3);

    const bool pushActive = push > activeAbove || pushAmount.isSmoothing();
    const bool levellerActive = control > activeAbove;
    const float levThreshold = -10.0f - 18.0f * control;
    const float levSlope = 1.0f - 1.0f / (2.0f + 1.5f * control);
    const float pushSlope = 1.0f - 1.0f / mode.ratio;

    const int n = std::min (buffer.getNumChannels(), 2);
    const int total = buffer.getNumSamples();
    float deEssMax = 0.0f, levellerMax = 0.0f, pushMax = 0.0f;
    float* ch[2] = { buffer.getWritePointer (0), n > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int start = 0; start < total; start += 16)
    {
        const int len = std::min (16, total - start);
        const float inputGain = eq.chunk (len);
        if (pushAmount.isSmoothing())
            pushAmount.skip (len);
        const float p = pushAmount.getCurrentValue();

        for (int i = start; i < start + len; ++i)
        {
            float y[2] {};
            for (int c = 0; c < n; ++c)
            {
                const float x = deEsser.channelStep (deEssFilter, eq.process (ch[c][i] * inputGain, c), c);
                ch[c][i] = y[c] = x;
            }
            deEsser.reductionStep (n, deEssMax);

            float power = (y[0] * y[0] + y[1] * y[1]) / (float) n;
            if (! levellerActive)
                leveller = {};
            else
            {
                follow (leveller.meanSquare, power, lev10);
                const float over = 10.0f * std::log10 (leveller.meanSquare + 1e-12f) - levThreshold;
                float target = 0.0f;
                if (over > 5.0f)
                    target = levSlope * over;
                else if (over > -5.0f)
                    target = levSlope * (over + 5.0f) * (over + 5.0f) / 20.0f;
                follow (leveller.reductionDb, target, lev15, lev250);
                const float g = std::pow (10.0f, -leveller.reductionDb / 20.0f);
                const float gain = g * leveller.makeup.step (power, g, 16.0f, power400, makeup300);
                for (int c = 0; c < n; ++c)
                    ch[c][i] *= gain;
                power *= gain * gain;
                levellerMax = std::max (levellerMax, leveller.reductionDb);
            }

            if (! pushActive)
                parallelComp = {};
            else
            {
                auto& pc = parallelComp;
                follow (pc.detectorDb, 20.0f * std::log10 (std::max (std::sqrt (power), 1e-9f)), det01, det30);
                const float over = pc.detectorDb - mode.thresholdDb;
                follow (pc.reductionDb, over > 0.0f ? pushSlope * over : 0.0f, pushAttack, pushRelease);
                const float g = std::pow (10.0f, -pc.reductionDb / 20.0f);
                const float makeup = pc.makeup.step (power, g, 40.0f, power400, makeup300);
                const float blend = 1.0f + p * g * makeup;
                follow (pc.blendPower, power * blend * blend, power400);
                if (pc.makeup.inPower > 1e-7f)
                    follow (pc.trim,
                            juce::jlimit (0.1f, 1.0f, std::sqrt (pc.makeup.inPower / (pc.blendPower + 1e-12f))),
                            makeup300);
                for (int c = 0; c < n; ++c)
                    ch[c][i] *= blend * pc.trim;
                if (p > activeAbove)
                    pushMax = std::max (pushMax, pc.reductionDb);
            }
        }
    }
    reductions = { deEssMax, levellerMax, pushMax };
}
}
