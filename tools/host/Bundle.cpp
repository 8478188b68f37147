#include "Bundle.h"
#include "Cli.h"
#include <lilv/lilv.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>

namespace khost
{
#if JUCE_WINDOWS
constexpr const char* lv2PathSeparator = ";";
#else
constexpr const char* lv2PathSeparator = ":";
#endif

// A private lilv world on the bundle alone, used to find the plug-in URI a bundle declares and the labels
// of its scale points (the framework's hosted LV2 parameters do not expose them reliably).
struct Bundle::Lv2World
{
    LilvWorld* world = lilv_world_new();
    ~Lv2World() { lilv_world_free (world); }

    juce::String loadBundle (const juce::File& dir)
    {
        const auto path = juce::File::addTrailingSeparator (dir.getFullPathName());
        LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, path.toRawUTF8());
        lilv_world_load_bundle (world, bundleUri);

        juce::String found;
        const LilvPlugins* plugins = lilv_world_get_all_plugins (world);
        LILV_FOREACH (plugins, i, plugins)
        {
            const LilvPlugin* p = lilv_plugins_get (plugins, i);
            if (lilv_node_equals (lilv_plugin_get_bundle_uri (p), bundleUri))
            {
                found = juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (p)));
                LilvNode* pluginUri = lilv_new_uri (world, found.toRawUTF8());
                lilv_world_load_resource (world, pluginUri);
                lilv_node_free (pluginUri);
                break;
            }
        }
        lilv_node_free (bundleUri);
        return found;
    }

    // Reads every bundle installed in `folders` and finds the bundle folder and the shared library of
    // `pluginUri`; both stay default Files when no bundle declares it.
    void findInstalled (const juce::String& pluginUri, const juce::FileSearchPath& folders, juce::File& folder, juce::File& library)
    {
        LilvNode* path = lilv_new_string (world, folders.toStringWithSeparator (lv2PathSeparator).toRawUTF8());
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);
        LilvNode* wanted = lilv_new_uri (world, pluginUri.toRawUTF8());
        const auto fileOf = [] (const LilvNode* node) {
            juce::File file;
            if (node != nullptr)
                if (char* path = lilv_file_uri_parse (lilv_node_as_uri (node), nullptr))
                {
                    file = juce::File (juce::String::fromUTF8 (path));
                    lilv_free (path);
                }
            return file;
        };
        if (const LilvPlugin* p = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), wanted))
        {
            folder = fileOf (lilv_plugin_get_bundle_uri (p));
            library = fileOf (lilv_plugin_get_library_uri (p));
            lilv_world_load_resource (world, wanted);
        }
        lilv_node_free (wanted);
    }

    juce::StringArray scalePointLabels (const juce::String& parameterUri)
    {
        LilvNode* subject = lilv_new_uri (world, parameterUri.toRawUTF8());
        LilvNode* scalePoint = lilv_new_uri (world, LILV_NS_LV2 "scalePoint");
        LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
        LilvNode* value = lilv_new_uri (world, LILV_NS_RDF "value");

        std::vector<std::pair<float, juce::String>> points;
        if (LilvNodes* nodes = lilv_world_find_nodes (world, subject, scalePoint, nullptr))
        {
            LILV_FOREACH (nodes, i, nodes)
            {
                const LilvNode* point = lilv_nodes_get (nodes, i);
                LilvNode* l = lilv_world_get (world, point, label, nullptr);
                LilvNode* v = lilv_world_get (world, point, value, nullptr);
                if (l != nullptr && v != nullptr)
                    points.emplace_back (lilv_node_as_float (v), juce::String::fromUTF8 (lilv_node_as_string (l)));
                lilv_node_free (l);
                lilv_node_free (v);
            }
            lilv_nodes_free (nodes);
        }
        for (auto* n : { subject, scalePoint, label, value })
            lilv_node_free (n);

        std::stable_sort (points.begin(), points.end(), [] (auto& a, auto& b) { return a.first < b.first; });
        juce::StringArray labels;
        for (auto& p : points)
            labels.add (p.second);
        return labels;
    }

    juce::StringArray presetLabels (const juce::String& pluginUri)
    {
        LilvNode* plugin = lilv_new_uri (world, pluginUri.toRawUTF8());
        LilvNode* appliesTo = lilv_new_uri (world, LILV_NS_LV2 "appliesTo");
        LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");

        std::vector<std::pair<juce::String, juce::String>> presets;
        if (LilvNodes* nodes = lilv_world_find_nodes (world, nullptr, appliesTo, plugin))
        {
            LILV_FOREACH (nodes, i, nodes)
            {
                const LilvNode* preset = lilv_nodes_get (nodes, i);
                LilvNode* l = lilv_world_get (world, preset, label, nullptr);
                presets.emplace_back (juce::String::fromUTF8 (lilv_node_as_string (preset)),
                                      l != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (l)) : juce::String());
                lilv_node_free (l);
            }
            lilv_nodes_free (nodes);
        }
        for (auto* n : { plugin, appliesTo, label })
            lilv_node_free (n);

        std::stable_sort (presets.begin(), presets.end(), [] (auto& a, auto& b) { return a.first.compareNatural (b.first) < 0; });
        juce::StringArray labels;
        for (auto& p : presets)
            labels.add (p.second);
        return labels;
    }
};

