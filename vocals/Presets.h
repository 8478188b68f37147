#pragma once
#include "Parameters.h"
#include <vector>

// The eight factory presets of KELVO VOCALS, in the parameters' own units. They leave the input gain and
// the oversampling choice as the user set them.
namespace kvox
{
struct Preset
{
    const char* name;
    float loCut, hiCut, low, lowFreq;
    bool lowShelf;
    float mid, midTone, high;
    int highMode;
    float deEss, control, push;
    int pushMode;
    float saturate;
    int satMode;
    float output, limit;
};

const std::vector<Preset>& presets();

// The parameters a preset sets, in the record's field order.
inline constexpr const char* presetParameterIds[] = {
    "loCut", "hiCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high", "highMode",
    "deEss", "control", "push", "pushMode", "saturate", "satMode", "output", "limit"
};
constexpr int numPresetParameters = (int) std::size (presetParameterIds);
void presetValues (const Preset& p, float (&values)[numPresetParameters]);
}
