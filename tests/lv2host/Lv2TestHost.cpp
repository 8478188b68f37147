/*
 * Loads one LV2 bundle through lilv and runs its plug-in with buffers whose every byte the tests
 * can examine. Host owns the lilv world and the URI-to-number table, and each Instance borrows
 * both, so a Host must outlive its instances. Messages queue up until the next run, which writes
 * them as an atom sequence into the input buffer, offers the plug-in an empty output chunk,
 * processes one block and then parses what came back. State and presets pass through lilv to the
 * plug-in, using the same feature list it was instantiated with.
 */
#include "Lv2TestHost.h"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <cstring>

namespace kelvotest::lv2
{
namespace
{
// Written after the end of the output buffer: a plug-in that writes past the size it was given changes it.
constexpr uint8_t guardByte = 0xa5;
// The least number of guard bytes; setOutputCapacity adds a few more when it rounds up to whole
// 64-bit words.
constexpr uint32_t guardBytes = 64;
constexpr uint32_t inputBytes = 1 << 16;

// Frees its node at the end of the scope, so the early returns in outputMinimumSize need no
// cleanup. The conversion lets it go straight into lilv calls.
struct Node
{
    LilvNode* node;
    Node (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
    ~Node() { lilv_node_free (node); }
    operator const LilvNode*() const { return node; }
};
} // namespace

Host::Host (const std::string& bundleFolder)
{
    // The C callbacks get this Host back through the handle, so its address must stay fixed while
    // a plug-in uses them; the mutex member already rules out copying and moving.
    mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<Host*> (self)->map (uri); } };
    unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<Host*> (self)->unmap (urid); } };

    // The bundle alone: the LV2 search path (LV2_PATH, ~/.lv2, the system folders) is never read, so an installed
    // copy of the same plug-in cannot take its place.
    world = lilv_world_new();
    // A bundle's URI ends in a slash, so "/tmp/A.lv2" becomes "/tmp/A.lv2/". Without it the
    // comparison below would find no plug-in. The folder must not be empty, because back() needs a
    // character.
    const auto folder = bundleFolder.back() == '/' ? bundleFolder : bundleFolder + "/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundle);
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);
    LILV_FOREACH (plugins, i, plugins)
    {
        const LilvPlugin* p = lilv_plugins_get (plugins, i);
        // There is no break, so in a bundle with several plug-ins the last one listed is used. The
        // pointer belongs to the world and is not freed on its own.
        if (lilv_node_equals (lilv_plugin_get_bundle_uri (p), bundle))
            plugin = p;
    }
    lilv_node_free (bundle);
}

Host::~Host()
{
    lilv_world_free (world);
}

std::string Host::pluginUri() const
{
    return plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (plugin)) : "";
}

std::string Host::libraryPath() const
{
    std::string path;
    if (plugin != nullptr)
        if (char* parsed = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr))
        {
            path = parsed;
            lilv_free (parsed);
        }
    return path;
}

// Takes the first atom output port that declares a minimum size; one without it is passed over and
// the search goes on.
uint32_t Host::outputMinimumSize() const
{
    if (plugin == nullptr)
        return 0;
    const Node atomPort (world, LV2_ATOM__AtomPort), outputPort (world, LILV_URI_OUTPUT_PORT),
        minimumSize (world, LV2_RESIZE_PORT__minimumSize);
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        if (lilv_port_is_a (plugin, port, atomPort) && lilv_port_is_a (plugin, port, outputPort))
            if (LilvNode* size = lilv_port_get (plugin, port, minimumSize))
            {
                const auto bytes = (uint32_t) lilv_node_as_int (size);
                lilv_node_free (size);
                return bytes;
            }
    }
    return 0;
}

std::unique_ptr<Instance> Host::instantiate (double rate, uint32_t blockLength)
{
    if (plugin == nullptr)
        return nullptr;
    // The constructor is private, so make_unique cannot reach it. A failed start still builds an
    // Instance, whose null lilv makes this return null and its destructor do nothing.
    std::unique_ptr<Instance> instance (new Instance (*this, rate, blockLength));
    // The move is needed because a unique_ptr cannot be copied and the conditional expression does
    // not move a local by itself.
    return instance->lilv != nullptr ? std::move (instance) : nullptr;
}

