#include "Signals.h"
#include <cmath>

namespace khost::signals
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// One piece of the phrase: a sung vowel, a sibilant or plosive noise burst, or a rest.
struct Segment
{
    enum Kind { vowel, hiss, hush, click, rest } kind;
    double seconds;
    char vowelName;  // 'a', 'e', 'i', 'o', 'u' for vowels
    int midi;        // sung pitch
    double levelDb;  // loud and soft passages
};

struct Formants
{
    double f[3];
};

Formants formantsOf (char v)
{
    switch (v)
    {
        case 'e': return { { 400.0, 1700.0, 2600.0 } };
        case 'i': return { { 300.0, 2300.0, 3000.0 } };
        case 'o': return { { 450.0, 800.0, 2830.0 } };
        case 'u': return { { 325.0, 700.0, 2530.0 } };
        default:  return { { 750.0, 1200.0, 2800.0 } };
    }
}

// A two-pole resonator of about unity gain at its centre, or a second-order high-pass (RBJ) for the noises.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void resonator (double hz, double bandwidth, double rate)
    {
        const double r = std::exp (-juce::MathConstants<double>::pi * bandwidth / rate);
        a1 = -2.0 * r * std::cos (twoPi * hz / rate);
        a2 = r * r;
        b0 = 1.0 - r;
        b1 = 0.0;
        b2 = -(1.0 - r);
    }

    void highPass (double hz, double q, double rate)
    {
        const double w = twoPi * std::fmin (hz, 0.45 * rate) / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 + std::cos (w)) / 2.0 / a0;
        b1 = -(1.0 + std::cos (w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Fade in and out over `fade` seconds so that no segment starts or ends with a click.
double edges (double t, double length, double fade)
{
    return std::fmin (1.0, std::fmin (t / fade, (length - t) / fade));
}
}

juce::AudioBuffer<float> vocalPhrase (double rate)
{
    // A sung line with its consonants: a loud opening, a soft middle, a loud close. Noises sit around
    // 5 to 9 kHz (s), 2.5 to 6 kHz (sh) and broadband (t), as in speech, so a de-esser has work.
    static const Segment phrase[] = {
        { Segment::hiss, 0.14, 0, 0, 0.0 },     { Segment::vowel, 0.38, 'a', 62, 0.0 },
        { Segment::vowel, 0.26, 'e', 64, -1.0 }, { Segment::hush, 0.11, 0, 0, -2.0 },
        { Segment::vowel, 0.44, 'i', 67, 0.0 },  { Segment::rest, 0.18, 0, 0, 0.0 },
        { Segment::hiss, 0.16, 0, 0, 0.0 },     { Segment::vowel, 0.52, 'o', 65, -0.5 },
        { Segment::click, 0.03, 0, 0, -3.0 },   { Segment::vowel, 0.40, 'u', 62, -2.0 },
        { Segment::rest, 0.35, 0, 0, 0.0 },
        { Segment::hiss, 0.12, 0, 0, -18.0 },   { Segment::vowel, 0.42, 'e', 60, -18.0 },
        { Segment::vowel, 0.36, 'a', 59, -20.0 }, { Segment::hush, 0.10, 0, 0, -20.0 },
        { Segment::vowel, 0.50, 'o', 57, -19.0 }, { Segment::rest, 0.30, 0, 0, 0.0 },
        { Segment::click, 0.03, 0, 0, 1.0 },    { Segment::vowel, 0.34, 'a', 67, 2.0 },
        { Segment::hiss, 0.12, 0, 0, 0.0 },     { Segment::vowel, 0.30, 'i', 69, 1.0 },
        { Segment::vowel, 0.62, 'e', 67, 2.0 }, { Segment::hiss, 0.26, 0, 0, 0.0 },
        { Segment::rest, 0.20, 0, 0, 0.0 },
    };

    double total = 0.0;
    for (const auto& s : phrase)
        total += s.seconds;
    const int length = (int) std::lround (total * rate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    auto* left = out.getWritePointer (0);

    juce::Random noise (0x5eed);
    double phase = 0.0, tilt = 0.0;
    int start = 0;
    for (const auto& s : phrase)
    {
        const int n = (int) std::lround (s.seconds * rate);
        const double gain = std::pow (10.0, s.levelDb / 20.0);
        Biquad f[3], hp;
        if (s.kind == Segment::vowel)
        {
            const auto formants = formantsOf (s.vowelName);
            const double bandwidths[] = { 90.0, 110.0, 160.0 };
            for (int k = 0; k < 3; ++k)
                f[k].resonator (formants.f[k], bandwidths[k], rate);
        }
        else if (s.kind == Segment::hiss)
            hp.highPass (5500.0, 0.9, rate);
        else if (s.kind == Segment::hush)
            hp.highPass (2600.0, 1.2, rate);
        else if (s.kind == Segment::click)
            hp.highPass (900.0, 0.7, rate);

        for (int i = 0; i < n && start + i < length; ++i)
        {
            const double t = i / rate;
            double y = 0.0;
            switch (s.kind)
            {
                case Segment::vowel:
                {
                    // A saw-like glottal source with 5.5 Hz vibrato, tilted down, breathy, through three formants.
                    const double vibrato = 0.25 * std::sin (twoPi * 5.5 * t) * std::fmin (1.0, t / 0.2);
                    const double hz = 440.0 * std::pow (2.0, (s.midi + vibrato - 69) / 12.0);
                    const double dt = hz / rate;
                    const double saw = 2.0 * phase - 1.0 - polyBlep (phase, dt);
                    phase += dt;
                    phase -= std::floor (phase);
                    tilt += (1.0 - std::exp (-twoPi * 2500.0 / rate)) * (saw - tilt);
                    const double source = tilt + 0.04 * (2.0 * noise.nextDouble() - 1.0);
                    y = 2.2 * f[0].process (source) + 1.6 * f[1].process (source) + 1.0 * f[2].process (source);
                    y *= edges (t, s.seconds, 0.03);
                    break;
                }
                case Segment::hiss:
                case Segment::hush:
                    y = 0.45 * hp.process (2.0 * noise.nextDouble() - 1.0) * edges (t, s.seconds, 0.02);
                    break;
                case Segment::click:
                    y = 0.8 * hp.process (2.0 * noise.nextDouble() - 1.0) * std::exp (-t / 0.008) * std::fmin (1.0, t / 0.001);
                    break;
                case Segment::rest:
                    break;
            }
            left[start + i] = (float) (gain * y);
        }
        start += n;
    }

    // A little room on the right channel (one 11 ms reflection), so the two channels differ; then the
    // loudest sample of either channel is set to -3 dBFS.
    auto* right = out.getWritePointer (1);
    const int reflection = (int) std::lround (0.011 * rate);
    for (int i = 0; i < length; ++i)
        right[i] = 0.9f * left[i] + (i >= reflection ? 0.25f * left[i - reflection] : 0.0f);

    const float peak = juce::jmax (out.getMagnitude (0, 0, length), out.getMagnitude (1, 0, length));
    if (peak > 0.0f)
        out.applyGain (0.708f / peak);
    return out;
}
}
