/*
 * Checks the drums plug-in's signal stages one by one, without the processor around them: the
 * filter section, the tone stage with its cuts, compressor, tail and tame, the saturation stage
 * and the output stage. A stage object is prepared or re-rated first and then processes a buffer
 * in place, so tests that compare input with output keep a copy. Filter states, envelopes and
 * ramps live in the stage object, which is why the case loops build a new one where state matters.
 * Expected values are closed-form numbers or come from a matching reference filter.
 */
#include "drums/SaturationStage.h"
#include "drums/Svf.h"
#include "drums/ToneStage.h"
#include "tests/common/EngineTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using namespace kelvotest;

constexpr double pi = 3.14159265358979323846;

juce::AudioBuffer<float> sine (int channels, int samples, double hz, double rate, float level)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * (float) std::sin (2.0 * pi * hz * i / rate));
    return b;
}

// Every tone-stage control at the value that leaves the signal alone.
kelvo::Settings neutral()
{
    kelvo::Settings s;
    s.lowCut = 20.0f;
    s.highCut = 22000.0f;
    return s;
}

// The block is a view of the buffer's memory, so b is overwritten with the result. The return
// value is the gain reduction in dB that the stage reports for this call.
float toneOnce (kelvo::ToneStage& tone, juce::AudioBuffer<float>& b, const kelvo::Settings& s)
{
    juce::dsp::AudioBlock<float> block (b);
    return tone.process (block, s);
}

float rms (const juce::AudioBuffer<float>& b, int ch, int start, int n)
{
    double sum = 0.0;
    for (int i = start; i < start + n; ++i)
        sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return (float) std::sqrt (sum / n);
}

// The coefficient a state-variable filter should hold: g is the prewarped cutoff and k the
// damping, 1/Q. For 1000 Hz at 48 kHz with k = 1.4142, g is 0.0655 and a1 about 0.912.
float a1For (double hz, double rate, float k)
{
    const float g = (float) std::tan (pi * hz / rate);
    return 1.0f / (1.0f + g * (g + k));
}
}

TEST (DrumsSvf, TypeCodes)
{
    EXPECT_EQ (kelvo::Svf::lowPass, 0);
    EXPECT_EQ (kelvo::Svf::highPass, 1);
    EXPECT_EQ (kelvo::Svf::bell, 2);
}

TEST (DrumsSvf, CutoffIsClampedToTenHertzAndPointFourNineOfTheRate)
{
    struct Case { double rate; float requested; double used; };
    // 0.49 x 44100 is 21609 and 0.49 x 48000 is 23520, so requests above those land on them, while
    // 5 Hz is raised to 10. Near half the rate the tangent in a1For grows without bound, which the
    // upper limit keeps out of reach.
    const Case cases[] = { { 44100, 21900, 21609 }, { 44100, 22000, 21609 }, { 44100, 21000, 21000 },
                           { 48000, 23000, 23000 }, { 48000, 23600, 23520 }, { 48000, 24000, 23520 }, { 44100, 5, 10 }, { 44100, 10, 10 },
                           { 96000, 1000, 1000 } };
    for (auto c : cases)
    {
        kelvo::Svf f;
        f.prepare (c.rate);
        f.update (kelvo::Svf::lowPass, 1.8477458f, c.requested);
        EXPECT_FLOAT_EQ (f.a1, a1For (c.used, c.rate, 1.8477458f)) << c.rate << " " << c.requested;
    }
}

// The drums sections give, to the bit, what the other plug-ins' filter gives for the same response.
TEST (DrumsSvf, SameOutputAsTheSharedFilterForEachResponse)
{
    const double rate = 48000.0;
    kelvo::Svf low, high, bell;
    kbass::Svf lowRef, highRef, bellRef;
    for (auto* f : { &low, &high, &bell })
        f->prepare (rate);
    for (auto* f : { &lowRef, &highRef, &bellRef })
        f->prepare (rate);

    // The bell's peak gain is A squared: A = 10^(5/40) = 1.334 gives 1.778, or 5 dB. This filter
    // takes A and the damping 1/(Q A) ready-made, whereas setBell is given Q 0.9 and 5 dB, and
    // both must arrive at the same floats.
    const float A = std::pow (10.0f, 5.0f / 40.0f);
    low.update (kelvo::Svf::lowPass, 0.76534516f, 700.0f);
    high.update (kelvo::Svf::highPass, 1.4142271f, 3000.0f);
    bell.update (kelvo::Svf::bell, 1.0f / (0.9f * A), 1200.0f, A);
    lowRef.setLowPass (700.0f, 0.76534516f);
    highRef.setHighPass (3000.0f, 1.4142271f);
    bellRef.setBell (1200.0f, 0.9f, 5.0f);

    const auto in = noise (2, 2000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const float x = in.getSample (ch, i);
            ASSERT_EQ (low.processSample (x, ch), lowRef.processSample (x, ch)) << i;
            ASSERT_EQ (high.processSample (x, ch), highRef.processSample (x, ch)) << i;
            ASSERT_EQ (bell.processSample (x, ch), bellRef.processSample (x, ch)) << i;
        }
}

