// kelvo-artgen: renders a panel design into the files a KELVO plug-in embeds.
//   kelvo-artgen <design.json> <out-dir> [--fonts <dir>] [--preview]
// Writes <out-dir>/layout.json and every PNG the layout names (paths as in the layout, e.g. sprites/reset.png),
// the same bytes on every run. The written set must equal the design's "outputs" list, which the build reads
// while configuring. With --preview it also writes preview/preview_2200x1280.png and preview_733x426.png.

#include "Design.h"
#include "Faceplate.h"
#include "JsonWriter.h"
#include "Knobs.h"
#include "LayoutBuilder.h"
#include "Preview.h"
#include "Sprites.h"

#include <iostream>

namespace artgen
{
namespace
{
void writeBytes (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing.getSize() == size
        && std::memcmp (existing.getData(), data, size) == 0)
        return; // unchanged: keep the time stamp, so nothing downstream rebuilds for no reason
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! out.write (data, size))
        throw DesignError ("cannot write " + file.getFullPathName().toStdString());
}

void writePng (const juce::File& file, const juce::Image& img)
{
    juce::MemoryOutputStream mem;
    if (! juce::PNGImageFormat().writeImageToStream (img, mem))
        throw DesignError ("cannot encode " + file.getFullPathName().toStdString());
    writeBytes (file, mem.getData(), mem.getDataSize());
}

struct Wanted
{
    int w = 0, h = 0;
};

// Every sprite path the layout names, with the size it is drawn at.
std::map<juce::String, Wanted> spritesNamedBy (const juce::var& layout)
{
    std::map<juce::String, Wanted> wanted;
    auto want = [&] (const juce::String& path, const juce::var& size) {
        const Wanted w { (int) size[0], (int) size[1] };
        auto [it, fresh] = wanted.emplace (path, w);
        if (! fresh && (it->second.w != w.w || it->second.h != w.h))
            throw DesignError (path.toStdString() + " is used at two sizes");
    };
    for (auto& k : *layout["knobs"].getArray())
        want (k["led_ring"]["on_sprite"].toString(), k["led_ring"]["sprite_size_2x"]);
    for (auto& b : *layout["buttons"].getArray())
        for (auto& p : *b["sprites"].getArray())
            want (p.toString(), b["sprite_size_2x"]);
    for (auto& s : *layout["segments"].getArray())
        for (auto& p : *s["cell_sprites"].getArray())
            want (p.toString(), s["sprite_size_2x"]);
    for (auto& s : *layout["led_strips"].getArray())
        want (s["on_sprite"].toString(), s["sprite_size_2x"]);
    for (auto& col : layout["meter"]["columns"].getDynamicObject()->getProperties())
        for (auto& seg : *col.value["segments"].getArray())
            want (seg["on_sprite"].toString(), layout["meter"]["sprite_size_2x"]);
    want (layout["gr_ticks"]["on_sprite"].toString(), layout["gr_ticks"]["sprite_size_2x"]);
    return wanted;
}

int run (const juce::StringArray& args)
{
    if (args.size() < 2)
    {
        std::cerr << "usage: kelvo-artgen <design.json> <out-dir> [--fonts <dir>] [--preview]\n";
        return 2;
    }
    const juce::File designFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    const int fontsAt = args.indexOf ("--fonts");
    const juce::File fontDir = fontsAt >= 0 && fontsAt + 1 < args.size() ? juce::File::getCurrentWorkingDirectory().getChildFile (args[fontsAt + 1]) : juce::File();
    const bool preview = args.contains ("--preview");

    const auto design = juce::JSON::parse (designFile.loadFileAsString());
    if (design.getDynamicObject() == nullptr)
        throw DesignError (designFile.getFullPathName().toStdString() + " is missing or not a JSON object");

    const auto layout = buildLayout (design);

    // Check the plan against the design's list before rendering anything.
    std::map<juce::String, juce::var> filmstrips;
    for (auto& style : req (design, "knob_styles").getDynamicObject()->getProperties())
        filmstrips[str (style.value, "filmstrip").replace (".png", "_grid16x8.png")] = style.value;
    const auto sprites = spritesNamedBy (layout);
    juce::StringArray planned { "layout.json", "panel_bg.png" };
    for (auto& f : filmstrips)
        planned.add (f.first);
    for (auto& s : sprites)
        planned.add (s.first);
    juce::StringArray listed;
    for (auto& o : list (design, "outputs"))
        listed.add (o.toString());
    juce::StringArray missing, extra;
    for (auto& w : planned)
        if (! listed.contains (w))
            extra.add (w);
    for (auto& l : listed)
        if (! planned.contains (l))
            missing.add (l);
    if (! missing.isEmpty() || ! extra.isEmpty())
        throw DesignError ("the design's \"outputs\" list does not match the files the layout names; not listed: ["
                           + extra.joinIntoString (", ").toStdString() + "], listed but not made: ["
                           + missing.joinIntoString (", ").toStdString() + "]");

    const auto layoutText = writeJson (layout).toStdString();
    writeBytes (outDir.getChildFile ("layout.json"), layoutText.data(), layoutText.size());
    const auto background = renderFaceplate (design, layout);
    writePng (outDir.getChildFile ("panel_bg.png"), background);

    Sprites files;
    for (auto& [path, style] : filmstrips)
        files[path] = renderFilmstrip (design, style);
    for (auto& [path, size] : sprites)
        files[path] = renderSprite (design, req (req (design, "sprites"), path), size.w, size.h);
    for (auto& [path, img] : files)
        writePng (outDir.getChildFile (path), img);

    if (preview)
    {
        const auto full = renderPreview (design, layout, background, files, fontDir);
        writePng (outDir.getChildFile ("preview/preview_2200x1280.png"), full);
        writePng (outDir.getChildFile ("preview/preview_733x426.png"), full.rescaled (733, 426, juce::Graphics::highResamplingQuality));
    }
    return 0;
}
} // namespace
} // namespace artgen

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    try
    {
        return artgen::run (args);
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelvo-artgen: " << e.what() << "\n";
        return 1;
    }
}
