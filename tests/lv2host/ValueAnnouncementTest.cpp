// What an LV2 host learns of the parameter values of each built bundle: every value when it first runs the plug-in,
// after it restores a saved state or loads one of the bundle's programs, and when it asks with a patch:Get; and
// that a host buffer too small for all of them delays values without losing or cutting any.
#include "Lv2BundlePaths.h"
#include "Lv2TestHost.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace
{
using namespace kelvotest::lv2;
using Values = std::map<std::string, float>;  // parameter ID -> value in the parameter's own units

struct PluginCase
{
    const char* name;
    const char* bundle;
    const char* library;
    Values starting;     // what a new instance holds
    Values edits;        // what a host sets before it saves a state
    const char* preset;  // the label of one of the bundle's programs
    Values presetEdits;  // what that program sets on a new instance
};

void PrintTo (const PluginCase& c, std::ostream* os) { *os << c.name; }

Values with (Values values, const Values& changes)
{
    for (const auto& [id, value] : changes)
        values[id] = value;
    return values;
}

const PluginCase cases[] = {
    { "Bass", KELVO_BASS_LV2_BUNDLE, KELVO_BASS_LV2_BINARY,
      { { "ampType", 0 }, { "input", 0.3f }, { "ampMix", 0 }, { "hiCut", 20000 }, { "loCut", 20 }, { "low", 0 },
        { "lowFreq", 100 }, { "lowComp", 0 }, { "lowMid", 0 }, { "lowMidFreq", 400 }, { "lowMidComp", 0 }, { "mid", 0 },
        { "midTone", 1000 }, { "bright", 0 }, { "compress", 0 }, { "enhance", 0 }, { "saturate", 0 }, { "satMode", 0 },
        { "output", 0 }, { "limit", 0 }, { "oversampling", 2 } },
      { { "ampType", 4 }, { "hiCut", 6000 }, { "bright", 1 }, { "oversampling", 3 } },
      "Metal Grind",
      { { "ampType", 3 }, { "input", 0.6f }, { "ampMix", 0.55f }, { "hiCut", 9000 }, { "loCut", 35 }, { "low", 3 },
        { "lowComp", 0.5f }, { "lowMid", -4 }, { "lowMidFreq", 500 }, { "lowMidComp", 0.3f }, { "mid", 4 },
        { "midTone", 1500 }, { "bright", 1 }, { "compress", 0.5f }, { "enhance", 0.2f }, { "saturate", 0.2f },
        { "satMode", 0 }, { "output", 0 }, { "limit", 4 }, { "lowFreq", 80 } } },
    { "Vocals", KELVO_VOCALS_LV2_BUNDLE, KELVO_VOCALS_LV2_BINARY,
      { { "input", 0 }, { "loCut", 20 }, { "hiCut", 20000 }, { "low", 0 }, { "lowFreq", 200 }, { "lowShelf", 0 },
        { "mid", 0 }, { "midTone", 1000 }, { "high", 0 }, { "highMode", 0 }, { "deEss", 0 }, { "control", 0 },
        { "push", 0 }, { "pushMode", 0 }, { "saturate", 0 }, { "satMode", 0 }, { "output", 0 }, { "limit", 0 },
        { "oversampling", 2 } },
      { { "highMode", 2 }, { "lowShelf", 1 }, { "deEss", 0.5f }, { "oversampling", 0 } },
      "Rock Scream",
      { { "loCut", 110 }, { "hiCut", 16000 }, { "low", -2 }, { "lowFreq", 300 }, { "lowShelf", 0 }, { "mid", 2 },
        { "midTone", 1500 }, { "high", 2 }, { "highMode", 1 }, { "deEss", 0.5f }, { "control", 0.55f },
        { "push", 0.45f }, { "pushMode", 2 }, { "saturate", 0.3f }, { "satMode", 2 }, { "output", 0 },
        { "limit", 2.5f } } },
    { "Guitar", KELVO_GUITAR_LV2_BUNDLE, KELVO_GUITAR_LV2_BINARY,
      { { "input", 0 }, { "hiCut", 20000 }, { "loCut", 20 }, { "low", 0 }, { "lowFreq", 120 }, { "lowShelf", 0 },
        { "mid", 0 }, { "midTone", 1000 }, { "high", 0 }, { "highPres", 0 }, { "deHarsh", 0 }, { "chug", 0 },
        { "compress", 0 }, { "saturate", 0 }, { "satMode", 0 }, { "output", 0 }, { "limit", 0 },
        { "oversampling", 2 } },
      { { "satMode", 1 }, { "highPres", 1 }, { "loCut", 90 }, { "oversampling", 1 } },
      "Djent Chug",
      { { "hiCut", 10000 }, { "loCut", 100 }, { "low", 2 }, { "lowFreq", 100 }, { "lowShelf", 0 }, { "mid", -4 },
        { "midTone", 450 }, { "high", 2 }, { "highPres", 1 }, { "deHarsh", 0.5f }, { "chug", 0.65f },
        { "compress", 0.4f }, { "saturate", 0.2f }, { "satMode", 2 }, { "output", 0 }, { "limit", 1.5f } } },
    // A new instance holds the KICK starting point, not the layout's defaults; the one program changes nothing.
    { "Drums", KELVO_DRUMS_LV2_BUNDLE, KELVO_DRUMS_LV2_BINARY,
      { { "drum", 0 }, { "lowCut", 30 }, { "highCut", 22000 }, { "mid", -3 }, { "midFreq", 400 }, { "tight", 0.4f },
        { "tightFreq", 80 }, { "smooth", 0.2f }, { "smoothFreq", 6000 }, { "comp", 0.35f }, { "slam", 0 },
        { "drive", 0.2f }, { "clip", 0.2f }, { "output", 0 }, { "oversampling", 2 }, { "phase", 0 } },
      { { "lowCut", 200 }, { "slam", 1 }, { "phase", 1 }, { "oversampling", 3 } },
      "Default",
      {} },
};

class Lv2ValueAnnouncement : public ::testing::TestWithParam<PluginCase>
{
protected:
    void SetUp() override
    {
        host = std::make_unique<Host> (GetParam().bundle);
        ASSERT_TRUE (host->found()) << GetParam().bundle;
        prefix = host->pluginUri() + ":";
    }

    std::string uri (const std::string& id) const { return prefix + id; }

    std::unique_ptr<Instance> instance()
    {
        auto i = host->instantiate();
        EXPECT_NE (i, nullptr);
        return i;
    }

    // The values one run announced, by parameter ID. A broken sequence, or a parameter announced twice in one
    // run, fails the test.
    Values announced (const RunOutput& out)
    {
        EXPECT_EQ (out.error, "");
        Values values;
        for (const auto& [property, value] : out.patchSets)
        {
            const auto id = property.rfind (prefix, 0) == 0 ? property.substr (prefix.size()) : property;
            EXPECT_TRUE (values.emplace (id, value).second) << id << " announced twice in one run";
        }
        return values;
    }

    Values runOnce (Instance& i) { return announced (i.run()); }

    static void expectValues (const Values& actual, const Values& expected)
    {
        std::set<std::string> ids;
        for (const auto& [id, value] : actual)
            ids.insert (id);
        for (const auto& [id, value] : expected)
            ids.insert (id);
        for (const auto& id : ids)
        {
            const auto a = actual.find (id), e = expected.find (id);
            if (e == expected.end())
                ADD_FAILURE() << id << " announced, not expected";
            else if (a == actual.end())
                ADD_FAILURE() << id << " not announced";
            else
                EXPECT_NEAR (a->second, e->second, 1.0e-4 + 1.0e-6 * std::abs (e->second)) << id;
        }
    }

    std::unique_ptr<Host> host;
    std::string prefix;
};

TEST_P (Lv2ValueAnnouncement, FirstRunAnnouncesEveryValueTheInstanceStartsWithInOneBufferOfTheDeclaredSize)
{
    ASSERT_GT (host->outputMinimumSize(), 0u);
    auto i = instance();
    ASSERT_NE (i, nullptr);
    expectValues (runOnce (*i), GetParam().starting);
    expectValues (runOnce (*i), {});
}

// Hosts may run an instance once to read its latency, ignoring its output, and deactivate it before they use it.
TEST_P (Lv2ValueAnnouncement, EveryActivationAnnouncesEveryValueAgain)
{
    auto i = instance();
    ASSERT_NE (i, nullptr);
    for (const auto& [id, value] : GetParam().edits)
        i->sendPatchSet (uri (id), value);
    i->run();
    i->deactivate();
    i->activate();
    expectValues (runOnce (*i), with (GetParam().starting, GetParam().edits));
    expectValues (runOnce (*i), {});
}

TEST_P (Lv2ValueAnnouncement, RestoredStateIsAnnouncedWholeAlsoWhereItChangesNothing)
{
    auto saved = instance();
    ASSERT_NE (saved, nullptr);
    runOnce (*saved);
    for (const auto& [id, value] : GetParam().edits)
        saved->sendPatchSet (uri (id), value);
    expectValues (runOnce (*saved), {});  // what the host set itself is not sent back
    const auto state = host->saveState (*saved);
    ASSERT_NE (state, "");

    // A reopened session: the state goes in before the first run.
    const auto expected = with (GetParam().starting, GetParam().edits);
    auto reopened = instance();
    ASSERT_NE (reopened, nullptr);
    ASSERT_TRUE (host->restoreState (*reopened, state));
    expectValues (runOnce (*reopened), expected);
    expectValues (runOnce (*reopened), {});

    // The same state again changes no value, and the host is told every one.
    ASSERT_TRUE (host->restoreState (*reopened, state));
    expectValues (runOnce (*reopened), expected);
    expectValues (runOnce (*reopened), {});
}

TEST_P (Lv2ValueAnnouncement, ProgramPresetIsAnnouncedWhole)
{
    auto i = instance();
    ASSERT_NE (i, nullptr);
    runOnce (*i);
    const auto expected = with (GetParam().starting, GetParam().presetEdits);
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE (load == 0 ? "first load" : "the same program again");
        ASSERT_TRUE (host->loadPreset (*i, GetParam().preset)) << GetParam().preset;
        expectValues (runOnce (*i), expected);
        expectValues (runOnce (*i), {});
    }
}

