#include "TestSupport.h"
#include <bass/PluginProcessor.h>
#include <toolkit/Toolkit.h>
#include <array>
#include <memory>

using namespace toolkit_test;

// The bass plug-in's embedded layout and artwork, as the art generator builds them.
class BassLayoutTest : public GuiTest
{
protected:
    const dv3d::Layout& layout = dv3d::Layout::get();
    KelvoBassProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    void SetUp() override { ASSERT_TRUE (layout.root.isObject()) << "layout.json is not embedded or does not parse"; }
};

TEST_F (BassLayoutTest, CountsOfStylesAreasAndEntries)
{
    EXPECT_EQ (layout.texts.size(), 67u);
    ASSERT_EQ (layout.liveAreas.size(), 24u);
    // Displays come first: the preset display's glass is the first "display" entry.
    EXPECT_EQ (layout.root["displays"].size(), 19);
    int valueBoxes = 0;
    for (const auto& d : *layout.root["displays"].getArray())
        valueBoxes += d["kind"].toString() == "value_box" ? 1 : 0;
    EXPECT_EQ (valueBoxes, 16);

    for (int k = 1; k <= 17; ++k)
        EXPECT_TRUE (layout.item ("knobs", juce::String::formatted ("K%02d", k)).isObject()) << k;
    EXPECT_EQ (layout.item ("buttons", "B01")["kind"].toString(), "reset");
    EXPECT_EQ (layout.item ("buttons", "B02")["kind"].toString(), "led");

    const std::pair<const char*, juce::StringArray> selectors[] = {
        { "S01", { "CLEAN", "WARM", "CRUNCH", "DIST", "FUZZ" } },
        { "S02", { "SMOOTH", "WARM", "HARD" } },
        { "S03", { "1X", "2X", "4X", "8X" } },
    };
    for (const auto& [id, labels] : selectors)
    {
        juce::StringArray found;
        for (const auto& c : *layout.item ("segments", id)["cells"].getArray())
            found.add (c["label"].toString());
        EXPECT_EQ (found, labels) << id;
    }

    const std::pair<const char*, int> strips[] = { { "L01", 6 }, { "L02", 6 }, { "L03", 12 } };
    for (const auto& [id, count] : strips)
        EXPECT_EQ (layout.item ("led_strips", id)["leds"].size(), count) << id;

    const auto& colours = layout.root["colors_text"];
    EXPECT_EQ (dv3d::colourOf (colours["e_sel"], {}).getARGB(), 0xFFC4A6FFu);
    EXPECT_EQ (dv3d::colourOf (colours["tab"], {}).getARGB(), 0xFF050505u);
}

TEST_F (BassLayoutTest, FaceplatePrintsTheTwentyNineBackgroundTexts)
{
    juce::StringArray printed;
    for (const auto& t : layout.texts)
        if (dv3d::Faceplate::printedByBackground (t, layout))
            printed.add (t.text);

    juce::StringArray expected { ">>", "Dravik", "BASS", "KELVO", "AMP", "FILTER", "EQ  /  BAND COMP",
                                 "DYNAMICS  /  COLOR", "OUTPUT", "GAIN", "TYPE", "AMP MIX", "HI CUT", "LO CUT", "LOW",
                                 "LOW MID", "MID", "FREQ", "FREQ", "TONE", "COMP", "COMP", "ENHANCE", "SATURATE",
                                 "COMPRESS", "SATURATE MODE", "OUTPUT", "LIMIT", "OVERSAMPLING" };
    printed.sort (false);
    expected.sort (false);
    EXPECT_EQ (printed, expected) << printed.joinIntoString (" | ");
}

