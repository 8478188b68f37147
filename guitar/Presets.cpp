#include "Presets.h"

namespace kgtr
{
const std::vector<Preset>& presets()
{
    // name, hiCut, loCut, low, lowFreq, lowShelf, mid, midTone, high, highPres, deHarsh, chug, compress,
    // saturate, satMode, output, limit
    static const std::vector<Preset> table {
        { "Default",            20000.0f, 20.0f,  0.0f,  120.0f, false, 0.0f,  1000.0f, 0.0f, false, 0.0f,  0.0f,  0.0f,  0.0f,  0, 0.0f, 0.0f },
        { "Rhythm Metal Tight", 11000.0f, 90.0f,  1.5f,  110.0f, false, -3.0f, 500.0f,  1.5f, true,  0.4f,  0.45f, 0.3f,  0.15f, 0, 0.0f, 2.0f },
        { "Djent Chug",         10000.0f, 100.0f, 2.0f,  100.0f, false, -4.0f, 450.0f,  2.0f, true,  0.5f,  0.65f, 0.4f,  0.2f,  2, 0.0f, 1.5f },
        { "Crunch Rock",        12000.0f, 80.0f,  1.0f,  140.0f, true,  -1.5f, 700.0f,  1.0f, true,  0.25f, 0.2f,  0.3f,  0.2f,  1, 0.0f, 1.5f },
        { "Lead Smooth",        9000.0f,  120.0f, 0.0f,  150.0f, false, 2.5f,  1100.0f, 1.0f, false, 0.5f,  0.0f,  0.35f, 0.25f, 1, 0.0f, 1.5f },
        { "Clean Sparkle",      18000.0f, 70.0f,  -1.0f, 200.0f, true,  -1.5f, 450.0f,  3.0f, false, 0.15f, 0.0f,  0.3f,  0.1f,  0, 0.0f, 1.0f },
        { "Acoustic Polish",    18000.0f, 80.0f,  -2.0f, 200.0f, true,  -2.0f, 350.0f,  2.0f, false, 0.2f,  0.0f,  0.25f, 0.1f,  0, 0.0f, 1.0f },
        { "Wall of Fuzz",       8000.0f,  90.0f,  2.0f,  120.0f, true,  1.5f,  900.0f,  0.0f, false, 0.6f,  0.3f,  0.45f, 0.3f,  2, 0.0f, 1.5f },
    };
    return table;
}

void presetValues (const Preset& p, float (&v)[numPresetParameters])
{
    const float values[numPresetParameters] = {
        p.hiCut, p.loCut, p.low, p.lowFreq, p.lowShelf ? 1.0f : 0.0f, p.mid, p.midTone, p.high, p.highPres ? 1.0f : 0.0f,
        p.deHarsh, p.chug, p.compress, p.saturate, (float) p.satMode, p.output, p.limit
    };
    std::copy (std::begin (values), std::end (values), std::begin (v));
}
}