TEST (DrumsSvf, ResponsesAtTheirReferencePoints)
{
    const double rate = 48000.0;
    struct Case { int type; float hz; float db; double probeHz; float gain; };
    // At the cutoff the low-pass and high-pass gain is 1/k, here 1/1.4142 = 0.7071. A 6 dB bell
    // gives 10^(6/20) = 1.9953 at its centre and leaves 40 Hz alone.
    const Case cases[] = {
        { kelvo::Svf::lowPass, 1000, 0, 30, 1.0f },     { kelvo::Svf::lowPass, 1000, 0, 1000, 0.7071f },
        { kelvo::Svf::highPass, 1000, 0, 12000, 1.0f }, { kelvo::Svf::highPass, 1000, 0, 1000, 0.7071f },
        { kelvo::Svf::bell, 1000, 6, 1000, 1.9953f },   { kelvo::Svf::bell, 1000, -6, 1000, 0.5012f },
        { kelvo::Svf::bell, 1000, 6, 40, 1.0f },
    };
    for (auto c : cases)
    {
        kelvo::Svf f;
        f.prepare (rate);
        const float A = std::pow (10.0f, c.db / 40.0f);
        f.update (c.type, c.type == kelvo::Svf::bell ? 1.0f / (0.9f * A) : 1.4142271f, c.hz, A);
        auto b = sine (1, 48000, c.probeHz, rate, 0.5f);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, f.processSample (b.getSample (0, i), 0));
        // The first half second is left out as settling time. The second half holds whole periods
        // of each probe frequency, for example 15 at 30 Hz, so its RMS can be divided by that of
        // the 0.5 input sine.
        EXPECT_NEAR (rms (b, 0, 24000, 24000) / (0.5f / std::sqrt (2.0f)), c.gain, 0.01f) << c.type << " " << c.probeHz;
    }
}

