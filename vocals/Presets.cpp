#include "Presets.h"

namespace kvox
{
const std::vector<Preset>& presets()
{
    // name, loCut, hiCut, low, lowFreq, lowShelf, mid, midTone, high, highMode, deEss, control, push, pushMode,
    // saturate, satMode, output, limit
    static const std::vector<Preset> table {
        { "Default",        20.0f,  20000.0f, 0.0f,  200.0f, false, 0.0f,  1000.0f, 0.0f, 0, 0.0f,  0.0f,  0.0f,  0, 0.0f,  0, 0.0f,  0.0f },
        { "Pop Lead",       90.0f,  20000.0f, -1.5f, 250.0f, false, -1.0f, 450.0f,  3.0f, 0, 0.45f, 0.45f, 0.3f,  0, 0.15f, 1, 0.0f,  2.0f },
        { "Rock Scream",    110.0f, 16000.0f, -2.0f, 300.0f, false, 2.0f,  1500.0f, 2.0f, 1, 0.5f,  0.55f, 0.45f, 2, 0.3f,  2, 0.0f,  2.5f },
        { "Rap Upfront",    80.0f,  18000.0f, 1.5f,  150.0f, true,  -2.0f, 400.0f,  2.5f, 2, 0.4f,  0.55f, 0.4f,  1, 0.2f,  0, 0.0f,  3.0f },
        { "Soft Ballad",    80.0f,  20000.0f, 1.0f,  180.0f, true,  -1.5f, 350.0f,  2.0f, 0, 0.35f, 0.4f,  0.15f, 0, 0.1f,  1, 0.0f,  1.0f },
        { "Backing Vocals", 150.0f, 14000.0f, -3.0f, 250.0f, true,  -2.0f, 500.0f,  1.5f, 0, 0.55f, 0.55f, 0.2f,  0, 0.1f,  0, -3.0f, 1.0f },
        { "Podcast Voice",  80.0f,  16000.0f, 1.0f,  150.0f, true,  -2.0f, 350.0f,  1.5f, 1, 0.4f,  0.6f,  0.25f, 0, 0.05f, 0, 0.0f,  3.0f },
        { "Radio Lo-Fi",    400.0f, 5000.0f,  0.0f,  200.0f, false, 5.0f,  1200.0f, 0.0f, 1, 0.2f,  0.5f,  0.5f,  2, 0.45f, 2, 0.0f,  2.0f },
    };
    return table;
}

void presetValues (const Preset& p, float (&v)[numPresetParameters])
{
    const float values[numPresetParameters] = {
        p.loCut, p.hiCut, p.low, p.lowFreq, p.lowShelf ? 1.0f : 0.0f, p.mid, p.midTone, p.high, (float) p.highMode,
        p.deEss, p.control, p.push, (float) p.pushMode, p.saturate, (float) p.satMode, p.output, p.limit
    };
    std::copy (std::begin (values), std::end (values), std::begin (v));
}
}
