// The allocation check is only worth something if the counter sees every way code reaches the heap.
#include "AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace kelvotest
{
namespace
{
// Kept out of the optimiser's sight, so no allocation below can be elided.
void* volatile escape = nullptr;
volatile float sink = 0.0f;

long heapCallsOf (void (*work)())
{
    AllocationCounter counter;
    work();
    return counter.count();
}
}  // namespace

TEST (AllocationCounter, SeesEveryAllocationFunction)
{
    struct Case
    {
        const char* what;
        void (*work)();
        long calls;
    };

    struct alignas (64) Wide
    {
        float values[16];
    };

    const Case cases[] = {
        { "new and delete", [] { escape = new int (1); delete static_cast<int*> (escape); }, 2 },
        { "new[] and delete[]", [] { escape = new float[8]; delete[] static_cast<float*> (escape); }, 2 },
        { "nothrow new", [] { escape = new (std::nothrow) int (2); delete static_cast<int*> (escape); }, 2 },
        { "aligned new", [] { escape = new Wide(); delete static_cast<Wide*> (escape); }, 2 },
        { "malloc and free", [] { escape = std::malloc (16); std::free (escape); }, 2 },
        { "calloc", [] { escape = std::calloc (4, 4); std::free (escape); }, 2 },
        { "realloc", [] { escape = std::malloc (4); escape = std::realloc (escape, 4096); std::free (escape); }, 3 },
        { "aligned_alloc", [] { escape = std::aligned_alloc (64, 128); std::free (escape); }, 2 },
        { "std::vector", [] { std::vector<float> v (100); escape = v.data(); }, 2 },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> block (100); escape = block.get(); }, 2 },
        { "delete of nullptr", [] { delete static_cast<int*> (escape = nullptr); }, 0 },
        { "no heap at all", [] { std::array<float, 64> local {}; local[3] = 1.0f; sink = local[3]; }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (heapCallsOf (c.work), c.calls) << c.what;
}

TEST (AllocationCounter, IgnoresOtherThreads)
{
    AllocationCounter counter;
    std::thread other ([] {
        for (int i = 0; i < 100; ++i)
        {
            escape = new int (i);
            delete static_cast<int*> (escape);
        }
    });
    other.join();
    // Starting the thread allocates a little here; the two hundred calls over there must not count.
    EXPECT_LT (counter.count(), 20);
}

TEST (AllocationCounter, NamesTheFunctionThatAllocated)
{
    AllocationCounter counter;
    escape = new int (3);
    delete static_cast<int*> (escape);
    const auto stack = counter.firstStack();
    EXPECT_NE (stack.find ("operator new"), std::string::npos) << stack;
    EXPECT_NE (stack.find ("NamesTheFunctionThatAllocated"), std::string::npos) << stack;
}

}  // namespace kelvotest