TEST (DrumsToneStage, NeutralSettingsPassAndPhaseInverts)
{
    for (bool invert : { false, true })
    {
        kelvo::ToneStage tone;
        tone.prepare (44100.0, 2);
        auto s = neutral();
        s.phase = invert ? 1.0f : 0.0f;
        const auto in = noise (2, 3000);
        auto out = in;
        EXPECT_EQ (toneOnce (tone, out, s), 0.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ (out.getSample (ch, i), invert ? -in.getSample (ch, i) : in.getSample (ch, i)) << ch << " " << i;
    }
}

// Which sections a setting puts into the path: a section that is left out leaves the signal bit for bit.
TEST (DrumsToneStage, SectionsInAndOutOfThePath)
{
    struct Case { const char* what; float lowCut, highCut, mid; bool changes; };
    // The pairs bracket the switching points: the low cut comes in somewhere above 20.5 and by 21
    // Hz, the high cut below 21999 and by 21998, the mid beyond 0.01 dB either way.
    const Case cases[] = {
        { "low cut 20.5", 20.5f, 22000, 0, false }, { "low cut 21", 21, 22000, 0, true },
        { "high cut 21999", 20, 21999, 0, false },  { "high cut 21998", 20, 21998, 0, true },
        { "mid 0.01 dB", 20, 22000, 0.01f, false }, { "mid -0.01 dB", 20, 22000, -0.01f, false },
        { "mid 0.02 dB", 20, 22000, 0.02f, true },  { "mid -0.02 dB", 20, 22000, -0.02f, true },
    };
    for (auto c : cases)
    {
        kelvo::ToneStage tone;
        tone.prepare (44100.0, 2);
        auto s = neutral();
        s.lowCut = c.lowCut;
        s.highCut = c.highCut;
        s.mid = c.mid;
        const auto in = noise (2, 512);
        auto out = in;
        toneOnce (tone, out, s);
        EXPECT_EQ (! identical (in, out, 0), c.changes) << c.what;
    }
}

TEST (DrumsToneStage, SectionCoefficientsFollowTheirControls)
{
    kelvo::ToneStage tone;
    tone.prepare (44100.0, 2);
    auto s = neutral();
    // Both cuts must be in the path: 21 and 21900 are near-neutral values that still engage them,
    // and 21900 is then clamped to 21609, as expected below.
    s.lowCut = 21.0f;
    s.highCut = 21900.0f;
    s.tightFreq = 110.0f;
    s.smoothFreq = 7000.0f;
    auto b = noise (2, 16);
    toneOnce (tone, b, s);
    // Each cut is two sections in series with k 1.8477 and 0.7653. Their product is 1.4142, so the
    // pair's gain at the cutoff is 1/1.4142 = 0.7071, or -3 dB.
    EXPECT_FLOAT_EQ (tone.hp1.a1, a1For (21, 44100, 1.8477458f));
    EXPECT_FLOAT_EQ (tone.hp2.a1, a1For (21, 44100, 0.76534516f));
    EXPECT_FLOAT_EQ (tone.lp1.a1, a1For (21609, 44100, 1.8477458f));
    EXPECT_FLOAT_EQ (tone.lp2.a1, a1For (21609, 44100, 0.76534516f));
    EXPECT_FLOAT_EQ (tone.tailSplit.a1, a1For (110, 44100, 1.4142271f));
    EXPECT_FLOAT_EQ (tone.tameSplit.a1, a1For (7000, 44100, 1.4142271f));
    EXPECT_EQ (tone.hp1.type, kelvo::Svf::highPass);
    EXPECT_EQ (tone.lp2.type, kelvo::Svf::lowPass);
    EXPECT_EQ (tone.midEq.type, kelvo::Svf::bell);
    EXPECT_EQ (tone.tailSplit.type, kelvo::Svf::lowPass);
    EXPECT_EQ (tone.tameSplit.type, kelvo::Svf::highPass);
}

// Static gain reduction of a steady level: threshold, ratio and knee with and without SLAM.
TEST (DrumsCompressor, StaticReduction)
{
    struct Case { const char* what; float comp; bool slam; float levelDb; float reductionDb; };
    // At comp 1 the numbers fit a -30 dB threshold, ratio 6 and a 6 dB knee. The level -6.0206
    // lies 23.9794 dB over, and 23.9794 x 5/6 = 19.9828; at -31 the knee formula gives 5/6 x 2^2 /
    // 12 = 0.27778. With SLAM, a -40 dB threshold, ratio 20 and a 3 dB knee give 33.9794 x 0.95 =
    // 32.2804.
    const Case cases[] = {
        { "comp 1, above the knee", 1.0f, false, -6.0206f, 19.9828f },
        { "comp 1, inside the knee", 1.0f, false, -31.0f, 0.27778f },
        { "comp 1, below the knee", 1.0f, false, -34.0f, 0.0f },
        { "comp 0.5, above the knee", 0.5f, false, -6.0206f, 6.7346f },
        { "SLAM comp 1, above the knee", 1.0f, true, -6.0206f, 32.2804f },
        { "SLAM comp 1, inside the knee", 1.0f, true, -40.5f, 0.15833f },
        { "SLAM comp 0.5", 0.5f, true, -6.0206f, 16.1304f },
        { "SLAM comp 0", 0.0f, true, -6.0206f, 0.0f },
        { "comp 0.0005", 0.0005f, false, -6.0206f, 0.0f },
    };
    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        kelvo::ToneStage tone;
        tone.prepare (48000.0, 1);
        auto s = neutral();
        s.comp = c.comp;
        s.slam = c.slam ? 1.0f : 0.0f;
        float reported = 0.0f;
        const float level = std::pow (10.0f, c.levelDb / 20.0f);
        for (int block = 0; block < 100; ++block)  // two seconds of a steady level
        {
            juce::AudioBuffer<float> b (1, 960);
            for (int i = 0; i < 960; ++i)
                b.setSample (0, i, level);
            reported = toneOnce (tone, b, s);
            if (c.reductionDb == 0.0f)
                EXPECT_EQ (b.getSample (0, 959), level) << "a compressor that is off or below its knee changes nothing";
        }
        EXPECT_NEAR (tone.bus.reductionDb, c.reductionDb, 0.01f);
        EXPECT_NEAR (reported, c.reductionDb, 0.01f);
    }
}

