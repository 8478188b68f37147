#include "OversamplerBank.h"

namespace kbass
{
void OversamplerBank::create (int index, int numChannels, int maxBlockSize)
{
    auto fresh = std::make_unique<Oversampler> ((size_t) juce::jmax (1, numChannels), (size_t) index, filterType);
    auto* os = fresh.get();
    std::swap (slots[(size_t) index], fresh);
    fresh.reset();
    os->initProcessing ((size_t) juce::jmax (1, maxBlockSize));
}

void OversamplerBank::createAll (int numChannels, int maxBlockSize)
{
    for (int i = 1; i <= 3; ++i)
        create (i, numChannels, maxBlockSize);
}

int OversamplerBank::resetAndGetLatency (int index) noexcept
{
    if (auto* os = at (index))
    {
        os->reset();
        return juce::roundToInt (os->getLatencyInSamples());
    }
    return 0;
}

void createOversamplers (OversamplerBank& first, OversamplerBank& second, int numChannels, int maxBlockSize)
{
    for (int i = 1; i <= 3; ++i)
    {
        first.create (i, numChannels, maxBlockSize);
        second.create (i, numChannels, maxBlockSize);
    }
}

void createOversamplers (OversamplerBank& bank, int numChannels, int maxBlockSize)
{
    for (int i = 1; i <= 3; ++i)
        bank.create (i, numChannels, maxBlockSize);
}
}
