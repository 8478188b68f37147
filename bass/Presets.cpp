#include "Presets.h"

namespace kbass
{
const std::vector<Preset>& presets()
{
    // name, ampType, input, ampMix, hiCut, loCut, low, lowComp, lowMid, lowMidFreq, lowMidComp, mid, midTone,
    // bright, compress, enhance, saturate, satMode, output, limit, lowFreq
    static const std::vector<Preset> table {
        { "Default",          0, 0.3f,  0.0f,  20000.0f, 20.0f, 0.0f, 0.0f, 0.0f,  400.0f, 0.0f, 0.0f,  1000.0f, false, 0.0f,  0.0f,  0.0f,  0, 0.0f, 0.0f, 100.0f },
        { "Clean DI Polish",  0, 0.3f,  0.0f,  14000.0f, 30.0f, 2.0f, 0.3f, -2.0f, 300.0f, 0.2f, 0.0f,  1000.0f, false, 0.35f, 0.2f,  0.15f, 0, 0.0f, 2.0f, 90.0f },
        { "Fingerstyle Warm", 1, 0.3f,  0.4f,  8000.0f,  30.0f, 3.0f, 0.3f, -3.0f, 250.0f, 0.2f, -1.0f, 800.0f,  false, 0.4f,  0.25f, 0.25f, 1, 0.0f, 2.0f, 90.0f },
        { "Pick Rock",        2, 0.45f, 0.5f,  12000.0f, 35.0f, 2.0f, 0.4f, -3.0f, 400.0f, 0.2f, 3.0f,  1200.0f, true,  0.45f, 0.15f, 0.2f,  0, 0.0f, 3.0f, 100.0f },
        { "Metal Grind",      3, 0.6f,  0.55f, 9000.0f,  35.0f, 3.0f, 0.5f, -4.0f, 500.0f, 0.3f, 4.0f,  1500.0f, true,  0.5f,  0.2f,  0.2f,  0, 0.0f, 4.0f, 80.0f },
        { "Fuzz Wall",        4, 0.5f,  0.4f,  6000.0f,  30.0f, 2.0f, 0.4f, -2.0f, 350.0f, 0.2f, 2.0f,  900.0f,  false, 0.4f,  0.1f,  0.3f,  2, 0.0f, 3.0f, 100.0f },
        { "Slap Bright",      0, 0.3f,  0.0f,  16000.0f, 30.0f, 2.0f, 0.3f, -4.0f, 350.0f, 0.3f, 2.0f,  2500.0f, true,  0.55f, 0.1f,  0.1f,  0, 0.0f, 3.0f, 80.0f },
        { "Sub Synth",        0, 0.3f,  0.0f,  6000.0f,  20.0f, 3.0f, 0.5f, -2.0f, 200.0f, 0.2f, 0.0f,  1000.0f, false, 0.4f,  0.5f,  0.25f, 1, 0.0f, 3.0f, 60.0f },
    };
    return table;
}

void presetValues (const Preset& p, float (&v)[numPresetParameters])
{
    const float values[numPresetParameters] = {
        (float) p.ampType, p.input, p.ampMix, p.hiCut, p.loCut, p.low, p.lowFreq, p.lowComp, p.lowMid, p.lowMidFreq,
        p.lowMidComp, p.mid, p.midTone, p.bright ? 1.0f : 0.0f, p.compress, p.enhance, p.saturate, (float) p.satMode,
        p.output, p.limit
    };
    std::copy (std::begin (values), std::end (values), std::begin (v));
}
}
