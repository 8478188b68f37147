#include "GuitarModel.h"
#include "ReferenceChecks.h"
#include "Signals.h"


using namespace kelvoref;
using namespace kelvoref::checks;

namespace
{
struct GuitarReference : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (GuitarReference, EachProgramSetsItsTypedValuesAndName)
{
    expectProgramTable (guitarPrograms());
}

TEST_F (GuitarReference, ProgramsOnTheDemoMatchTheModelAt1XAnd4X)
{
    expectProgramsMatchOnDemo<GuitarModel> ("guitar", guitarPrograms(), khost::signals::guitarRiff (48000.0));
}

TEST_F (GuitarReference, ProgramChangesDuringTheDemoAndMonoMatchTheModel)
{
    const auto demo = khost::signals::guitarRiff (48000.0);
    expectProgramChangesMatch<GuitarModel> ("guitar", guitarPrograms(), demo);
    expectMonoMatches<GuitarModel> ("guitar", guitarPrograms()[2], demo);
}

TEST_F (GuitarReference, BusyProgramAt44kMatchesTheModelAtEveryFactor)
{
    expectBusyProgramMatchesAt44k<GuitarModel> ("guitar", guitarPrograms()[2], khost::signals::guitarRiff (44100.0));
}

TEST_F (GuitarReference, ReportedLatencyEqualsTheModels)
{
    expectLatencyMatches<GuitarModel> ("guitar");
}

TEST_F (GuitarReference, QuietBandBelowTheFloorMatchesTheModel)
{
    expectQuietBandMatches<GuitarModel> ("deHarsh", 3400.0);
}

// The model's own figures against the worked numbers of its description, so that a disagreement with the
// plug-in can be placed.
TEST_F (GuitarReference, ModelMeetsTheWorkedFigures)
{
    expectModelDefaultsPassBitForBit<GuitarModel>();

    const double rate = 48000.0;
    struct Case
    {
        const char* what;
        Params values;
        double hz;  // 0: a constant level, which the chug band and the bus detector see whole
        float level;
        int meter;  // 0 chug, 1 de-harsh, 2 bus
        float expectedDb, toleranceDb;
    };
    const Case cases[] = {
        { "-6 dBFS, chug 1: asks 13.5 dB, gets 12", { { "chug", 1.0f } }, 0.0, 0.5f, 0, 12.0f, 0.01f },
        { "-10 dBFS, chug 0.5: 3.75 dB", { { "chug", 0.5f } }, 0.0, 0.31623f, 0, 3.75f, 0.01f },
        { "-20 dBFS, chug 0.5: below threshold", { { "chug", 0.5f } }, 0.0, 0.1f, 0, 0.0f, 0.0f },
        { "3.4 kHz sine, deHarsh 1: asks 15.6 dB, gets 10", { { "deHarsh", 1.0f } }, 3400.0, 0.5f, 1, 10.0f, 0.01f },
        { "100 Hz sine, deHarsh 1: no reduction", { { "deHarsh", 1.0f } }, 100.0, 0.5f, 1, 0.0f, 0.001f },
        { "silence, deHarsh 1: no reduction", { { "deHarsh", 1.0f } }, 0.0, 0.0f, 1, 0.0f, 0.0f },
        { "-30 dB, compress 1: inside the knee", { { "compress", 1.0f } }, 0.0, 0.031623f, 2, 0.625f, 0.01f },
        { "-20 dB, compress 1: 8.33 dB", { { "compress", 1.0f } }, 0.0, 0.1f, 2, 8.333f, 0.01f },
        { "-10 dB, compress 0.5: 3.75 dB", { { "compress", 0.5f } }, 0.0, 0.31623f, 2, 3.75f, 0.01f },
        { "-20 dB, compress 0.5: no reduction", { { "compress", 0.5f } }, 0.0, 0.1f, 2, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto audio = steady (c.hz, c.level, rate, 1.0);
        GuitarModel model;
        auto values = c.values;
        values["oversampling"] = 0.0f;
        render (model, values, audio, rate, 512);
        EXPECT_NEAR (model.reductions[(size_t) c.meter], c.expectedDb, c.toleranceDb) << c.what;
    }
}

TEST_F (GuitarReference, ModelCurvesMeetTheWorkedFigures)
{
    struct Case
    {
        int mode;
        float amount, x, expected;
    };
    const Case cases[] = {
        { 2, 1.0f, 0.5f, 0.725f },   { 2, 1.0f, -0.5f, -0.725f }, { 2, 1.0f, 0.1f, 0.2458f },
        { 2, 1.0f, 1.0f, 1.0f },     { 2, 1.0f, 1.3f, 1.3f },     { 0, 1.0f, 1.0f, 0.31623f },
        { 1, 0.5f, 0.0f, -1.15e-5f }, { 2, 0.0f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        // A fresh stage: its first sample passes the DC blocker unchanged.
        SaturateStage stage ({ 9.0f, SaturateStage::ThirdCurve::inflate });
        stage.rerate (48000.0, 1);
        float sample = c.x;
        float* channels[] = { &sample };
        juce::dsp::AudioBlock<float> block (channels, 1, 1);
        stage.process (block, c.amount, c.mode);
        EXPECT_NEAR (sample, c.expected, 5e-3f * std::abs (c.expected) + 1e-9f) << c.mode << " " << c.x;
    }
}
}
