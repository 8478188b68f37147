#include "Design.h"

namespace artgen
{

const juce::var& req (const juce::var& obj, const juce::String& key)
{
    if (auto* o = obj.getDynamicObject())
        if (auto* v = o->getProperties().getVarPointer (key))
            return *v;
    throw DesignError ("missing key \"" + key.toStdString() + "\"");
}

double num (const juce::var& obj, const juce::String& key)
{
    const auto& v = req (obj, key);
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        throw DesignError ("\"" + key.toStdString() + "\" is not a number");
    return (double) v;
}

double numOr (const juce::var& obj, const juce::String& key, double fallback)
{
    if (auto* o = obj.getDynamicObject())
        if (o->hasProperty (key))
            return num (obj, key);
    return fallback;
}

int integer (const juce::var& obj, const juce::String& key)
{
    return juce::roundToInt (num (obj, key));
}

juce::String str (const juce::var& obj, const juce::String& key)
{
    const auto& v = req (obj, key);
    if (! v.isString())
        throw DesignError ("\"" + key.toStdString() + "\" is not a string");
    return v.toString();
}

juce::Point<double> point (const juce::var& obj, const juce::String& key)
{
    const auto& v = req (obj, key);
    if (! v.isArray() || v.size() != 2)
        throw DesignError ("\"" + key.toStdString() + "\" is not a pair of numbers");
    return { (double) v[0], (double) v[1] };
}

juce::Array<juce::var>& list (const juce::var& obj, const juce::String& key)
{
    auto* a = req (obj, key).getArray();
    if (a == nullptr)
        throw DesignError ("\"" + key.toStdString() + "\" is not a list");
    return *a;
}

juce::Colour colourFrom (const juce::String& text)
{
    auto hex = text.trimCharactersAtStart ("#");
    if (hex.length() == 6)
        return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) hex.getHexValue32()));
    if (hex.length() == 8)
        return juce::Colour ((juce::uint32) hex.getHexValue32());
    throw DesignError ("bad colour \"" + text.toStdString() + "\"");
}

juce::Colour colour (const juce::var& obj, const juce::String& key)
{
    return colourFrom (str (obj, key));
}

juce::Colour paletteColour (const juce::var& design, const juce::String& name)
{
    return colour (req (design, "palette"), name);
}

} // namespace artgen
