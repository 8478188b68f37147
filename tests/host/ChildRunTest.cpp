// The runner every program-running test goes through: a crash or a hang must fail, never read as exit code 0.
#include "tests/common/ChildRun.h"
#include <gtest/gtest.h>

TEST (ChildRun, ReportsHowTheProgramEnded)
{
    struct Case
    {
        const char* script;
        int exitCode;
        const char* outputHolds;
    };
    const Case cases[] = {
        { "echo fine", 0, "fine" },
        { "echo failing; exit 3", 3, "failing" },
        { "kill -SEGV $$", 128 + 11, "crashed with signal 11" },
        { "kill -ABRT $$", 128 + 6, "crashed with signal 6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        const auto run = kelvotest::runChild ({ "/bin/sh", "-c", c.script }, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.contains (c.outputHolds)) << run.output;
    }
}

// One that has closed its output but hangs, as a program stuck in its teardown does.
TEST (ChildRun, AProgramThatDoesNotEndInTimeFails)
{
    const auto run = kelvotest::runChild ({ "/bin/sh", "-c", "echo done; exec >/dev/null; sleep 3" }, juce::ChildProcess::wantStdOut, 300);
    EXPECT_EQ (run.exitCode, -1);
    EXPECT_TRUE (run.output.contains ("did not finish")) << run.output;
}

// One that hangs with its output still open, as a program stuck in a loop does: the reading must end too.
TEST (ChildRun, AProgramThatHangsWithItsOutputOpenFailsInTime)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto run = kelvotest::runChild ({ "/bin/sh", "-c", "echo started; sleep 30" }, juce::ChildProcess::wantStdOut, 500);
    EXPECT_EQ (run.exitCode, -1);
    EXPECT_TRUE (run.output.contains ("started")) << run.output;
    EXPECT_TRUE (run.output.contains ("did not finish")) << run.output;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 10000.0);
}
