#pragma once
#include <vector>

// The eight factory presets of KELVO BASS, in the parameters' own units. They never touch the
// oversampling choice.
namespace kbass
{
struct Preset
{
    const char* name;
    int ampType;
    float input, ampMix, hiCut, loCut, low, lowComp, lowMid, lowMidFreq, lowMidComp, mid, midTone;
    bool bright;
    float compress, enhance, saturate;
    int satMode;
    float output, limit, lowFreq;
};

const std::vector<Preset>& presets();

// The parameters a preset sets, in layout order, and a preset's values in the same order.
constexpr int numPresetParameters = 20;
extern const char* const presetParameterIds[numPresetParameters];
void presetValues (const Preset& p, float (&values)[numPresetParameters]);
}