TEST_P (Lv2ValueAnnouncement, PatchGetIsAnsweredForEveryParameterOrTheOneItNames)
{
    auto i = instance();
    ASSERT_NE (i, nullptr);
    runOnce (*i);
    for (const auto& [id, value] : GetParam().edits)
        i->sendPatchSet (uri (id), value);
    runOnce (*i);

    const auto current = with (GetParam().starting, GetParam().edits);
    const auto& [namedId, namedValue] = *GetParam().edits.begin();
    struct Request
    {
        const char* what;
        std::optional<std::string> property, subject;
        Values answer;
    };
    const Request requests[] = {
        { "every parameter", {}, {}, current },
        { "every parameter of the plug-in named as subject", {}, host->pluginUri(), current },
        { "one parameter", uri (namedId), {}, { { namedId, namedValue } } },
        { "a property that is no parameter", uri ("noSuchParameter"), {}, {} },
        { "another subject", {}, std::string ("urn:kelvotest:another"), {} },
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.what);
        i->sendPatchGet (r.property, r.subject);
        expectValues (runOnce (*i), r.answer);
    }
}

TEST_P (Lv2ValueAnnouncement, SmallBufferDelaysValuesWithoutLosingOrCuttingAny)
{
    auto i = instance();
    ASSERT_NE (i, nullptr);
    constexpr uint32_t atomHeader = 8, sequenceHeader = 16, patchSet = 72;

    // Room for the sequence and part of one message: nothing goes out, nothing is cut off.
    i->setOutputCapacity (atomHeader + sequenceHeader + patchSet - 8);
    for (int run = 0; run < 3; ++run)
        expectValues (runOnce (*i), {});

    const auto count = GetParam().starting.size();
    for (uint32_t capacity = atomHeader + sequenceHeader + patchSet; capacity <= atomHeader + sequenceHeader + 3 * patchSet;
         ++capacity)
    {
        SCOPED_TRACE ("buffer of " + std::to_string (capacity) + " bytes");
        i->setOutputCapacity (capacity);
        if (capacity > atomHeader + sequenceHeader + patchSet)
            i->sendPatchGet ({});
        const auto perRun = (capacity - atomHeader - sequenceHeader) / patchSet;
        const auto runsNeeded = (count + perRun - 1) / perRun;

        Values received;
        for (size_t run = 0; run <= runsNeeded && received.size() < count; ++run)
        {
            const auto out = i->run();
            ASSERT_EQ (out.error, "");
            EXPECT_LE (out.patchSets.size(), perRun);
            for (const auto& [id, value] : announced (out))
                EXPECT_TRUE (received.emplace (id, value).second) << id << " announced again before the others";
        }
        expectValues (received, GetParam().starting);
    }
}