std::string Host::saveState (Instance& instance)
{
    // lilv asks portValue for the control values and the plug-in for its own state. The four nulls
    // are the directories for files a state might carry.
    LilvState* state = lilv_state_new_from_instance (plugin, instance.lilv, &mapFeature, nullptr, nullptr, nullptr, nullptr,
                                                     Instance::portValue, &instance, 0, instance.features.data());
    if (state == nullptr)
        return {};
    std::string text;
    if (char* turtle = lilv_state_to_string (world, &mapFeature, &unmapFeature, state, "urn:kelvotest:state", nullptr))
    {
        text = turtle;
        lilv_free (turtle);
    }
    lilv_state_free (state);
    return text;
}

bool Host::restoreState (Instance& instance, const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string (world, &mapFeature, turtle.c_str());
    if (state == nullptr)
        return false;
    // With no setter for port values, only the plug-in's own state is restored and the controls
    // keep their values. True therefore means that the text parsed, not that the plug-in took
    // every value.
    lilv_state_restore (state, instance.lilv, nullptr, nullptr, 0, instance.features.data());
    lilv_state_free (state);
    return true;
}

bool Host::loadPreset (Instance& instance, const std::string& label)
{
    const Node presetClass (world, LV2_PRESETS__Preset), labelProperty (world, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    bool applied = false;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // A preset's label can live in a file that the manifest only points to, so it must be
        // loaded before the lookup.
        lilv_world_load_resource (world, preset);
        LilvNode* name = lilv_world_get (world, preset, labelProperty, nullptr);
        const bool matches = name != nullptr && label == lilv_node_as_string (name);
        lilv_node_free (name);
        // The first preset with this label whose state can be built wins; later ones with the same
        // label are skipped.
        if (! matches || applied)
            continue;
        if (LilvState* state = lilv_state_new_from_world (world, &mapFeature, preset))
        {
            lilv_state_restore (state, instance.lilv, nullptr, nullptr, 0, instance.features.data());
            lilv_state_free (state);
            applied = true;
        }
    }
    lilv_nodes_free (presets);
    return applied;
}

LV2_URID Host::map (const char* uri)
{
    const std::lock_guard<std::mutex> lock (uridLock);
    // Numbers start at 1 because LV2 keeps 0 for "no URID". The first URI gets 1 and lands in
    // uris[0]. For a known URI emplace changes nothing and returns the old number, so both
    // containers stay in step.
    const auto [it, added] = urids.emplace (uri, (LV2_URID) uris.size() + 1);
    if (added)
        uris.push_back (uri);
    return it->second;
}

const char* Host::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> lock (uridLock);
    // With three URIs mapped, 1 to 3 give a text, while 0 and 4 give null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

