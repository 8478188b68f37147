#include "ReferenceChecks.h"
#include "Signals.h"
#include "VocalsModel.h"


using namespace kelvoref;
using namespace kelvoref::checks;

namespace
{
struct VocalsReference : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (VocalsReference, EachProgramSetsItsTypedValuesAndName)
{
    expectProgramTable (vocalsPrograms());
}

TEST_F (VocalsReference, ProgramsOnTheDemoMatchTheModelAt1XAnd4X)
{
    expectProgramsMatchOnDemo<VocalsModel> ("vocals", vocalsPrograms(), khost::signals::vocalPhrase (48000.0));
}

TEST_F (VocalsReference, ProgramChangesDuringTheDemoAndMonoMatchTheModel)
{
    const auto demo = khost::signals::vocalPhrase (48000.0);
    expectProgramChangesMatch<VocalsModel> ("vocals", vocalsPrograms(), demo);
    expectMonoMatches<VocalsModel> ("vocals", vocalsPrograms()[2], demo);
}

TEST_F (VocalsReference, BusyProgramAt44kMatchesTheModelAtEveryFactor)
{
    expectBusyProgramMatchesAt44k<VocalsModel> ("vocals", vocalsPrograms()[2], khost::signals::vocalPhrase (44100.0));
}

TEST_F (VocalsReference, ReportedLatencyEqualsTheModels)
{
    expectLatencyMatches<VocalsModel> ("vocals");
}

TEST_F (VocalsReference, QuietBandBelowTheFloorMatchesTheModel)
{
    expectQuietBandMatches<VocalsModel> ("deEss", 8000.0);
}

// The model's own figures against the worked numbers of its description, so that a disagreement with the
// plug-in can be placed.
TEST_F (VocalsReference, ModelMeetsTheWorkedFigures)
{
    expectModelDefaultsPassBitForBit<VocalsModel>();

    const double rate = 48000.0;
    struct Case
    {
        const char* what;
        Params values;
        double hz;  // 0: a constant level, which only the de-esser's split takes away
        float level;
        int meter;  // 0 de-esser, 1 leveller, 2 PUSH
        float expectedDb, toleranceDb;
    };
    const Case cases[] = {
        { "8 kHz sine, deEss 1: at the 12 dB ceiling", { { "deEss", 1.0f } }, 8000.0, 0.5f, 0, 12.0f, 0.01f },
        { "300 Hz sine, deEss 1: no reduction", { { "deEss", 1.0f } }, 300.0, 0.5f, 0, 0.0f, 0.01f },
        { "silence, deEss 1: no reduction", { { "deEss", 1.0f } }, 0.0, 0.0f, 0, 0.0f, 0.0f },
        { "mean square -8 dB, control 1: (1 - 1/3.5) x 20 dB", { { "control", 1.0f } }, 0.0, 0.39811f, 1, 14.286f,
          0.01f },
        { "-26 dB, control 0.5: below the knee", { { "control", 0.5f } }, 0.0, 0.05f, 1, 0.0f, 0.0f },
        { "-20 dB, push 1 AGGRO: (19/20) x 10 dB", { { "push", 1.0f }, { "pushMode", 2.0f } }, 0.0, 0.1f, 2, 9.5f,
          0.01f },
        { "-20 dB, push 1 PUNCH: (5/6) x 6 dB", { { "push", 1.0f }, { "pushMode", 1.0f } }, 0.0, 0.1f, 2, 5.0f, 0.01f },
        { "-20 dB, push 1 SMOOTH: (3/4) x 4 dB", { { "push", 1.0f } }, 0.0, 0.1f, 2, 3.0f, 0.01f },
    };
    for (const auto& c : cases)
    {
        auto audio = steady (c.hz, c.level, rate, 1.0);
        VocalsModel model;
        auto values = c.values;
        values["oversampling"] = 0.0f;
        render (model, values, audio, rate, 512);
        EXPECT_NEAR (model.reductions[(size_t) c.meter], c.expectedDb, c.toleranceDb) << c.what;
    }
    {
        // The leveller's make-up (about x5.2 here) brings the level back to the input's once it has settled.
        auto audio = steady (0.0, 0.39811f, rate, 4.0);
        VocalsModel model;
        render (model, { { "control", 1.0f }, { "oversampling", 0.0f } }, audio, rate, 512);
        EXPECT_NEAR (audio.getSample (0, audio.getNumSamples() - 1), 0.39811f, 0.39811f * 0.06f);
    }
}
}