// The time the reduction takes to reach 63 % of a step: the drum's attack, or 0.3 ms with SLAM on.
TEST (DrumsCompressor, AttackFollowsTheDrumUnlessSlam)
{
    struct Case { float drum; bool slam; double attack; };
    // Drum 9 lies past the last index, 7, and is expected to get the same attack as 7. With SLAM
    // on, drums 0 and 4 share 0.3 ms although their own attacks are 15 and 3 ms.
    const Case cases[] = { { 0, false, 0.015 }, { 4, false, 0.003 }, { 7, false, 0.02 }, { 9, false, 0.02 },
                           { 1, false, 0.008 }, { 0, true, 0.0003 }, { 4, true, 0.0003 } };
    for (auto c : cases)
    {
        kelvo::ToneStage tone;
        const double rate = 96000.0;
        tone.prepare (rate, 1);
        auto s = neutral();
        s.comp = 1.0f;
        s.drum = c.drum;
        s.slam = c.slam ? 1.0f : 0.0f;
        const int n = (int) (0.3 * rate);
        juce::AudioBuffer<float> b (1, n);
        int reached = -1;
        const float target = c.slam ? 32.2804f : 19.9828f;
        // One-sample blocks make the reduction readable after each sample. Without SLAM the goal
        // is 0.632 x 19.9828 = 12.63 dB; if it is never reached, -1 remains and the time check
        // fails.
        for (int i = 0; i < n && reached < 0; ++i)
        {
            juce::AudioBuffer<float> one (1, 1);
            one.setSample (0, 0, 0.5f);
            toneOnce (tone, one, s);
            if (tone.bus.reductionDb >= (1.0f - std::exp (-1.0f)) * target)
                reached = i;
        }
        // The level detector's own 0.1 ms attack comes on top.
        EXPECT_NEAR (reached / rate, c.attack + 0.0002, 0.05 * c.attack + 0.0001) << c.drum << (c.slam ? " SLAM" : "");
    }
}

TEST (DrumsCompressor, ValuesOfEachMode)
{
    struct Case { bool slam; float drum; double detRelease, redAttack, redRelease; float kneeDb; };
    // SLAM takes over the reduction times, detector release and knee, so drums 0 and 7 get the
    // same values. The detector attack and the makeup settings, checked as constants below, are
    // the same in both modes.
    const Case cases[] = { { false, 0, 0.06, 0.015, 0.12, 6 }, { false, 3, 0.06, 0.012, 0.15, 6 },
                           { false, 7, 0.06, 0.02, 0.15, 6 },  { true, 0, 0.03, 0.0003, 0.045, 3 },
                           { true, 7, 0.03, 0.0003, 0.045, 3 } };
    for (auto c : cases)
    {
        const auto v = kelvo::ToneStage::compressorValues (c.slam, kelvo::timingsFor (c.drum));
        EXPECT_EQ (v.detectorAttack, 0.0001);
        EXPECT_EQ (v.detectorRelease, c.detRelease);
        EXPECT_EQ (v.reductionAttack, c.redAttack);
        EXPECT_EQ (v.reductionRelease, c.redRelease);
        EXPECT_EQ (v.kneeDb, c.kneeDb);
        EXPECT_EQ (v.makeup.powerTime, 0.4);
        EXPECT_EQ (v.makeup.makeupTime, 0.3);
        EXPECT_EQ (v.makeup.cap, 40.0f);
    }
}

TEST (DrumsCompressor, MakeupNeverLowersAndHoldsInSilence)
{
    kelvo::ToneStage tone;
    tone.prepare (48000.0, 2);
    auto s = neutral();
    s.comp = 1.0f;
    s.slam = 1.0f;
    auto loud = noise (2, 48000, 0.9f);
    toneOnce (tone, loud, s);
    const float held = tone.bus.autoMakeup.makeup;
    EXPECT_GT (held, 1.0f);
    EXPECT_LE (held, 40.0f);
    auto silence = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> b (2, 4800);
            b.clear();
            toneOnce (tone, b, s);
        }
    };
    silence (100);  // ten seconds: the input power has fallen under its floor
    ASSERT_LE (tone.bus.autoMakeup.inPower, 1.0e-7f);
    const float resting = tone.bus.autoMakeup.makeup;
    EXPECT_GE (resting, 1.0f);
    EXPECT_LE (resting, 40.0f);
    // One more second of silence must not move the makeup by even a bit: under the power floor it
    // is held, not glided towards some target.
    silence (10);
    EXPECT_EQ (tone.bus.autoMakeup.makeup, resting);
}

