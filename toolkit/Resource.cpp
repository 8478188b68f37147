#include "Resource.h"
#include <BinaryData.h>

namespace dv3d
{
const char* resource (const juce::String& path, int& size)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (name == juce::String (juce::CharPointer_UTF8 (BinaryData::originalFilenames[i])))
        {
            size = 0;
            if (auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
                return data;
            break;
        }
    }

    size = 0;
    return nullptr;
}

juce::Image imageResource (const juce::String& path)
{
    int size = 0;
    if (auto* data = resource (path, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

juce::Typeface::Ptr typefaceResource (const juce::String& fileName)
{
    int size = 0;
    if (auto* data = resource (fileName, size))
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    return {};
}
} // namespace dv3d
