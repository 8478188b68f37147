#include "Limiter.h"
#include "Lanes.h"

namespace kbass
{
int Limiter::lookaheadFor (double rate) noexcept
{
    return juce::jmax (1, (int) std::round (lookaheadSeconds * rate));
}

void Limiter::prepare (double rate, int channels)
{
    sampleRate = rate;
    lookahead = lookaheadFor (rate);
    numChannels = juce::jlimit (1, 2, channels);
    const size_t ringSize = (size_t) lookahead + 1;
    delay[0].assign (ringSize, 0.0f);
    delay[1].assign (ringSize, 0.0f);
    gainNeed.assign (ringSize, 1.0f);
    writePos = 0;
    gain = 1.0f;
    attackCoef = (float) std::exp (-1.0 / (lookahead / 3.0));
    releaseCoef = (float) std::exp (-1.0 / (releaseSeconds * rate));
}

void OutputStage::prepare (double rate, int outputChannels)
{
    limiter.prepare (rate, outputChannels);
    resetSmoother (outputGain, rate);
    resetSmoother (limitDrive, rate);
    outputFirstBlock = true;
    const size_t span = (size_t) (limiter.lookahead + subBlock);
    for (auto* v : { &needs, &delayed[0], &delayed[1], &prefixMin, &suffixMin })
        v->assign (span, 0.0f);
}

namespace
{
// Copies the K = size - 1 newest entries of a ring whose next write goes to writePos, the oldest first.
void unroll (const std::vector<float>& ring, int writePos, float* out) noexcept
{
    const int size = (int) ring.size();
    const int first = writePos + 1 < size ? writePos + 1 : 0;
    const int tail = size - first;
    const int k = size - 1;
    const int a = juce::jmin (tail, k);
    std::copy (ring.data() + first, ring.data() + first + a, out);
    std::copy (ring.data(), ring.data() + (k - a), out + a);
}

// Stores n values into the ring from position pos on, wrapping.
void wrapInto (std::vector<float>& ring, int pos, const float* in, int n) noexcept
{
    const int size = (int) ring.size();
    while (n > 0)
    {
        const int run = juce::jmin (n, size - pos);
        std::copy (in, in + run, ring.data() + pos);
        in += run;
        n -= run;
        pos = 0;
    }
}

// max(a, b) for a peak that is never NaN: what std::fmax gives, NaN b included, without the library call.
inline float peakOf (float peak, float v) noexcept { return v > peak ? v : peak; }
}

OutputStage::Result OutputStage::process (const juce::dsp::AudioBlock<float>& block, float outputDb, float limitDb) noexcept
{
    const float outputTarget = std::pow (10.0f, 0.05f * outputDb);
    const float driveTarget = std::pow (10.0f, 0.05f * limitDb);
    retarget (outputGain, outputTarget, outputFirstBlock);
    retarget (limitDrive, driveTarget, outputFirstBlock);
    outputFirstBlock = false;

    auto& L = limiter;
    const int nc = juce::jmin ((int) block.getNumChannels(), L.numChannels);
    const int numSamples = (int) block.getNumSamples();
    const int K = L.lookahead;
    const int ringSize = K + 1;
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };
    float peaks[2] = { 0.0f, 0.0f };
    float lowestGain = 1.0f;
    Result result;

    // A pass at a time: the drive, the gain needs and the delayed samples do not depend on the limiter's gain,
    // so only its follower runs sample by sample. Each sample's look-ahead minimum (of 1 and the K + 1 needs
    // up to it) comes from running minima over stretches of K + 1 needs: the window from j to j + K is the
    // suffix minimum from j to the end of its stretch together with the prefix minimum up to j + K in the next.
    float* need = needs.data();
    float* pre = prefixMin.data();
    float* suf = suffixMin.data();
    float drive[subBlock];
    float gains[subBlock];

    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        const int span = K + n;

        if (outputGain.isSmoothing() || limitDrive.isSmoothing())
            for (int i = 0; i < n; ++i)
                drive[i] = outputGain.getNextValue() * limitDrive.getNextValue();
        else
            std::fill (drive, drive + n, outputGain.getTargetValue() * limitDrive.getTargetValue());

