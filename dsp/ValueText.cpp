#include "ValueText.h"

namespace kbass
{
namespace
{
    // Halves go to the even neighbour, so 12.5 % reads "12%".
    int roundHalfEven (float v) { return juce::roundToInt ((double) v); }
}

juce::String hzToText (float v, int)
{
    if (v >= 1000.0f)
    {
        const float q = v / 1000.0f;
        return juce::String (q, v < 10000.0f ? 2 : 1) + " kHz";
    }
    return juce::String (roundHalfEven (v)) + " Hz";
}

juce::String dbToText (float v, int)
{
    return (v > 0.05f ? "+" : "") + juce::String (v, 1) + " dB";
}

juce::String percentToText (float v, int)
{
    return juce::String (roundHalfEven (v * 100.0f)) + "%";
}

juce::String hiCutText (float v, float offHz)
{
    return v >= offHz ? juce::String ("OFF") : hzToText (v);
}

juce::String hiCutToText (float v, int)
{
    return hiCutText (v, hiCutOffHz);
}

juce::String loCutToText (float v, int)
{
    return v <= loCutOffHz ? juce::String ("OFF") : hzToText (v);
}

juce::String limitToText (float v, int)
{
    return v < 0.05f ? juce::String ("0.0 dB") : "+" + juce::String (v, 1) + " dB";
}
}
