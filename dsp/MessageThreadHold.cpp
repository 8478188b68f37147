#include "MessageThreadHold.h"
#include <atomic>

namespace kbass
{
// A message that keeps the message thread inside it until it is let go. Either side may give up first: the one
// that moves `state` on from `waiting` decides whether the message thread stops at all.
struct MessageThreadHold::Stop : public juce::MessageManager::MessageBase
{
    enum { waiting, stopped, abandoned };
    std::atomic<int> state { waiting };
    juce::WaitableEvent arrived, released;

    void messageCallback() override
    {
        int expected = waiting;
        if (! state.compare_exchange_strong (expected, stopped))
            return;
        arrived.signal();
        released.wait (-1);
    }
};

MessageThreadHold::MessageThreadHold() = default;
MessageThreadHold::MessageThreadHold (HoldingNow) { hold(); }
MessageThreadHold::~MessageThreadHold() { release(); }
bool MessageThreadHold::isHolding() const noexcept { return stop != nullptr; }

void MessageThreadHold::hold (int timeoutMs)
{
    if (stop != nullptr)
        return;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
        return;

    juce::ReferenceCountedObjectPtr<Stop> s (new Stop());
    if (! s->post())
        return;
    if (! s->arrived.wait (timeoutMs))
    {
        int expected = Stop::waiting;
        if (s->state.compare_exchange_strong (expected, Stop::abandoned))
            return;
        // It arrived between the wait's end and now.
        s->arrived.wait (-1);
    }
    stop = s;
}

void MessageThreadHold::release()
{
    if (stop == nullptr)
        return;
    stop->released.signal();
    stop = nullptr;
}
}
