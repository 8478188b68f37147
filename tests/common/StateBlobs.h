#pragma once
// Saved-state blobs for the processor tests: what a processor saves, its XML text, blobs made from XML text, and
// the ways a blob can be unusable.
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace kelvotest
{
inline juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// The XML text of a blob: between the 8-byte header and the closing zero byte.
inline juce::String xmlText (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}

// The framework's blob around any text: magic, length, text, zero byte.
inline juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryBlock m;
    juce::MemoryOutputStream out (m, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return m;
}

struct NamedBlob
{
    juce::String what;
    juce::MemoryBlock blob;
};

// A good blob spoilt every way the reader must refuse: 8 bytes, another magic, length 0, a negative length, broken
// XML, and the root tag `rootTag` replaced by each of `foreignRoots` (other plug-ins' states).
inline std::vector<NamedBlob> unusableBlobs (const juce::MemoryBlock& good, const juce::String& rootTag,
                                             std::initializer_list<const char*> foreignRoots)
{
    const auto text = xmlText (good);
    std::vector<NamedBlob> blobs;
    blobs.push_back ({ "8 bytes", juce::MemoryBlock (good.getData(), 8) });

    auto otherMagic = good;
    static_cast<uint8_t*> (otherMagic.getData())[0] = 0x57;
    blobs.push_back ({ "other magic", otherMagic });

    auto zeroLength = good;
    std::memset (static_cast<uint8_t*> (zeroLength.getData()) + 4, 0, 4);
    blobs.push_back ({ "length 0", zeroLength });

    auto negativeLength = good;
    std::memset (static_cast<uint8_t*> (negativeLength.getData()) + 4, 0xff, 4);
    blobs.push_back ({ "negative length", negativeLength });

    blobs.push_back ({ "broken XML", blobOf (text.substring (0, text.length() / 2)) });
    for (auto* root : foreignRoots)
        blobs.push_back ({ root, blobOf (text.replace (rootTag, root)) });
    return blobs;
}
}
