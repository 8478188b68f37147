/*
 * Puts a complete KelvoDrumsProcessor through its calls and checks what comes back: latency,
 * meters, output limits and saved state. Parameters go in by id through set, audio goes through
 * run, and results are read from the buffer, the meter values or the bytes from save. For audio
 * and latency, a changed parameter is judged after prepareToPlay or a further block, so the order
 * of calls matters. The state tests unpack the XML inside a saved blob, alter it and frame it
 * again.
 */
#include "drums/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"
#include <gtest/gtest.h>

namespace
{
using namespace kelvotest;

// Takes the value in the parameter's own unit, such as 250 for lowCut, and normalises it because
// setValueNotifyingHost expects 0 to 1. The id must name an existing parameter, since the
// looked-up pointer is dereferenced directly.
void set (KelvoDrumsProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float valueOf (KelvoDrumsProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void run (KelvoDrumsProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// The framework's oversampler of the given type at maximum quality with whole-sample latency.
int oversamplerLatency (int stages, juce::dsp::Oversampling<float>::FilterType type)
{
    // The second argument is the number of doubling stages, not the factor, so 2 stages mean 4x.
    juce::dsp::Oversampling<float> os (2, (size_t) stages, type, true, true);
    os.initProcessing (512);
    return juce::roundToInt (os.getLatencyInSamples());
}
}

TEST (DrumsProcessor, IdentityProgramsAndBuses)
{
    KelvoDrumsProcessor p;
    EXPECT_EQ (p.getName(), "Dravik KELVO DRUMS");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    for (int i : { 1, -1, 7 })
        EXPECT_EQ (p.getProgramName (i), "") << i;
    set (p, "comp", 0.9f);
    const auto before = save (p);
    p.setCurrentProgram (0);
    p.setCurrentProgram (5);
    p.changeProgramName (0, "Mine");
    EXPECT_EQ (save (p), before) << "programs change nothing";
    EXPECT_EQ (p.getProgramName (0), "Default");

    expectMonoOrStereoInOutOnly (p);
}

// The latency is the equiripple-FIR oversampler's whole-sample latency alone.
TEST (DrumsProcessor, LatencyOfEachOversamplingChoice)
{
    using OS = juce::dsp::Oversampling<float>;
    for (double rate : { 44100.0, 48000.0 })
        for (int i = 0; i < 4; ++i)
        {
            KelvoDrumsProcessor p;
            set (p, "oversampling", (float) i);
            p.prepareToPlay (rate, 512);
            // Choice i runs i doubling stages: 0 means no oversampler and no latency, and 1 to 3
            // mean 2x, 4x and 8x. The expected figure comes from a bare framework oversampler, so
            // latency added by another stage would fail the comparison.
            const int fir = i == 0 ? 0 : oversamplerLatency (i, OS::filterHalfBandFIREquiripple);
            EXPECT_EQ (p.getLatencySamples(), fir) << rate << " " << i;
            if (i > 0)
                EXPECT_NE (fir, oversamplerLatency (i, OS::filterHalfBandPolyphaseIIR)) << "the filter type shows";
        }
}

TEST (DrumsProcessor, OversamplingSwitchReportsLatencyOnlyWhenTheChoiceChanges)
{
    KelvoDrumsProcessor p;
    LatencyCounter counter;
    p.addListener (&counter);
    p.prepareToPlay (48000.0, 256);
    auto b = signal (2, 256, 0.5f);
    run (p, b);
    const int at4x = p.getLatencySamples();
    EXPECT_GT (at4x, 0);
    const float toneState = p.toneStage.hp1.ic1eq[0];
    counter.latencyChanges = 0;

    set (p, "oversampling", 0.0f);
    run (p, b);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (counter.latencyChanges, 1);
    EXPECT_EQ (p.oversamplingIndex, 0);
    EXPECT_NE (p.toneStage.hp1.ic1eq[0], toneState) << "the tone stage keeps running, untouched by the switch";

    run (p, b);
    EXPECT_EQ (counter.latencyChanges, 1) << "the same choice again reports nothing";

    set (p, "oversampling", 2.0f);
    run (p, b);
    EXPECT_EQ (p.getLatencySamples(), at4x);
    EXPECT_EQ (counter.latencyChanges, 2);
    // The counter is declared after the processor and so destroyed before it; it has to be
    // unregistered while both exist.
    p.removeListener (&counter);
}

TEST (DrumsProcessor, BeforePreparationRunsAtTheHostRateWithoutLatency)
{
    KelvoDrumsProcessor p;
    // No prepareToPlay precedes this block. The 1.5 level lies above the 0.966 ceiling, so the
    // bound below shows that the signal is already processed and not just passed through.
    auto b = signal (2, 300, 1.5f);
    run (p, b);
    EXPECT_EQ (p.getLatencySamples(), 0);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (b.getMagnitude (ch, 0, 300), 0.966f) << "the KICK starting point clips";
}

TEST (DrumsProcessor, BlocksLongerThanPreparedAreProcessedInPieces)
{
    KelvoDrumsProcessor p;
    set (p, "oversampling", 3.0f);
    p.prepareToPlay (44100.0, 64);
    // 5000 samples are 78 blocks of 64 plus 8 left over, so cutting at the prepared size leaves a
    // short last piece.
    auto big = signal (2, 5000, 1.5f);
    run (p, big);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (std::isfinite (big.getSample (ch, i)));
        EXPECT_LE (big.getMagnitude (ch, 0, 5000), 0.966f);
        EXPECT_GT (big.getMagnitude (ch, 4000, 1000), 0.1f);
    }
}

TEST (DrumsProcessor, NonFiniteInputSamplesDoNotPoisonTheChannel)
{
    KelvoDrumsProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto b = signal (2, 256, 0.5f);
    // The bad samples sit in different channels, so both filter chains are exposed. A NaN that
    // entered a recursive filter would stay in its state, which is why the four later blocks are
    // judged and not this one.
    b.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    b.setSample (1, 20, -std::numeric_limits<float>::infinity());
    run (p, b);
    for (int block = 0; block < 4; ++block)
    {
        auto next = signal (2, 256, 0.5f);
        run (p, next);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (ch, i))) << ch << " " << i;
            EXPECT_GT (next.getMagnitude (ch, 0, 256), 0.05f);
        }
    }
    EXPECT_TRUE (std::isfinite (p.inputPeak.load()));
}