TEST_F (BassLayoutTest, DisplayAndButtons)
{
    dv3d::Lcd3D display;
    EXPECT_EQ (display.glass, juce::Rectangle<float> (300.0f, 19.0f, 330.0f, 40.0f));
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (299, 18, 332, 42));
    EXPECT_EQ (display.prevStyle.text, "<");
    EXPECT_EQ (display.nextStyle.text, ">");
    EXPECT_TRUE (display.textStyle.text.isNotEmpty()) << "no sample text within 12 units of the display centre";
    EXPECT_TRUE (display.textStyle.font.startsWith ("Chakra"));

    dv3d::Button3D reset ("B01", {});
    EXPECT_EQ (reset.spriteRect, juce::Rectangle<float> (633.0f, 14.0f, 90.0f, 50.0f));
    EXPECT_EQ (reset.getBounds(), juce::Rectangle<int> (633, 14, 90, 50));
    EXPECT_EQ (reset.hitRect, juce::Rectangle<float> (643.0f, 24.0f, 70.0f, 30.0f));
    EXPECT_EQ (reset.labelStyle.text, "RESET");
    EXPECT_NEAR (reset.labelStyle.size, 16.2f, 1e-4f);

    dv3d::Button3D bright ("B02", {});
    EXPECT_EQ (bright.label, "BRIGHT");
    EXPECT_EQ (bright.sprites.size(), 2);
    EXPECT_EQ (bright.hitRect.getWidth(), 75.0f);
    EXPECT_EQ (bright.hitRect.getHeight(), 28.0f);
    EXPECT_EQ (bright.labelStyle.text, "BRIGHT");
}

TEST_F (BassLayoutTest, KnobWorkedGeometry)
{
    dv3d::Knob3D input (state, "input", "K01", false, 240);
    EXPECT_EQ (input.centre, juce::Point<float> (100.0f, 171.0f));
    EXPECT_EQ (input.ledRects.size(), 24u);
    EXPECT_FLOAT_EQ (input.ringRadius, 38.0f);
    EXPECT_EQ (input.valueBox, juce::Rectangle<float> (77.0f, 218.0f, 46.0f, 18.0f));
    EXPECT_EQ (input.canvasBounds, juce::Rectangle<float> (50.0f, 121.0f, 100.0f, 117.0f));
    EXPECT_EQ (input.getBounds(), juce::Rectangle<int> (49, 120, 102, 119));
    EXPECT_EQ (input.slider.getBounds(), juce::Rectangle<int> (9, 9, 84, 84));
    EXPECT_TRUE (input.valueStyle.text.isNotEmpty()) << "no sample value text in K01's value box";

    dv3d::HeroKnob3D hero (state, "compress", "K15");
    EXPECT_EQ (hero.centre, juce::Point<float> (650.0f, 318.0f));
    EXPECT_FLOAT_EQ (hero.ringRadius, 100.0f);
    EXPECT_EQ (hero.grGlass, juce::Rectangle<float> (586.0f, 440.0f, 128.0f, 40.0f));
    EXPECT_EQ (hero.getBounds(), juce::Rectangle<int> (535, 203, 230, 282));
    EXPECT_EQ (hero.slider.getBounds(), juce::Rectangle<int> (11, 11, 208, 208));
    EXPECT_TRUE (hero.heroValueStyle.text.isNotEmpty());
    EXPECT_TRUE (hero.grStyle.text.startsWith ("GR  ")) << hero.grStyle.text;
    EXPECT_EQ (hero.tickAngles.size(), 30u);
    EXPECT_FLOAT_EQ (hero.tickAngles.front(), -135.0f);
    EXPECT_FLOAT_EQ (hero.tickAngles.back(), 135.0f);
    EXPECT_FLOAT_EQ (hero.tickRadius, 84.0f);
    EXPECT_EQ (hero.tickCentre, juce::Point<float> (650.0f, 318.0f));

    // The ticks nearest 12 o'clock: the first one lights at about 0.69 dB.
    float nearest = 1e9f;
    for (const float a : hero.tickAngles)
        nearest = juce::jmin (nearest, std::abs (a));
    EXPECT_NEAR (nearest, 4.655f, 0.01f);
}

