#include "Params.h"
#include "Cli.h"
#include "StateBlob.h"
#include <cmath>

namespace khost
{
namespace
{
// Choices and switches are read as item lists; longer stepped ranges are numbers.
constexpr int maxChoiceItems = 32;

// Parameter IDs named in a JUCE plug-in's saved state (XML attributes "id"), looked for in the host's
// state container and in the plug-in blob that a VST3 container carries base64-encoded.
void collectIds (const juce::XmlElement& xml, juce::StringArray& ids)
{
    if (xml.hasAttribute ("id"))
        ids.addIfNotAlreadyThere (xml.getStringAttribute ("id"));
    for (auto* child : xml.getChildIterator())
        collectIds (*child, ids);
    if (xml.getNumChildElements() == 0)
    {
        juce::MemoryBlock inner;
        const auto text = xml.getAllSubText().trim();
        if (text.length() > 16 && inner.fromBase64Encoding (text))
            if (auto nested = xmlInBlob (inner))
                collectIds (*nested, ids);
    }
}

juce::StringArray idsInState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    juce::StringArray ids;
    if (auto xml = xmlInBlob (state))
        collectIds (*xml, ids);
    return ids;
}

// How far from `from`, in units of the parameter and in `direction`, its normalised response to a
// number first changes; infinite when it never does.
double distanceToChange (const juce::AudioProcessorParameter& param, double from, double direction)
{
    const auto response = [&] (double x) { return param.getValueForText (juce::String (x, 9)); };
    const float at = response (from);
    double lo = 0.0, hi = 1.0e-6 * std::max (1.0, std::abs (from));
    while (response (from + direction * hi) == at)
    {
        lo = hi;
        hi *= 2.0;
        if (hi > 1.0e12)
            return std::numeric_limits<double>::infinity();
    }
    for (int i = 0; i < 48; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (response (from + direction * mid) == at ? lo : hi) = mid;
    }
    return hi;
}
}

int ParamView::indexOf (float normalised) const noexcept
{
    if (items.size() < 2)
        return 0;
    return juce::jlimit (0, items.size() - 1, (int) std::lround (normalised * (float) (items.size() - 1)));
}

juce::String ParamView::text (float normalised) const
{
    if (isChoice())
        return items[indexOf (normalised)];
    return param->getText (normalised, 64);
}

float ParamView::normalisedFor (const juce::String& value) const
{
    const auto v = value.trim();
    if (isChoice())
    {
        const int n = items.size();
        for (int i = 0; i < n; ++i)
            if (items[i].equalsIgnoreCase (v))
                return n > 1 ? (float) i / (float) (n - 1) : 0.0f;

        if (n == 2)
        {
            const juce::StringArray on { "on", "true", "yes" }, off { "off", "false", "no" };
            if (on.contains (v, true))
                return 1.0f;
            if (off.contains (v, true))
                return 0.0f;
        }

        double index = 0.0;
        if (parseNumber (v, index) && index == std::floor (index))
        {
            if (index < 0 || index >= n)
                throw HostError ("value " + v + " for " + id + " is out of range (index 0.." + juce::String (n - 1) + ")");
            return n > 1 ? (float) index / (float) (n - 1) : 0.0f;
        }
        throw HostError ("value \"" + v + "\" for " + id + " is none of " + items.joinIntoString (", "));
    }

    double number = 0.0;
    if (! parseNumber (v, number))
        throw HostError ("value \"" + v + "\" for " + id + " is not a number");

    // The plug-in converts the number and clamps it to its range, and a VST3 plug-in also snaps it to its
    // steps. A number is in range when the response starts to move within one step of it.
    const auto normalised = param->getValueForText (v);
    if (normalised <= 0.0f || normalised >= 1.0f)
    {
        const double direction = normalised <= 0.0f ? 1.0 : -1.0;
        const double toEdge = distanceToChange (*param, number, direction);
        const double step = distanceToChange (*param, number + direction * toEdge, direction);
        if (toEdge > std::max (step, 1.0e-4 * std::max (1.0, std::abs (number))))
            throw HostError ("value " + v + " for " + id + " is out of range (" + text (0.0f) + " .. " + text (1.0f) + ")");
    }
    return juce::jlimit (0.0f, 1.0f, normalised);
}

