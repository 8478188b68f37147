// The generator itself: the same bytes on every run, and a clear failure for a design that is inconsistent.

#include "ArtLayout.h"
#include "tests/common/ChildRun.h"

#include <gtest/gtest.h>

namespace
{
kelvotest::ChildRun generate (const juce::File& design, const juce::File& out)
{
    return kelvotest::runChild ({ KELVO_ARTGEN, design.getFullPathName(), out.getFullPathName() },
                                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, 120000);
}

juce::Array<juce::File> filesUnder (const juce::File& dir)
{
    auto files = dir.findChildFiles (juce::File::findFiles, true);
    files.sort();
    return files;
}

struct TempDir
{
    juce::File dir = juce::File::createTempFile ("artgen");
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};
} // namespace

TEST (ArtGenerator, SameBytesOnEveryRun)
{
    TempDir a, b;
    const juce::File design (KELVO_DESIGN);
    ASSERT_EQ (generate (design, a.dir).exitCode, 0);
    ASSERT_EQ (generate (design, b.dir).exitCode, 0);

    const auto first = filesUnder (a.dir);
    EXPECT_EQ (first.size(), KELVO_OUTPUT_COUNT);
    EXPECT_EQ (first.size(), filesUnder (b.dir).size());
    for (auto& f : first)
    {
        const auto rel = f.getRelativePathFrom (a.dir);
        juce::MemoryBlock x, y, built;
        ASSERT_TRUE (f.loadFileAsData (x));
        ASSERT_TRUE (b.dir.getChildFile (rel).loadFileAsData (y)) << rel;
        EXPECT_TRUE (x == y) << rel << " differs between two runs";
        // The build tree holds the same bytes (it was made by the same design).
        ASSERT_TRUE (arttest::artDir().getChildFile (rel).loadFileAsData (built)) << rel;
        EXPECT_TRUE (x == built) << rel << " differs from the build tree";
    }
}

TEST (ArtGenerator, RejectsAnInconsistentDesign)
{
    TempDir t;
    auto design = juce::JSON::parse (juce::File (KELVO_DESIGN).loadFileAsString());
    ASSERT_NE (design.getDynamicObject(), nullptr);

    struct Case { const char* what; std::function<void (juce::var&)> edit; const char* message; };
    const Case cases[] = {
        { "a file missing from outputs", [] (juce::var& d) { d["outputs"].getArray()->removeLast(); }, "outputs" },
        { "an output nothing makes", [] (juce::var& d) { d["outputs"].getArray()->add ("sprites/extra.png"); }, "sprites/extra.png" },
        { "a knob without a centre", [] (juce::var& d) { d["knobs"][0].getDynamicObject()->removeProperty ("center"); }, "center" },
        { "a sprite of unknown kind", [] (juce::var& d) { d["sprites"]["sprites/reset.png"].getDynamicObject()->setProperty ("kind", "blob"); }, "blob" },
    };
    for (auto& c : cases)
    {
        auto copy = design.clone();
        c.edit (copy);
        const auto file = t.dir.getChildFile ("design.json");
        file.replaceWithText (juce::JSON::toString (copy));
        const auto r = generate (file, t.dir.getChildFile ("out"));
        EXPECT_EQ (r.exitCode, 1) << c.what;
        EXPECT_TRUE (r.output.contains (c.message)) << c.what << ": " << r.output;
    }
}
