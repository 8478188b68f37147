#include "Audio.h"
#include "Bundle.h"
#include "Commands.h"
#include "Params.h"
#include "Signals.h"
#include "StateBlob.h"
#include <sys/resource.h>

namespace khost
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int blocksPlayed = 4;

// Every continuous parameter to a value of its own; two offsets 50 apart give every one of them another value.
void spread (const ParamSet& params, int offset)
{
    int i = 0;
    for (auto* view : params.own())
        if (! view->isChoice())
            setParameter (*view, 0.1f + 0.8f * (float) (((i++ + offset) * 37) % 100) / 100.0f);
}

// What the plug-in must make of a damaged state, judged from the bytes that reach it (for VST3 the blob less a
// trailer that fits) with the framework's own reading of a blob: no XML of the plug-in's root tag, and it is
// refused; the saved XML, and it restores the saved values; other XML of that tag, and it restores something.
enum class Verdict
{
    rejected,
    intact,
    changed
};

const char* nameOf (Verdict v)
{
    return v == Verdict::rejected ? "rejected" : v == Verdict::intact ? "intact" : "changed";
}

Verdict verdictFor (const juce::String& format, const juce::MemoryBlock& damaged, const juce::XmlElement& savedXml)
{
    const auto reaching = format == "VST3" ? vst3PluginBlobSize (damaged) : damaged.getSize();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (damaged.getData(), (int) reaching);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (savedXml.getTagName()))
        return Verdict::rejected;
    return xml->isEquivalentTo (&savedXml, false) ? Verdict::intact : Verdict::changed;
}

struct Case
{
    juce::String name;
    juce::MemoryBlock blob;
    std::optional<bool> bypassed = std::nullopt;  // what a VST3 trailer's private data must leave the bypass at
};

juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryOutputStream out;
    for (auto b : bytes)
        out.writeByte ((char) b);
    return out.getMemoryBlock();
}

juce::MemoryBlock operator+ (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

juce::MemoryBlock textOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text) + 1);
}

// The wrapper's private data (a ValueTree stream) saying the plug-in is bypassed, and the same followed by an
// item whose count or size asks the reader for far more than the data holds, or by nesting far deeper than
// the wrapper writes. Such data is not the wrapper's and must be ignored: the bypass stays off.
std::vector<Case> privateDataCases()
{
    const auto one = bytesOf ({ 1, 1 });
    const auto none = bytesOf ({ 0 });
    const auto huge = bytesOf ({ 4, 0xff, 0xff, 0xff, 0x7f });  // 2^31 - 1
    const auto type = textOf (vst3TrailerMarker);
    const auto bypassOn = textOf ("Bypass") + one + bytesOf ({ 2 });
    const auto data = textOf ("Data");

    // Each level: a tree "N" of no properties and one child.
    juce::MemoryBlock deepTrees;
    for (int i = 0; i < 400000; ++i)
        deepTrees.append ("N\0\0\1\1", 5);
    // Each level: a value of 1 + 1 bytes that is an array of one value.
    juce::MemoryBlock deepArrays;
    for (int i = 0; i < 400000; ++i)
        deepArrays.append ("\1\2\7\1\1", 5);

    return {
        { "bypass on", type + one + bypassOn + none, true },
        { "bypass on, 2^31 - 1 properties", type + huge + bypassOn, false },
        { "bypass on, 2^31 - 1 children", type + one + bypassOn + huge + textOf ("Child") + none + none, false },
        { "bypass on, a binary value of 2^31 - 1 bytes", type + bytesOf ({ 1, 2 }) + bypassOn + data + huge + bytesOf ({ 8, 1, 2, 3 }), false },
        { "bypass on, an array of 2^31 - 1 values", type + bytesOf ({ 1, 2 }) + bypassOn + data + bytesOf ({ 1, 1, 7 }) + huge, false },
        { "bypass on, trees nested 400000 deep", type + one + bypassOn + one + deepTrees, false },
        { "bypass on, arrays nested 400000 deep", type + bytesOf ({ 1, 2 }) + bypassOn + data + deepArrays, false },
    };
}