// The drive curve is biased, so its wet path is DC-blocked: a DC-free tone with equal peaks (a tone and its third
// harmonic) comes out with a mean below -60 dBFS on every drum's starting point (-46 dBFS at worst without the
// blocker). The soft clip is symmetric and passes its input up to the knee, so it adds no DC of its own here.
TEST (DrumsProcessor, DcFreeInputGivesADcFreeOutputOnEveryStartingPoint)
{
    const double rate = 48000.0;
    // Integer division gives 281 blocks in all and 93 measured. Those 93 are 47616 samples, a
    // little over 99 periods of 100 Hz, so the tone nearly cancels in the sum; the 188 blocks
    // before them let the filters settle.
    const int block = 512, blocks = 3 * 48000 / block, measured = 48000 / block;
    for (int drum = 0; drum < 8; ++drum)
    {
        KelvoDrumsProcessor p;
        p.loadDrumPreset (drum);
        p.prepareToPlay (rate, block);
        double sums[2] {};
        for (int n = 0; n < blocks; ++n)
        {
            juce::AudioBuffer<float> b (2, block);
            for (int i = 0; i < block; ++i)
            {
                const double t = juce::MathConstants<double>::twoPi * 100.0 * (n * block + i) / rate;
                const float x = (float) (0.2 * std::sin (t) + 0.0667 * std::sin (3.0 * t));
                b.setSample (0, i, x);
                b.setSample (1, i, x);
            }
            run (p, b);
            if (n >= blocks - measured)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        sums[ch] += b.getSample (ch, i);
        }
        // The sum divided by the sample count is the mean, and -60 dB corresponds to 0.001. The
        // -200 floor keeps a mean of exactly zero finite.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (juce::Decibels::gainToDecibels (std::abs (sums[ch] / (measured * block)), -200.0), -60.0)
                << "drum " << drum << " channel " << ch;
    }
}

TEST (DrumsProcessor, MonoRightMeterMirrorsLeftAndSilentChannelOneReadsZero)
{
    {
        KelvoDrumsProcessor p;
        p.setPlayConfigDetails (1, 1, 44100.0, 128);
        p.prepareToPlay (44100.0, 128);
        auto b = signal (1, 128, 0.5f);
        for (int i = 0; i < 4; ++i)
            run (p, b);
        const float left = p.outputPeakLeft.load();
        EXPECT_GT (left, 0.0f);
        EXPECT_EQ (p.outputPeakRight.load(), left);
    }
    {
        KelvoDrumsProcessor p;
        p.prepareToPlay (44100.0, 128);
        // The input is rebuilt for each pass because processBlock overwrites it; otherwise the
        // input meter would read processed audio instead of 0.5.
        for (int i = 0; i < 4; ++i)
        {
            auto b = signal (2, 128, 0.5f);
            b.clear (1, 0, 128);
            run (p, b);
        }
        EXPECT_GT (p.outputPeakLeft.load(), 0.1f);
        EXPECT_EQ (p.outputPeakRight.load(), 0.0f);
        EXPECT_NEAR (p.inputPeak.load(), 0.5f, 1.0e-3f);
    }
}

