#pragma once
#include "Compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// What the reference tests share: the plug-in made through its host entry point, steady
// test signals, and a model run on its own.
namespace kelvoref::checks
{
inline std::unique_ptr<juce::AudioProcessor> makePlugin()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

// Stereo, both channels alike: a sine of the given frequency (0 gives the constant level), seconds long.
inline juce::AudioBuffer<float> steady (double hz, float level, double rate, double seconds)
{
    juce::AudioBuffer<float> out (2, (int) (rate * seconds));
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const float v = hz > 0.0 ? level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate) : level;
        out.setSample (0, i, v);
        out.setSample (1, i, v);
    }
    return out;
}

// Renders in place through the model in host blocks; what the model reports after the last block is the
// caller's to read.
inline void render (Model& model, const Params& values, juce::AudioBuffer<float>& audio, double rate, int block)
{
    model.setParameters (values);
    model.prepare (rate, block, audio.getNumChannels());
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        model.process (view);
    }
}

// Program values plus the two parameters no program sets, at the values the test chooses.
inline Params withUntouched (Params values, float input, int oversampling)
{
    values["input"] = input;
    values["oversampling"] = (float) oversampling;
    return values;
}

// A plain value read back through the host interface keeps only what its range snaps to.
inline bool sameValue (float read, float typed)
{
    return std::abs (read - typed) <= 1e-5f * std::max (1.0f, std::abs (typed));
}

// Loads each program in turn on one instance: its name, and every parameter read back, equal the typed table
// (the parameters no program sets stay at their defaults, input 0 dB and 4X).
inline void expectProgramTable (const std::vector<Program>& programs)
{
    auto plugin = makePlugin();
    ASSERT_EQ (plugin->getNumPrograms(), (int) programs.size());
    for (int i = 0; i < (int) programs.size(); ++i)
    {
        const auto& program = programs[(size_t) i];
        plugin->setCurrentProgram (i);
        EXPECT_EQ (plugin->getProgramName (i).toStdString(), program.name);
        const auto read = plainValues (*plugin);
        const auto typed = withUntouched (program.values, 0.0f, 2);
        EXPECT_EQ (read.size(), typed.size()) << program.name;
        for (const auto& [id, value] : typed)
        {
            const auto it = read.find (id);
            ASSERT_NE (it, read.end()) << id;
            EXPECT_TRUE (sameValue (it->second, value))
                << program.name << " " << id << ": " << it->second << " vs " << value;
        }
    }
}

// Every program at 1X and 4X on the demo, 48 kHz in 512-sample blocks: the plug-in and a fresh model agree
// to better than -100 dB RMS.
template <typename ModelType>
void expectProgramsMatchOnDemo (const char* variant, const std::vector<Program>& programs,
                                const juce::AudioBuffer<float>& demo)
{
    for (int oversampling : { 0, 2 })
        for (int i = 0; i < (int) programs.size(); ++i)
        {
            const auto& program = programs[(size_t) i];
            auto plugin = makePlugin();
            plugin->setCurrentProgram (i);
            setPlainValues (*plugin, { { "oversampling", (float) oversampling } });
            ModelType model;
            const double db = differenceRmsDb (*plugin, model, withUntouched (program.values, 0.0f, oversampling),
                                               demo, 48000.0, 512);
            std::printf ("%s %dX %-20s difference %8.1f dB\n", variant, 1 << oversampling, program.name.c_str(), db);
            EXPECT_LT (db, -100.0) << program.name << " at " << (1 << oversampling) << "X";
        }
}

// Reported latency equals the model's at 1X to 8X, 44.1 and 48 kHz.
template <typename ModelType>
void expectLatencyMatches (const char* variant)
{
    for (double rate : { 44100.0, 48000.0 })
        for (int oversampling = 0; oversampling < 4; ++oversampling)
        {
            auto plugin = makePlugin();
            setPlainValues (*plugin, { { "oversampling", (float) oversampling } });
            plugin->setPlayConfigDetails (2, 2, rate, 512);
            plugin->prepareToPlay (rate, 512);
            ModelType model;
            model.setParameters ({ { "oversampling", (float) oversampling } });
            model.prepare (rate, 512, 2);
            std::printf ("%s %dX at %.0f Hz: latency %d samples (model %d)\n", variant, 1 << oversampling, rate,
                         plugin->getLatencySamples(), model.latencySamples());
            EXPECT_EQ (plugin->getLatencySamples(), model.latencySamples()) << rate << " Hz, " << oversampling;
        }
}

// With every parameter at its default and 1X, a sine peaking below the ceiling comes out of the model as it
// went in, delayed by the look-ahead (72 samples at 48 kHz), bit for bit.
template <typename ModelType>
void expectModelDefaultsPassBitForBit()
{
    const auto in = steady (440.0, 0.9f, 48000.0, 0.2);
    auto out = in;
    ModelType model;
    render (model, { { "oversampling", 0.0f } }, out, 48000.0, 512);
    EXPECT_EQ (model.latencySamples(), 72);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 72; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i - 72)) << ch << " " << i;
    model.prepare (44100.0, 512, 2);
    EXPECT_EQ (model.latencySamples(), 66);
}

