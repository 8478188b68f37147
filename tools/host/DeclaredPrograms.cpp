#include "Bundle.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace khost
{
namespace
{
// Every program of every program list the VST3 component's unit information offers, as a validator walks them.
struct Vst3ProgramLists : juce::ExtensionsVisitor
{
    juce::StringArray names;

    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IUnitInfo* units = nullptr;
        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk
            || units == nullptr)
            return;

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;
            for (Steinberg::int32 i = 0; i < info.programCount; ++i)
            {
                Steinberg::Vst::String128 name {};
                names.add (units->getProgramName (info.id, i, name) == Steinberg::kResultOk
                               ? juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name))
                               : juce::String());
            }
        }
        units->release();
    }
};
}

juce::StringArray Bundle::declaredProgramNames (juce::AudioPluginInstance& instance) const
{
    if (lv2 != nullptr)
        return lv2PresetLabels();
    Vst3ProgramLists lists;
    instance.getExtensions (lists);
    return lists.names;
}
}
