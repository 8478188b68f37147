#include "GuitarSupport.h"
#include "guitar/ToneStage.h"

using guitartest::dbOf;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> constant (int channels, int samples, float level)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), level, samples);
    return b;
}

kgtr::ToneStage::Reductions process (kgtr::ToneStage& stage, juce::AudioBuffer<float>& b, const kgtr::ToneStage::Settings& s)
{
    juce::dsp::AudioBlock<float> block (b);
    return stage.process (block, s);
}

// Gain of the section at `hz` (dB), measured on a settled sine.
double gainAt (const kgtr::ToneStage::Settings& s, double hz)
{
    kgtr::ToneStage stage;
    stage.prepare (rate);
    auto warm = guitartest::sine (1, 24000, rate, hz, 0.1f);
    process (stage, warm, s);
    auto b = guitartest::sine (1, 24000, rate, hz, 0.1f, 24000);
    process (stage, b, s);
    return dbOf (b.getRMSLevel (0, 0, 24000) / (0.1 / std::sqrt (2.0)));
}
}

TEST (GuitarTone, DefaultsPassEverySampleUnchanged)
{
    kgtr::ToneStage stage;
    stage.prepare (rate);
    auto b = guitartest::sine (2, 4096, rate, 3400.0, 0.9f);
    for (int i = 0; i < 4096; i += 7)
        b.setSample (1, i, -1.0f);
    const juce::AudioBuffer<float> in (b);
    const auto r = process (stage, b, {});
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (b.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;
    EXPECT_EQ (r.chugDb, 0.0f);
    EXPECT_EQ (r.deHarshDb, 0.0f);
    EXPECT_EQ (r.busDb, 0.0f);
}

TEST (GuitarTone, EqShapesAndInputGain)
{
    struct Case
    {
        const char* what;
        kgtr::ToneStage::Settings s;
        double hz, expectedDb, tolerance;
    };
    kgtr::ToneStage::Settings lowBell, lowShelf, mid, highShelf, presence, input;
    lowBell.low = 6.0f;
    lowBell.lowFreq = 120.0f;
    lowShelf = lowBell;
    lowShelf.lowShelf = true;
    mid.mid = -6.0f;
    mid.midTone = 450.0f;
    highShelf.high = 3.0f;
    presence = highShelf;
    presence.highPres = true;
    input.input = 6.0f;

    const Case cases[] = {
        { "low bell at its frequency", lowBell, 120.0, 6.0, 0.05 },
        { "low bell far below", lowBell, 20.0, 0.6, 0.6 },
        { "low shelf far below", lowShelf, 20.0, 6.0, 0.3 },
        { "low shelf at its frequency (half gain)", lowShelf, 120.0, 3.0, 0.1 },
        { "mid bell at its tone", mid, 450.0, -6.0, 0.05 },
        { "high shelf above 8 kHz", highShelf, 18000.0, 3.0, 0.3 },
        { "high shelf at 3.5 kHz", highShelf, 3500.0, 0.4, 0.4 },
        { "presence bell at 3.5 kHz", presence, 3500.0, 3.0, 0.05 },
        { "presence bell at 18 kHz", presence, 18000.0, 0.4, 0.4 },
        { "presence bell an octave below (Q 0.8)", presence, 1750.0, 1.20, 0.05 },
        { "input gain", input, 1000.0, 6.0, 0.01 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainAt (c.s, c.hz), c.expectedDb, c.tolerance) << c.what;
}

// A steady linked low band (DC passes the 220 Hz low-pass whole) at a level in dBFS.
TEST (GuitarChug, TargetLimitAndSlopeFromTheAmount)
{
    struct Case { float chug, levelDb, expectedDb; };
    const Case cases[] = {
        { 1.0f, -6.0f, 12.0f },   // asks for 13.5 dB
        { 1.0f, -20.0f, 3.0f },
        { 0.5f, -10.0f, 3.75f },
        { 0.5f, -17.0f, 0.0f },
        { 0.0f, -6.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chug);
        SCOPED_TRACE (c.levelDb);
        kgtr::ToneStage stage;
        stage.prepare (rate);
        kgtr::ToneStage::Settings s;
        s.chug = c.chug;
        const float level = std::pow (10.0f, c.levelDb / 20.0f);
        auto settle = constant (2, 24000, level);
        process (stage, settle, s);
        auto b = constant (2, 512, level);
        const auto r = process (stage, b, s);
        EXPECT_NEAR (r.chugDb, c.expectedDb, 0.01);
        EXPECT_NEAR (dbOf (b.getSample (1, 511) / level), -c.expectedDb, 0.01);
        EXPECT_EQ (r.deHarshDb, 0.0f);
        EXPECT_EQ (r.busDb, 0.0f);
    }
}

TEST (GuitarChug, ReductionMovesOncePerFrameAfterBothChannels)
{
    kgtr::ToneStage::Settings s;
    s.chug = 1.0f;

    // A burst on both channels at once: with the reduction updated after the frame, both channels of every frame
    // get the same gain, and the first frame none.
    {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        auto b = constant (2, 2048, 0.5f);
        process (stage, b, s);
        EXPECT_EQ (b.getSample (0, 0), 0.5f);
        EXPECT_EQ (b.getSample (1, 0), 0.5f);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (b.getSample (0, i), b.getSample (1, i)) << i;
        EXPECT_LT (b.getSample (0, 2047), 0.2f);
    }

    // A burst on channel 1 alone: the linked level reduces channel 0's steady low tone too, from the frame after.
    {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        auto settle = constant (2, 24000, 0.01f);
        settle.clear (1, 0, 24000);
        process (stage, settle, s);
        auto b = constant (2, 1024, 0.01f);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.5f, 1024);
        process (stage, b, s);
        EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.01f);
        EXPECT_LT (b.getSample (0, 1023), 0.005f);
        EXPECT_EQ (b.getSample (1, 0), 0.5f);
    }
}