Instance::Instance (Host& h, double rate, uint32_t blockLength)
    : host (h), block (blockLength), maxBlockOption ((int32_t) blockLength)
{
    // The option holds a pointer to maxBlockOption, a member, so the value lives as long as the
    // instance. The zeroed entry ends the list.
    options = { { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  host.map (LV2_ATOM__Int), &maxBlockOption },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    featureStore = { { LV2_URID__map, &host.mapFeature },
                     { LV2_URID__unmap, &host.unmapFeature },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
    // These pointers lead into featureStore, so it must be complete first and must not grow
    // afterwards. The null added below ends the list for the plug-in.
    for (auto& f : featureStore)
        features.push_back (&f);
    features.push_back (nullptr);

    lilv = lilv_plugin_instantiate (host.plugin, rate, features.data());
    if (lilv == nullptr)
        return;

    const Node audioPort (host.world, LILV_URI_AUDIO_PORT), atomPort (host.world, LV2_ATOM__AtomPort),
        controlPort (host.world, LILV_URI_CONTROL_PORT), inputPort (host.world, LILV_URI_INPUT_PORT);
    const uint32_t ports = lilv_plugin_get_num_ports (host.plugin);
    // The ports keep raw addresses into these vectors, so they get their final size before
    // anything is connected. Each is indexed by port number, which leaves unused slots for ports
    // of other kinds.
    audio.resize (ports);
    controls.assign (ports, 0.0f);
    // Words of 64 bits give the atoms their 8-byte alignment; 65536 bytes make 8192 words.
    input.assign (inputBytes / sizeof (uint64_t), 0);
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (host.plugin, i);
        if (lilv_port_is_a (host.plugin, port, audioPort))
        {
            audio[i].assign (block, 0.0f);
            lilv_instance_connect_port (lilv, i, audio[i].data());
        }
        else if (lilv_port_is_a (host.plugin, port, atomPort))
        {
            if (lilv_port_is_a (host.plugin, port, inputPort))
                lilv_instance_connect_port (lilv, i, input.data());
            else
                outputPort = i;
        }
        else if (lilv_port_is_a (host.plugin, port, controlPort))
        {
            LilvNode* value = nullptr;
            lilv_port_get_range (host.plugin, port, &value, nullptr, nullptr);
            // A control port without a declared default starts at 0.
            controls[i] = value != nullptr ? lilv_node_as_float (value) : 0.0f;
            lilv_node_free (value);
            lilv_instance_connect_port (lilv, i, &controls[i]);
        }
    }
    // The output must be connected before the first run. The plug-in's declared minimum is used
    // when there is one, otherwise 8192 bytes.
    const uint32_t minimum = host.outputMinimumSize();
    setOutputCapacity (minimum > 0 ? minimum : 8192);
    lilv_instance_activate (lilv);
}

Instance::~Instance()
{
    if (lilv != nullptr)
    {
        lilv_instance_deactivate (lilv);
        lilv_instance_free (lilv);
    }
}

const void* Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& instance = *static_cast<Instance*> (self);
    LilvNode* wanted = lilv_new_string (instance.host.world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol (instance.host.plugin, wanted);
    lilv_node_free (wanted);
    if (port == nullptr)
        return nullptr;
    *size = sizeof (float);
    *type = instance.host.map (LV2_ATOM__Float);
    // Points at the live control value, the same float the port is connected to.
    return &instance.controls[lilv_port_get_index (instance.host.plugin, port)];
}

void Instance::deactivate()
{
    lilv_instance_deactivate (lilv);
}

void Instance::activate()
{
    lilv_instance_activate (lilv);
}

void Instance::setOutputCapacity (uint32_t bytes)
{
    outputCapacity = bytes;
    // For 100 bytes this makes 164 / 8 + 1 = 21 words, or 168 bytes, so the guard fills bytes 100
    // to 167. The vector may move when it is refilled, so the port has to be connected again
    // below.
    output.assign ((bytes + guardBytes) / sizeof (uint64_t) + 1, 0);
    auto* raw = reinterpret_cast<uint8_t*> (output.data());
    std::memset (raw + bytes, guardByte, output.size() * sizeof (uint64_t) - bytes);
    lilv_instance_connect_port (lilv, outputPort, output.data());
}

void Instance::sendPatchSet (const std::string& property, float value)
{
    pending.push_back ({ host.map (LV2_PATCH__Set), property, {}, value });
}

void Instance::sendPatchGet (const std::optional<std::string>& property, const std::optional<std::string>& subject)
{
    pending.push_back ({ host.map (LV2_PATCH__Get), property, subject, 0.0f });
}

void Instance::writeInput()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &host.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means that event times count frames. The sequence is written even with no messages,
    // so the plug-in finds a valid, empty one.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& m : pending)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, m.type);
        // A missing subject or property leaves its key out altogether rather than sending an empty
        // value.
        if (m.subject)
        {
            lv2_atom_forge_key (&forge, host.map (LV2_PATCH__subject));
            lv2_atom_forge_urid (&forge, host.map (m.subject->c_str()));
        }
        if (m.property)
        {
            lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, host.map (m.property->c_str()));
        }
        if (m.type == host.map (LV2_PATCH__Set))
        {
            lv2_atom_forge_key (&forge, host.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, m.value);
        }
        // Closes the object; without this the next event would be counted in its size.
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    // Each message is sent in one run only.
    pending.clear();
}

RunOutput Instance::run()
{
    writeInput();
    auto* out = reinterpret_cast<LV2_Atom*> (output.data());
    // Set again before every run, because the plug-in replaces this header with its sequence. A
    // buffer of 8192 bytes is offered as 8184, its size less the 8-byte atom header.
    out->type = host.map (LV2_ATOM__Chunk);
    out->size = outputCapacity >= sizeof (LV2_Atom) ? outputCapacity - (uint32_t) sizeof (LV2_Atom) : 0;
    lilv_instance_run (lilv, block);
    return readOutput();
}