// States made by hand around the plug-in's own blob `plugin`: trailers whose size fits or does not, markers with
// no room for a size, and fitting trailers whose private data is the wrapper's or damaged.
std::vector<Case> craftedCases (const juce::MemoryBlock& plugin, const juce::MemoryBlock& privateData)
{
    const auto marker = juce::MemoryBlock (vst3TrailerMarker, std::strlen (vst3TrailerMarker));
    const auto total = (juce::uint64) (plugin.getSize() + privateData.getSize() + vst3TrailerOverhead);
    const auto fitting = (juce::uint64) (plugin.getSize() + privateData.getSize());
    std::vector<Case> cases {
        { "trailer as the wrapper writes it", withVst3Trailer (plugin, privateData, privateData.getSize()) },
        { "trailer size 0 and no private data", withVst3Trailer (plugin, {}, 0) },
        { "trailer size 0 before private data", withVst3Trailer (plugin, privateData, 0) },
        { "trailer size = state size", withVst3Trailer (plugin, privateData, total) },
        { "trailer size 0x40000000", withVst3Trailer (plugin, privateData, 0x40000000) },
        { "trailer size 2^63", withVst3Trailer (plugin, privateData, 1ull << 63) },
        { "trailer size 2^64 - 1", withVst3Trailer (plugin, privateData, ~0ull) },
        { "trailer size one more than fits", withVst3Trailer (plugin, privateData, fitting + 1) },
        { "trailer size that leaves nothing for the plug-in", withVst3Trailer (plugin, privateData, fitting) },
        { "trailer of an empty state", withVst3Trailer ({}, {}, 0) },
        { "marker straight after the plug-in's blob", plugin + marker },
        { "marker with 4 bytes before it", bytesOf ({ 1, 2, 3, 4 }) + marker },
        { "marker alone", marker },
        { "empty state", {} },
    };
    for (auto& c : privateDataCases())
        cases.push_back ({ "trailer with private data: " + c.name, withVst3Trailer (plugin, c.blob, c.blob.getSize()), c.bypassed });
    return cases;
}

// Truncations, byte flips and inserted bytes, in turn. Half of the damage lands in the last 64 bytes, where
// a VST3 state keeps the wrapper's trailer.
std::vector<Case> mutationsOf (const juce::MemoryBlock& state, int count, juce::Random& random)
{
    const auto position = [&] (size_t limit) {
        const auto nearEnd = (size_t) random.nextInt (64);
        return random.nextBool() ? limit - 1 - std::min (limit - 1, nearEnd) : (size_t) random.nextInt ((int) limit);
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i)
    {
        auto blob = state;
        juce::String name;
        if (i % 3 == 0)
        {
            const auto keep = position (state.getSize());
            blob.setSize (keep);
            name = "truncated to " + juce::String ((int) keep) + " bytes";
        }
        else if (i % 3 == 1)
        {
            const int n = 1 + random.nextInt (4);
            juce::StringArray at;
            for (int k = 0; k < n; ++k)
            {
                const auto p = position (state.getSize());
                blob[p] = (char) (blob[p] ^ (char) (1 + random.nextInt (255)));
                at.add (juce::String ((int) p));
            }
            name = "bytes changed at " + at.joinIntoString (", ");
        }
        else
        {
            const int n = 1 + random.nextInt (16);
            const auto p = position (state.getSize() + 1);
            juce::MemoryBlock bytes ((size_t) n);
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            blob.insert (bytes.getData(), bytes.getSize(), p);
            name = juce::String (n) + " bytes inserted at " + juce::String ((int) p);
        }
        cases.push_back ({ "mutation " + juce::String (i + 1) + ": " + name, std::move (blob) });
    }
    return cases;
}

// Plays `blocks` blocks of `signal` from its start (silence when it is empty); false when any output is not finite.
bool play (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& signal, int blocks)
{
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        for (int ch = 0; ch < std::min (2, signal.getNumChannels()); ++ch)
            audio.copyFrom (ch, 0, signal, ch, b * block, std::min (block, signal.getNumSamples() - b * block));
        instance.processBlock (audio, midi);
        midi.clear();
        finite = finite && measure (audio).finite;
    }
    pumpMessages (1);
    return finite;
}

// Restores one damaged state as a host reopening a session would, into a fresh instance whose parameters were
// moved first, then plays a few blocks; the reason it failed, or nothing.
juce::String restoreDamaged (const Bundle& bundle, const juce::MemoryBlock& container, const Case& damaged, Verdict verdict,
                             const std::vector<float>& savedValues, const juce::AudioBuffer<float>& signal)
{
    auto instance = bundle.create (rate, block);
    prepare (*instance, 2, rate, block);
    const ParamSet params (bundle, *instance);
    spread (params, 50);
    play (*instance, {}, 1);
    // The host's view of a value it set may lie between the plug-in's steps; a restore of the instance's own state
    // makes the host read the values the plug-in holds.
    juce::MemoryBlock own;
    instance->getStateInformation (own);
    instance->setStateInformation (own.getData(), (int) own.getSize());
    play (*instance, {}, 1);
    const auto before = params.values();

    const auto state = withInnerBlob (bundle.formatName(), container, damaged.blob);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    const bool finite = play (*instance, signal, blocksPlayed);
    const auto after = params.values();
    juce::MemoryBlock saved;  // as a host saving the reopened session does
    instance->getStateInformation (saved);

    if (! finite)
        return "the output is not finite";
    if (auto* bypass = instance->getBypassParameter(); bypass != nullptr && damaged.bypassed && bundle.formatName() == "VST3")
        if ((bypass->getValue() >= 0.5f) != *damaged.bypassed)
            return juce::String ("the wrapper's private data should have left the bypass ") + (*damaged.bypassed ? "on" : "off");
    if (verdict == Verdict::rejected && ! sameValues (after, before))
        return "the plug-in should have refused it, but the parameters changed";
    if (verdict == Verdict::intact && ! sameValues (after, savedValues))
        return "the plug-in's blob is intact, but the saved values did not come back";
    return {};
}
}