// A held low note at -6 dBFS (DC: it passes the 220 Hz low-pass whole), chug 1: it asks for 13.5 dB and gets 12.
// The de-harsh comes after the chug, so the full-band level it compares its band with is the note 12 dB down.
TEST (GuitarTone, DeHarshReadsTheSignalAfterChug)
{
    constexpr float note = 0.5f;
    struct Result
    {
        kgtr::ToneStage::Reductions reductions;
        float fullEnvelope;
    };
    auto render = [] (float partial) {
        auto make = [partial] (int samples, int offset) {
            auto b = guitartest::sine (2, samples, rate, 3400.0, partial, offset);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::add (b.getWritePointer (ch), note, samples);
            return b;
        };
        kgtr::ToneStage stage;
        stage.prepare (rate);
        kgtr::ToneStage::Settings s;
        s.chug = 1.0f;
        s.deHarsh = 1.0f;
        auto settle = make (24000, 0);
        process (stage, settle, s);
        auto b = make (4800, 24000);
        const auto r = process (stage, b, s);
        return Result { r, stage.deHarsh.fullEnvelope[0] };
    };

    // The note alone: the full-band envelope settles on the note after the chug, -6.02 - 12 dBFS (before it, -6.02).
    const auto alone = render (0.0f);
    EXPECT_NEAR (alone.reductions.chugDb, 12.0f, 0.01f);
    EXPECT_NEAR (dbOf (alone.fullEnvelope), dbOf (note) - 12.0, 0.01);

    // A 3400 Hz partial of peak 0.1 over it: the band (-20 dB) is 7.07 dB under the full signal's peak
    // (0.1256 + 0.1), which asks for (13 - 7.07) x 1.2 = 7.1 dB; the envelopes sit a little under both peaks.
    // Against the note before the chug (0.5 + 0.1) the band would be 15.6 dB under: no reduction at all.
    const auto harsh = render (0.1f);
    EXPECT_NEAR (harsh.reductions.chugDb, 12.0f, 0.01f);
    EXPECT_NEAR (harsh.reductions.deHarshDb, 7.1f, 0.5f);
}