namespace
{
// Points HOME at another folder for as long as it lives.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& folder)
    {
        if (const char* home = std::getenv ("HOME"))
            saved = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (saved)
            setenv ("HOME", saved->c_str(), 1);
        else
            unsetenv ("HOME");
    }

private:
    std::optional<std::string> saved;
};
}

Bundle::Bundle (const juce::String& path)
    : bundleFile (juce::File::getCurrentWorkingDirectory().getChildFile (path)),
      formats (std::make_unique<juce::AudioPluginFormatManager>())
{
    if (! bundleFile.exists())
        throw HostError ("no such bundle: " + path);
    // A VST3 bundle is found by its own folder name, so a link to it is followed first.
    bundleFile = bundleFile.getLinkedTarget();

    const auto ext = bundleFile.getFileExtension().toLowerCase();
    juce::OwnedArray<juce::PluginDescription> found;

    if (ext == ".vst3")
    {
        auto* vst3 = new juce::VST3PluginFormat();
        formats->addFormat (vst3);
        vst3->findAllTypesForFile (found, bundleFile.getFullPathName());
    }
    else if (ext == ".lv2")
    {
        if (! bundleFile.isDirectory())
            throw HostError ("not an LV2 bundle (not a folder): " + path);
        if (! bundleFile.getChildFile ("manifest.ttl").existsAsFile())
            throw HostError ("not an LV2 bundle (no manifest.ttl): " + path);

        lv2 = std::make_unique<Lv2World>();
        uri = lv2->loadBundle (bundleFile);
        if (uri.isEmpty())
            throw HostError ("not an LV2 bundle (its manifest names no plug-in): " + path);

        // The format reads the standard folders as it is created, "~/.lv2" first, and keeps the first
        // plug-in found under a URI, so a copy installed for the user would shadow this bundle. While it is
        // created, the home folder is a private one whose ~/.lv2 holds only a link to this bundle: the
        // bundle is the first one read, and same-version copies elsewhere are ignored.
        // The process ID keeps kelvo-host programs running side by side out of each other's folders.
        lv2SearchFolder.dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("kelvo-host-lv2-" + juce::String ((int) getpid()) + "-", "", false);
        const auto lv2Folder = lv2SearchFolder.dir.getChildFile (".lv2");
        if (! lv2Folder.createDirectory() || ! bundleFile.createSymbolicLink (lv2Folder.getChildFile (bundleFile.getFileName()), true))
            throw HostError ("cannot make a scan folder for " + path + " in " + lv2SearchFolder.dir.getParentDirectory().getFullPathName());

        juce::LV2PluginFormat* format = nullptr;
        {
            const ScopedHome home (lv2SearchFolder.dir);
            format = new juce::LV2PluginFormat();
        }
        formats->addFormat (format);
        format->findAllTypesForFile (found, uri);
    }
    else
    {
        throw HostError ("not a plug-in bundle (expected a .vst3 or .lv2 bundle): " + path);
    }

    if (found.isEmpty())
        throw HostError ("the " + ext.substring (1).toUpperCase() + " format cannot load " + path);
    desc = *found[0];
}

