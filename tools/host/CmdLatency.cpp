#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"

namespace khost
{
namespace
{
// The delay of the plug-in's response to an impulse (0.5 full scale, so that no limiter acts), read as
// the phase delay of the response at a low frequency: a linear-phase path shows its delay there exactly,
// and the half-band IIR oversamplers are flat in delay at low frequencies, where their reported latency
// is defined, while their impulse peak sits off by a sample.
double impulseDelay (juce::AudioPluginInstance& instance, int block, int reported, double rate, double frequency)
{
    juce::AudioBuffer<float> impulse (2, reported + 16384);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 0, 0.5f);
    const auto result = render (instance, impulse, block, false);

    const auto* y = result.output.getReadPointer (0);
    const double w = juce::MathConstants<double>::twoPi * frequency / rate;
    double re = 0.0, im = 0.0;
    for (int n = 0; n < result.output.getNumSamples(); ++n)
    {
        re += y[n] * std::cos (w * n);
        im -= y[n] * std::sin (w * n);
    }
    // Unwrap around the reported delay: the phase alone only knows the delay modulo one period.
    const double phase = std::atan2 (im, re);
    const double period = rate / frequency;
    double delay = -phase / w;
    delay += period * std::round ((reported - delay) / period);
    return delay;
}
}

int runLatency (const juce::StringArray& words)
{
    const Args args (words, { "rate", "block", "param-id", "frequency", "param" }, { "json" });
    if (args.positional().size() != 1)
        throw HostError ("latency needs one BUNDLE");
    const int block = args.intValue ("block", 512, 1, 65536);
    const auto choiceId = args.value ("param-id", "oversampling");
    const double probeFrequency = args.doubleValue ("frequency", 100.0, 1.0, 2000.0);

    juce::Array<double> rates;
    for (auto& r : args.values ("rate"))
    {
        double v = 0;
        if (! parseNumber (r, v) || v < 8000 || v > 384000)
            throw HostError ("--rate needs a rate of 8000..384000 Hz, not \"" + r + "\"");
        rates.add (v);
    }
    if (rates.isEmpty())
        rates = { 44100.0, 48000.0 };

    const Bundle bundle (args.positional()[0]);
    juce::StringArray choices;
    {
        auto probe = bundle.create (rates[0], block);
        const ParamSet params (bundle, *probe);
        if (auto* view = params.tryFind (choiceId))
            choices = view->isChoice() ? view->items : juce::StringArray();
        else if (args.has ("param-id"))
            params.find (choiceId);
    }
    if (choices.isEmpty())
        choices.add ({});

    juce::Array<juce::var> rows;
    bool allMatch = true;
    for (auto rate : rates)
    {
        for (auto& choice : choices)
        {
            auto instance = bundle.create (rate, block);
            prepare (*instance, 2, rate, block);
            const ParamSet params (bundle, *instance);
            params.apply (args.values ("param"));
            if (choice.isNotEmpty())
                params.apply ({ choiceId + "=" + choice });
            const int reported = settle (*instance, 2, block);
            const double delay = impulseDelay (*instance, block, reported, rate, probeFrequency);
            const int measured = (int) std::lround (delay);
            allMatch = allMatch && reported == measured;

            auto* o = new juce::DynamicObject();
            o->setProperty ("rate", rate);
            o->setProperty ("choice", choice);
            o->setProperty ("reported", reported);
            o->setProperty ("measured", measured);
            o->setProperty ("delay", delay);
            rows.add (o);
            if (! args.has ("json"))
                print (bundle.title() + "  " + juce::String (rate, 0).paddedLeft (' ', 6) + " Hz  " + choiceId + " "
                       + choice.paddedRight (' ', 4) + "  reported " + juce::String (reported).paddedLeft (' ', 4)
                       + "  impulse " + juce::String (measured).paddedLeft (' ', 4) + " (" + juce::String (delay, 2) + ")" + (reported == measured ? "" : "  MISMATCH"));
        }
    }
    if (args.has ("json"))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("bundle", bundle.title());
        o->setProperty ("rows", rows);
        o->setProperty ("match", allMatch);
        printJson (juce::var (o));
    }
    return allMatch ? 0 : 2;
}
}
