#pragma once
#include "Oversampler.h"
#include <array>
#include <memory>

// Oversamplers indexed by the oversampling choice (0 = 1X, 1 = 2X, 2 = 4X, 3 = 8X); slot 0 stays empty.
// Half-band stages (polyphase IIR unless a plug-in chooses the equiripple FIR) at maximum quality with
// whole-sample latency, so the latency they add to a processor is an integer number of host samples. They are
// kbass::Oversampler, which gives juce::dsp::Oversampling's output bit for bit at a fraction of its cost.
namespace kbass
{
struct OversamplerBank
{
    using FilterType = Oversampler::FilterType;

    explicit OversamplerBank (FilterType type = juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR)
        : filterType (type)
    {
    }

    FilterType filterType;
    std::array<std::unique_ptr<Oversampler>, 4> slots;

    static int clampIndex (int index) noexcept { return juce::jlimit (0, 3, index); }

    Oversampler* at (int index) const noexcept { return slots[(size_t) clampIndex (index)].get(); }

    // Builds one slot (allocates): the new object takes the slot before the old one is destroyed.
    void create (int index, int numChannels, int maxBlockSize);

    // Builds the 2X, 4X and 8X slots.
    void createAll (int numChannels, int maxBlockSize);

    // The slot's latency in whole host samples, after resetting its filters; 0 for an empty slot.
    int resetAndGetLatency (int index) noexcept;

    // Runs fn on the block at the oversampled rate of the slot (or on the block itself when it is empty).
    template <typename Fn>
    void process (juce::dsp::AudioBlock<float>& block, int index, Fn&& fn) noexcept
    {
        if (auto* os = at (index))
        {
            auto up = os->processSamplesUp (block);
            fn (up);
            os->processSamplesDown (block);
        }
        else
        {
            fn (block);
        }
    }
};

// Creates both banks' slots in the order amp 2X, saturation 2X, amp 4X, ... so memory use and timing are
// the same on every preparation.
void createOversamplers (OversamplerBank& first, OversamplerBank& second, int numChannels, int maxBlockSize);

// The same for a processor with one bank: 2X, 4X, 8X.
void createOversamplers (OversamplerBank& bank, int numChannels, int maxBlockSize);
}
