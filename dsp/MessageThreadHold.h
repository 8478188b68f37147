#pragma once
#include <juce_events/juce_events.h>

// Keeps the framework's message thread waiting between two of its messages while a host thread builds or tears
// down what that thread's timers and asynchronous calls work on. The LV2 wrapper makes and deletes the processor
// on the host's thread while its own message thread runs, so the parameter tree's write-back timer could run in
// the middle of either.
namespace kbass
{
class MessageThreadHold
{
public:
    MessageThreadHold();
    // Holds from the start (see hold()).
    struct HoldingNow {};
    explicit MessageThreadHold (HoldingNow);
    ~MessageThreadHold();

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

    // Waits until the message thread has finished what it was doing and stopped, and keeps it there until
    // release(). Nothing to wait for on the message thread itself, on a thread that has already stopped it
    // (the VST3 wrapper deletes the processor under the framework's message manager lock) or without a
    // message manager. A message thread that takes no message within `timeoutMs` is taken to be waiting for
    // this thread (a host that blocks its own thread there), so this goes on without it rather than lock up.
    void hold (int timeoutMs = 2000);
    void release();
    bool isHolding() const noexcept;

private:
    struct Stop;
    juce::ReferenceCountedObjectPtr<Stop> stop;
};
}
