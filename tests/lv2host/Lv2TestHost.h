#pragma once
// A small LV2 host on lilv, without the framework, that shows the tests what a host receives on a plug-in's
// output atom port. It loads exactly one built bundle (never the LV2 search path), runs instances block by block
// with output buffers of any size, and saves, restores and loads presets the way lilv hosts do.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvotest::lv2
{
// What one run wrote on the output atom port. `error` names the first fault of the sequence (an event or a
// message that does not fit in what the sequence says it holds); the events before it are kept.
struct RunOutput
{
    std::vector<std::pair<std::string, float>> patchSets;  // property URI and value, in the order sent
    int otherEvents = 0;
    std::string error;
};

class Host;

class Instance
{
public:
    ~Instance();

    // The size in bytes of the output port's buffer for the following runs (the host's atom:Chunk then says
    // that size less its own header, as LV2 hosts do).
    void setOutputCapacity (uint32_t bytes);

    // Messages for the control input of the next run.
    void sendPatchSet (const std::string& property, float value);
    void sendPatchGet (const std::optional<std::string>& property, const std::optional<std::string>& subject = {});

    RunOutput run();
    void deactivate();
    void activate();

private:
    friend class Host;
    struct Message
    {
        LV2_URID type;
        std::optional<std::string> property, subject;
        float value = 0.0f;
    };

    Instance (Host& host, double rate, uint32_t blockLength);
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    void writeInput();
    RunOutput readOutput();

    Host& host;
    const uint32_t block;
    const int32_t maxBlockOption;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;
    LilvInstance* lilv = nullptr;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<uint64_t> input, output;
    uint32_t outputPort = 0;
    uint32_t outputCapacity = 0;
    std::vector<Message> pending;
};

class Host
{
public:
    explicit Host (const std::string& bundleFolder);
    ~Host();

    bool found() const { return plugin != nullptr; }
    std::string pluginUri() const;
    std::string libraryPath() const;
    uint32_t outputMinimumSize() const;  // the output atom port's rsz:minimumSize, 0 when it declares none

    std::unique_ptr<Instance> instantiate (double rate = 48000.0, uint32_t blockLength = 64);

    // The instance's state as Turtle text, as a host writes it into a session, and back.
    std::string saveState (Instance& instance);
    bool restoreState (Instance& instance, const std::string& turtle);
    // Applies the bundle's preset of that label; false when there is none.
    bool loadPreset (Instance& instance, const std::string& label);

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid);

private:
    friend class Instance;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::mutex uridLock;
    std::map<std::string, LV2_URID> urids;
    std::deque<std::string> uris;  // urid - 1 -> URI; a deque keeps each string where it is
    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;
};
} // namespace kelvotest::lv2