// While an amount is off its envelopes hold their values and its reduction is 0; switched on again, it goes on
// from them.
TEST (GuitarTone, EnvelopesFreezeWhileTheirAmountIsOff)
{
    kgtr::ToneStage stage;
    stage.prepare (rate);
    kgtr::ToneStage::Settings on;
    on.chug = 1.0f;
    on.deHarsh = 1.0f;
    auto loud = guitartest::sine (2, 24000, rate, 150.0, 0.5f);
    process (stage, loud, on);
    const float chugEnvelope = stage.chug.envelope[0];
    const float bandEnvelope = stage.deHarsh.bandEnvelope[0];
    const float fullEnvelope = stage.deHarsh.fullEnvelope[1];
    ASSERT_GT (chugEnvelope, 0.1f);

    auto quiet = constant (2, 4800, 0.0f);
    const auto r = process (stage, quiet, {});
    EXPECT_EQ (r.chugDb, 0.0f);
    EXPECT_EQ (r.deHarshDb, 0.0f);
    EXPECT_EQ (stage.chug.reductionDb, 0.0f);
    EXPECT_EQ (stage.deHarsh.reductionDb, 0.0f);
    EXPECT_EQ (stage.chug.envelope[0], chugEnvelope);
    EXPECT_EQ (stage.deHarsh.bandEnvelope[0], bandEnvelope);
    EXPECT_EQ (stage.deHarsh.fullEnvelope[1], fullEnvelope);

    auto one = constant (2, 1, 0.0f);
    process (stage, one, on);
    EXPECT_NEAR (stage.chug.envelope[0], chugEnvelope * (float) std::exp (-1.0 / (rate * 0.040)), 1e-6f);
}

// The reduction step of the de-harsh on held envelopes (band and full level, dB), with the block's amount.
TEST (GuitarDeHarsh, ReductionFromTheBandToFullLevels)
{
    struct Case { float amount, bandDb, fullDb, expectedDb; };
    const Case cases[] = {
        { 1.0f, -10, -10, 10.0f },   // asks for 15.6 dB, the ceiling is 10
        { 1.0f, -30, -10, 0.0f },
        { 0.5f, -18, -10, 4.5f },
        { 0.5f, -10, -10, 5.0f },    // ceiling 5
        { 1.0f, -23, -10, 0.0f },    // 13 dB below: just none
        { 1.0f, -22, -10, 1.2f },
        { 1.0f, -85, -85, 10.0f },   // quiet but above the silence floor
        { 1.0f, -95, -95, 0.0f },    // below the floor of -90 dB
        { 1.0f, -400, -400, 0.0f },  // both envelopes on the 1e-9 floor: silence
        { 0.0f, -10, -10, 0.0f },
    };
    for (const auto& c : cases)
    {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        auto& d = stage.deHarsh;
        d.beginBlock (rate, c.amount);
        d.bandEnvelope[0] = d.bandEnvelope[1] = std::pow (10.0f, c.bandDb / 20.0f);
        d.fullEnvelope[0] = d.fullEnvelope[1] = std::pow (10.0f, c.fullDb / 20.0f);
        for (int i = 0; i < 48000; ++i)
            d.updateReduction (2);
        EXPECT_NEAR (d.reductionDb, c.expectedDb, 1.0e-3) << c.amount << " " << c.bandDb << " " << c.fullDb;
    }
}

TEST (GuitarDeHarsh, BandAroundThirtyFourHundredHertz)
{
    struct Case { double hz; float expectedDb; };
    // At 1 kHz the unity-peak band-pass (Q 0.9) passes 9.45 dB less than the whole: (13 - 9.45) x 1.2 dB.
    const Case cases[] = { { 3400.0, 10.0f }, { 1000.0, 4.26f }, { 200.0, 0.0f } };
    for (const auto& c : cases)
    {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        kgtr::ToneStage::Settings s;
        s.deHarsh = 1.0f;
        auto settle = guitartest::sine (2, 24000, rate, c.hz, 0.5f);
        process (stage, settle, s);
        auto b = guitartest::sine (2, 4800, rate, c.hz, 0.5f, 24000);
        const auto r = process (stage, b, s);
        EXPECT_NEAR (r.deHarshDb, c.expectedDb, 0.3) << c.hz;
        EXPECT_EQ (r.chugDb, 0.0f);
    }
}

