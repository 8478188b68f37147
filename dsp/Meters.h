#pragma once
#include <atomic>

// Meter values shared between the render thread and the panel: the render thread only ever raises a
// value (so the atomic holds the maximum since it was last taken) and the panel takes it, leaving 0.
namespace kbass
{
inline void raiseMeter (std::atomic<float>& meter, float v) noexcept
{
    float held = meter.load (std::memory_order_relaxed);
    while (v > held && ! meter.compare_exchange_weak (held, v, std::memory_order_relaxed))
    {
    }
}

inline float takeMeter (std::atomic<float>& meter) noexcept
{
    return meter.exchange (0.0f);
}
}
