#include "Bundle.h"
#include "Cli.h"
#include <lilv/lilv.h>

namespace khost
{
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
                if (LilvNode* l = lilv_world_get (world, preset, label, nullptr))
                {
                    presets.emplace_back (juce::String::fromUTF8 (lilv_node_as_string (preset)),
                                          juce::String::fromUTF8 (lilv_node_as_string (l)));
                    lilv_node_free (l);
                }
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

        // The format scans folders of bundles; a private folder holding only a link to this bundle keeps
        // it from reading whatever else lies beside it. Its name is unique, since hosts started at once
        // (parallel tests) would otherwise pick the same free name and delete each other's folder.
        lv2SearchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kelvo-host-lv2-" + juce::Uuid().toString());
        const auto& folder = lv2SearchFolder;
        if (! folder.createDirectory() || ! bundleFile.createSymbolicLink (folder.getChildFile (bundleFile.getFileName()), true))
            throw HostError ("cannot make a scan folder for " + path + " in " + folder.getParentDirectory().getFullPathName());

        auto* format = new juce::LV2PluginFormat();
        formats->addFormat (format);
        format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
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

Bundle::~Bundle()
{
    formats.reset();
    lv2.reset();
    if (lv2SearchFolder != juce::File())
        lv2SearchFolder.deleteRecursively (false);
}

// True when the process has mapped a shared library from inside the bundle: proof that the instance runs
// the bundle's binary and not one installed elsewhere under the same identifier.
static bool bundleBinaryIsMapped (const juce::File& bundle)
{
   #if JUCE_LINUX
    const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
    const auto prefix = juce::File::addTrailingSeparator (bundle.getFullPathName());
    return maps.contains (prefix);
   #else
    juce::ignoreUnused (bundle);
    return true;
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> Bundle::create (double rate, int block) const
{
    juce::String error;
    auto instance = formats->createPluginInstance (desc, rate, block, error);
    if (instance == nullptr)
        throw HostError ("cannot create an instance of " + bundleFile.getFileName() + ": " + error);
    if (! bundleBinaryIsMapped (bundleFile))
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
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    if (instance.getBusCount (true) > 0)
        layout.inputBuses.add (set);
    if (instance.getBusCount (false) > 0)
        layout.outputBuses.add (set);
    for (int i = 1; i < instance.getBusCount (true); ++i)
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
    for (int i = 1; i < instance.getBusCount (false); ++i)
        layout.outputBuses.add (juce::AudioChannelSet::disabled());

    if (instance.getBusesLayout() != layout && ! instance.setBusesLayout (layout))
        throw HostError (instance.getName() + " does not accept " + juce::String (channels == 1 ? "mono" : "stereo") + " in and out");

    instance.setRateAndBufferSizeDetails (rate, block);
    instance.prepareToPlay (rate, block);
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
