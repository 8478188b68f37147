#include "BassModel.h"
#include "Compare.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <ostream>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using kelvoref::BassModel;
using kelvoref::Params;

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

const juce::AudioBuffer<float>& demo48k()
{
    static const auto signal = khost::signals::bassLine (48000.0);
    return signal;
}

Params withOversampling (Params values, int index)
{
    values["oversampling"] = (float) index;
    return values;
}

const char* factorName (int index)
{
    static const char* names[] = { "1X", "2X", "4X", "8X" };
    return names[index];
}

// Every factory program loaded through the host's program call holds the typed values, and leaves the
// oversampling choice where it was. The program before it is loaded first, so a value it fails to set shows wherever
// the two programs differ.
class BassProgramValues : public ::testing::TestWithParam<int>
{
};

TEST_P (BassProgramValues, ProgramSetsEveryParameter)
{
    const int index = GetParam();
    const auto& program = kelvoref::bassPrograms()[(size_t) index];
    auto processor = makeProcessor();
    ASSERT_EQ (processor->getNumPrograms(), 8);
    EXPECT_EQ (processor->getProgramName (index).toStdString(), program.name);

    processor->setCurrentProgram ((index + 7) % 8);
    kelvoref::setPlainValues (*processor, { { "oversampling", 0.0f } });
    processor->setCurrentProgram (index);
    EXPECT_EQ (processor->getCurrentProgram(), index);

    const auto held = kelvoref::plainValues (*processor);
    EXPECT_EQ (held.size(), program.values.size() + 1);
    for (const auto& [id, expected] : withOversampling (program.values, 0))
    {
        const auto it = held.find (id);
        ASSERT_NE (it, held.end()) << id;
        // Programs hold values on their parameter's grid; what remains is the float rounding of that grid.
        EXPECT_NEAR (it->second, expected, 1e-6f * std::max (1.0f, std::abs (expected))) << program.name << ": " << id;
    }
}

INSTANTIATE_TEST_SUITE_P (Programs, BassProgramValues, ::testing::Range (0, 8));

// The built processor and the model render the bass-line demo at 48 kHz in 512-sample blocks; the difference must
// stay below -100 dBFS RMS for every program at 1X and at 4X.
class BassProgramSound : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (BassProgramSound, ProcessorMatchesModel)
{
    const auto [index, oversampling] = GetParam();
    const auto& program = kelvoref::bassPrograms()[(size_t) index];
    auto processor = makeProcessor();
    processor->setCurrentProgram (index);
    kelvoref::setPlainValues (*processor, { { "oversampling", (float) oversampling } });

    BassModel model;
    const double db = kelvoref::differenceRmsDb (*processor, model, withOversampling (program.values, oversampling),
                                                 demo48k(), 48000.0, 512);
    RecordProperty ("differenceRmsDb", juce::String (db, 2).toStdString());
    std::printf ("[ figure   ] program %d \"%s\" %s: difference %.2f dBFS RMS\n", index, program.name.c_str(),
                 factorName (oversampling), db);
    EXPECT_LT (db, -100.0) << program.name << " at " << factorName (oversampling);
}

INSTANTIATE_TEST_SUITE_P (ProgramsAt1XAnd4X, BassProgramSound,
                          ::testing::Combine (::testing::Range (0, 8), ::testing::Values (0, 2)));

// A mono bus: "Metal Grind" on channel 0 of the demo alone, at 4X. The stages run a mono block's channel in lanes
// laid out for two, and the amp's level matching must count that channel once.
TEST (BassMono, ProcessorMatchesModel)
{
    const int index = 4;
    const auto& program = kelvoref::bassPrograms()[(size_t) index];
    juce::AudioBuffer<float> mono (1, demo48k().getNumSamples());
    mono.copyFrom (0, 0, demo48k(), 0, 0, mono.getNumSamples());
    auto processor = makeProcessor();
    processor->setCurrentProgram (index);
    kelvoref::setPlainValues (*processor, { { "oversampling", 2.0f } });

    BassModel model;
    const double db = kelvoref::differenceRmsDb (*processor, model, withOversampling (program.values, 2), mono, 48000.0, 512);
    std::printf ("[ figure   ] mono \"%s\" 4X: difference %.2f dBFS RMS\n", program.name.c_str(), db);
    EXPECT_LT (db, -100.0);
}