TEST_F (BassLayoutTest, EveryPlainKnobHasARingAndAValueBox)
{
    for (int k = 1; k <= 17; ++k)
    {
        if (k == 15)
            continue;
        const auto id = juce::String::formatted ("K%02d", k);
        dv3d::Knob3D knob (state, "input", id, false, 240);
        EXPECT_GE (knob.ledRects.size(), 2u) << id;
        EXPECT_FALSE (knob.valueBox.isEmpty()) << id;
        EXPECT_TRUE (knob.valueStyle.text.isNotEmpty()) << id << ": no sample value within 12 units of the box centre";
        EXPECT_TRUE (knob.frames[0].isValid() && knob.frames[127].isValid()) << id;
        EXPECT_TRUE (knob.ledSprite.isValid()) << id;
    }
}

TEST_F (BassLayoutTest, OversamplingSelectorWorkedGeometry)
{
    dv3d::Segment3D s (state, "oversampling", "S03");
    ASSERT_EQ (s.cells.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.cells[i].hitRect, juce::Rectangle<float> (867.0f + 39.0f * (float) i, 566.0f, 39.0f, 24.0f)) << i;
        EXPECT_EQ (s.cells[i].spriteRect, juce::Rectangle<float> (861.5f + 39.0f * (float) i, 560.5f, 50.0f, 35.0f)) << i;
        EXPECT_EQ (s.cells[i].style.text, s.cells[i].label) << i;
    }
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (860, 559, 170, 38));
    EXPECT_EQ (s.selected, 2);

    // WARM appears in two selectors: each takes the copy nearest to its own cell.
    dv3d::Segment3D amp (state, "ampType", "S01");
    dv3d::Segment3D sat (state, "satMode", "S02");
    EXPECT_NEAR (amp.cells[1].style.x, amp.cells[1].hitRect.getCentreX(), 0.01f);
    EXPECT_NEAR (sat.cells[1].style.x, sat.cells[1].hitRect.getCentreX(), 0.01f);
    EXPECT_FLOAT_EQ (amp.cells[0].style.size, 12.0f);
    EXPECT_FLOAT_EQ (sat.cells[0].style.size, 14.0f);
}

TEST_F (BassLayoutTest, StripsAndMetersWorkedGeometry)
{
    dv3d::LedStrip3D limiter ("L03", 12.0f);
    ASSERT_EQ (limiter.leds.size(), 12u);
    EXPECT_EQ (limiter.leds.front(), juce::Rectangle<float> (948.0f, 514.0f, 16.0f, 16.0f));
    EXPECT_EQ (limiter.leds.back().getPosition(), juce::Point<float> (1005.0f, 514.0f));
    EXPECT_EQ (limiter.getBounds(), juce::Rectangle<int> (947, 513, 75, 18));
    EXPECT_EQ (dv3d::LedStrip3D ("L01", 12.0f).leds.size(), 6u);

    dv3d::Meters3D meters;
    EXPECT_EQ (meters.inColumn.size(), 30u);
    EXPECT_EQ (meters.grColumn.size(), 30u);
    EXPECT_EQ (meters.outColumn.size(), 30u);
    juce::Rectangle<float> segments;
    for (const auto* column : { &meters.inColumn, &meters.grColumn, &meters.outColumn })
        for (const auto& s : *column)
            segments = segments.getUnion (s.rect);
    EXPECT_EQ (segments, juce::Rectangle<float> (898.0f, 121.5f, 93.0f, 240.5f));
    ASSERT_EQ (meters.labels.size(), 3u);
    for (const auto& label : meters.labels)
        EXPECT_FLOAT_EQ (label.y, 369.0f) << label.text;
    EXPECT_EQ (meters.getBounds(), juce::Rectangle<int> (897, 120, 95, 257));
}

