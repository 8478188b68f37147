#include "Presets.h"
#include "dsp/State.h"

namespace kelvo
{
DrumTiming timingsFor (float drumValue) noexcept
{
    // Compared as a float first, so that no value is too large to truncate.
    if (! (drumValue > -1.0f && drumValue < 7.0f))
        return busTimings;
    const auto i = (size_t) (int) drumValue;
    return { drumTimings.compAttack[i], drumTimings.tailRelease[i], drumTimings.compRelease[i] };
}

int clampDrum (int index) noexcept
{
    return kbass::clampPresetIndex (index, numDrums);
}

void presetValues (int drum, float (&values)[numPresetParameters]) noexcept
{
    const int d = clampDrum (drum);
    values[0] = (float) d;
    for (int row = 0; row < numPresetRows; ++row)
        values[row + 1] = drumPresets[row][d];
}
}