// A program change in mid-stream, optionally with an oversampling switch at the same block boundary: the smoothers
// ramp, amp types change with their filter states carried over, stages turn on and off, and the switch re-rates the
// shapers while the other stages carry on. Both sides take the new values at the start of the same block.
struct ChangeCase
{
    int from, to;
    int oversamplingFrom, oversamplingTo;
};

void PrintTo (const ChangeCase& c, std::ostream* os)
{
    *os << c.from << " -> " << c.to << ", " << factorName (c.oversamplingFrom) << " -> " << factorName (c.oversamplingTo);
}

class BassProgramChange : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P (BassProgramChange, ProcessorFollowsModelThroughTheChange)
{
    const auto c = GetParam();
    const auto& programs = kelvoref::bassPrograms();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto& input = demo48k();
    const int changeAt = (input.getNumSamples() / 2 / blockSize) * blockSize;

    auto processor = makeProcessor();
    processor->setCurrentProgram (c.from);
    kelvoref::setPlainValues (*processor, { { "oversampling", (float) c.oversamplingFrom } });
    BassModel model;
    const auto change = [&] (int start) {
        if (start != changeAt)
            return;
        processor->setCurrentProgram (c.to);
        kelvoref::setPlainValues (*processor, { { "oversampling", (float) c.oversamplingTo } });
        model.setParameters (withOversampling (programs[(size_t) c.to].values, c.oversamplingTo));
    };
    const double db = kelvoref::differenceRmsDb (*processor, model,
                                                 withOversampling (programs[(size_t) c.from].values, c.oversamplingFrom),
                                                 input, rate, blockSize, change);
    EXPECT_EQ (processor->getLatencySamples(), model.latencySamples());
    RecordProperty ("differenceRmsDb", juce::String (db, 2).toStdString());
    std::printf ("[ figure   ] program %d -> %d, %s -> %s: difference %.2f dBFS RMS\n", c.from, c.to,
                 factorName (c.oversamplingFrom), factorName (c.oversamplingTo), db);
    EXPECT_LT (db, -100.0);
}

INSTANTIATE_TEST_SUITE_P (Changes, BassProgramChange,
                          ::testing::Values (ChangeCase { 0, 4, 2, 2 },    // every stage turns on, 4X
                                             ChangeCase { 4, 5, 0, 2 },    // DISTORTION to FUZZ with a switch
                                             ChangeCase { 3, 0, 2, 0 },    // every stage ramps down and off
                                             ChangeCase { 7, 6, 2, 3 },    // WARM to SMOOTH, bright on, 8X
                                             ChangeCase { 2, 1, 1, 1 },    // WARM amp to none, 2X
                                             ChangeCase { 4, 4, 2, 3 }));  // the switch alone, amp type kept

// Reported latency: look-ahead plus both oversamplers' whole-sample latencies; at 1X the look-ahead alone,
// 0.0015 s rounded: 66 samples at 44.1 kHz, 72 at 48 kHz.
struct LatencyCase
{
    double rate;
    int oversampling;
};

void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << c.rate << " Hz " << factorName (c.oversampling);
}

class BassLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (BassLatency, ProcessorReportsModelLatency)
{
    const auto [rate, oversampling] = GetParam();
    auto processor = makeProcessor();
    kelvoref::setPlainValues (*processor, { { "oversampling", (float) oversampling } });
    processor->setPlayConfigDetails (2, 2, rate, 512);
    processor->prepareToPlay (rate, 512);

    BassModel model;
    model.setParameters ({ { "oversampling", (float) oversampling } });
    model.prepare (rate, 512, 2);

    if (oversampling == 0)
        EXPECT_EQ (model.latencySamples(), rate == 44100.0 ? 66 : 72);
    else
        EXPECT_GT (model.latencySamples(), rate == 44100.0 ? 66 : 72);
    EXPECT_EQ (processor->getLatencySamples(), model.latencySamples()) << rate << " Hz " << factorName (oversampling);
    std::printf ("[ figure   ] latency at %.0f Hz %s: processor %d, model %d samples\n", rate, factorName (oversampling),
                 processor->getLatencySamples(), model.latencySamples());
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, BassLatency,
                          ::testing::Values (LatencyCase { 44100.0, 0 }, LatencyCase { 44100.0, 1 },
                                             LatencyCase { 44100.0, 2 }, LatencyCase { 44100.0, 3 },
                                             LatencyCase { 48000.0, 0 }, LatencyCase { 48000.0, 1 },
                                             LatencyCase { 48000.0, 2 }, LatencyCase { 48000.0, 3 }));
}