TEST_F (BassLayoutTest, EveryNamedFileIsEmbedded)
{
    const auto background = dv3d::imageResource ("panel_bg.png");
    EXPECT_EQ (background.getWidth(), 2200);
    EXPECT_EQ (background.getHeight(), 1280);

    juce::StringArray missing;
    const auto need = [&missing] (const juce::var& path)
    {
        int size = 0;
        if (dv3d::resource (path.toString(), size) == nullptr)
            missing.add (path.toString());
    };
    for (const auto& k : *layout.root["knobs"].getArray())
    {
        const auto grid = dv3d::imageResource (k["filmstrip"].toString().replace (".png", "_grid16x8.png"));
        EXPECT_EQ (grid.getWidth(), 16 * (int) dv3d::element (k["frame_size_2x"], 0)) << k["id"].toString();
        EXPECT_EQ (grid.getHeight(), 8 * (int) dv3d::element (k["frame_size_2x"], 1)) << k["id"].toString();
        need (k["led_ring"]["on_sprite"]);
    }
    for (const auto& b : *layout.root["buttons"].getArray())
        for (const auto& p : *b["sprites"].getArray())
            need (p);
    for (const auto& s : *layout.root["segments"].getArray())
        for (const auto& p : *s["cell_sprites"].getArray())
            need (p);
    for (const auto& s : *layout.root["led_strips"].getArray())
        need (s["on_sprite"]);
    for (const auto* key : { "in", "gr", "out" })
        for (const auto& s : *layout.root["meter"]["columns"][key]["segments"].getArray())
            need (s["on_sprite"]);
    need (layout.root["gr_ticks"]["on_sprite"]);
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString (", ");
}

TEST_F (BassLayoutTest, FontsAreEmbedded)
{
    const auto& fonts = dv3d::Fonts3D::get();
    EXPECT_NE (fonts.roboto.typeface, nullptr);
    EXPECT_NE (fonts.chakra.typeface, nullptr);
    EXPECT_NE (fonts.barlow.typeface, nullptr);
    const auto& skin = dvskin::Fonts::get();
    EXPECT_NE (skin.barlowExtraBold, nullptr);
    EXPECT_NE (skin.barlowSemiBold, nullptr);
    EXPECT_NE (skin.chakraSemiBold, nullptr);
    EXPECT_NE (skin.robotoBold, nullptr);
}

namespace
{
// Every widget of the bass layout on one 1100 x 640 panel, bound to the bass parameters.
struct SnapshotPanel : juce::Component
{
    explicit SnapshotPanel (juce::AudioProcessorValueTreeState& s) : state (s)
    {
        setLookAndFeel (&skin);
        static const std::array<std::pair<const char*, const char*>, 17> knobIds { {
            { "K01", "input" }, { "K02", "ampMix" }, { "K03", "hiCut" }, { "K04", "loCut" }, { "K05", "low" },
            { "K06", "lowMid" }, { "K07", "mid" }, { "K08", "lowFreq" }, { "K09", "lowMidFreq" }, { "K10", "midTone" },
            { "K11", "lowComp" }, { "K12", "lowMidComp" }, { "K13", "enhance" }, { "K14", "saturate" },
            { "K15", "compress" }, { "K16", "output" }, { "K17", "limit" } } };
        addAndMakeVisible (faceplate);
        addAndMakeVisible (display);
        addAndMakeVisible (reset);
        for (const auto& [id, parameter] : knobIds)
        {
            const juce::String p (parameter);
            if (juce::String (id) == "K15")
                continue;
            const bool bipolar = p == "low" || p == "lowMid" || p == "mid" || p == "output";
            knobs.push_back (std::make_unique<dv3d::Knob3D> (state, p, id, bipolar, 240));
            addAndMakeVisible (*knobs.back());
        }
        addAndMakeVisible (hero);
        for (auto* c : std::initializer_list<juce::Component*> { &ampType, &satMode, &oversampling, &bright, &strip1, &strip2,
                                                                 &strip3, &meters })
            addAndMakeVisible (c);
        setSize (1100, 640);
        faceplate.setBounds (getLocalBounds());
    }
    ~SnapshotPanel() override { setLookAndFeel (nullptr); }