TEST (DrumsCompressor, LinkedOverBothChannelsOfAStereoStage)
{
    kelvo::ToneStage tone;
    tone.prepare (48000.0, 2);
    auto s = neutral();
    s.comp = 1.0f;
    juce::AudioBuffer<float> b (2, 48000);
    for (int i = 0; i < 48000; ++i)
    {
        b.setSample (0, i, 0.5f);
        b.setSample (1, i, 0.0f);
    }
    // The louder channel sets the reduction for both: 0.5 gives 19.9828 dB. Averaging the channels
    // would put the level at 0.25, or -12.04 dB, and the result at about 14.97 dB.
    toneOnce (tone, b, s);
    EXPECT_NEAR (tone.bus.reductionDb, 19.9828f, 0.01f);
    EXPECT_EQ (b.getSample (1, 47999), 0.0f);

    kelvo::ToneStage mono;
    mono.prepare (48000.0, 1);
    juce::AudioBuffer<float> two (2, 480);
    for (int i = 0; i < 480; ++i)
    {
        two.setSample (0, i, 0.0f);
        two.setSample (1, i, 0.5f);
    }
    // The stage was prepared for one channel but receives two, so channel 1 must neither drive the
    // compressor nor be changed by it.
    toneOnce (mono, two, s);
    EXPECT_EQ (mono.bus.reductionDb, 0.0f) << "a mono stage reads channel 0 only";
    EXPECT_EQ (two.getSample (1, 479), 0.5f);
}

// The Tail's gain on the band under tightFreq, read back as 1 + (out - in) / band with the band from a section
// of the same response: near 1 while a hit rises, down to its floor as the ring decays, never below it.
TEST (DrumsTail, TurnsDownTheDecayingLowBandToItsFloor)
{
    struct Case { float tight; float floor; };
    // The floors equal -24 dB x tight: 10^(-24/20) = 0.0631 at 1 and 10^(-12/20) = 0.2512 at 0.5.
    for (auto c : { Case { 1.0f, 0.0631f }, Case { 0.5f, 0.2512f } })
    {
        const double rate = 48000.0;
        kelvo::ToneStage tone;
        tone.prepare (rate, 1);
        auto s = neutral();
        s.tight = c.tight;
        s.tightFreq = 200.0f;
        kelvo::Svf band;
        band.prepare (rate);
        // Same type, k and cutoff as the stage's tailSplit, and fed with the same samples from a
        // fresh state, so its output equals the band the stage works on.
        band.update (kelvo::Svf::lowPass, 1.4142271f, 200.0f);

        const int n = (int) (0.8 * rate);
        juce::AudioBuffer<float> b (1, n);
        for (int i = 0; i < n; ++i)  // a 60 Hz hit ringing out
            b.setSample (0, i, 0.8f * (float) (std::exp (-i / (0.08 * rate)) * std::sin (2.0 * pi * 60.0 * i / rate)));
        const auto in = b;
        toneOnce (tone, b, s);

        float lowest = 1.0f, early = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const float lowBand = band.processSample (in.getSample (0, i), 0);
            if (std::abs (lowBand) < 1.0e-4f)
                continue;
            const float g = 1.0f + (b.getSample (0, i) - in.getSample (0, i)) / lowBand;
            lowest = std::min (lowest, g);
            // 192 samples or 4 ms, just short of the first crest of the 60 Hz sine at 4.17 ms, so
            // the hit is still rising.
            if (i < (int) (0.004 * rate))
                early = std::max (early, g);
        }
        EXPECT_GE (lowest, c.floor * 0.999f) << c.tight;
        EXPECT_LT (lowest, c.floor * 1.1f) << c.tight;
        EXPECT_GT (early, 0.95f) << "the hit itself passes";
    }
}

// The Tame's gain on the band above smoothFreq: a fixed 6 x amount dB under its threshold, compressed above it.
TEST (DrumsTame, LowersAndCompressesTheHighBand)
{
    struct Case { float smooth; float level; float gain; float tolerance; };
    // Under the threshold the gains are 10^(-6/20) = 0.5012 and 10^(-3/20) = 0.7079. The exponents
    // above it are 1 - 1/ratio: 5/6 for ratio 6 and 5/7 for ratio 3.5.
    const Case cases[] = {
        { 1.0f, 0.003f, 0.5012f, 0.002f },  // -50 dB, under the -30 dB threshold
        { 0.5f, 0.003f, 0.7079f, 0.002f },  // threshold -24 dB
        { 1.0f, 0.9f, 0.0313f, 0.001f },    // 0.501 x (0.0316 / 0.88)^(5/6), the envelope a little under the peak
        { 0.5f, 0.9f, 0.1078f, 0.003f },    // 0.708 x (0.0631 / 0.88)^(5/7)
    };
    for (auto c : cases)
    {
        const double rate = 48000.0;
        kelvo::ToneStage tone;
        tone.prepare (rate, 1);
        auto s = neutral();
        s.smooth = c.smooth;
        s.smoothFreq = 2000.0f;
        kelvo::Svf band;
        band.prepare (rate);
        band.update (kelvo::Svf::highPass, 1.4142271f, 2000.0f);

        auto b = sine (1, 24000, 9000.0, rate, c.level);
        const auto in = b;
        toneOnce (tone, b, s);
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < 24000; ++i)
        {
            const float highBand = band.processSample (in.getSample (0, i), 0);
            // Skips the first quarter second, while the envelope settles, and samples near the
            // zero crossings, where the quotient is unreliable.
            if (i < 12000 || std::abs (highBand) < 0.5f * c.level)
                continue;
            sum += 1.0 + (b.getSample (0, i) - in.getSample (0, i)) / highBand;
            ++count;
        }
        EXPECT_NEAR (sum / count, c.gain, c.tolerance) << c.smooth << " at " << c.level;
    }
}