ParamSet::ParamSet (const Bundle& b, juce::AudioPluginInstance& instance) : owner (b)
{
    const auto& bundle = owner;
    const bool isLv2 = bundle.formatName() == "LV2";
    juce::StringArray stateIds;
    if (! isLv2)
        stateIds = idsInState (instance);

    const auto* bypass = instance.getBypassParameter();

    for (auto* p : instance.getParameters())
    {
        ParamView view;
        view.param = p;
        if (auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (p))
            view.hostedId = hosted->getParameterID();
        else
            view.hostedId = juce::String (p->getParameterIndex());
        view.id = view.hostedId;

        if (isLv2)
        {
            // "des:" + parameter URI for patch parameters, "sym:" + symbol for control ports.
            const auto uri = view.hostedId.fromFirstOccurrenceOf (":", false, false);
            view.id = uri;
            for (auto sep : { ":", "#", "/" })
                if (uri.startsWith (bundle.lv2Uri() + sep))
                    view.id = uri.substring (bundle.lv2Uri().length() + 1);
            if (view.hostedId.startsWith ("des:"))
                view.items = bundle.lv2ScalePointLabels (uri);
            view.addedByFormat = p == bypass;
        }
        else
        {
            const auto number = (juce::uint32) view.hostedId.getLargeIntValue();
            for (auto& candidate : stateIds)
                if ((juce::uint32) candidate.hashCode() == number || ((juce::uint32) candidate.hashCode() & 0x7fffffffu) == number)
                    view.id = candidate;

            // The VST3 wrapper's own bypass and program-change parameters ('byps', 'prst').
            view.addedByFormat = p == bypass || number == 0x62797073u || number == 0x70727374u;
        }

        const int steps = p->getNumSteps();
        if (view.items.isEmpty() && (p->isBoolean() || (p->isDiscrete() && steps >= 2 && steps <= maxChoiceItems)))
            for (int i = 0; i < steps; ++i)
                view.items.add (p->getText ((float) i / (float) (steps - 1), 64));

        views.push_back (std::move (view));
    }
}

std::vector<const ParamView*> ParamSet::own() const
{
    std::vector<const ParamView*> result;
    for (auto& v : views)
        if (! v.addedByFormat)
            result.push_back (&v);
    return result;
}

const ParamView* ParamSet::tryFind (const juce::String& id) const
{
    for (auto& v : views)
        if (v.id == id || v.hostedId == id)
            return &v;
    return nullptr;
}

const ParamView& ParamSet::find (const juce::String& id) const
{
    if (auto* v = tryFind (id))
        return *v;
    throw HostError ("unknown parameter ID \"" + id + "\" (see the info command)");
}

void ParamSet::apply (const juce::StringArray& assignments) const
{
    std::vector<std::pair<const ParamView*, float>> changes;
    for (auto& a : assignments)
    {
        if (! a.contains ("="))
            throw HostError ("--param needs ID=VALUE, not \"" + a + "\"");
        const auto& view = find (a.upToFirstOccurrenceOf ("=", false, false).trim());
        changes.emplace_back (&view, view.normalisedFor (a.fromFirstOccurrenceOf ("=", false, false)));
    }
    for (auto& [view, value] : changes)
        setParameter (*view, value);
}

std::vector<float> ParamSet::values() const
{
    std::vector<float> result;
    for (auto* v : own())
        result.push_back (v->param->getValue());
    return result;
}

void setParameter (const ParamView& view, float normalised)
{
    view.param->beginChangeGesture();
    view.param->setValueNotifyingHost (normalised);
    view.param->endChangeGesture();
}
}

#include "Audio.h"

namespace khost
{
Programs::Programs (const Bundle& bundle, juce::AudioPluginInstance& inst) : instance (inst)
{
    juce::StringArray formatNames;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        formatNames.add (instance.getProgramName (i));

    const auto ordered = bundle.lv2PresetLabels();
    if (! ordered.isEmpty())
    {
        for (auto& label : ordered)
            if (const int i = formatNames.indexOf (label); i >= 0)
            {
                formatIndex.push_back (i);
                names.add (label);
            }
    }
    else
    {
        for (int i = 0; i < formatNames.size(); ++i)
        {
            formatIndex.push_back (i);
            names.add (formatNames[i]);
        }
    }
}

void Programs::select (int index) const
{
    if (formatIndex.empty())
        throw HostError (instance.getName() + " has no programs");
    if (index < 0 || index >= size())
        throw HostError ("program " + juce::String (index) + " is out of range 0.." + juce::String (size() - 1));
    instance.setCurrentProgram (formatIndex[(size_t) index]);
}

int Programs::find (const juce::String& nameOrIndex) const
{
    if (formatIndex.empty())
        throw HostError (instance.getName() + " has no programs");
    double number = 0.0;
    if (parseNumber (nameOrIndex.trim(), number))
    {
        if (number != std::floor (number) || number < 0 || number >= size())
            throw HostError ("program " + nameOrIndex.trim() + " is out of range 0.." + juce::String (size() - 1));
        return (int) number;
    }
    for (int i = 0; i < size(); ++i)
        if (names[i].equalsIgnoreCase (nameOrIndex.trim()))
            return i;
    throw HostError ("no program named " + nameOrIndex.trim().quoted() + " (programs: " + names.joinIntoString (", ") + ")");
}

void applySettings (juce::AudioPluginInstance& instance, const ParamSet& params, const Args& args, int channels, int block)
{
    if (args.has ("program"))
    {
        const Programs programs (params.bundle(), instance);
        programs.select (programs.find (args.value ("program")));
        settle (instance, channels, block);
    }
    params.apply (args.values ("param"));
}

bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-6f)
            return false;
    return true;
}
}
