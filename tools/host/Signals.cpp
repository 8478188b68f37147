#include "Signals.h"
#include <cmath>

namespace khost::signals
{
double polyBlep (double t, double dt)
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

namespace
{
struct Note
{
    int midi;      // 0 = rest
    double velocity;
};
}

juce::AudioBuffer<float> bassLine (double rate)
{
    // Eighth notes: a riff on E with passing notes, the last bar climbing to the octave.
    static const Note riff[] = {
        { 28, 1.0 }, { 28, 0.6 }, { 40, 0.8 }, { 28, 0.6 }, { 31, 0.9 }, { 0, 0 },   { 33, 0.9 }, { 35, 0.7 },
        { 28, 1.0 }, { 28, 0.6 }, { 40, 0.8 }, { 28, 0.6 }, { 38, 0.9 }, { 36, 0.8 }, { 35, 0.8 }, { 31, 0.7 },
        { 33, 1.0 }, { 33, 0.6 }, { 45, 0.8 }, { 33, 0.6 }, { 31, 0.9 }, { 0, 0 },   { 31, 0.9 }, { 30, 0.7 },
        { 28, 1.0 }, { 28, 0.7 }, { 31, 0.8 }, { 33, 0.8 }, { 35, 0.9 }, { 38, 0.9 }, { 40, 1.0 }, { 40, 0.5 },
    };
    constexpr double eighth = 0.25;  // seconds at 120 bpm
    constexpr int numNotes = (int) (sizeof (riff) / sizeof (riff[0]));

    const int length = (int) std::lround (numNotes * eighth * rate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    auto* left = out.getWritePointer (0);

    const int noteLength = (int) std::lround (eighth * rate);
    const int gateLength = (int) std::lround (0.85 * eighth * rate);
    const int releaseLength = (int) std::lround (0.03 * rate);

    for (int n = 0; n < numNotes; ++n)
    {
        if (riff[n].midi == 0)
            continue;
        const double freq = 440.0 * std::pow (2.0, (riff[n].midi - 69) / 12.0);
        const double dt = freq / rate;
        double phase = 0.0, subPhase = 0.0;
        double lp1 = 0.0, lp2 = 0.0;
        const int start = n * noteLength;

        for (int i = 0; i < gateLength + releaseLength && start + i < length; ++i)
        {
            const double t = i / rate;
            // Pluck: fast attack, decay to a sustain, linear release after the gate.
            double amp = std::min (1.0, t / 0.003) * (0.55 + 0.45 * std::exp (-t / 0.12));
            if (i >= gateLength)
                amp *= 1.0 - (double) (i - gateLength) / releaseLength;

            double saw = 2.0 * phase - 1.0 - polyBlep (phase, dt);
            const double sub = std::sin (juce::MathConstants<double>::twoPi * subPhase);
            phase += dt;
            if (phase >= 1.0)
                phase -= 1.0;
            subPhase += dt;
            if (subPhase >= 1.0)
                subPhase -= 1.0;

            // Two one-pole low-passes whose cut-off falls from about 2.4 kHz to 250 Hz: the pluck's tone.
            const double cutoff = 250.0 + 2200.0 * riff[n].velocity * std::exp (-t / 0.08);
            const double a = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * cutoff / rate);
            lp1 += a * (saw - lp1);
            lp2 += a * (lp1 - lp2);

            left[start + i] += (float) (amp * riff[n].velocity * (0.55 * lp2 + 0.35 * sub));
        }
    }

    const float peak = out.getMagnitude (0, 0, length);
    if (peak > 0.0f)
        out.applyGain (0, 0, length, 0.708f / peak);
    out.copyFrom (1, 0, out, 0, 0, length);
    return out;
}

juce::String demoNameFor (const juce::String& pluginName)
{
    if (pluginName.containsIgnoreCase ("VOCALS"))
        return "vocal phrase";
    if (pluginName.containsIgnoreCase ("GUITAR"))
        return "guitar riff";
    if (pluginName.containsIgnoreCase ("DRUMS"))
        return "drum groove";
    return "bass line";
}

juce::AudioBuffer<float> demoFor (const juce::String& pluginName, double rate)
{
    if (pluginName.containsIgnoreCase ("VOCALS"))
        return vocalPhrase (rate);
    if (pluginName.containsIgnoreCase ("GUITAR"))
        return guitarRiff (rate);
    if (pluginName.containsIgnoreCase ("DRUMS"))
        return drumGroove (rate);
    return bassLine (rate);
}
}
