#pragma once
#include "Parameters.h"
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

// The parameters a preset sets: every one in layout order but "oversampling", which comes last.
constexpr int numPresetParameters = numParameters - 1;
inline constexpr const char* const* presetParameterIds = parameterIds;
void presetValues (const Preset& p, float (&values)[numPresetParameters]);
}
