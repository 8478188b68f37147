#include "Bundle.h"
#include "Commands.h"
#include "Params.h"

namespace khost
{
int runCycle (const juce::StringArray& words)
{
    const Args args (words, { "count", "seconds", "seed" }, { "json" });
    if (args.positional().size() != 1)
        throw HostError ("cycle needs one BUNDLE");
    if (args.has ("count") && args.has ("seconds"))
        throw HostError ("cycle takes --count or --seconds, not both");
    const int count = args.intValue ("count", 0, 1, 1000000);
    const double seconds = args.doubleValue ("seconds", 5.0, 0.1, 3600.0);
    juce::Random random (args.has ("seed") ? (juce::int64) args.intValue ("seed", 1, 0, std::numeric_limits<int>::max())
                                           : juce::Time::currentTimeMillis());

    constexpr double rate = 48000.0;
    constexpr int block = 64;
    // A JUCE plug-in's parameter tree first writes the values back on its message thread 100 ms after it is made
    // (and every 20 ms after, while they change): lives that end in the few milliseconds around that moment
    // close the instance while the plug-in's own thread is likeliest to be working on it.
    constexpr double shortestLifeMs = 99.5, lifeSpreadMs = 4.0;

    const Bundle bundle (args.positional()[0]);
    // One instance stays open throughout, as in a session where one of several is closed: the plug-in's library,
    // framework and threads stay up, so whatever an instance leaves behind on them still runs.
    const auto kept = bundle.create (rate, block);

    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto more = [&] (int done) {
        return args.has ("count") ? done < count : juce::Time::getMillisecondCounterHiRes() - start < seconds * 1000.0;
    };
    int cycles = 0;
    for (; more (cycles); ++cycles)
    {
        auto instance = bundle.create (rate, block);
        const auto born = juce::Time::getMillisecondCounterHiRes();
        const double life = shortestLifeMs + random.nextDouble() * lifeSpreadMs;
        prepare (*instance, 2, rate, block);
        const ParamSet params (bundle, *instance);
        const auto own = params.own();

        // Every parameter moves on every block, so each write-back has every value to write.
        while (juce::Time::getMillisecondCounterHiRes() - born < life)
        {
            for (auto* view : own)
                setParameter (*view, random.nextFloat());
            audio.clear();
            instance->processBlock (audio, midi);
            midi.clear();
        }
        instance.reset();
    }

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    if (args.has ("json"))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("bundle", bundle.title());
        o->setProperty ("cycles", cycles);
        o->setProperty ("seconds", elapsed);
        printJson (juce::var (o));
    }
    else
    {
        print (bundle.title() + ": " + juce::String (cycles) + " instances created, played and closed in "
               + juce::String (elapsed, 1) + " s");
    }
    return 0;
}
}
