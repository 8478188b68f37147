// Damaged saved states restored through the built bundles, as a host reopening a damaged session would: kelvo-host's
// fuzz command runs each plug-in in each format in a process of its own, so a crash or a hang fails that one test
// and the last line it printed names the state that caused it.
#include "HostTestSupport.h"
#include <map>

namespace
{
using namespace kelvotest::hosting;

struct Plugin
{
    const char* name;
    juce::String bundle;
    bool vst3;
};

void PrintTo (const Plugin& p, std::ostream* os) { *os << p.name; }

const Plugin plugins[] = {
    { "BassVST3", vst3BundleOf (KELVO_BASS_VST3_BINARY), true },       { "BassLV2", lv2BundleOf (KELVO_BASS_LV2_BINARY), false },
    { "VocalsVST3", vst3BundleOf (KELVO_VOCALS_VST3_BINARY), true },   { "VocalsLV2", lv2BundleOf (KELVO_VOCALS_LV2_BINARY), false },
    { "GuitarVST3", vst3BundleOf (KELVO_GUITAR_VST3_BINARY), true },   { "GuitarLV2", lv2BundleOf (KELVO_GUITAR_LV2_BINARY), false },
    { "DrumsVST3", vst3BundleOf (KELVO_DRUMS_VST3_BINARY), true },     { "DrumsLV2", lv2BundleOf (KELVO_DRUMS_LV2_BINARY), false },
};

// The states made by hand, each with what the plug-in must make of it: the size before the marker decides
// whether the VST3 wrapper's trailer is there; where it is not, the whole state reaches the plug-in, whose own
// blob at its start still reads. An LV2 state has no trailer: the plug-in's blob comes first in every one of
// them, and its own reading ignores what follows.
struct Crafted
{
    const char* name;
    const char* vst3;
    const char* lv2;
};

const Crafted crafted[] = {
    { "trailer as the wrapper writes it", "intact", "intact" },
    { "trailer size 0 and no private data", "intact", "intact" },
    { "trailer size 0 before private data", "intact", "intact" },
    { "trailer size = state size", "intact", "intact" },
    { "trailer size 0x40000000", "intact", "intact" },
    { "trailer size 2^63", "intact", "intact" },
    { "trailer size 2^64 - 1", "intact", "intact" },
    { "trailer size one more than fits", "intact", "intact" },
    { "trailer size that leaves nothing for the plug-in", "rejected", "intact" },
    { "trailer of an empty state", "rejected", "rejected" },
    { "marker straight after the plug-in's blob", "intact", "intact" },
    { "marker with 4 bytes before it", "rejected", "rejected" },
    { "marker alone", "rejected", "rejected" },
    { "empty state", "rejected", "rejected" },
    { "trailer with private data: bypass on", "intact", "intact" },
    { "trailer with private data: bypass on, 2^31 - 1 properties", "intact", "intact" },
    { "trailer with private data: bypass on, 2^31 - 1 children", "intact", "intact" },
    { "trailer with private data: bypass on, a binary value of 2^31 - 1 bytes", "intact", "intact" },
    { "trailer with private data: bypass on, an array of 2^31 - 1 values", "intact", "intact" },
    { "trailer with private data: bypass on, trees nested 400000 deep", "intact", "intact" },
    { "trailer with private data: bypass on, arrays nested 400000 deep", "intact", "intact" },
};

constexpr int mutations = 300;

class DamagedStateTest : public ::testing::TestWithParam<Plugin>
{
};

// Each state goes into a fresh instance whose parameters were moved first, which then plays: the program must
// neither crash nor hang, the output stays finite, a state the plug-in must refuse leaves every parameter as it
// was, and one whose blob is intact gives back the saved values.
TEST_P (DamagedStateTest, CraftedAndMutatedStatesNeitherCrashNorHangAndRefusedOnesChangeNothing)
{
    const auto run = kelvotest::runChild ({ KELVO_HOST_EXE, "fuzz", GetParam().bundle, "--mutations", juce::String (mutations), "--seed", "20" },
                                          juce::ChildProcess::wantStdOut, 120000);
    juce::StringArray lines;
    lines.addLines (run.output);
    lines.removeEmptyStrings();

    juce::StringArray failures;
    for (auto& line : lines)
        if (line.contains ("FAILED"))
            failures.add (line);
    // After a crash or a hang, the last lines name the state being restored and how the program ended.
    ASSERT_EQ (run.exitCode, 0) << lines.joinIntoString ("\n", juce::jmax (0, lines.size() - 2)) << "\n" << failures.joinIntoString ("\n");
    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");

    // "NAME (N bytes, VERDICT): ok" for each state, then the summary.
    std::map<juce::String, juce::String> verdicts;
    int mutated = 0;
    for (auto& line : lines)
    {
        if (! line.endsWith ("): ok"))
            continue;
        const auto name = line.upToLastOccurrenceOf (" (", false, false);
        verdicts[name] = line.fromLastOccurrenceOf (", ", false, false).upToFirstOccurrenceOf (")", false, false);
        mutated += name.startsWith ("mutation ") ? 1 : 0;
    }
    for (auto& c : crafted)
    {
        const auto name = juce::String ("crafted: ") + c.name;
        ASSERT_EQ (verdicts.count (name), 1u) << name;
        EXPECT_EQ (verdicts[name], GetParam().vst3 ? c.vst3 : c.lv2) << name;
    }
    EXPECT_EQ (mutated, mutations);
    EXPECT_EQ ((int) verdicts.size(), (int) std::size (crafted) + mutations);

    // The mutations reach every outcome: refused, intact, and read as other values.
    for (auto* verdict : { "rejected", "intact", "changed" })
    {
        int count = 0;
        for (auto& [name, v] : verdicts)
            count += name.startsWith ("mutation ") && v == verdict ? 1 : 0;
        EXPECT_GE (count, mutations / 10) << verdict;
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, DamagedStateTest, ::testing::ValuesIn (plugins),
                          [] (const auto& test) { return std::string (test.param.name); });
}
