#pragma once
#include "Parameters.h"
#include <vector>

// The eight factory presets of KELVO GUITAR, in the parameters' own units. They set every parameter but
// the input gain and the oversampling choice.
namespace kgtr
{
struct Preset
{
    const char* name;
    float hiCut, loCut, low, lowFreq;
    bool lowShelf;
    float mid, midTone, high;
    bool highPres;
    float deHarsh, chug, compress, saturate;
    int satMode;
    float output, limit;
};

const std::vector<Preset>& presets();

// The parameters a preset sets, in record order: the layout without "input" and "oversampling".
constexpr int numPresetParameters = numParameters - 2;
inline constexpr const char* const* presetParameterIds = parameterIds + 1;
void presetValues (const Preset& p, float (&values)[numPresetParameters]);
}
