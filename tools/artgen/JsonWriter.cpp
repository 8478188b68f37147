#include "JsonWriter.h"

#include <cmath>

namespace artgen
{

juce::String numberText (double v)
{
    if (std::abs (v - std::round (v)) < 1e-9 && std::abs (v) < 1e12)
    {
        const auto r = (juce::int64) std::llround (v);
        return juce::String (r);
    }
    auto s = juce::String (v, 6, false);
    while (s.endsWithChar ('0'))
        s = s.dropLastCharacters (1);
    if (s.endsWithChar ('.'))
        s = s.dropLastCharacters (1);
    return s == "-0" ? juce::String ("0") : s;
}

static juce::String quoted (const juce::String& s)
{
    juce::String out ("\"");
    for (auto c : s)
    {
        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\n': out << "\\n"; break;
            case '\t': out << "\\t"; break;
            default:
                if (c < 0x20)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
        }
    }
    return out << "\"";
}

static bool isScalar (const juce::var& v)
{
    return ! v.isArray() && v.getDynamicObject() == nullptr;
}

static void write (juce::String& out, const juce::var& v, int indent)
{
    const auto pad = juce::String::repeatedString ("  ", indent + 1);
    const auto padEnd = juce::String::repeatedString ("  ", indent);

    if (v.isVoid() || v.isUndefined())
        out << "null";
    else if (v.isBool())
        out << ((bool) v ? "true" : "false");
    else if (v.isInt() || v.isInt64() || v.isDouble())
        out << numberText ((double) v);
    else if (v.isString())
        out << quoted (v.toString());
    else if (auto* a = v.getArray())
    {
        bool flat = a->size() <= 8;
        for (auto& e : *a)
            flat = flat && isScalar (e);
        if (a->isEmpty())
            out << "[]";
        else if (flat)
        {
            out << "[";
            for (int i = 0; i < a->size(); ++i)
            {
                if (i > 0)
                    out << ", ";
                write (out, a->getReference (i), indent + 1);
            }
            out << "]";
        }
        else
        {
            out << "[\n";
            for (int i = 0; i < a->size(); ++i)
            {
                out << pad;
                write (out, a->getReference (i), indent + 1);
                out << (i + 1 < a->size() ? ",\n" : "\n");
            }
            out << padEnd << "]";
        }
    }
    else if (auto* o = v.getDynamicObject())
    {
        const auto& props = o->getProperties();
        if (props.isEmpty())
        {
            out << "{}";
            return;
        }
        out << "{\n";
        for (int i = 0; i < props.size(); ++i)
        {
            out << pad << quoted (props.getName (i).toString()) << ": ";
            write (out, props.getValueAt (i), indent + 1);
            out << (i + 1 < props.size() ? ",\n" : "\n");
        }
        out << padEnd << "}";
    }
    else
        out << "null";
}

juce::String writeJson (const juce::var& value)
{
    juce::String out;
    write (out, value, 0);
    return out << "\n";
}

} // namespace artgen
