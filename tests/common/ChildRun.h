#pragma once
// Running one of the build's programs from a test: its exit code and what it printed. A program killed by a
// signal, or one that does not end in time, is a failure with a reason; the framework's ChildProcess reports
// both as exit code 0, which would pass a crash as success.
#include <juce_core/juce_core.h>

namespace kelvotest
{
struct ChildRun
{
    int exitCode = -1;
    juce::String output;
};

// streams: which of the program's outputs to keep (juce::ChildProcess::wantStdOut, wantStdErr or both).
inline ChildRun runChild (const juce::StringArray& command, int streams, int timeoutMs = 240000)
{
    // Through a POSIX shell, which reports a child that a signal ended as exit status 128 + the signal. The
    // shell lets go of the output pipe once the child runs, so the reading ends when the child closes it.
    // coreutils' timeout ends a child still running at the deadline (exit status 124), also one that hangs with
    // its output open, whose reading would otherwise never end.
    const auto seconds = juce::String (timeoutMs / 1000.0, 3);
    juce::StringArray words { "/bin/sh", "-c", "timeout -k 5 " + seconds + " \"$0\" \"$@\" & child=$!; exec >/dev/null 2>&1; wait $child" };
    words.addArray (command);

    juce::ChildProcess process;
    ChildRun run;
    if (! process.start (words, streams))
    {
        run.output = "cannot start " + command[0];
        return run;
    }
    run.output = process.readAllProcessOutput();
    constexpr int timedOut = 124;
    if (! process.waitForProcessToFinish (timeoutMs + 10000) || process.getExitCode() == timedOut)
    {
        process.kill();
        run.output << "\n" << command[0] << " did not finish within " << timeoutMs / 1000.0 << " s";
        return run;
    }
    run.exitCode = (int) process.getExitCode();
    if (run.exitCode > 128)
        run.output << "\n" << command[0] << " crashed with signal " << run.exitCode - 128;
    return run;
}
} // namespace kelvotest
