#include "Signals.h"
#include <cmath>
#include <cstdint>

namespace khost::signals
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// A fixed noise source (xorshift32), so that the groove is the same to the bit on every machine.
struct Noise
{
    uint32_t state = 0x9e3779b9u;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double) state / 2147483648.0 - 1.0;
    }
};

enum class Drum
{
    kick,
    snare,
    closedHat,
    openHat,
    highTom,
    lowTom
};

struct Hit
{
    int step;  // sixteenth notes from the start
    Drum drum;
    double velocity;
};

// One synthesised hit, mixed into both channels at an equal-power pan position (-1 left .. 1 right).
void addHit (juce::AudioBuffer<float>& out, double rate, const Hit& hit, double pan, Noise& noise)
{
    const int start = (int) std::lround (hit.step * 0.125 * rate);  // a sixteenth at 120 bpm
    const int length = std::min ((int) std::lround (0.6 * rate), out.getNumSamples() - start);
    const double angle = (pan + 1.0) * 0.25 * juce::MathConstants<double>::pi;
    const double gains[2] = { std::cos (angle), std::sin (angle) };

    double phase = 0.0, toneB = 0.0, lowState = 0.0, highState = 0.0, previous = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        double x = 0.0;
        switch (hit.drum)
        {
            case Drum::kick:
            {
                // A sine falling from 150 Hz to 50 Hz, with a short click of noise on top.
                const double hz = 50.0 + 100.0 * std::exp (-t / 0.03);
                phase += hz / rate;
                x = std::sin (twoPi * phase) * std::exp (-t / 0.3) + 0.3 * noise.next() * std::exp (-t / 0.002);
                break;
            }
            case Drum::snare:
            {
                // Two body partials and a rattle of differenced noise.
                phase += 185.0 / rate;
                toneB += 330.0 / rate;
                const double body = (0.7 * std::sin (twoPi * phase) + 0.3 * std::sin (twoPi * toneB)) * std::exp (-t / 0.07);
                const double n = noise.next();
                const double rattle = (n - previous) * 0.5 * std::exp (-t / 0.16);
                previous = n;
                x = 0.6 * body + 0.7 * rattle;
                break;
            }
            case Drum::closedHat:
            case Drum::openHat:
            {
                // Noise with its lows taken out twice: a high, metallic hiss.
                const double n = noise.next();
                const double a = std::exp (-twoPi * 6000.0 / rate);
                lowState = a * lowState + (1.0 - a) * n;
                highState = a * highState + (1.0 - a) * (n - lowState);
                const double decay = hit.drum == Drum::openHat ? 0.25 : 0.035;
                x = 1.6 * (n - lowState - highState) * std::exp (-t / decay);
                break;
            }
            case Drum::highTom:
            case Drum::lowTom:
            {
                const double base = hit.drum == Drum::highTom ? 150.0 : 95.0;
                phase += base * (1.0 + 0.25 * std::exp (-t / 0.05)) / rate;
                x = std::sin (twoPi * phase) * std::exp (-t / 0.35) + 0.1 * noise.next() * std::exp (-t / 0.004);
                break;
            }
        }

        // A 1 ms fade-in keeps the onsets free of clicks the synthesis did not mean.
        x *= hit.velocity * std::min (1.0, t / 0.001);
        for (int ch = 0; ch < 2; ++ch)
            out.getWritePointer (ch)[start + i] += (float) (gains[ch] * x);
    }
}

double panOf (Drum d)
{
    switch (d)
    {
        case Drum::closedHat:
        case Drum::openHat: return 0.35;
        case Drum::highTom: return -0.4;
        case Drum::lowTom:  return 0.3;
        default:            return 0.0;
    }
}
}

juce::AudioBuffer<float> drumGroove (double rate)
{
    constexpr int bars = 4, stepsPerBar = 16;
    std::vector<Hit> hits;
    for (int bar = 0; bar < bars; ++bar)
    {
        const int b = bar * stepsPerBar;
        const bool fill = bar == bars - 1;

        for (int s : { 0, 6, 8 })
            hits.push_back ({ b + s, Drum::kick, s == 6 ? 0.7 : 1.0 });
        if (bar % 2 == 1)
            hits.push_back ({ b + 10, Drum::kick, 0.8 });
        hits.push_back ({ b + 4, Drum::snare, 0.9 });
        if (! fill)
            hits.push_back ({ b + 12, Drum::snare, 1.0 });

        for (int s = 0; s < (fill ? 8 : stepsPerBar); s += bar == 1 ? 1 : 2)
        {
            if (bar == 1 && s == 14)
                hits.push_back ({ b + s, Drum::openHat, 0.6 });
            else if (! (bar == 1 && s == 15))
                hits.push_back ({ b + s, Drum::closedHat, s % 4 == 0 ? 0.55 : 0.35 });
        }

        if (fill)
            for (int s : { 8, 9, 10, 11, 12, 13, 14, 15 })
                hits.push_back ({ b + s, s < 12 ? Drum::highTom : Drum::lowTom, 0.7 + 0.04 * (s - 8) });
    }

    juce::AudioBuffer<float> out (2, (int) std::lround (bars * 2.0 * rate));
    out.clear();
    Noise noise;
    for (const auto& hit : hits)
        addHit (out, rate, hit, panOf (hit.drum), noise);

    const float peak = std::max (out.getMagnitude (0, 0, out.getNumSamples()), out.getMagnitude (1, 0, out.getNumSamples()));
    if (peak > 0.0f)
        out.applyGain (0.708f / peak);
    return out;
}
}
