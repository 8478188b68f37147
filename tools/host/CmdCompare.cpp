#include "Audio.h"
#include "Commands.h"
#include <cmath>

namespace khost
{
int runCompare (const juce::StringArray& words)
{
    const Args args (words, {}, { "json" });
    if (args.positional().size() != 2)
        throw HostError ("compare needs A.wav B.wav");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto a = readAudioFile (cwd.getChildFile (args.positional()[0]));
    const auto b = readAudioFile (cwd.getChildFile (args.positional()[1]));
    if (a.rate != b.rate || a.audio.getNumChannels() != b.audio.getNumChannels()
        || a.audio.getNumSamples() != b.audio.getNumSamples())
        throw HostError ("the files differ in rate, channels or length: " + args.positional()[0] + " and " + args.positional()[1]);

    // Summed in double: a difference near -140 dBFS over millions of samples must not drown in rounding.
    double sum = 0.0;
    const int n = a.audio.getNumSamples();
    for (int ch = 0; ch < a.audio.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
        {
            const double d = (double) a.audio.getSample (ch, i) - (double) b.audio.getSample (ch, i);
            sum += d * d;
        }
    const double count = (double) n * a.audio.getNumChannels();
    const double rms = count > 0.0 ? std::sqrt (sum / count) : 0.0;
    const double db = rms > 0.0 ? 20.0 * std::log10 (rms) : -400.0;
    if (args.has ("json"))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("differenceRmsDb", db);
        o->setProperty ("identical", sum == 0.0);
        printJson (juce::var (o));
    }
    else
    {
        print (juce::String (db, 2));
    }
    return 0;
}
}
