#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"
#include "StateBlob.h"
#include <fcntl.h>
#include <unistd.h>

namespace khost
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::MemoryBlock save (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock blob;
    instance.getStateInformation (blob);
    return blob;
}

void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob)
{
    instance.setStateInformation (blob.getData(), (int) blob.getSize());
    settle (instance, 2, block);
    pumpMessages (200);
}

// Moves the instance away from its defaults so that a round trip has something to lose: the last program,
// then every continuous parameter to its own value.
void moveAwayFromDefaults (juce::AudioPluginInstance& instance, const ParamSet& params)
{
    const Programs programs (params.bundle(), instance);
    if (programs.size() > 0)
    {
        programs.select (programs.size() - 1);
        settle (instance, 2, block);
        pumpMessages (200);
    }
    int i = 0;
    for (auto* view : params.own())
        if (! view->isChoice())
            setParameter (*view, 0.1f + 0.8f * (float) ((i++ * 37) % 100) / 100.0f);
}

// Keeps a format's parser from printing its complaints about the damaged blobs this command feeds on
// purpose; standard error is restored when it goes out of scope.
class QuietStandardError
{
public:
    QuietStandardError() : saved (dup (STDERR_FILENO))
    {
        std::fflush (stderr);
        const int devNull = open ("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            dup2 (devNull, STDERR_FILENO);
            close (devNull);
        }
    }
    ~QuietStandardError()
    {
        std::fflush (stderr);
        if (saved >= 0)
        {
            dup2 (saved, STDERR_FILENO);
            close (saved);
        }
    }

private:
    int saved;
};

// Values that read as the same item but lie between the items: where a host may leave a switch or
// choice (a switch at 0.75 still reads "on").
void moveChoicesBetweenItems (const ParamSet& params)
{
    for (auto* view : params.own())
    {
        if (! view->isChoice())
            continue;
        const float step = 1.0f / (float) juce::jmax (1, view->items.size() - 1);
        const float value = view->param->getValue();
        setParameter (*view, value + (value < 0.5f ? 0.3f : -0.3f) * step);
    }
}

juce::var check (const juce::String& name, bool passed)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("check", name);
    o->setProperty ("passed", passed);
    return juce::var (o);
}