namespace
{
// One sample through a freshly re-rated stage (no ramp, the DC blocker at rest), with the reduction it reports.
std::pair<float, float> saturateOnce (float drive, float clip, float x)
{
    kelvo::SaturationStage stage;
    stage.rerate (48000.0);
    juce::AudioBuffer<float> b (1, 1);
    b.setSample (0, 0, x);
    juce::dsp::AudioBlock<float> block (b);
    const float reduction = stage.process (block, drive, clip);
    return { b.getSample (0, 0), reduction };
}
}

TEST (DrumsSaturation, DriveAndClipOfOneSample)
{
    struct Case { const char* what; float drive, clip, x, y, reductionDb; };
    // CLIP 1 is an 18 dB boost, x 7.943. Full scale then meets the 0.966 ceiling and reports 20
    // log10(7.943 / 0.966) = 18.3005 dB. At 0.0006 the boost is 0.0108 dB, turning 0.5 into
    // 0.500622. The drive's wet share fits 8 x drive up to 1: 0.8 at 0.1 and full from 0.125.
    const Case cases[] = {
        { "both off", 0, 0, 0.9f, 0.9f, 0 },
        { "clip 1 on full scale", 0, 1, 1.0f, 0.966f, 18.3005f },
        { "clip 1 on negative full scale", 0, 1, -1.0f, -0.966f, 18.3005f },
        { "clip 0.0005 is off", 0, 0.0005f, 0.9f, 0.9f, 0 },
        { "clip 0.0006 raises slightly", 0, 0.0006f, 0.5f, 0.5006221f, 0 },
        { "drive 0.0005 is off", 0.0005f, 0, 0.5f, 0.5f, 0 },
        { "drive 0.0006", 0.0006f, 0, 0.5f, 0.4998260f, 0 },
        { "drive 0.1, wet share 0.8", 0.1f, 0, 0.5f, 0.5447308f, 0 },
        { "drive 0.125, fully wet", 0.125f, 0, 0.5f, 0.5478746f, 0 },
        { "drive 1", 1, 0, 0.5f, 0.2528781f, 0 },
        { "drive 1, negative: asymmetric", 1, 0, -0.5f, -0.3214710f, 0 },
        { "drive 1 passes silence", 1, 0, 0.0f, 0.0f, 0 },
    };
    for (auto c : cases)
    {
        const auto [y, reduction] = saturateOnce (c.drive, c.clip, c.x);
        EXPECT_NEAR (y, c.y, 2.0e-6f) << c.what;
        EXPECT_NEAR (reduction, c.reductionDb, 1.0e-3f) << c.what;
    }
}

// Held inputs at CLIP 100 % (x 7.943): what the clip leaves alone stays exactly as the clip gain makes it, and a
// full-scale input sits on the ceiling from its first sample for as long as it lasts, on either sign.
TEST (DrumsSaturation, HeldInputsKeepTheirClippedValue)
{
    struct Case { const char* what; float x, y; };
    // A held input is a constant, so a DC blocker on the clip's path would make it sag over the
    // second. 0.05 becomes 0.397, under the knee of 0.6762, and must come out unchanged after the
    // gain.
    const Case cases[] = {
        { "steady 0.05, under the knee", 0.05f, 0.05f * 7.943282f },
        { "exactly the knee after the gain", 0.67620003f / 7.943282f, 0.67620003f },
        { "full scale", 1.0f, 0.966f },
        { "negative full scale", -1.0f, -0.966f },
    };
    constexpr int seconds = 1, rate = 48000;
    for (const auto& c : cases)
    {
        kelvo::SaturationStage stage;
        stage.rerate (rate);
        juce::AudioBuffer<float> b (2, seconds * rate);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), c.x, b.getNumSamples());
        juce::dsp::AudioBlock<float> block (b);
        stage.process (block, 0.0f, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i : { 0, 1, 1000, 4800, seconds * rate - 1 })
                EXPECT_NEAR (b.getSample (ch, i), c.y, 2.0e-6f) << c.what << ", channel " << ch << ", sample " << i;
    }
}

