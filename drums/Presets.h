#pragma once
#include "Parameters.h"

// The drum types' factory starting points and time constants. Choosing a drum loads its column of drumPresets;
// the tone section reads its drumTimings on every block.
namespace kelvo
{
constexpr int numDrums = 8;

constexpr int numPresetRows = 13;

// Row = parameter (presetParameterIds after "drum"), column = drum (KICK .. BUS), in the parameters' own units.
inline constexpr float drumPresets[numPresetRows][numDrums] = {
    { 30.0f, 80.0f, 180.0f, 50.0f, 300.0f, 150.0f, 80.0f, 20.0f },
    { 22000.0f, 18000.0f, 18000.0f, 16000.0f, 22000.0f, 22000.0f, 14000.0f, 22000.0f },
    { -3.0f, -2.0f, -3.0f, -3.0f, -2.0f, -2.0f, -3.0f, 0.0f },
    { 400.0f, 550.0f, 450.0f, 500.0f, 900.0f, 600.0f, 500.0f, 1000.0f },
    { 0.4f, 0.3f, 0.0f, 0.3f, 0.0f, 0.0f, 0.2f, 0.2f },
    { 80.0f, 200.0f, 200.0f, 120.0f, 120.0f, 120.0f, 150.0f, 80.0f },
    { 0.2f, 0.3f, 0.3f, 0.2f, 0.4f, 0.35f, 0.3f, 0.2f },
    { 6000.0f, 6000.0f, 7000.0f, 5000.0f, 8000.0f, 7000.0f, 5000.0f, 7000.0f },
    { 0.35f, 0.4f, 0.35f, 0.3f, 0.2f, 0.25f, 0.45f, 0.3f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f },
    { 0.2f, 0.25f, 0.15f, 0.2f, 0.1f, 0.1f, 0.3f, 0.15f },
    { 0.2f, 0.25f, 0.1f, 0.15f, 0.0f, 0.1f, 0.2f, 0.3f },
    { 0.0f, 0.0f, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
};

// Seconds, indexed by drum KICK .. ROOM; the drum bus has no column and uses busTimings.
struct DrumTimingTable
{
    double compAttack[7], tailRelease[7], compRelease[7];
};

inline constexpr DrumTimingTable drumTimings {
    { 0.015, 0.008, 0.005, 0.012, 0.003, 0.010, 0.005 },
    { 0.26, 0.14, 0.10, 0.32, 0.07, 0.18, 0.22 },
    { 0.12, 0.10, 0.08, 0.15, 0.06, 0.14, 0.09 },
};

struct DrumTiming
{
    double compAttack, tailRelease, compRelease;
};

inline constexpr DrumTiming busTimings { 0.02, 0.18, 0.15 };

// The timings of a raw `drum` value: truncated toward zero; 0..6 read the table, anything else is the bus.
DrumTiming timingsFor (float drumValue) noexcept;

// The 14 values a load sets, in its order: the clamped drum index itself, then its column. Oversampling and
// phase are never part of a starting point.
constexpr int numPresetParameters = numPresetRows + 1;
inline constexpr const char* presetParameterIds[numPresetParameters] = {
    "drum", "lowCut", "highCut", "mid", "midFreq", "tight", "tightFreq", "smooth", "smoothFreq", "comp", "slam",
    "drive", "clip", "output"
};
int clampDrum (int index) noexcept;
void presetValues (int drum, float (&values)[numPresetParameters]) noexcept;
}
