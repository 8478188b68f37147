#pragma once
#include <string>

namespace kelvotest
{

// Counts heap traffic (every global operator new and delete, and on glibc also malloc, calloc, realloc, free and
// the aligned allocators) made on the calling thread while an instance is alive. Other threads are never counted,
// so the framework's timer and message threads cannot disturb a measurement. Not nestable.
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    // Allocations plus non-null releases seen so far.
    long count() const noexcept;

    // The call stack of the first counted call, one frame per line (empty when nothing was counted).
    std::string firstStack() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};

}  // namespace kelvotest
