#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"
#include "Signals.h"

namespace khost
{
int runRender (const juce::StringArray& words)
{
    const Args args (words, { "program", "param", "rate", "block" }, { "no-compensation", "json" });
    const auto& pos = args.positional();
    if (pos.size() < 2 || pos.size() > 3)
        throw HostError ("render needs BUNDLE [IN.wav] OUT.wav");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outFile = cwd.getChildFile (pos[pos.size() - 1]);
    const int block = args.intValue ("block", 512, 1, 65536);

    const Bundle bundle (pos[0]);
    AudioFile in;
    juce::String source;
    if (pos.size() == 3)
    {
        in = readAudioFile (cwd.getChildFile (pos[1]));
        source = pos[1];
        if (args.has ("rate") && args.doubleValue ("rate", 0, 8000, 384000) != in.rate)
            throw HostError ("--rate " + args.value ("rate") + " differs from the " + juce::String (in.rate) + " Hz of " + pos[1]
                             + " (no resampling)");
    }
    else
    {
        in.rate = args.doubleValue ("rate", 48000.0, 8000.0, 384000.0);
        in.audio = signals::demoFor (bundle.name(), in.rate);
        source = "demo " + signals::demoNameFor (bundle.name());
    }
    if (args.has ("program"))
        source << ", program " << args.value ("program").quoted();
    for (auto& assignment : args.values ("param"))
        source << ", " << assignment;
    if (! outFile.getParentDirectory().isDirectory())
        throw HostError ("cannot write " + outFile.getFullPathName() + ": no such folder");

    const int channels = in.audio.getNumChannels();
    auto instance = bundle.create (in.rate, block);
    prepare (*instance, channels, in.rate, block);
    const ParamSet params (bundle, *instance);
    applySettings (*instance, params, args, channels, block);

    ProgressBar bar (in.audio.getNumSamples() > 5.0 * in.rate);
    auto result = render (*instance, in.audio, block, ! args.has ("no-compensation"), [&bar] (double f) { bar (f); });
    instance->releaseResources();

    const auto inLevels = measure (in.audio);
    const auto outLevels = measure (result.output);
    if (! outLevels.finite)
        throw HostError (bundle.title() + " produced NaN or infinite samples; " + outFile.getFileName() + " not written");
    writeWav (outFile, result.output, in.rate);

    const double audioSeconds = in.audio.getNumSamples() / in.rate;
    const double realTime = result.seconds > 0 ? audioSeconds / result.seconds : 0.0;

    if (args.has ("json"))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("bundle", bundle.title());
        o->setProperty ("input", source);
        o->setProperty ("output", outFile.getFullPathName());
        o->setProperty ("rate", in.rate);
        o->setProperty ("block", block);
        o->setProperty ("channels", result.output.getNumChannels());
        o->setProperty ("samples", result.output.getNumSamples());
        o->setProperty ("inPeak", inLevels.peak);
        o->setProperty ("inRms", inLevels.rms);
        o->setProperty ("outPeak", outLevels.peak);
        o->setProperty ("outRms", outLevels.rms);
        o->setProperty ("outDc", outLevels.dc);
        o->setProperty ("finite", outLevels.finite);
        o->setProperty ("latency", result.latency);
        o->setProperty ("compensated", ! args.has ("no-compensation"));
        o->setProperty ("realTimeFactor", realTime);
        printJson (juce::var (o));
        return 0;
    }

    print (bundle.title() + ": " + source + " -> " + outFile.getFileName() + "  in peak " + dbfs (inLevels.peak) + " rms "
           + dbfs (inLevels.rms) + "  out peak " + dbfs (outLevels.peak) + " rms " + dbfs (outLevels.rms) + " dc "
           + juce::String (outLevels.dc, 5) + " (" + dbfs (std::abs (outLevels.dc)) + ")  latency "
           + juce::String (result.latency) + (args.has ("no-compensation") ? " (not compensated)" : " (compensated)") + "  "
           + juce::String (in.rate, 0) + " Hz block " + juce::String (block) + "  " + juce::String (realTime, 1) + "x real time");
    return 0;
}
}
