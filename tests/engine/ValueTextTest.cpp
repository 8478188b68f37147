#include "dsp/ValueText.h"
#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    juce::String (*fn) (float, int);
    const char* name;
    float value;
    const char* expected;
};

const TextCase textCases[] = {
    { kbass::hzToText, "hz", 999.4f, "999 Hz" },
    { kbass::hzToText, "hz", 999.5f, "1000 Hz" },
    { kbass::hzToText, "hz", 1000.0f, "1.00 kHz" },
    { kbass::hzToText, "hz", 1234.5f, "1.23 kHz" },
    { kbass::hzToText, "hz", 9999.0f, "10.00 kHz" },
    { kbass::hzToText, "hz", 10000.0f, "10.0 kHz" },
    { kbass::hzToText, "hz", 12345.0f, "12.3 kHz" },
    { kbass::hzToText, "hz", 20000.0f, "20.0 kHz" },
    { kbass::hiCutToText, "hiCut", 19998.9f, "20.0 kHz" },
    { kbass::hiCutToText, "hiCut", 19999.0f, "OFF" },
    { kbass::hiCutToText, "hiCut", 20000.0f, "OFF" },
    { kbass::loCutToText, "loCut", 20.0f, "OFF" },
    { kbass::loCutToText, "loCut", 20.5f, "OFF" },
    { kbass::loCutToText, "loCut", 20.6f, "21 Hz" },
    { kbass::loCutToText, "loCut", 300.0f, "300 Hz" },
    { kbass::dbToText, "db", 0.0f, "0.0 dB" },
    { kbass::dbToText, "db", 0.04f, "0.0 dB" },
    { kbass::dbToText, "db", 0.05f, "0.1 dB" },
    { kbass::dbToText, "db", 0.06f, "+0.1 dB" },
    { kbass::dbToText, "db", -0.04f, "-0.0 dB" },
    { kbass::dbToText, "db", -12.0f, "-12.0 dB" },
    { kbass::dbToText, "db", 12.0f, "+12.0 dB" },
    { kbass::limitToText, "limit", 0.0f, "0.0 dB" },
    { kbass::limitToText, "limit", 0.04f, "0.0 dB" },
    { kbass::limitToText, "limit", 0.05f, "+0.1 dB" },
    { kbass::limitToText, "limit", 12.0f, "+12.0 dB" },
    { kbass::percentToText, "percent", 0.125f, "12%" },
    { kbass::percentToText, "percent", 0.3f, "30%" },
    { kbass::percentToText, "percent", 0.375f, "38%" },
    { kbass::percentToText, "percent", 0.555f, "56%" },
    { kbass::percentToText, "percent", 1.0f, "100%" },
};
}

TEST (ValueText, TableOfValuesAndTexts)
{
    for (const auto& c : textCases)
        EXPECT_EQ (c.fn (c.value, 0), juce::String (c.expected)) << c.name << "(" << c.value << ")";
}

TEST (ValueText, MaximumLengthIsIgnored)
{
    EXPECT_EQ (kbass::hzToText (12345.0f, 2), "12.3 kHz");
}