// A band-centred sine far below the de-esser's -90 dB floor (-100 dBFS peak): the plug-in and the model must
// agree on it as closely, relative to its level, as on the demo; one reducing it and the other not would
// differ by several dB.
template <typename ModelType>
void expectQuietBandMatches (const char* amountId, double bandHz)
{
    const auto quiet = steady (bandHz, 1.0e-5f, 48000.0, 1.0);
    const double levelDb = 20.0 * std::log10 (quiet.getRMSLevel (0, 0, quiet.getNumSamples()));
    const Params values { { amountId, 1.0f }, { "oversampling", 0.0f } };
    auto plugin = makePlugin();
    setPlainValues (*plugin, values);
    ModelType model;
    const double db = differenceRmsDb (*plugin, model, values, quiet, 48000.0, 512) - levelDb;
    std::printf ("%s at 1 on a -100 dBFS %.0f Hz sine: difference %.1f dB below the signal\n", amountId, bandHz, -db);
    EXPECT_LT (db, -100.0);
}

// The demo played while the programs change every 24 blocks, with the input gain and the oversampling
// choice moving too: smoother ramps, shape switches, fades of the dynamics and re-rating on the way.
template <typename ModelType>
void expectProgramChangesMatch (const char* variant, const std::vector<Program>& programs,
                                const juce::AudioBuffer<float>& demo)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = makePlugin();
    ModelType model;
    plugin->setPlayConfigDetails (2, 2, rate, block);
    plugin->prepareToPlay (rate, block);
    model.setParameters (withUntouched (programs[0].values, 0.0f, 2));
    model.prepare (rate, block, 2);

    juce::MidiBuffer midi;
    double sum = 0.0;
    for (int start = 0, count = 0; start < demo.getNumSamples(); start += block, ++count)
    {
        if (count % 24 == 0)
        {
            const int k = (count / 24) % (int) programs.size();
            const float input = (float) (k % 3 - 1) * 3.0f;
            const int oversampling = (count / 48) % 4;
            plugin->setCurrentProgram (k);
            setPlainValues (*plugin, { { "input", input }, { "oversampling", (float) oversampling } });
            model.setParameters (withUntouched (programs[(size_t) k].values, input, oversampling));
        }
        const int n = std::min (block, demo.getNumSamples() - start);
        juce::AudioBuffer<float> a (2, n), b (2, n);
        for (int ch = 0; ch < 2; ++ch)
        {
            a.copyFrom (ch, 0, demo, ch, start, n);
            b.copyFrom (ch, 0, demo, ch, start, n);
        }
        plugin->processBlock (a, midi);
        model.process (b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                sum += juce::square ((double) a.getSample (ch, i) - (double) b.getSample (ch, i));
    }
    const double rms = std::sqrt (sum / (2.0 * demo.getNumSamples()));
    const double db = rms > 0.0 ? 20.0 * std::log10 (rms) : -400.0;
    std::printf ("%s programs changing during the demo: difference %.1f dB\n", variant, db);
    EXPECT_LT (db, -100.0);
}

// One program's values on a mono demo (channel 0 alone), at 4X.
template <typename ModelType>
void expectMonoMatches (const char* variant, const Program& program, const juce::AudioBuffer<float>& demo)
{
    juce::AudioBuffer<float> mono (1, demo.getNumSamples());
    mono.copyFrom (0, 0, demo, 0, 0, demo.getNumSamples());
    auto plugin = makePlugin();
    ModelType model;
    const auto values = withUntouched (program.values, 0.0f, 2);
    setPlainValues (*plugin, values);
    const double db = differenceRmsDb (*plugin, model, values, mono, 48000.0, 512);
    std::printf ("%s mono %s: difference %.1f dB\n", variant, program.name.c_str(), db);
    EXPECT_LT (db, -100.0);
}

// The busy program at 44.1 kHz, 1X to 8X, in blocks of 441: the other rate and the two- and three-stage
// oversamplers.
template <typename ModelType>
void expectBusyProgramMatchesAt44k (const char* variant, const Program& program,
                                    const juce::AudioBuffer<float>& demo)
{
    for (int oversampling = 0; oversampling < 4; ++oversampling)
    {
        auto plugin = makePlugin();
        ModelType model;
        const auto values = withUntouched (program.values, 0.0f, oversampling);
        setPlainValues (*plugin, values);
        const double db = differenceRmsDb (*plugin, model, values, demo, 44100.0, 441);
        std::printf ("%s %dX at 44.1 kHz %s: difference %.1f dB\n", variant, 1 << oversampling, program.name.c_str(),
                     db);
        EXPECT_LT (db, -100.0) << oversampling;
    }
}
}