    juce::AudioProcessorValueTreeState& state;
    dvskin::SkinLookAndFeel skin;
    dv3d::Faceplate faceplate;
    dv3d::Lcd3D display;
    dv3d::Button3D reset { "B01", {} };
    std::vector<std::unique_ptr<dv3d::Knob3D>> knobs;
    dv3d::HeroKnob3D hero { state, "compress", "K15" };
    dv3d::Segment3D ampType { state, "ampType", "S01" };
    dv3d::Segment3D satMode { state, "satMode", "S02" };
    dv3d::Segment3D oversampling { state, "oversampling", "S03" };
    dv3d::Button3D bright { "B02", {} };
    dv3d::LedStrip3D strip1 { "L01", 12.0f };
    dv3d::LedStrip3D strip2 { "L02", 12.0f };
    dv3d::LedStrip3D strip3 { "L03", 12.0f };
    dv3d::Meters3D meters;
};

juce::File snapshotDir()
{
    juce::File dir (KELVO_TOOLKIT_SNAPSHOTS);
    dir.createDirectory();
    return dir;
}

void save (const juce::Image& img, const juce::String& name)
{
    const auto file = snapshotDir().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (img, out);
}

int distinctColours (const juce::Image& img)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < img.getHeight(); y += 3)
        for (int x = 0; x < img.getWidth(); x += 3)
            colours.insert (img.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}
} // namespace

TEST_F (BassLayoutTest, PanelSnapshotsAtThreeSizes)
{
    SnapshotPanel panel (state);
    panel.display.text = "DEFAULT";
    for (const int width : { 733, 1100, 2200 })
    {
        const float scale = (float) width / 1100.0f;
        const auto img = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
        EXPECT_EQ (img.getWidth(), width);
        EXPECT_GT (distinctColours (img), 200) << width;
        save (img, "bass_panel_" + juce::String (width) + ".png");
    }

    // A live state: values away from their defaults, meters, strips and the hero's reduction lit.
    for (const auto* id : { "input", "low", "output", "lowFreq", "limit" })
        state.getParameter (id)->setValueNotifyingHost (0.8f);
    state.getParameter ("mid")->setValueNotifyingHost (0.2f);
    state.getParameter ("compress")->setValueNotifyingHost (0.6f);
    state.getParameter ("bright")->setValueNotifyingHost (1.0f);
    panel.bright.setToggleState (true, juce::dontSendNotification);
    panel.hero.grDb = 8.0f;
    panel.meters.litIn = 24;
    panel.meters.litGr = 10;
    panel.meters.litOut = 30;
    panel.strip1.lit = 3;
    panel.strip2.lit = 6;
    panel.strip3.lit = 7;
    panel.display.text = "METAL GRIND";
    panel.reset.setState (juce::Button::buttonDown);
    save (panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f), "bass_panel_live_2200.png");
    panel.reset.setState (juce::Button::buttonNormal);
}

TEST_F (BassLayoutTest, TurningAKnobChangesItsPixels)
{
    SnapshotPanel panel (state);
    auto& knob = *panel.knobs.front();
    auto* gain = state.getParameter ("input");

    gain->setValueNotifyingHost (0.0f);
    const auto atMin = panel.createComponentSnapshot (knob.getBounds());
    gain->setValueNotifyingHost (1.0f);
    const auto atMax = panel.createComponentSnapshot (knob.getBounds());

    int changed = 0;
    for (int y = 0; y < atMin.getHeight(); ++y)
        for (int x = 0; x < atMin.getWidth(); ++x)
            changed += atMin.getPixelAt (x, y) != atMax.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, atMin.getWidth() * atMin.getHeight() / 20);
}
