#include "DrumsModel.h"
#include "ReferenceChecks.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <tuple>

namespace
{
using kelvoref::Params;

const std::vector<std::string> columnIds { "drum",  "lowCut",     "highCut", "mid",  "midFreq", "tight", "tightFreq",
                                           "smooth", "smoothFreq", "comp",   "slam", "drive",   "clip",  "output" };

class DrumsReference : public ::testing::Test
{
protected:
    static std::unique_ptr<juce::AudioProcessor> makeProcessor()
    {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    // Each value within a float rounding of the range's mapping; a wrong column differs by a whole step or more.
    static void expectHolds (const Params& actual, const Params& expected, const std::string& what)
    {
        for (const auto& [id, value] : expected)
        {
            auto it = actual.find (id);
            ASSERT_NE (it, actual.end()) << what << ": no parameter " << id;
            EXPECT_NEAR (it->second, value, 1e-5f * std::max (1.0f, std::abs (value))) << what << ": " << id;
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (DrumsReference, NewInstanceHoldsTheKickColumn)
{
    auto processor = makeProcessor();
    auto expected = kelvoref::drumPrograms().front().values;
    expected["oversampling"] = 2.0f;
    expected["phase"] = 0.0f;
    expectHolds (kelvoref::plainValues (*processor), expected, "new instance");
}

// The processor keeps no listener of its own: a host change of `drum` selects the drum's timings only and leaves
// the starting point as it was (the column is loaded by the panel's drum load, not by the parameter).
TEST_F (DrumsReference, HostChangeOfDrumLeavesTheOtherParameters)
{
    for (const auto& program : kelvoref::drumPrograms())
    {
        auto processor = makeProcessor();
        const auto before = kelvoref::plainValues (*processor);
        kelvoref::setPlainValues (*processor, { { "drum", program.values.at ("drum") } });
        auto expected = before;
        expected["drum"] = program.values.at ("drum");
        expectHolds (kelvoref::plainValues (*processor), expected, program.name);
    }
}

TEST_F (DrumsReference, EveryColumnIsHeldByTheParameters)
{
    for (const auto& program : kelvoref::drumPrograms())
    {
        ASSERT_EQ (program.values.size(), columnIds.size()) << program.name;
        for (const auto& id : columnIds)
            EXPECT_EQ (program.values.count (id), 1u) << program.name << ": " << id;

        auto processor = makeProcessor();
        kelvoref::setPlainValues (*processor, { { "oversampling", 3.0f }, { "phase", 1.0f } });
        kelvoref::setPlainValues (*processor, program.values);
        auto expected = program.values;
        expected["oversampling"] = 3.0f;
        expected["phase"] = 1.0f;
        expectHolds (kelvoref::plainValues (*processor), expected, program.name);
    }
}

struct GrooveCase
{
    int drum;
    float oversampling;
    float phase;
    double rate;
    bool mono = false;
    float inputGainDb = 0.0f;
    bool filtersOnly = false;   // Tail, Tame, comp, drive and clip at 0
};

// Every drum's starting point at 1X and 4X, then other factors, rates, mono and hot inputs. The difference is taken
// relative to the model's own output, so a starting point that comes out quiet (SN BTM at -3 dB) is held as
// tightly as a loud one.
TEST_F (DrumsReference, DrumGrooveMatchesTheModel)
{
    std::vector<GrooveCase> cases;
    for (int drum = 0; drum < 8; ++drum)
        for (float oversampling : { 0.0f, 2.0f })
            cases.push_back ({ drum, oversampling, 0.0f, 48000.0 });
    // Polarity, the other factors and the other common rate, on a few drums.
    cases.push_back ({ 6, 1.0f, 1.0f, 48000.0 });
    cases.push_back ({ 1, 3.0f, 0.0f, 48000.0 });
    cases.push_back ({ 7, 3.0f, 1.0f, 44100.0 });
    cases.push_back ({ 2, 1.0f, 0.0f, 44100.0 });
    // A mono processor: the tone stage and the compressor's link on channel 0 alone.
    cases.push_back ({ 0, 2.0f, 0.0f, 48000.0, true });
    cases.push_back ({ 6, 0.0f, 1.0f, 44100.0, true });
    // A hot groove: the soft clip deep in its bend and the hard clip at its bounds.
    cases.push_back ({ 7, 2.0f, 0.0f, 48000.0, false, 12.0f });
    cases.push_back ({ 1, 0.0f, 0.0f, 48000.0, false, 18.0f });
    cases.push_back ({ 0, 3.0f, 1.0f, 44100.0, false, 12.0f });
    // The filter sections alone: their arithmetic is fixed to the operation and no vectorised curve stands in,
    // so they agree to float rounding, close enough to see the last digits of the cut sections' damping.
    for (int drum = 0; drum < 8; ++drum)
        cases.push_back ({ drum, drum % 2 == 0 ? 0.0f : 2.0f, drum == 3 ? 1.0f : 0.0f, 48000.0, false, 0.0f, true });

    std::map<std::tuple<double, bool, float>, juce::AudioBuffer<float>> grooves;
    for (const auto& c : cases)
    {
        const auto& program = kelvoref::drumPrograms()[(size_t) c.drum];
        auto settings = program.values;
        settings["oversampling"] = c.oversampling;
        settings["phase"] = c.phase;
        if (c.filtersOnly)
            for (const char* id : { "tight", "smooth", "comp", "drive", "clip" })
                settings[id] = 0.0f;

        const auto key = std::make_tuple (c.rate, c.mono, c.inputGainDb);
        if (grooves.count (key) == 0)
        {
            auto& groove = grooves[key] = khost::signals::drumGroove (c.rate);
            if (c.mono)
                groove.setSize (1, groove.getNumSamples(), true);
            groove.applyGain (juce::Decibels::decibelsToGain (c.inputGainDb));
        }

        auto processor = makeProcessor();
        kelvoref::setPlainValues (*processor, settings);
        kelvoref::DrumsModel model;
        model.setParameters (settings);
        const auto run = kelvoref::compare (*processor, model, settings, grooves[key], c.rate, 512);
        const double db = run.relativeDb();
        std::printf ("drums %-6s %dX phase %d %5.0f Hz %s input %+3.0f dB%s: difference %.1f dBFS, %.1f dB below "
                     "the signal\n",
                     program.name.c_str(), 1 << (int) c.oversampling, (int) c.phase, c.rate,
                     c.mono ? "mono  " : "stereo", c.inputGainDb, c.filtersOnly ? ", filters only" : "",
                     run.differenceDb, -db);
        EXPECT_LT (db, c.filtersOnly ? -140.0 : -100.0) << program.name << " " << (1 << (int) c.oversampling) << "X phase " << c.phase
                               << " at " << c.rate << (c.mono ? " mono" : " stereo") << " input "
                               << c.inputGainDb << " dB" << (c.filtersOnly ? ", filters only" : "");
    }
}

// Parameter moves between blocks: ramps through the 16-sample coefficient chunks, stages switching in and out, a
// factor change mid-stream (re-rated drive, new latency) and a drum change (other timings), host and model alike.
TEST_F (DrumsReference, MovesDuringTheGrooveMatchTheModel)
{
    // Times in seconds; each move is made before the first block that starts at or after it.
    const std::vector<std::pair<double, Params>> moves {
        { 0.0, kelvoref::drumPrograms()[0].values },
        { 0.6, { { "mid", 6.0f }, { "midFreq", 2000.0f }, { "lowCut", 120.0f }, { "highCut", 9000.0f },
                 { "tight", 0.8f }, { "tightFreq", 60.0f }, { "smooth", 0.6f }, { "smoothFreq", 3000.0f },
                 { "drive", 0.5f }, { "clip", 0.5f }, { "output", -6.0f } } },
        { 1.5, { { "oversampling", 0.0f }, { "drum", 3.0f }, { "slam", 1.0f }, { "comp", 0.8f } } },
        { 2.4, { { "comp", 0.0f }, { "clip", 0.0f }, { "phase", 1.0f }, { "highCut", 22000.0f },
                 { "lowCut", 20.0f }, { "mid", 0.0f }, { "oversampling", 3.0f } } },
        { 3.3, { { "drive", 0.0f }, { "tight", 0.0f }, { "smooth", 0.0f }, { "comp", 0.3f }, { "drum", 7.0f } } },
    };
    struct Layout
    {
        int blockSize, preparedSize;
        double preparedAgainAt = -1.0, rateAgain = 0.0;     // a second prepare mid-stream, at another rate
    };
    const double rate = 48000.0;
    const auto groove = khost::signals::drumGroove (rate);
    const int channels = groove.getNumChannels();

    // Host blocks of the prepared size, blocks off the 16-sample chunk grid, blocks longer than prepared, and a
    // second prepare, which clears every state and starts the smoothers on the values as they stand.
    for (const auto layout : { Layout { 512, 512 }, Layout { 37, 37 }, Layout { 300, 128 },
                               Layout { 256, 256, 2.0, 44100.0 } })
    {
        auto processor = makeProcessor();
        kelvoref::DrumsModel model;
        auto first = moves.front().second;
        first["oversampling"] = 2.0f;
        kelvoref::setPlainValues (*processor, first);
        model.setParameters (first);
        processor->setPlayConfigDetails (channels, channels, rate, layout.preparedSize);
        processor->prepareToPlay (rate, layout.preparedSize);
        model.prepare (rate, layout.preparedSize, channels);

        juce::AudioBuffer<float> host (channels, layout.blockSize), ours (channels, layout.blockSize);
        juce::MidiBuffer midi;
        double sum = 0.0, level = 0.0;
        int latencyMismatches = 0;
        auto move = moves.begin() + 1;
        for (int start = 0; start < groove.getNumSamples(); start += layout.blockSize)
        {
            if (layout.preparedAgainAt >= 0.0 && start >= layout.preparedAgainAt * rate
                && start < layout.preparedAgainAt * rate + layout.blockSize)
            {
                processor->setPlayConfigDetails (channels, channels, layout.rateAgain, layout.preparedSize);
                processor->prepareToPlay (layout.rateAgain, layout.preparedSize);
                model.prepare (layout.rateAgain, layout.preparedSize, channels);
            }
            if (move != moves.end() && start >= move->first * rate)
            {
                kelvoref::setPlainValues (*processor, move->second);
                model.setParameters (move->second);
                ++move;
            }
            const int n = std::min (layout.blockSize, groove.getNumSamples() - start);
            for (auto* b : { &host, &ours })
            {
                b->setSize (channels, n, false, false, true);
                for (int ch = 0; ch < channels; ++ch)
                    b->copyFrom (ch, 0, groove, ch, start, n);
            }
            processor->processBlock (host, midi);
            model.process (ours);
            latencyMismatches += processor->getLatencySamples() != model.latencySamples() ? 1 : 0;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    sum += juce::square ((double) host.getSample (ch, i) - (double) ours.getSample (ch, i));
                    level += juce::square ((double) ours.getSample (ch, i));
                }
        }
        const double db = sum > 0.0 ? 10.0 * std::log10 (sum / level) : -400.0;
        std::printf ("drums moves during the groove, blocks of %d prepared for %d: difference %.1f dB below the "
                     "signal\n",
                     layout.blockSize, layout.preparedSize, -db);
        EXPECT_LT (db, -100.0) << "blocks of " << layout.blockSize << " prepared for " << layout.preparedSize;
        EXPECT_EQ (latencyMismatches, 0) << "blocks of " << layout.blockSize;
        EXPECT_EQ (move, moves.end()) << "the groove ended before every move was made";
    }
}

TEST_F (DrumsReference, ReportedLatencyIsTheModels)
{
    for (double rate : { 44100.0, 48000.0 })
        for (float oversampling : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            auto processor = makeProcessor();
            kelvoref::setPlainValues (*processor, { { "oversampling", oversampling } });
            processor->setPlayConfigDetails (2, 2, rate, 512);
            processor->prepareToPlay (rate, 512);

            kelvoref::DrumsModel model;
            model.setParameters ({ { "oversampling", oversampling } });
            model.prepare (rate, 512, 2);
            std::printf ("drums %dX %5.0f Hz: latency %d (model %d)\n", 1 << (int) oversampling, rate,
                         processor->getLatencySamples(), model.latencySamples());
            EXPECT_EQ (processor->getLatencySamples(), model.latencySamples())
                << (1 << (int) oversampling) << "X at " << rate;
        }
}

// The model alone on the drive's and the clip's worked cases, at 1X with the tone stage neutral: the model itself
// is held to the figures, down to what the comparison with the plug-in is too coarse to see (a ceiling one float
// step low, from a knee of 0.6762 rounded on its own).
TEST_F (DrumsReference, ModelAloneKeepsTheDriveAndClipWorkedCases)
{
    struct Case
    {
        const char* what;
        float drive, clip;
        double hz;            // 0 for a held level
        float level;
        float scale, offset;  // the output expected: scale x input + offset
        double settled;       // seconds from which the expectation holds
        float tolerance;
    };
    const Case cases[] {
        { "drive and clip 0: unchanged", 0.0f, 0.0f, 100.0, 0.9f, 1.0f, 0.0f, 0.0, 0.0f },
        { "clip 0.0005 is off", 0.0f, 0.0005f, 100.0, 0.9f, 1.0f, 0.0f, 0.0, 0.0f },
        { "clip 0.0006 is on: its gain only, below the knee", 0.0f, 0.0006f, 100.0, 0.5f, 1.0012442f, 0.0f, 0.0, 1e-6f },
        { "clip 1 just below the knee: 18 dB of gain only", 0.0f, 1.0f, 50.0, 0.085f, 7.9432823f, 0.0f, 0.0, 2e-6f },
        { "clip 1 on a held full scale: the ceiling", 0.0f, 1.0f, 0.0, 1.0f, 0.0f, 0.966f, 0.0, 0.0f },
        { "clip 1 on a held negative full scale", 0.0f, 1.0f, 0.0, -1.0f, 0.0f, -0.966f, 0.0, 0.0f },
        { "drive 0.1 on a held level: the wet share 0.8 loses its DC", 0.1f, 0.0f, 0.0, 0.5f, 0.2f, 0.0f, 1.0, 1e-6f },
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        auto values = kelvoref::drumsLayoutDefaults();
        values["oversampling"] = 0.0f;
        values["drive"] = c.drive;
        values["clip"] = c.clip;
        const auto in = kelvoref::checks::steady (c.hz, c.level, rate, 1.5);
        auto out = in;
        kelvoref::DrumsModel model;
        kelvoref::checks::render (model, values, out, rate, 512);
        float worst = 0.0f;
        int worstAt = 0;
        for (int i = (int) (c.settled * rate); i < in.getNumSamples(); ++i)
        {
            const float error = std::abs (out.getSample (0, i) - (c.scale * in.getSample (0, i) + c.offset));
            if (error > worst)
            {
                worst = error;
                worstAt = i;
            }
        }
        EXPECT_LE (worst, c.tolerance) << c.what << ": sample " << worstAt << " is " << out.getSample (0, worstAt)
                                       << " for an input of " << in.getSample (0, worstAt);
    }
}
}