TEST_P (Lv2ValueAnnouncement, LoadsTheBuiltBundleWhenAnotherOfTheSameUriIsOnTheSearchPath)
{
    namespace fs = std::filesystem;
    const auto home = fs::temp_directory_path() / ("kelvo-lv2-decoy-" + std::to_string (::getpid()) + "-" + GetParam().name);
    const auto decoy = home / ".lv2" / "decoy.lv2";
    fs::create_directories (decoy);
    std::ofstream (decoy / "manifest.ttl") << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<" << host->pluginUri()
                                           << "> a lv2:Plugin ; lv2:binary <libdecoy.so> .\n";

    const std::string oldHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("LV2_PATH", (home / ".lv2").c_str(), 1);
    const Host shadowed (GetParam().bundle);
    ::setenv ("HOME", oldHome.c_str(), 1);
    ::unsetenv ("LV2_PATH");
    fs::remove_all (home);

    ASSERT_TRUE (shadowed.found());
    EXPECT_EQ (fs::canonical (shadowed.libraryPath()), fs::canonical (GetParam().library));
}

INSTANTIATE_TEST_SUITE_P (EveryPlugin, Lv2ValueAnnouncement, ::testing::ValuesIn (cases),
                          [] (const auto& param) { return std::string (param.param.name); });
} // namespace