int runFuzz (const juce::StringArray& words)
{
    const Args args (words, { "mutations", "seed", "only" }, {});
    if (args.positional().size() != 1)
        throw HostError ("fuzz needs one BUNDLE");
    const int mutations = args.intValue ("mutations", 300, 0, 100000);
    juce::Random random ((juce::int64) args.intValue ("seed", 1, 0, std::numeric_limits<int>::max()));
    // A state that makes the plug-in reserve gigabytes must fail here, as it would on a smaller machine, rather
    // than pass on address space this one lends without backing it: the program keeps to 2 GB.
    constexpr rlim_t addressSpace = rlim_t (2) << 30;
    if (rlimit limit {}; getrlimit (RLIMIT_AS, &limit) == 0 && limit.rlim_cur > addressSpace)
    {
        limit.rlim_cur = addressSpace;
        setrlimit (RLIMIT_AS, &limit);
    }
    const Bundle bundle (args.positional()[0]);
    const auto format = bundle.formatName();

    // The saved state, made by the last program and every continuous parameter moved. This instance stays open
    // throughout, as another in the session would: the bundle's library is loaded once.
    auto first = bundle.create (rate, block);
    prepare (*first, 2, rate, block);
    const ParamSet firstParams (bundle, *first);
    if (const Programs programs (bundle, *first); programs.size() > 0)
        programs.select (programs.size() - 1);
    play (*first, {}, 1);
    spread (firstParams, 0);
    play (*first, {}, 1);
    juce::MemoryBlock container;
    first->getStateInformation (container);
    const auto inner = innerBlob (format, container);
    if (! inner.has_value())
        throw HostError ("the saved " + format + " state holds no plug-in blob");

    const juce::MemoryBlock plugin (inner->getData(), format == "VST3" ? vst3PluginBlobSize (*inner) : inner->getSize());
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (plugin.getData(), (int) plugin.getSize());
    if (savedXml == nullptr)
        throw HostError ("the plug-in's saved blob holds no XML");
    juce::MemoryBlock privateData;
    if (const auto saved = vst3PrivateData (*inner))
        privateData = *saved;
    else
    {
        juce::MemoryOutputStream out;
        juce::ValueTree (vst3TrailerMarker).setProperty ("Bypass", false, nullptr).writeToStream (out);
        privateData = out.getMemoryBlock();
    }

    // The values the saved state gives back, as a fresh instance restored from it shows them.
    std::vector<float> savedValues;
    {
        auto restored = bundle.create (rate, block);
        prepare (*restored, 2, rate, block);
        const ParamSet restoredParams (bundle, *restored);
        restored->setStateInformation (container.getData(), (int) container.getSize());
        play (*restored, {}, 1);
        savedValues = restoredParams.values();
    }

    auto cases = craftedCases (plugin, privateData);
    for (auto& c : cases)
        c.name = "crafted: " + c.name;
    for (auto& c : mutationsOf (*inner, mutations, random))
        cases.push_back (std::move (c));
    if (args.has ("only"))
        cases.erase (std::remove_if (cases.begin(), cases.end(), [&] (const Case& c) { return ! c.name.contains (args.value ("only")); }),
                     cases.end());

    const auto signal = signals::demoFor (bundle.name(), rate);
    int failed = 0, privateDataDamaged = 0;
    int verdicts[3] = {};
    for (auto& c : cases)
    {
        const auto verdict = verdictFor (format, c.blob, *savedXml);
        ++verdicts[(int) verdict];
        if (format == "VST3")
            if (const auto data = vst3PrivateData (c.blob); data && *data != privateData)
                ++privateDataDamaged;
        // Named before it runs: a case that crashes the program is the last one printed.
        std::printf ("%s (%d bytes, %s): ", c.name.toRawUTF8(), (int) c.blob.getSize(), nameOf (verdict));
        std::fflush (stdout);
        const auto failure = restoreDamaged (bundle, container, c, verdict, savedValues, signal);
        failed += failure.isEmpty() ? 0 : 1;
        print (failure.isEmpty() ? "ok" : "FAILED, " + failure);
    }
    print (bundle.title() + ": " + juce::String ((int) cases.size()) + " damaged states of a saved state of " + juce::String ((int) inner->getSize())
           + " bytes, " + juce::String (verdicts[0]) + " rejected, " + juce::String (verdicts[1]) + " intact, " + juce::String (verdicts[2])
           + " changed" + (format == "VST3" ? ", " + juce::String (privateDataDamaged) + " with a fitting trailer of other private data" : juce::String())
           + ": " + juce::String (failed) + " failed");
    return failed == 0 ? 0 : 2;
}
}
