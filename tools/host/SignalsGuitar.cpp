#include "Signals.h"
#include <cmath>
#include <cstdint>
#include <vector>

namespace khost::signals
{
namespace
{
// A plucked string (Karplus-Strong): a delay line one period long, excited by a burst of noise and fed back
// through a two-point average (brightness) and a loss per period (sustain). `mute` adds the fast decay of a
// palm-muted string. The noise comes from a fixed linear congruential sequence, so each pluck is the same.
struct Pluck
{
    double startSeconds, lengthSeconds, freq, velocity;
    double loss, brightness, mute; // mute: decay time in seconds, 0 for a ringing string
    double pick;                   // share of the noise let through the pick's low-pass (brightness of the attack)
};

void addPluck (float* out, int length, double rate, const Pluck& p, uint32_t seed, double detune)
{
    const double period = rate / (p.freq * detune);
    const int size = (int) period + 2;
    std::vector<double> line ((size_t) size, 0.0);

    // The excitation: noise, low-passed harder for softer picks.
    double lp = 0.0;
    const double pickCoef = p.pick;
    for (int i = 0; i < size; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double) (seed >> 8) / (double) (1u << 24) * 2.0 - 1.0;
        lp += pickCoef * (noise - lp);
        line[(size_t) i] = p.velocity * lp;
    }

    const int start = (int) std::lround (p.startSeconds * rate);
    const int gate = (int) std::lround (p.lengthSeconds * rate);
    const int release = (int) std::lround (0.02 * rate);
    const double frac = period - std::floor (period);
    int write = 0;
    double previous = 0.0;

    for (int i = 0; i < gate + release && start + i < length; ++i)
    {
        // Read one period back, between two samples of the line.
        double readPos = write - period;
        while (readPos < 0.0)
            readPos += size;
        const int r0 = (int) readPos;
        const int r1 = (r0 + 1) % size;
        const double delayed = line[(size_t) r0] + frac * (line[(size_t) r1] - line[(size_t) r0]);

        const double y = p.loss * ((1.0 - p.brightness) * delayed + p.brightness * previous);
        previous = delayed;
        line[(size_t) write] = y;
        write = (write + 1) % size;

        double amp = 1.0;
        if (p.mute > 0.0)
            amp = std::exp (-(double) i / (p.mute * rate));
        if (i >= gate)
            amp *= 1.0 - (double) (i - gate) / release;
        out[start + i] += (float) (amp * y);
    }
}

double hz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }
}

juce::AudioBuffer<float> guitarRiff (double rate)
{
    constexpr double eighth = 0.25; // seconds at 120 bpm
    constexpr double seconds = 24 * eighth;

    // Power chords (root, fifth, octave) with palm-muted low E chugs between them, then two sustained notes.
    struct Chord { int eighthIndex; double eighths; int root; };
    static const Chord chords[] = { { 0, 2, 40 }, { 4, 2, 43 }, { 8, 2, 45 }, { 12, 1, 48 }, { 13, 1, 47 } };
    static const int chugs[] = { 2, 3, 6, 7, 10, 11, 14, 15 };
    struct Held { int eighthIndex; double eighths; int midi; };
    static const Held held[] = { { 16, 4, 59 }, { 20, 4, 64 } };

    std::vector<Pluck> plucks;
    for (const auto& c : chords)
        for (int interval : { 0, 7, 12 })
            plucks.push_back ({ c.eighthIndex * eighth + 0.004 * interval / 7.0, c.eighths * eighth * 0.95, hz (c.root + interval),
                                0.9, 0.998, 0.35, 0.0, 0.7 });
    for (int index : chugs)
    {
        // The palm rests on the strings: a dull, heavy attack that dies within tens of milliseconds.
        plucks.push_back ({ index * eighth, 0.6 * eighth, hz (40), 4.0, 0.995, 0.5, 0.06, 0.06 });
        plucks.push_back ({ index * eighth + 0.125, 0.45 * eighth, hz (40), 3.2, 0.995, 0.5, 0.05, 0.06 });
    }
    for (const auto& h : held)
        plucks.push_back ({ h.eighthIndex * eighth, h.eighths * eighth * 0.97, hz (h.midi), 0.8, 0.9995, 0.2, 0.0, 0.8 });

    const int length = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    // The right channel is a second take: other picks, a hair sharper.
    for (int ch = 0; ch < 2; ++ch)
    {
        uint32_t seed = ch == 0 ? 12345u : 67890u;
        for (const auto& p : plucks)
            addPluck (out.getWritePointer (ch), length, rate, p, seed++, ch == 0 ? 1.0 : 1.0008);
    }

    const float peak = juce::jmax (out.getMagnitude (0, 0, length), out.getMagnitude (1, 0, length));
    if (peak > 0.0f)
        out.applyGain (0.708f / peak);
    return out;
}
}