juce::MemoryBlock frameworkBlob (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

struct BadBlob
{
    juce::String name;
    juce::MemoryBlock data;
    bool shouldChange = false;
};

// Damaged versions of a state: the whole container of `good`, and, where the format's container is known,
// damaged copies of the plug-in's own blob of `other` (a state with other values) inside the intact
// container of `good`, so that the plug-in itself must refuse them. The intact blob of `other` comes first
// and must be accepted: it shows that a wrongly accepted blob would be seen.
std::vector<BadBlob> badBlobsFrom (const juce::String& format, const juce::MemoryBlock& good, const juce::MemoryBlock& other)
{
    std::vector<BadBlob> bad;
    bad.push_back ({ "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) });

    auto flipped = good;
    for (size_t i = good.getSize() / 3; i < good.getSize() * 2 / 3; i += 5)
        flipped[i] = (char) (flipped[i] ^ 0x5a);
    bad.push_back ({ "corrupted", flipped });

    juce::MemoryBlock noise (good.getSize(), false);
    juce::Random random (12345);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    bad.push_back ({ "foreign (noise)", noise });

    const auto inner = innerBlob (format, other);
    if (! inner.has_value() || ! innerBlob (format, good).has_value())
        return bad;
    const auto wrap = [&] (const juce::String& name, const juce::MemoryBlock& data) {
        bad.push_back ({ "plug-in blob " + name, withInnerBlob (format, good, data) });
    };
    bad.push_back ({ "intact plug-in blob of defaults", withInnerBlob (format, good, *inner), true });

    wrap ("of 8 bytes", juce::MemoryBlock (inner->getData(), std::min<size_t> (8, inner->getSize())));
    wrap ("truncated", juce::MemoryBlock (inner->getData(), inner->getSize() / 2));

    auto magic = *inner;
    magic[0] = 'X';
    wrap ("with another magic", magic);

    const auto xml = xmlInBlob (*inner);
    if (xml == nullptr)
        return bad;
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());

    auto zeroLength = frameworkBlob (text);
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    wrap ("with length 0", zeroLength);
    wrap ("with broken XML", frameworkBlob (text.substring (0, text.length() * 3 / 5)));

    auto foreign = std::make_unique<juce::XmlElement> (*xml);
    foreign->setTagName ("ForeignPlugin");
    juce::MemoryBlock foreignBlob;
    juce::AudioProcessor::copyXmlToBinary (*foreign, foreignBlob);
    wrap ("of another plug-in", foreignBlob);
    return bad;
}
}

int runState (const juce::StringArray& words)
{
    const Args args (words, { "program", "param" }, { "json" });
    if (args.positional().size() != 1)
        throw HostError ("state needs one BUNDLE");
    const Bundle bundle (args.positional()[0]);

    auto first = bundle.create (rate, block);
    prepare (*first, 2, rate, block);
    const ParamSet firstParams (bundle, *first);
    if (args.has ("program") || args.has ("param"))
        applySettings (*first, firstParams, args, 2, block);
    else
        moveAwayFromDefaults (*first, firstParams);
    settle (*first, 2, block);
    const auto saved = save (*first);

    auto second = bundle.create (rate, block);
    prepare (*second, 2, rate, block);
    const ParamSet secondParams (bundle, *second);
    restore (*second, saved);
    const auto again = save (*second);
    const bool identical = again == saved;

    // The restored instance's values are the reference: a host's view of the first instance may still
    // hold values from before the plug-in snapped them to its steps or loaded the program.
    const auto savedValues = secondParams.values();
    auto fresh = bundle.create (rate, block);
    const ParamSet freshParams (bundle, *fresh);
    const auto defaults = freshParams.values();
    int moved = 0;
    for (size_t i = 0; i < std::min (defaults.size(), savedValues.size()); ++i)
        moved += std::abs (defaults[i] - savedValues[i]) > 1.0e-6f ? 1 : 0;
    prepare (*fresh, 2, rate, block);
    settle (*fresh, 2, block);
    const auto defaultState = save (*fresh);
    fresh.reset();
    bool allPassed = identical && moved > 0;

    // A host reopening a session sets the program parameter, then restores the saved state, then plays.
    juce::Array<juce::var> restores;
    {
        auto reopened = bundle.create (rate, block);
        prepare (*reopened, 2, rate, block);
        const ParamSet reopenedParams (bundle, *reopened);
        if (const int program = first->getCurrentProgram(); reopened->getNumPrograms() > 0)
            reopened->setCurrentProgram (program);
        restore (*reopened, saved);
        for (int i = 0; i < 4; ++i)
            settle (*reopened, 2, block);
        pumpMessages (200);
        restores.add (check ("program, then state, then blocks", sameValues (reopenedParams.values(), savedValues)
                                                                     && save (*reopened) == saved));
    }
    // Only VST3 reports the plug-in's values back to the host; an LV2 host sees only what it set itself.
    if (bundle.formatName() == "VST3")
    {
        auto between = bundle.create (rate, block);
        prepare (*between, 2, rate, block);
        const ParamSet betweenParams (bundle, *between);
        restore (*between, saved);
        moveChoicesBetweenItems (betweenParams);
        settle (*between, 2, block);
        pumpMessages (200);
        restore (*between, saved);
        restores.add (check ("switches and choices left between items, then state", sameValues (betweenParams.values(), savedValues)));
    }
    for (auto& r : restores)
        allPassed = allPassed && (bool) r["passed"];

    juce::Array<juce::var> checks;
    for (auto& bad : badBlobsFrom (bundle.formatName(), saved, defaultState))
    {
        {
            const QuietStandardError quiet;
            restore (*second, bad.data);
        }
        const bool unchanged = sameValues (secondParams.values(), savedValues) && save (*second) == saved;
        allPassed = allPassed && unchanged != bad.shouldChange;
        auto* o = new juce::DynamicObject();
        o->setProperty ("blob", bad.name);
        o->setProperty ("bytes", (int) bad.data.getSize());
        o->setProperty ("unchanged", unchanged);
        o->setProperty ("passed", unchanged != bad.shouldChange);
        checks.add (o);
        restore (*second, saved);  // a failed check must not spoil the next one
    }

    if (args.has ("json"))
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("bundle", bundle.title());
        o->setProperty ("bytes", (int) saved.getSize());
        o->setProperty ("identical", identical);
        o->setProperty ("parameters", (int) savedValues.size());
        o->setProperty ("restoredAwayFromDefault", moved);
        o->setProperty ("restores", restores);
        o->setProperty ("bad", checks);
        o->setProperty ("passed", allPassed);
        printJson (juce::var (o));
        return allPassed ? 0 : 2;
    }

    print (bundle.title() + ": saved " + juce::String ((int) saved.getSize()) + " bytes; restored into a fresh instance and saved again: "
           + (identical ? "identical" : "DIFFERENT (" + juce::String ((int) again.getSize()) + " bytes)")
           + "; " + juce::String (moved) + " of " + juce::String ((int) savedValues.size()) + " parameters restored away from their defaults");
    for (auto& r : restores)
        print ("  restore: " + r["check"].toString() + ": " + ((bool) r["passed"] ? "exactly the saved state" : "FAILED, not the saved state"));
    for (auto& c : checks)
        print ("  " + c["blob"].toString().paddedRight (' ', 34) + juce::String ((int) c["bytes"]).paddedLeft (' ', 6) + " bytes: "
               + ((bool) c["unchanged"] ? "ignored, parameters and state unchanged" : "accepted, the state changed")
               + ((bool) c["passed"] ? "" : "  FAILED"));
    return allPassed ? 0 : 2;
}
}
