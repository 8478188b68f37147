#pragma once
#include <array>
#include <cmath>

// First-order DC blocker for the wet path of a waveshaper. Asymmetric curves (and any curve fed a waveform with
// unequal peaks) make DC that nothing later in a chain removes; 5 Hz keeps the lowest bass notes untouched
// (-0.11 dB at 31 Hz). y = x - x1 + R y1 with R = exp(-2 pi 5 / fs) at the rate the shaper runs at.
namespace kbass
{
struct DcBlocker
{
    static constexpr int maxChannels = 8;
    static constexpr double cutoffHz = 5.0;

    float r = 0.0f;
    std::array<float, maxChannels> x1 {};
    std::array<float, maxChannels> y1 {};

    // Sets the rate and clears the states.
    void prepare (double rate) noexcept
    {
        r = (float) std::exp (-2.0 * 3.14159265358979323846 * cutoffHz / rate);
        x1.fill (0.0f);
        y1.fill (0.0f);
    }

    // Channels beyond maxChannels pass unfiltered (no bus of ours has more than two).
    float process (float x, int channel) noexcept
    {
        if (channel >= maxChannels)
            return x;
        const float y = x - x1[(size_t) channel] + r * y1[(size_t) channel];
        x1[(size_t) channel] = x;
        y1[(size_t) channel] = y;
        return y;
    }
};
}
