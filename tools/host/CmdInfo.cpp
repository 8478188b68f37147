#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"

namespace khost
{
namespace
{
juce::String layoutName (const juce::AudioChannelSet& set)
{
    if (set == juce::AudioChannelSet::disabled())
        return "none";
    if (set == juce::AudioChannelSet::mono())
        return "mono";
    if (set == juce::AudioChannelSet::stereo())
        return "stereo";
    return set.getDescription();
}

// Main-bus layouts a host is likely to ask for, tried one by one on the instance.
juce::StringArray acceptedLayouts (juce::AudioPluginInstance& instance)
{
    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> candidates[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
    };
    juce::StringArray result;
    const auto original = instance.getBusesLayout();
    for (auto& [in, out] : candidates)
    {
        auto layout = original;
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            break;
        layout.inputBuses.getReference (0) = in;
        layout.outputBuses.getReference (0) = out;
        if (instance.checkBusesLayoutSupported (layout))
            result.add (layoutName (in) + "->" + layoutName (out));
    }
    instance.setBusesLayout (original);
    return result;
}

juce::var busesOf (juce::AudioPluginInstance& instance, bool input)
{
    juce::Array<juce::var> buses;
    for (int i = 0; i < instance.getBusCount (input); ++i)
    {
        auto* bus = instance.getBus (input, i);
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", bus->getName());
        o->setProperty ("layout", layoutName (bus->getCurrentLayout()));
        buses.add (o);
    }
    return buses;
}
}

int runInfo (const juce::StringArray& words)
{
    const Args args (words, { "rate", "block" }, { "json" });
    if (args.positional().size() != 1)
        throw HostError ("info needs one BUNDLE");
    const double rate = args.doubleValue ("rate", 48000.0, 8000.0, 384000.0);
    const int block = args.intValue ("block", 512, 1, 65536);

    const Bundle bundle (args.positional()[0]);
    auto instance = bundle.create (rate, block);
    const auto layouts = acceptedLayouts (*instance);
    prepare (*instance, 2, rate, block);
    const int latency = settle (*instance, 2, block);
    const ParamSet params (bundle, *instance);

    auto* root = new juce::DynamicObject();
    root->setProperty ("bundle", bundle.file().getFullPathName());
    root->setProperty ("format", bundle.formatName());
    root->setProperty ("name", bundle.name());
    root->setProperty ("pluginName", instance->getName());
    root->setProperty ("manufacturer", bundle.description().manufacturerName);
    root->setProperty ("version", bundle.description().version);
    root->setProperty ("inputs", busesOf (*instance, true));
    root->setProperty ("outputs", busesOf (*instance, false));
    root->setProperty ("layouts", layouts);
    root->setProperty ("rate", rate);
    root->setProperty ("latency", latency);
    root->setProperty ("tail", instance->getTailLengthSeconds());

    juce::Array<juce::var> paramList, formatParams;
    for (auto& view : params.all())
    {
        if (view.addedByFormat)
        {
            formatParams.add (view.param->getName (64));
            continue;
        }
        auto* o = new juce::DynamicObject();
        const float def = view.param->getDefaultValue();
        o->setProperty ("id", view.id);
        o->setProperty ("hostedId", view.hostedId);
        o->setProperty ("name", view.param->getName (64));
        o->setProperty ("label", view.label());
        o->setProperty ("min", view.text (0.0f));
        o->setProperty ("max", view.text (1.0f));
        o->setProperty ("default", def);
        o->setProperty ("defaultText", view.text (def));
        if (view.isChoice())
            o->setProperty ("items", view.items);
        paramList.add (o);
    }
    root->setProperty ("parameters", paramList);
    root->setProperty ("formatParameters", formatParams);

    juce::StringArray programs;
    const Programs programList (bundle, *instance);
    for (int i = 0; i < programList.size(); ++i)
        programs.add (programList.name (i));
    root->setProperty ("programs", programs);
    const auto declared = bundle.declaredProgramNames (*instance);
    root->setProperty ("declaredPrograms", declared);

    if (args.has ("json"))
    {
        printJson (juce::var (root));
        return 0;
    }

    const juce::var info (root);
    print (bundle.title() + "  " + bundle.file().getFullPathName());
    print ("  plug-in \"" + instance->getName() + "\" by " + bundle.description().manufacturerName + ", version "
           + bundle.description().version);
    juce::StringArray busTexts;
    for (bool input : { true, false })
        for (int i = 0; i < instance->getBusCount (input); ++i)
            busTexts.add (juce::String (input ? "in" : "out") + " \"" + instance->getBus (input, i)->getName() + "\" "
                          + layoutName (instance->getBus (input, i)->getCurrentLayout()));
    print ("  buses: " + busTexts.joinIntoString (", ") + "; accepts " + layouts.joinIntoString (", "));
    print ("  latency " + juce::String (latency) + " samples at " + juce::String (rate, 0) + " Hz, tail "
           + juce::String (instance->getTailLengthSeconds()) + " s");
    print ("  " + juce::String (paramList.size()) + " parameters:");
    for (int i = 0; i < paramList.size(); ++i)
    {
        const auto& p = paramList.getReference (i);
        juce::String range = p["items"].isArray() ? "choice " + juce::StringArray ([&] {
            juce::StringArray s;
            for (auto& item : *p["items"].getArray())
                s.add (item.toString());
            return s;
        }()).joinIntoString ("|")
                                                  : p["min"].toString() + " .. " + p["max"].toString();
        print (juce::String (i + 1).paddedLeft (' ', 4) + "  " + p["id"].toString().paddedRight (' ', 12) + " "
               + ("\"" + p["name"].toString() + "\"").paddedRight (' ', 16) + " " + range.paddedRight (' ', 34)
               + " default " + p["defaultText"].toString() + " (" + juce::String ((double) p["default"], 4) + ")"
               + (p["label"].toString().isNotEmpty() ? "  label " + p["label"].toString() : juce::String()));
    }
    if (! formatParams.isEmpty())
    {
        juce::StringArray names;
        for (auto& f : formatParams)
            names.add (f.toString());
        print ("  added by the format: " + names.joinIntoString (", "));
    }
    print ("  " + juce::String (programs.size()) + " programs:");
    for (int i = 0; i < programs.size(); ++i)
        print (juce::String (i).paddedLeft (' ', 4) + "  " + programs[i]);
    print ("  " + juce::String (declared.size()) + (bundle.lv2Uri().isNotEmpty() ? " presets" : " programs in program lists")
           + " in the bundle: " + (declared.isEmpty() ? juce::String ("none") : "\"" + declared.joinIntoString ("\", \"") + "\""));
    return 0;
}
}