bool Bundle::looksLikeUri (const juce::String& text)
{
    return text.contains ("://") || text.startsWith ("urn:");
}

std::unique_ptr<Bundle> Bundle::installedLv2 (const juce::String& uri)
{
    return std::unique_ptr<Bundle> (new Bundle (uri, InstalledTag {}));
}

Bundle::Bundle (const juce::String& pluginUri, InstalledTag)
    : uri (pluginUri), formats (std::make_unique<juce::AudioPluginFormatManager>())
{
    auto* format = new juce::LV2PluginFormat();
    formats->addFormat (format);
    // The folders the format itself reads, so that both find the same bundle.
    lv2 = std::make_unique<Lv2World>();
    lv2->findInstalled (uri, format->getDefaultLocationsToSearch(), bundleFile, installedLibrary);
    if (bundleFile == juce::File())
        throw HostError ("no LV2 plug-in installed in " + format->getDefaultLocationsToSearch().toString() + " has the URI " + uri);

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, uri);
    if (found.isEmpty())
        throw HostError ("the LV2 format cannot load " + uri);
    desc = *found[0];
}

Bundle::~Bundle()
{
    formats.reset();
    lv2.reset();
}

// True when the process has mapped a shared library from inside the bundle (or, for a plug-in found by URI,
// its declared library, which installed bundles often link from elsewhere): proof that the instance runs
// the bundle's binary and not one installed elsewhere under the same identifier.
static bool bundleBinaryIsMapped (const juce::File& bundle, const juce::File& library)
{
   #if JUCE_LINUX
    const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
    if (library != juce::File())
    {
        // The kernel names a mapped file by its path with every link resolved.
        char resolved[PATH_MAX];
        return realpath (library.getFullPathName().toRawUTF8(), resolved) != nullptr
            && maps.contains (juce::String::fromUTF8 (resolved));
    }
    const auto prefix = juce::File::addTrailingSeparator (bundle.getFullPathName());
    return maps.contains (prefix);
   #else
    juce::ignoreUnused (bundle, library);
    return true;
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> Bundle::create (double rate, int block) const
{
    juce::String error;
    auto instance = formats->createPluginInstance (desc, rate, block, error);
    if (instance == nullptr)
        throw HostError ("cannot create an instance of " + bundleFile.getFileName() + ": " + error);
    if (! bundleBinaryIsMapped (bundleFile, installedLibrary))
        throw HostError ("the " + formatName() + " format loaded another binary than the one in " + bundleFile.getFullPathName()
                         + " (is the same plug-in installed elsewhere?)");
    return instance;
}

juce::StringArray Bundle::lv2ScalePointLabels (const juce::String& parameterUri) const
{
    return lv2 != nullptr ? lv2->scalePointLabels (parameterUri) : juce::StringArray();
}

juce::StringArray Bundle::lv2PresetLabels() const
{
    return lv2 != nullptr ? lv2->presetLabels (uri) : juce::StringArray();
}

void prepare (juce::AudioPluginInstance& instance, int channels, double rate, int block)
{
    const auto layoutOf = [&instance] (const juce::AudioChannelSet& set) {
        juce::AudioProcessor::BusesLayout layout;
        if (instance.getBusCount (true) > 0)
            layout.inputBuses.add (set);
        if (instance.getBusCount (false) > 0)
            layout.outputBuses.add (set);
        for (int i = 1; i < instance.getBusCount (true); ++i)
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
        for (int i = 1; i < instance.getBusCount (false); ++i)
            layout.outputBuses.add (juce::AudioChannelSet::disabled());
        return layout;
    };
    const auto accepts = [&instance] (const juce::AudioProcessor::BusesLayout& layout) {
        return instance.getBusesLayout() == layout || instance.setBusesLayout (layout);
    };

    // An LV2 plug-in without port groups offers its two ports as two discrete channels, not as "stereo".
    const auto named = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! accepts (layoutOf (named)) && ! accepts (layoutOf (juce::AudioChannelSet::discreteChannels (channels))))
        throw HostError (instance.getName() + " does not accept " + juce::String (channels == 1 ? "mono" : "stereo") + " in and out");

    instance.setRateAndBufferSizeDetails (rate, block);
    instance.prepareToPlay (rate, block);
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
