#pragma once
#include <cmath>

// A two-channel topology-preserving state-variable filter. The output is a weighted mix of the
// input (m0), the band-pass state (m1) and the low-pass state (m2), so one structure gives low-pass,
// high-pass, band-pass, bell and shelf responses. Frequencies in Hz; each filter keeps the rate its
// coefficients are computed for. A default filter passes its input unchanged.
namespace kbass
{
// The integrators of the filter and their coefficients, for two channels: what every way of forming an output
// from them shares. g = tan(pi fc / fs), k the damping.
struct SvfCore
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1eq[2] = { 0.0f, 0.0f };
    float ic2eq[2] = { 0.0f, 0.0f };

    // One sample of channel ch through the integrators; gives the band-pass and low-pass signals.
    void integrate (float x, int ch, float& band, float& low) noexcept
    {
        const float d = x - ic2eq[ch];
        band = a1 * ic1eq[ch] + a2 * d;
        low = ic2eq[ch] + a2 * ic1eq[ch] + a3 * d;
        ic1eq[ch] = 2.0f * band - ic1eq[ch];
        ic2eq[ch] = 2.0f * low - ic2eq[ch];
    }

    void resetState() noexcept
    {
        ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
    }

    void setCore (float g, float k) noexcept
    {
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    static float tanG (double hz, double rate) noexcept
    {
        return (float) std::tan (3.14159265358979323846 * hz / rate);
    }
};

struct Svf : SvfCore
{
    double sampleRate = 44100.0;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;

    // Single-precision damping constants of the Butterworth responses; these exact floats shape every
    // preset, so they are kept rather than derived from sqrt(2) and cos(pi/8).
    static constexpr float butterworth2 = 1.4142271f;
    static constexpr float butterworth4a = 1.8477458f;
    static constexpr float butterworth4b = 0.76534516f;

    float processSample (float x, int ch) noexcept
    {
        float band, low;
        integrate (x, ch, band, low);
        return m0 * x + m1 * band + m2 * low;
    }

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        resetState();
    }

    // Frequency limits, applied by callers before a coefficient rule.
    float limitHz (float f) const noexcept { return std::fmin (f, (float) (0.45 * sampleRate)); }
    float clampHz (float f) const noexcept { return std::fmax (10.0f, limitHz (f)); }

    void setLowPass (float f, float k) noexcept         { setCore (tanG (f), k); setMix (0.0f, 0.0f, 1.0f); }
    void setHighPass (float f, float k) noexcept        { setCore (tanG (f), k); setMix (1.0f, -k, -1.0f); }
    void setBandPass (float f, float k) noexcept        { setCore (tanG (f), k); setMix (0.0f, k, 0.0f); }

    void setBell (float f, float q, float db) noexcept
    {
        const float A = gainA (db);
        const float k = 1.0f / (q * A);
        setCore (tanG (f), k);
        setMix (1.0f, k * (A * A - 1.0f), 0.0f);
    }

    void setLowShelf (float f, float db) noexcept
    {
        const float A = gainA (db);
        const float k = butterworth2;
        setCore (tanG (f) / std::sqrt (A), k);
        setMix (1.0f, k * (A - 1.0f), A * A - 1.0f);
    }

    void setHighShelf (float f, float db) noexcept
    {
        const float A = gainA (db);
        const float k = butterworth2;
        setCore (tanG (f) * std::sqrt (A), k);
        setMix (A * A, k * (1.0f - A) * A, 1.0f - A * A);
    }

private:
    static float gainA (float db) noexcept { return std::pow (10.0f, db / 40.0f); }

    float tanG (float f) const noexcept { return SvfCore::tanG ((double) f, sampleRate); }

    void setMix (float w0, float w1, float w2) noexcept
    {
        m0 = w0;
        m1 = w1;
        m2 = w2;
    }
};
}
