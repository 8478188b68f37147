#pragma once
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace kelvotest
{

// A deterministic electric-bass line for tests and benchmarks: eighth notes at 120 BPM over E1..D2, each a
// plucked saw with an exponential decay and a little sub, peaking near `level` (linear). Same samples every run.
class BassLine
{
public:
    explicit BassLine (double sampleRateHz, float level = 0.5f) : rate (sampleRateHz), gain (level) {}

    float next() noexcept
    {
        static constexpr double notesHz[] = { 41.20, 41.20, 49.00, 55.00, 41.20, 73.42, 61.74, 55.00 };
        const auto noteLength = (int64_t) (0.25 * rate);

        if (position % noteLength == 0)
        {
            const auto note = (size_t) ((position / noteLength) % (int64_t) std::size (notesHz));
            increment = notesHz[note] / rate;
            envelope = 1.0;
        }

        ++position;
        phase += increment;
        phase -= std::floor (phase);

        const double saw = 2.0 * phase - 1.0;
        const double sub = std::sin (2.0 * 3.14159265358979323846 * phase);
        tone += toneCoef() * ((0.6 * saw + 0.4 * sub) - tone);  // takes the edge off the saw
        envelope *= decay();
        return (float) (gain * envelope * tone * 1.6);
    }

private:
    double toneCoef() const noexcept { return 1.0 - std::exp (-2.0 * 3.14159265358979323846 * 1800.0 / rate); }
    double decay() const noexcept { return std::exp (-1.0 / (0.35 * rate)); }

    double rate;
    double gain;
    int64_t position = 0;
    double phase = 0.0, increment = 0.0, envelope = 0.0, tone = 0.0;
};

// The inputs of the stress table. Amplitudes are linear; `hot` goes past full scale as a float host may send.
enum class Stimulus
{
    silence,
    impulse,    // 1.0 on the first sample, then silence
    dc,         // constant 0.5
    fullScale,  // square wave of +-1 at 110 Hz
    nyquist,    // +1, -1, +1, ... at full scale
    hot,        // square wave of +-4 at 110 Hz
    denormal,   // subnormal values of both signs
    bassLine,   // BassLine at level 0.5
};

inline const char* stimulusName (Stimulus s)
{
    switch (s)
    {
        case Stimulus::silence:   return "silence";
        case Stimulus::impulse:   return "impulse";
        case Stimulus::dc:        return "dc";
        case Stimulus::fullScale: return "fullScale";
        case Stimulus::nyquist:   return "nyquist";
        case Stimulus::hot:       return "hot";
        case Stimulus::denormal:  return "denormal";
        case Stimulus::bassLine:  return "bassLine";
    }
    return "?";
}

// Produces one stimulus sample by sample; n counts samples from the start of the stimulus.
class StimulusSource
{
public:
    StimulusSource (Stimulus kind, double sampleRateHz) : type (kind), rate (sampleRateHz), line (sampleRateHz) {}

    float next() noexcept
    {
        const auto n = count++;
        const auto squareHalfPeriod = (int64_t) (rate / 220.0);
        const bool squareHigh = (n / squareHalfPeriod) % 2 == 0;

        switch (type)
        {
            case Stimulus::silence:   return 0.0f;
            case Stimulus::impulse:   return n == 0 ? 1.0f : 0.0f;
            case Stimulus::dc:        return 0.5f;
            case Stimulus::fullScale: return squareHigh ? 1.0f : -1.0f;
            case Stimulus::nyquist:   return n % 2 == 0 ? 1.0f : -1.0f;
            case Stimulus::hot:       return squareHigh ? 4.0f : -4.0f;
            case Stimulus::denormal:  return (float) ((n % 7) - 3) * std::numeric_limits<float>::denorm_min() * 1000.0f;
            case Stimulus::bassLine:  return line.next();
        }
        return 0.0f;
    }

private:
    Stimulus type;
    double rate;
    BassLine line;
    int64_t count = 0;
};

}  // namespace kelvotest