TEST (DrumsProcessor, ReductionMetersRiseOnlyWhileTheirAmountIsOn)
{
    KelvoDrumsProcessor p;
    p.prepareToPlay (48000.0, 512);
    for (int i = 0; i < 20; ++i)
    {
        auto b = signal (2, 512, 0.9f);
        run (p, b);
    }
    // exchange reads the meter and clears it in one step, so the value gathered over the 20 blocks
    // does not leak into the checks that follow.
    EXPECT_GT (p.compReduction.exchange (0.0f), 0.5f);
    EXPECT_GT (p.clipReduction.exchange (0.0f), 0.1f);

    set (p, "comp", 0.0f);
    set (p, "clip", 0.0f);
    // Four blocks are 2048 samples or about 43 ms, longer than the 30 ms ramp of the clip amount,
    // so the clip has faded out before the meters are checked.
    for (int i = 0; i < 4; ++i)
    {
        auto b = signal (2, 512, 0.9f);
        run (p, b);
    }
    p.compReduction = 0.25f;  // as the panel last left it
    p.clipReduction = 0.0f;
    auto b = signal (2, 512, 0.9f);
    run (p, b);
    // A switched-off compressor must neither raise the meter nor overwrite it with 0, so the value
    // left there survives the block.
    EXPECT_EQ (p.compReduction.load(), 0.25f);
    EXPECT_EQ (p.clipReduction.load(), 0.0f);
}

TEST (DrumsState, BlobCarriesTheTreeWithoutAPresetIndex)
{
    KelvoDrumsProcessor p;
    p.loadDrumPreset (4);
    const auto text = expectFramedState (save (p), "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KelvoDrums");
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("preset"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 16);
    EXPECT_EQ (xml->getChildByAttribute ("id", "drum")->getDoubleAttribute ("value"), 4.0);
}

TEST (DrumsState, EditedValuesAreRestoredAsEditedNotAsTheirDrum)
{
    KelvoDrumsProcessor a;
    a.loadDrumPreset (1);
    set (a, "lowCut", 250.0f);
    set (a, "comp", 0.9f);
    set (a, "slam", 1.0f);
    set (a, "phase", 1.0f);
    set (a, "oversampling", 0.0f);
    const auto saved = save (a);

    KelvoDrumsProcessor b;
    // Restoring sets drum to 1 as well. If that loaded the drum's starting point again, lowCut,
    // comp and the other edits would be lost.
    b.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (valueOf (b, "drum"), 1.0f);
    EXPECT_EQ (valueOf (b, "lowCut"), 250.0f);
    EXPECT_FLOAT_EQ (valueOf (b, "comp"), 0.9f);
    EXPECT_EQ (valueOf (b, "slam"), 1.0f);
    EXPECT_EQ (valueOf (b, "phase"), 1.0f);
    EXPECT_EQ (valueOf (b, "oversampling"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (b, "smooth"), 0.3f);
    EXPECT_EQ (save (b), saved);
}

TEST (DrumsState, OtherVariantsAndDamagedBlobsAreIgnored)
{
    KelvoDrumsProcessor source;
    source.loadDrumPreset (6);
    const auto good = save (source);
    const auto text = xmlText (good);

    // Each rejected blob differs from the good one in one respect: another root tag in otherwise
    // valid XML, XML cut in half, the first 8 bytes alone, or a changed first byte.
    const auto bass = blobOf (text.replace ("KelvoDrums", "KelvoBass"));
    const auto broken = blobOf (text.substring (0, text.length() / 2));
    juce::MemoryBlock shortBlob (good.getData(), 8);
    auto otherMagic = good;
    static_cast<uint8_t*> (otherMagic.getData())[0] = 0x57;

    const juce::MemoryBlock* rejected[] = { &bass, &broken, &shortBlob, &otherMagic };
    for (const auto* blob : rejected)
    {
        KelvoDrumsProcessor p;
        // Starting point 3 differs from the 6 in the blobs, so a blob that got through would alter
        // the saved bytes.
        p.loadDrumPreset (3);
        const auto before = save (p);
        p.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_EQ (save (p), before);
    }

    KelvoDrumsProcessor p;
    // Both tags change together because XML requires them to match, case included; the text stays
    // well-formed and the comparison of the root name is what gets tested.
    const auto lower = blobOf (text.replace ("<KelvoDrums", "<kelvodrums").replace ("</KelvoDrums>", "</kelvodrums>"));
    p.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_EQ (valueOf (p, "drum"), 6.0f) << "the root tag is compared without regard to case";
    EXPECT_EQ (valueOf (p, "slam"), 1.0f);
}
