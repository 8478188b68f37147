#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"
#include "Signals.h"

namespace khost
{
int runBench (const juce::StringArray& words)
{
    const Args args (words, { "seconds", "program", "param", "block", "demo" }, { "json" });
    if (args.positional().isEmpty())
        throw HostError ("bench needs at least one BUNDLE or URI");
    const double seconds = args.doubleValue ("seconds", 20.0, 0.1, 3600.0);
    constexpr double rate = 48000.0;
    std::vector<int> sizes { 64, 512 };
    if (args.has ("block"))
        sizes = { (int) args.doubleValue ("block", 512.0, 1.0, 65536.0) };

    // Load every plug-in first, so a bad path or URI fails before minutes of measuring. An existing folder
    // is always taken as the bundle it is; only an argument that is no file is looked up as an installed URI.
    std::vector<std::unique_ptr<Bundle>> bundles;
    for (auto& path : args.positional())
    {
        if (Bundle::looksLikeUri (path) && ! juce::File::getCurrentWorkingDirectory().getChildFile (path).exists())
            bundles.push_back (Bundle::installedLv2 (path));
        else
            bundles.push_back (std::make_unique<Bundle> (path));
    }

    juce::Array<juce::var> rows;
    for (auto& bundle : bundles)
    {
        const auto demoOwner = args.has ("demo") ? args.value ("demo") : bundle->name();
        const auto demo = signals::demoFor (demoOwner, rate);
        const int length = (int) (seconds * rate);
        juce::AudioBuffer<float> signal (2, length);
        for (int pos = 0; pos < length; pos += demo.getNumSamples())
            for (int ch = 0; ch < 2; ++ch)
                signal.copyFrom (ch, pos, demo, ch, 0, std::min (demo.getNumSamples(), length - pos));

        auto* o = new juce::DynamicObject();
        o->setProperty ("bundle", bundle->title());
        juce::String line = bundle->title().paddedRight (' ', 24);
        for (int size : sizes)
        {
            auto instance = bundle->create (rate, size);
            prepare (*instance, 2, rate, size);
            const ParamSet params (*bundle, *instance);
            applySettings (*instance, params, args, 2, size);
            const auto result = render (*instance, signal, size, false);
            const double percent = 100.0 * result.cpuSeconds / seconds;
            o->setProperty ("block" + juce::String (size), percent);
            line << "  block " << size << ": " << juce::String (percent, 2).paddedLeft (' ', 6) << "% of a core";
        }
        rows.add (o);
        if (! args.has ("json"))
            print (line + "  (48000 Hz stereo, " + juce::String (seconds, 1) + " s of " + signals::demoNameFor (demoOwner) + ")");
    }
    if (args.has ("json"))
        printJson (rows);
    return 0;
}
}