// Reads the output sequence as a strict host would: every event and every property must lie inside the sizes
// that hold it.
RunOutput Instance::readOutput()
{
    RunOutput result;
    const auto* raw = reinterpret_cast<const uint8_t*> (output.data());
    // Checked first: after an overrun nothing else in the buffer is worth reading, so no events
    // are reported.
    for (size_t i = outputCapacity; i < output.size() * sizeof (uint64_t); ++i)
        if (raw[i] != guardByte)
        {
            result.error = "written past the end of the buffer";
            return result;
        }

    const auto* out = reinterpret_cast<const LV2_Atom*> (raw);
    if (out->type == host.map (LV2_ATOM__Chunk))
        return result;  // the plug-in wrote nothing
    if (out->type != host.map (LV2_ATOM__Sequence))
    {
        result.error = "the output is not a sequence";
        return result;
    }
    if (out->size < sizeof (LV2_Atom_Sequence_Body) || out->size > outputCapacity - sizeof (LV2_Atom))
    {
        result.error = "the sequence's size does not fit its buffer";
        return result;
    }

    const auto* body = raw + sizeof (LV2_Atom);
    const uint32_t size = out->size;
    // Offsets count from the start of the sequence's body, whose size includes its own 8-byte
    // header, so the first event lies at 8.
    uint32_t offset = sizeof (LV2_Atom_Sequence_Body);
    const LV2_URID objectType = host.map (LV2_ATOM__Object), set = host.map (LV2_PATCH__Set),
                   propertyKey = host.map (LV2_PATCH__property), valueKey = host.map (LV2_PATCH__value),
                   uridType = host.map (LV2_ATOM__URID), floatType = host.map (LV2_ATOM__Float);
    while (offset < size)
    {
        // The header must fit before its size field is read. Subtracting is sound because the loop
        // keeps offset below size.
        if (size - offset < sizeof (LV2_Atom_Event))
        {
            result.error = "an event's header is cut off";
            return result;
        }
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (body + offset);
        const uint32_t eventSize = (uint32_t) sizeof (LV2_Atom_Event) + event->body.size;
        if (eventSize > size - offset)
        {
            result.error = "an event's body is cut off";
            return result;
        }
        // Events start on 8-byte bounds: one of 36 bytes moves the offset by 40. Moving on here,
        // before the continue below, keeps the loop from reading the same event twice.
        offset += lv2_atom_pad_size (eventSize);

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        // The size test comes before otype, which a shorter body would not hold. Other events are
        // counted, not treated as errors.
        if (event->body.type != objectType || event->body.size < sizeof (LV2_Atom_Object_Body) || object->body.otype != set)
        {
            ++result.otherEvents;
            continue;
        }

        const auto* objectBody = reinterpret_cast<const uint8_t*> (&object->body);
        const char* property = nullptr;
        std::optional<float> value;
        for (uint32_t at = sizeof (LV2_Atom_Object_Body); at < object->atom.size;)
        {
            const auto* p = reinterpret_cast<const LV2_Atom_Property_Body*> (objectBody + at);
            // The first test guards the second, which reads the value's size from the property's
            // header.
            if (object->atom.size - at < sizeof (LV2_Atom_Property_Body)
                || p->value.size > object->atom.size - at - sizeof (LV2_Atom_Property_Body))
            {
                result.error = "a patch:Set's property is cut off";
                return result;
            }
            // Keys other than property and value are skipped. A URID that was never mapped gives
            // null here and ends as the error below.
            if (p->key == propertyKey && p->value.type == uridType && p->value.size == sizeof (LV2_URID))
                property = host.unmap (reinterpret_cast<const LV2_Atom_URID*> (&p->value)->body);
            if (p->key == valueKey && p->value.type == floatType && p->value.size == sizeof (float))
                value = reinterpret_cast<const LV2_Atom_Float*> (&p->value)->body;
            // A float property takes 16 + 4 = 20 bytes and is padded to 24.
            at += lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom_Property_Body) + p->value.size);
        }
        if (property == nullptr || ! value)
        {
            result.error = "a patch:Set without a property or a float value";
            return result;
        }
        result.patchSets.emplace_back (property, *value);
    }
    // Each event was checked to fit without its padding, so the offset can pass size only by that
    // padding.
    if (offset != size)
        result.error = "the last event's padding runs past the sequence";
    return result;
}
} // namespace kelvotest::lv2