TEST (DrumsSaturation, SoftClipIsTheIdentityUpToTheKneeAndSymmetric)
{
    struct Case { float y, out, reductionDb; };
    // Above the knee the values fit knee + s tanh((y - knee) / s) with s = ceiling - knee =
    // 0.2898. For 0.8 that is 0.6762 + 0.2898 x tanh(0.4272) = 0.79298, a reduction of 20
    // log10(0.8 / 0.79298) = 0.0765 dB.
    const Case cases[] = { { 0.67620003f, 0.67620003f, 0 }, { -0.67620003f, -0.67620003f, 0 },
                           { 0.5f, 0.5f, 0 },                 { 0.8f, 0.7929811f, 0.0765f },
                           { -0.8f, -0.7929811f, 0.0765f },   { 10.0f, 0.966f, 20.3005f },
                           { -10.0f, -0.966f, 20.3005f } };
    for (auto c : cases)
    {
        float reduction = 0.0f;
        EXPECT_NEAR (kelvo::SaturationStage::softClip (c.y, reduction), c.out, 1.0e-6f) << c.y;
        EXPECT_NEAR (reduction, c.reductionDb, 1.0e-3f) << c.y;
    }
    EXPECT_EQ (kelvo::SaturationStage::knee, 0.67620003f);
    EXPECT_EQ (kelvo::SaturationStage::ceiling, 0.966f);
}

// The drive curve is biased, so its wet path is DC-blocked: a DC-free tone comes out DC-free, also with the clip
// after it on a symmetric waveform.
TEST (DrumsSaturation, DrivenToneStaysFreeOfDc)
{
    struct Case { const char* what; float drive, clip, fundamental, secondHarmonic; };
    // The second harmonic makes the peaks unequal without adding DC: 0.3 sin t + 0.15 cos 2t runs
    // from -0.45 to 0.225 with mean 0. At drive 0.1 the wet share is 0.8, so the DC-blocked path
    // is mixed with the dry signal.
    const Case cases[] = {
        { "drive 1 on a sine", 1.0f, 0.0f, 0.5f, 0.0f },
        { "drive 1 on unequal peaks", 1.0f, 0.0f, 0.3f, 0.15f },
        { "drive 0.1 on a sine, partly wet", 0.1f, 0.0f, 0.5f, 0.0f },
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        kelvo::SaturationStage stage;
        stage.rerate (rate);
        juce::AudioBuffer<float> b (2, 3 * 48000);
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double t = juce::MathConstants<double>::twoPi * 100.0 * i / rate;
            const float x = (float) (c.fundamental * std::sin (t) + c.secondHarmonic * std::cos (2.0 * t));
            b.setSample (0, i, x);
            b.setSample (1, i, x);
        }
        juce::dsp::AudioBlock<float> block (b);
        stage.process (block, c.drive, c.clip);
        for (int ch = 0; ch < 2; ++ch)
        {
            double mean = 0.0;
            // Two seconds let the DC blocker settle. The third covers exactly 100 periods of 100
            // Hz, so the tone cancels and the mean is the remaining offset.
            for (int i = 2 * 48000; i < 3 * 48000; ++i)
                mean += b.getSample (ch, i);
            mean /= 48000.0;
            EXPECT_LT (std::abs (mean), 1.0e-3) << c.what << ", channel " << ch;
        }
    }
}

TEST (DrumsSaturation, RampsLastThirtyMillisecondsAtTheStagesRate)
{
    struct Case { double rate; int steps; };
    // Steps are 0.03 x rate, for example 0.03 x 384000 = 11520. The rate is the one the stage
    // itself runs at, so the ramp lasts as long at 8x as at 1x.
    for (auto c : { Case { 48000.0 * 8, 11520 }, Case { 44100.0, 1323 }, Case { 96000.0 * 2, 5760 } })
    {
        kelvo::SaturationStage stage;
        stage.rerate (c.rate);
        juce::AudioBuffer<float> b (1, 1);
        b.clear();
        juce::dsp::AudioBlock<float> one (b);
        // The first call after rerate adopts its amounts without a ramp, so the ramp to 1 begins
        // with the next block.
        stage.process (one, 0.0f, 0.0f);
        juce::AudioBuffer<float> ramp (1, c.steps - 2);
        ramp.clear();
        juce::dsp::AudioBlock<float> rampBlock (ramp);
        stage.process (rampBlock, 1.0f, 1.0f);  // the first step of the ramp is taken by this block's first sample
        EXPECT_TRUE (stage.driveAmount.isSmoothing()) << c.rate;
        stage.process (one, 1.0f, 1.0f);
        stage.process (one, 1.0f, 1.0f);
        EXPECT_FALSE (stage.driveAmount.isSmoothing()) << c.rate;
        EXPECT_FALSE (stage.clipAmount.isSmoothing()) << c.rate;
    }
}

