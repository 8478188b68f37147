#include "drums/PluginProcessor.h"
#include "drums/Presets.h"
#include <gtest/gtest.h>

namespace
{
const char* const loadOrder[] = { "drum", "lowCut", "highCut", "mid", "midFreq", "tight", "tightFreq", "smooth",
                                  "smoothFreq", "comp", "slam", "drive", "clip", "output" };

// The starting points, one row per drum (KICK .. BUS), in the load order after `drum`.
const float startingPoints[8][13] = {
    { 30, 22000, -3, 400, 0.4f, 80, 0.2f, 6000, 0.35f, 0, 0.2f, 0.2f, 0 },
    { 80, 18000, -2, 550, 0.3f, 200, 0.3f, 6000, 0.4f, 0, 0.25f, 0.25f, 0 },
    { 180, 18000, -3, 450, 0, 200, 0.3f, 7000, 0.35f, 0, 0.15f, 0.1f, -3 },
    { 50, 16000, -3, 500, 0.3f, 120, 0.2f, 5000, 0.3f, 0, 0.2f, 0.15f, 0 },
    { 300, 22000, -2, 900, 0, 120, 0.4f, 8000, 0.2f, 0, 0.1f, 0, 0 },
    { 150, 22000, -2, 600, 0, 120, 0.35f, 7000, 0.25f, 0, 0.1f, 0.1f, 0 },
    { 80, 14000, -3, 500, 0.2f, 150, 0.3f, 5000, 0.45f, 1, 0.3f, 0.2f, 0 },
    { 20, 22000, 0, 1000, 0.2f, 80, 0.2f, 7000, 0.3f, 0, 0.15f, 0.3f, 0 },
};

float valueOf (KelvoDrumsProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void set (KelvoDrumsProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void expectStartingPoint (KelvoDrumsProcessor& p, int drum)
{
    EXPECT_EQ (valueOf (p, "drum"), (float) drum);
    for (int k = 0; k < 13; ++k)
        EXPECT_NEAR (valueOf (p, loadOrder[k + 1]), startingPoints[drum][k], 1e-4f) << "drum " << drum << " " << loadOrder[k + 1];
}

// Records what the host hears: "b" begin, "c" change, "e" end, each with the parameter's layout index.
struct HostLog : juce::AudioProcessorListener
{
    std::vector<std::pair<char, int>> events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { events.push_back ({ 'c', i }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { events.push_back ({ 'b', i }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { events.push_back ({ 'e', i }); }
};
}

TEST (DrumPresets, NewInstanceHoldsTheKickStartingPoint)
{
    KelvoDrumsProcessor p;
    expectStartingPoint (p, 0);
    EXPECT_EQ (valueOf (p, "oversampling"), 2.0f);
    EXPECT_EQ (valueOf (p, "phase"), 0.0f);
    EXPECT_EQ (p.apvts.getParameter ("lowCut")->getCurrentValueAsText(), "30 Hz");
    EXPECT_EQ (p.apvts.getParameter ("tight")->getCurrentValueAsText(), "40%");
    EXPECT_EQ (p.apvts.getParameter ("comp")->getCurrentValueAsText(), "35%");
}

TEST (DrumPresets, EveryDrumLoadsItsColumnAndIndexesAreClamped)
{
    struct Case { int index, drum; };
    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 }, { 0, 0 },
                           { -3, 0 }, { 12, 7 }, { std::numeric_limits<int>::min(), 0 }, { std::numeric_limits<int>::max(), 7 } };
    KelvoDrumsProcessor p;
    for (auto c : cases)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index));
        p.loadDrumPreset (c.index);
        expectStartingPoint (p, c.drum);
        EXPECT_EQ (valueOf (p, "slam"), c.drum == 6 ? 1.0f : 0.0f) << "only ROOM switches SLAM on";
        EXPECT_EQ (valueOf (p, "output"), c.drum == 2 ? -3.0f : 0.0f) << "only SN BTM sets -3 dB";
    }
}

TEST (DrumPresets, OversamplingAndPhaseAreNeverTouched)
{
    KelvoDrumsProcessor p;
    set (p, "oversampling", 3.0f);
    set (p, "phase", 1.0f);
    for (int drum = 0; drum < 8; ++drum)
    {
        p.loadDrumPreset (drum);
        EXPECT_EQ (valueOf (p, "oversampling"), 3.0f);
        EXPECT_EQ (valueOf (p, "phase"), 1.0f);
    }
}

TEST (DrumPresets, EachOfTheFourteenValuesIsOneHostGestureInLoadOrder)
{
    KelvoDrumsProcessor p;
    std::map<juce::String, int> indexOf;
    for (auto* param : p.getParameters())
        indexOf[dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID()] = param->getParameterIndex();

    HostLog log;
    p.addListener (&log);
    p.loadDrumPreset (6);
    p.removeListener (&log);

    std::vector<std::pair<char, int>> expected;
    for (auto* id : loadOrder)
        for (char kind : { 'b', 'c', 'e' })
            expected.push_back ({ kind, indexOf[id] });
    EXPECT_EQ (log.events, expected);
}

TEST (DrumTimings, LookupByRawDrumValue)
{
    struct Case { float drum; double attack, tail, release; };
    const Case cases[] = {
        { 0.0f, 0.015, 0.26, 0.12 }, { 1.0f, 0.008, 0.14, 0.10 }, { 2.0f, 0.005, 0.10, 0.08 },
        { 3.0f, 0.012, 0.32, 0.15 }, { 4.0f, 0.003, 0.07, 0.06 }, { 5.0f, 0.010, 0.18, 0.14 },
        { 6.0f, 0.005, 0.22, 0.09 }, { 6.9f, 0.005, 0.22, 0.09 }, { 0.99f, 0.015, 0.26, 0.12 },
        { -0.5f, 0.015, 0.26, 0.12 },  // truncates to 0
        { 7.0f, 0.02, 0.18, 0.15 }, { 7.5f, 0.02, 0.18, 0.15 }, { -1.0f, 0.02, 0.18, 0.15 },
        { 1.0e30f, 0.02, 0.18, 0.15 }, { -1.0e30f, 0.02, 0.18, 0.15 },
        { std::numeric_limits<float>::quiet_NaN(), 0.02, 0.18, 0.15 },
    };
    for (auto c : cases)
    {
        const auto t = kelvo::timingsFor (c.drum);
        EXPECT_EQ (t.compAttack, c.attack) << c.drum;
        EXPECT_EQ (t.tailRelease, c.tail) << c.drum;
        EXPECT_EQ (t.compRelease, c.release) << c.drum;
    }
}