        unroll (L.gainNeed, L.writePos, need);
        for (int ch = 0; ch < nc; ++ch)
        {
            float* w = delayed[ch].data();
            unroll (L.delay[ch], L.writePos, w);
            const float* x = channel[ch] + start;
            for (int i = 0; i < n; ++i)
                w[K + i] = drive[i] * x[i];
            wrapInto (L.delay[ch], L.writePos, w + K, n);
        }

        // Channel by channel so that the frames vectorise, each frame's channels in order; then the needs four
        // frames at a time, every quotient formed and the needed ones kept.
        float* framePeak = need + K;
        std::fill (framePeak, framePeak + n, 0.0f);
        for (int ch = 0; ch < nc; ++ch)
        {
            const float* w = delayed[ch].data() + K;
            for (int i = 0; i < n; ++i)
                framePeak[i] = peakOf (framePeak[i], std::abs (w[i]));
        }
        const auto ceiling = lanes::splat (Limiter::ceiling), one = lanes::splat (1.0f);
        int quad = 0;
        for (; quad + 4 <= n; quad += 4)
        {
            const auto p = lanes::load4 (framePeak + quad);
            lanes::store4 (framePeak + quad, lanes::select (p > ceiling, ceiling / p, one));
        }
        for (; quad < n; ++quad)
            framePeak[quad] = framePeak[quad] > Limiter::ceiling ? Limiter::ceiling / framePeak[quad] : 1.0f;
        wrapInto (L.gainNeed, L.writePos, need + K, n);

        for (int j0 = 0; j0 < span; j0 += ringSize)
        {
            const int j1 = juce::jmin (span, j0 + ringSize);
            float m = need[j0];
            for (int j = j0; j < j1; ++j)
                pre[j] = m = need[j] < m ? need[j] : m;
            m = need[j1 - 1];
            for (int j = j1 - 1; j >= j0; --j)
                suf[j] = m = need[j] < m ? need[j] : m;
        }

        // The follower's coefficient is chosen in the lanes, not by a branch that a limiter at work mispredicts.
        auto gain = lanes::splat (L.gain);
        const auto attack = lanes::splat (L.attackCoef), release = lanes::splat (L.releaseCoef);
        for (int i = 0; i < n; ++i)
        {
            const float window = suf[i] < pre[i + K] ? suf[i] : pre[i + K];
            const auto lowest = lanes::splat (window < 1.0f ? window : 1.0f);
            gain = lowest + lanes::select (lowest < gain, attack, release) * (gain - lowest);
            gains[i] = gain[0];
            lowestGain = gain[0] < lowestGain ? gain[0] : lowestGain;
        }
        L.gain = gain[0];
        L.writePos = (L.writePos + n) % ringSize;

        // Four frames at a time, each lane keeping its own peak: the largest of the lanes' is the one of the frames.
        const auto high = lanes::splat (Limiter::ceiling), low = lanes::splat (-Limiter::ceiling);
        for (int ch = 0; ch < nc; ++ch)
        {
            const float* w = delayed[ch].data();
            float* out = channel[ch] + start;
            auto lanePeaks = lanes::pair (peaks[ch], 0.0f);
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const auto y = lanes::limit (low, high, lanes::load4 (w + i) * lanes::load4 (gains + i));
                lanes::store4 (out + i, y);
                const auto a = lanes::abs (y);
                lanePeaks = lanes::select (a > lanePeaks, a, lanePeaks);
            }
            float peak = 0.0f;
            for (int lane = 0; lane < 4; ++lane)
                peak = peakOf (peak, lanePeaks[lane]);
            for (; i < n; ++i)
            {
                const float y = juce::jlimit (-Limiter::ceiling, Limiter::ceiling, w[i] * gains[i]);
                out[i] = y;
                peak = peakOf (peak, std::abs (y));
            }
            peaks[ch] = peak;
        }
    }

    // The meter's reduction is its largest over the block, which the smallest gain gives.
    result.reductionDb = std::fmax (0.0f, -gainToDb (lowestGain));
    result.peakLeft = peaks[0];
    result.peakRight = nc > 1 ? peaks[1] : peaks[0];
    return result;
}
}