TEST (DrumsSaturation, ReratingStartsAtTheMovedValueWithoutARamp)
{
    kelvo::SaturationStage stage;
    stage.rerate (96000.0);
    juce::AudioBuffer<float> b (1, 64);
    b.clear();
    juce::dsp::AudioBlock<float> block (b);
    // This call settles at 0.2 at once and the next starts a ramp of 0.03 x 96000 = 2880 samples,
    // so 64 samples leave it under way.
    stage.process (block, 0.2f, 0.0f);
    stage.process (block, 0.7f, 0.0f);
    EXPECT_TRUE (stage.driveAmount.isSmoothing());
    stage.rerate (192000.0);
    stage.process (block, 0.9f, 0.0f);
    EXPECT_FALSE (stage.driveAmount.isSmoothing());
    EXPECT_EQ (stage.driveAmount.getCurrentValue(), 0.9f);
}

TEST (DrumsOutput, HardClipOnlyWhileClipIsOn)
{
    struct Case { float clip; float bound; };
    // The hard clip shares the soft clip's switching point: 0.0005 counts as off and lets 4.0
    // through, 0.0006 limits to the ceiling.
    for (auto c : { Case { 0.0f, 4.0f }, Case { 0.0005f, 4.0f }, Case { 0.0006f, 0.966f }, Case { 1.0f, 0.966f } })
    {
        juce::AudioBuffer<float> b (2, 4);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4; ++i)
                b.setSample (ch, i, (i % 2 == 0 ? 4.0f : -4.0f) * (ch == 0 ? 1.0f : 0.1f));
        kelvo::OutputStage::hardClip (juce::dsp::AudioBlock<float> (b), c.clip);
        EXPECT_EQ (b.getSample (0, 0), c.bound) << c.clip;
        EXPECT_EQ (b.getSample (0, 1), -c.bound) << c.clip;
        EXPECT_EQ (b.getSample (1, 1), -0.4f) << c.clip;
    }
}

TEST (DrumsOutput, GainRampsLinearlyOverThirtyMillisecondsAndPeaksFollowIt)
{
    kelvo::OutputStage out;
    out.prepare (48000.0, 0.0f);
    juce::AudioBuffer<float> b (2, 1440);
    for (int i = 0; i < 1440; ++i)
    {
        b.setSample (0, i, 1.0f);
        b.setSample (1, i, 0.0f);
    }
    const auto peaks = out.applyGain (juce::dsp::AudioBlock<float> (b), -6.0f);
    const float g = std::pow (10.0f, -0.3f);
    // The gain steps before the first sample is scaled, so sample i has made i + 1 of 1440 steps:
    // 0.99965 at sample 0 and 0.7506, half way, at 719.
    EXPECT_NEAR (b.getSample (0, 0), 1.0f + (g - 1.0f) / 1440.0f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 719), 1.0f + (g - 1.0f) * 720.0f / 1440.0f, 5.0e-5f);
    EXPECT_NEAR (b.getSample (0, 1439), g, 1.0e-6f);
    // Peaks are taken after the gain; as the gain falls on a constant input, the first sample is
    // the largest.
    EXPECT_NEAR (peaks.left, b.getSample (0, 0), 1.0e-7f);
    EXPECT_EQ (peaks.right, 0.0f);

    juce::AudioBuffer<float> mono (1, 8);
    for (int i = 0; i < 8; ++i)
        mono.setSample (0, i, i == 3 ? -0.8f : 0.1f);
    // The ramp ended with the previous call, so the same target gives a constant gain and the peak
    // is 0.8 x 0.5012 = 0.401. The sign of -0.8 is dropped, and for a mono block the right peak
    // repeats the left.
    const auto monoPeaks = out.applyGain (juce::dsp::AudioBlock<float> (mono), -6.0f);
    EXPECT_NEAR (monoPeaks.left, 0.8f * g, 1.0e-6f);
    EXPECT_EQ (monoPeaks.right, monoPeaks.left);
}
