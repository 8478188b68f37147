#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace khost
{
// One built plug-in bundle as a host sees it: which format loads it, its description, and how to make
// instances of it. Only the bundle's own shared library is ever loaded; nothing of a processor linked
// into this program is used.
class Bundle
{
public:
    // Throws HostError when the path is not a VST3 or LV2 bundle that the format can load.
    explicit Bundle (const juce::String& path);
    ~Bundle();

    // The LV2 plug-in installed under `uri` in the system's LV2 folders, as any LV2 host would find it
    // (for measuring other plug-ins beside ours). Throws HostError when no installed bundle declares it.
    static std::unique_ptr<Bundle> installedLv2 (const juce::String& uri);
    // True for an argument that names a plug-in URI rather than a bundle folder.
    static bool looksLikeUri (const juce::String& text);

    const juce::File& file() const noexcept { return bundleFile; }
    const juce::PluginDescription& description() const noexcept { return desc; }
    juce::String formatName() const { return desc.pluginFormatName; }
    juce::String name() const { return desc.name; }
    // "KELVO BASS (VST3)": how summaries name a bundle.
    juce::String title() const { return desc.name + " (" + desc.pluginFormatName + ")"; }
    // The LV2 plug-in URI; empty for VST3.
    const juce::String& lv2Uri() const noexcept { return uri; }

    // A new instance, initialised for the rate and block size but not yet prepared for playing.
    std::unique_ptr<juce::AudioPluginInstance> create (double rate, int block) const;

    // Labels of an LV2 parameter's scale points in value order, read from the bundle's own description;
    // empty for VST3 or a parameter without scale points.
    juce::StringArray lv2ScalePointLabels (const juce::String& parameterUri) const;
    // Labels of the LV2 presets that apply to the plug-in, in the natural order of their URIs ("" for a preset
    // without a label).
    juce::StringArray lv2PresetLabels() const;
    // The names of the programs the bundle itself offers every host: an LV2's presets, or the programs of a
    // VST3's program lists (which the framework's VST3 hosting skips when a plug-in has a single program).
    juce::StringArray declaredProgramNames (juce::AudioPluginInstance& instance) const;

private:
    struct InstalledTag {};
    Bundle (const juce::String& uri, InstalledTag);

    juce::File bundleFile;
    juce::File installedLibrary;  // the shared library of a plug-in found by URI; empty for a given bundle
    juce::PluginDescription desc;
    juce::String uri;
    // A folder of ours, removed with the bundle (also when its constructor throws); links in it are not followed.
    struct OwnedFolder
    {
        juce::File dir;
        ~OwnedFolder() { if (dir != juce::File()) dir.deleteRecursively (false); }
    };
    OwnedFolder lv2SearchFolder;
    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    struct Lv2World;
    std::unique_ptr<Lv2World> lv2;
};

// Sets a stereo (or mono) main bus layout on both sides and prepares the instance; throws HostError when
// the plug-in refuses the layout.
void prepare (juce::AudioPluginInstance& instance, int channels, double rate, int block);

// Runs the message loop briefly so that changes a plug-in posts asynchronously (latency) arrive.
void pumpMessages (int milliseconds = 50);
}