// In silence nothing is reduced, so a harsh note after a pause comes out as it does over a quiet phrase.
TEST (GuitarDeHarsh, SilenceReducesNothingAndANoteAfterItIsNotDulled)
{
    kgtr::ToneStage::Settings s;
    s.deHarsh = 1.0f;
    auto render = [&] (float phraseLevel) {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        auto before = guitartest::sine (2, 48000, rate, 200.0, phraseLevel);
        const auto quiet = process (stage, before, s);
        if (phraseLevel == 0.0f)
        {
            EXPECT_EQ (quiet.deHarshDb, 0.0f);
            EXPECT_EQ (before.getMagnitude (0, 48000), 0.0f);
        }
        auto note = guitartest::sine (2, 1440, rate, 800.0, 0.5f);
        auto under = guitartest::sine (2, 1440, rate, 200.0, phraseLevel, 48000);
        for (int ch = 0; ch < 2; ++ch)
            note.addFrom (ch, 0, under, ch, 0, 1440);
        process (stage, note, s);
        return note.getRMSLevel (0, 0, 1440);
    };
    const float afterSilence = render (0.0f);
    const float inPhrase = render (0.003f);
    EXPECT_NEAR (dbOf (afterSilence / inPhrase), 0.0, 0.2);
}

TEST (GuitarBus, KneeThresholdAndRatioFromTheAmount)
{
    struct Case { float compress, detectorDb, expectedDb; };
    const Case cases[] = {
        { 1.0f, -30.0f, 0.625f }, { 1.0f, -20.0f, 8.3333f }, { 0.5f, -20.0f, 0.0f }, { 0.5f, -10.0f, 3.75f },
    };
    for (const auto& c : cases)
    {
        kgtr::ToneStage stage;
        stage.prepare (rate);
        auto& bus = stage.bus;
        bus.beginBlock (rate, c.compress);
        bus.detectorDb = c.detectorDb;
        const float level = std::pow (10.0f, c.detectorDb / 20.0f);
        for (int i = 0; i < 96000; ++i)
        {
            float frame[2] = { level, level };
            bus.processFrame (frame, 2);
        }
        EXPECT_NEAR (bus.reductionDb, c.expectedDb, 1.0e-3) << c.compress << " " << c.detectorDb;
    }
}

// The reduction follows its target with 8 ms attack and 120 ms release: one time constant gets 1 - 1/e of the
// way there.
TEST (GuitarBus, ReductionAttackAndReleaseTimes)
{
    kgtr::ToneStage stage;
    stage.prepare (rate);
    auto& bus = stage.bus;
    bus.beginBlock (rate, 1.0f);

    bus.detectorDb = -10.0f; // target (5/6) x 20 dB
    const float level = std::pow (10.0f, -0.5f);
    for (int i = 0; i < (int) (0.008 * rate); ++i)
    {
        float frame[2] = { level, level };
        bus.processFrame (frame, 2);
    }
    EXPECT_NEAR (bus.reductionDb, (100.0 / 6.0) * (1.0 - std::exp (-1.0)), 0.02);

    bus.detectorDb = -120.0f;
    bus.reductionDb = 10.0f;
    for (int i = 0; i < (int) (0.120 * rate); ++i)
    {
        float frame[2] = { 0.0f, 0.0f };
        bus.processFrame (frame, 2);
    }
    EXPECT_NEAR (bus.reductionDb, 10.0 * std::exp (-1.0), 0.01);
}

TEST (GuitarBus, OffResetsEveryFrameAndMonoUsesChannelZero)
{
    kgtr::ToneStage stage;
    stage.prepare (rate);
    kgtr::ToneStage::Settings s;
    s.compress = 1.0f;
    auto loud = guitartest::sine (1, 24000, rate, 440.0, 0.8f);
    const auto on = process (stage, loud, s);
    EXPECT_GT (on.busDb, 10.0f);
    EXPECT_GT (stage.bus.autoMakeup.makeup, 1.5f);

    s.compress = 0.0f;
    auto b = guitartest::sine (1, 512, rate, 440.0, 0.8f);
    const juce::AudioBuffer<float> in (b);
    const auto off = process (stage, b, s);
    EXPECT_EQ (off.busDb, 0.0f);
    EXPECT_EQ (stage.bus.detectorDb, -120.0f);
    EXPECT_EQ (stage.bus.autoMakeup.makeup, 1.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (b.getSample (0, i), in.getSample (0, i));
}
