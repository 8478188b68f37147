#include "Cli.h"
#include <cmath>
#include <cstdlib>

namespace khost
{
Args::Args (const juce::StringArray& in, const juce::StringArray& valueOptions, const juce::StringArray& switches)
{
    for (int i = 0; i < in.size(); ++i)
    {
        const auto& word = in[i];

        if (! word.startsWith ("--") || word == "--")
        {
            words.add (word);
            continue;
        }

        auto name = word.substring (2).upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = word.contains ("=");

        if (switches.contains (name))
        {
            if (inlineValue)
                throw HostError ("option --" + name + " takes no value");
            options.emplace (name, juce::String());
        }
        else if (valueOptions.contains (name))
        {
            if (inlineValue)
                options.emplace (name, word.fromFirstOccurrenceOf ("=", false, false));
            else if (i + 1 < in.size())
                options.emplace (name, in[++i]);
            else
                throw HostError ("option --" + name + " needs a value");
        }
        else
        {
            throw HostError ("unknown option --" + name);
        }
    }
}

bool Args::has (const juce::String& option) const { return options.count (option) > 0; }

juce::String Args::value (const juce::String& option, const juce::String& fallback) const
{
    auto range = options.equal_range (option);
    if (range.first == range.second)
        return fallback;
    return std::prev (range.second)->second;
}

juce::StringArray Args::values (const juce::String& option) const
{
    juce::StringArray result;
    for (auto [it, end] = options.equal_range (option); it != end; ++it)
        result.add (it->second);
    return result;
}

int Args::intValue (const juce::String& option, int fallback, int minimum, int maximum) const
{
    if (! has (option))
        return fallback;
    double v = 0.0;
    const auto text = value (option);
    if (! parseNumber (text, v) || v != std::floor (v))
        throw HostError ("--" + option + " needs a whole number, not \"" + text + "\"");
    if (v < minimum || v > maximum)
        throw HostError ("--" + option + " " + text + " is out of range " + juce::String (minimum) + ".." + juce::String (maximum));
    return (int) v;
}

double Args::doubleValue (const juce::String& option, double fallback, double minimum, double maximum) const
{
    if (! has (option))
        return fallback;
    double v = 0.0;
    const auto text = value (option);
    if (! parseNumber (text, v))
        throw HostError ("--" + option + " needs a number, not \"" + text + "\"");
    if (v < minimum || v > maximum)
        throw HostError ("--" + option + " " + text + " is out of range " + juce::String (minimum) + ".." + juce::String (maximum));
    return v;
}

bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (result);
}
}
