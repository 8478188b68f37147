// The hold that keeps the framework's message thread parked while a host thread builds or deletes a parameter
// tree, on a message thread of its own as the LV2 wrapper runs one.
#include "dsp/MessageThreadHold.h"
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A message thread beside the test's thread: it makes the message manager, so it is the message thread.
struct MessageThread
{
    juce::WaitableEvent running;
    std::thread thread { [this] {
        juce::MessageManager::getInstance();
        running.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
    } };

    MessageThread() { running.wait (-1); }

    ~MessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::deleteInstance();
    }

    // Runs f on the message thread and waits for it.
    template <typename F>
    void runThere (F f)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync ([&] {
            f();
            done.signal();
        });
        ASSERT_TRUE (done.wait (5000));
    }
};
} // namespace

TEST (MessageThreadHold, KeepsTheMessageThreadFromItsNextMessageUntilReleased)
{
    MessageThread messages;
    kbass::MessageThreadHold hold;
    hold.hold();
    ASSERT_TRUE (hold.isHolding());

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    juce::Thread::sleep (200);
    EXPECT_FALSE (ran) << "a message ran while the message thread was held";

    hold.release();
    for (int i = 0; i < 500 && ! ran; ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (ran) << "the message thread did not go on after the release";
}

TEST (MessageThreadHold, HeldFromConstructionAndLetGoByTheDestructor)
{
    MessageThread messages;
    std::atomic<bool> ran { false };
    {
        kbass::MessageThreadHold hold { kbass::MessageThreadHold::HoldingNow {} };
        EXPECT_TRUE (hold.isHolding());
        juce::MessageManager::callAsync ([&] { ran = true; });
        juce::Thread::sleep (100);
        EXPECT_FALSE (ran);
    }
    for (int i = 0; i < 500 && ! ran; ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (ran);
}

// A message thread that is itself waiting for this thread never takes the hold's message: the hold gives up
// after its timeout instead of locking both threads up, and a late arrival of its message does not park the
// message thread.
TEST (MessageThreadHold, GivesUpOnABusyMessageThreadAndLeavesItFree)
{
    MessageThread messages;
    juce::WaitableEvent letGo;
    juce::MessageManager::callAsync ([&] { letGo.wait (-1); });

    kbass::MessageThreadHold hold;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    hold.hold (300);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_FALSE (hold.isHolding());
    EXPECT_GE (waited, 250.0);

    letGo.signal();
    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    for (int i = 0; i < 500 && ! ran; ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (ran) << "the abandoned hold parked the message thread";
}

// On the message thread itself, or without a message manager, there is nothing to wait for.
TEST (MessageThreadHold, NothingToHoldOnTheMessageThreadOrWithoutOne)
{
    {
        kbass::MessageThreadHold hold;
        hold.hold();
        EXPECT_FALSE (hold.isHolding());
    }
    MessageThread messages;
    messages.runThere ([] {
        kbass::MessageThreadHold hold;
        hold.hold (5000);
        EXPECT_FALSE (hold.isHolding());
    });
}
