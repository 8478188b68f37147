/*
 * Supplies what the toolkit tests share: a processor with a few parameters, synthetic mouse
 * events, image helpers and one parsed layout. A typical drawing check renders a component with
 * snapshot and passes the image to countPixelsNot or allPixelsClear, while layout checks go
 * through fixture, which parses fixtureJson on first use and then hands out the same object. Test
 * expectations are tied to the parameter defaults and to the order and coordinates in the JSON, so
 * a change to either reaches into other tests.
 */
#include "TestSupport.h"

namespace toolkit_test
{
namespace
{
// Gives one parameter of each kind: linear float, skewed float, choice and bool. The IDs are the
// keys by which the parameters are found in the state tree, so renaming one breaks lookups by that
// name.
juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout layout;
    // With a linear range from 0 to 1, the plain value and the normalised value are the same
    // number, 0.25 by default.
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "gain", 1 }, "Gain",
                                                       NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    // An interval of 0 means no snapping. The skew of 0.3 gives the low end more travel: a
    // normalised 0.5 maps to 20 + 19980 * 0.5^(1 / 0.3), about 2002, and the default of 1000 sits
    // near 0.405 instead of 0.049. Code that mixes up plain and normalised values therefore shows
    // up here. The lambda ignores its second argument, the maximum text length.
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "freq", 1 }, "Freq",
                                                       NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f), 1000.0f,
                                                       AudioParameterFloatAttributes().withStringFromValueFunction (
                                                           [] (float v, int) { return String (v, 0) + " Hz"; })));
    // The default is an index, so 2 selects "4X", which is 2 / 3 when normalised. The four choices
    // match the cell labels of segment S03 in the fixture, in the same order.
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { "mode", 1 }, "Mode",
                                                        StringArray { "1X", "2X", "4X", "8X" }, 2));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "flag", 1 }, "Flag", false));
    // The layout owns its parameters through unique pointers, so it can be moved but not copied;
    // it goes straight from here into the state tree's constructor.
    return layout;
}
} // namespace

// The base class is built first, which the state tree relies on, since it adds its parameters to
// the processor passed as *this. The null argument means that there is no undo manager, so
// parameter changes are not recorded for undo.
TestProcessor::TestProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo())),
      apvts (*this, nullptr, "ToolkitTest", testLayout())
{
}

// Builds an event that a test can hand directly to a component's mouse methods, without a real
// pointer. Both positions are in the component's own coordinates: pos (10, 30) with downPos (10,
// 50) reads as a drag of 20 upwards. The event keeps a pointer to the component, which must
// outlive it.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                          juce::Point<float> downPos, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // A negative x marks the press point as not given, and the event then has no drag distance.
    // Only x is tested, so a press point left of the component can't be expressed, while a
    // negative y is kept.
    if (downPos.x < 0.0f)
        downPos = pos;
    // The component is both the receiver and the originator. The event time and the press time are
    // the same instant, so the press has no duration, and the click count is 1. The drag flag is
    // passed on as given and isn't worked out from the distance.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos, now, 1, dragged);
}

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    // Skipping the initial clear leaves the pixels undefined, which is fine only because the next
    // line overwrites the whole image. That fill replaces pixels instead of blending, so a
    // translucent colour keeps its alpha.
    juce::Image img (juce::Image::ARGB, w, h, false);
    img.clear (img.getBounds(), colour);
    return img;
}

// Paints the component and its children at one pixel per unit, so image coordinates equal
// component coordinates. A component that isn't opaque starts from transparent pixels, which is
// why untouched areas can be tested for zero alpha. Give the component a size first: an empty one
// yields a null image.
juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// The comparison is exact and includes alpha, so an antialiased edge or a difference of one level
// counts. An image without pixels gives 0, the same answer as a uniform one.
int countPixelsNot (const juce::Image& img, juce::Colour background)
{
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y) != background)
                ++n;
    return n;
}

// Looks at alpha alone and stops at the first pixel that has any. The right and bottom edges are
// excluded, as usual for rectangles, and an empty area counts as clear. Positions outside the
// image read as transparent in JUCE, so an area that misses the image also passes. An image
// without an alpha channel reads as opaque.
bool allPixelsClear (const juce::Image& img, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (img.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Parsed once, on the first call, and shared from then on, so the reference stays valid for the
// rest of the run. It is const because a change made by one test would leak into the next.
const dv3d::Layout& fixture()
{
    static const auto layout = dv3d::Layout::fromText (fixtureJson);
    return layout;
}

// Keys ending in _1x are in canvas units and those in _2x are doubled: K01's frame starts at 150
// and is 100 wide, so its middle is 200 / 2 = 100, its centre. Tests read texts by index (2 and
// 25) and expect 29 of them, so insertions shift results. Some entries exist for edge cases: the
// EDGE_ texts lie on the borders of the display spanning 300 to 630 and 19 to 59, NOCOLOR has just
// a text and a position, "2X" occurs twice, and K02 and L02 have no LEDs.
const char* fixtureJson = R"JSON({
  "canvas_logical": [1100, 640],
  "colors_text": { "ink": "#F5EFE4", "tab": "#050505", "e_white": "#F4F1EA", "e_amber": "#FFA21E",
                   "e_sel": "#C4A6FF", "dimtxt": "#8C8A86" },
  "displays": [
    { "kind": "value_box", "center_1x": [100, 150], "glass_size_1x": [46, 18] },
    { "kind": "display", "center_1x": [465, 39], "glass_size_1x": [330, 40] },
    { "kind": "display", "center_1x": [650, 460], "glass_size_1x": [128, 40] },
    { "kind": "display", "center_1x": [653, 470], "glass_size_1x": [100, 40] },
    { "kind": "display", "center_1x": [650, 200], "glass_size_1x": [128, 40] },
    { "kind": "display", "center_1x": [651, 520], "glass_size_1x": [128, 40] }
  ],
  "knobs": [
    { "id": "K01", "center_1x": [100, 100], "filmstrip": "knobs/small.png", "frame_size_2x": [100, 100],
      "draw_tl_2x": [150, 150],
      "led_ring": { "radius_1x": 38, "on_sprite": "sprites/led.png", "sprite_size_2x": [24, 24],
                    "leds": [ { "draw_tl_2x": [120, 180] }, { "draw_tl_2x": [140, 120] }, { "draw_tl_2x": [188, 100] },
                              { "draw_tl_2x": [236, 120] }, { "draw_tl_2x": [256, 180] } ] },
      "value_box": { "center_1x": [100, 150], "w_1x": 46, "h_1x": 18 } },
    { "id": "K02", "center_1x": [300, 100], "filmstrip": "knobs/small.png", "frame_size_2x": [100, 100],
      "draw_tl_2x": [551, 151],
      "led_ring": { "radius_1x": 30, "on_sprite": "sprites/led.png", "sprite_size_2x": [24, 24], "leds": [] },
      "value_box": null },
    { "id": "K15", "center_1x": [650, 318], "filmstrip": "knobs/hero.png", "frame_size_2x": [360, 360],
      "draw_tl_2x": [1120, 456],
      "led_ring": { "radius_1x": 100, "on_sprite": "sprites/led.png", "sprite_size_2x": [24, 24],
                    "leds": [ { "draw_tl_2x": [1100, 800] }, { "draw_tl_2x": [1288, 420] }, { "draw_tl_2x": [1476, 800] } ] },
      "value_box": null }
  ],
  "gr_ticks": { "center_1x": [650, 318], "radius_1x": 84, "on_sprite": "sprites/gr_tick_on.png",
                "sprite_size_2x": [8, 20], "angles": [-135, -4.655, 4.655, 135] },
  "buttons": [
    { "id": "B01", "kind": "reset", "label": "RESET", "sprites": ["sprites/reset.png"],
      "sprite_size_2x": [180, 100], "draw_tl_2x": [1266, 28], "center_1x": [678, 39], "size_1x": [70, 30],
      "label_center_1x": [678, 39] },
    { "id": "B02", "kind": "tab", "label": "KICK", "sprites": ["sprites/tab_off.png", "sprites/tab_on.png"],
      "sprite_size_2x": [161, 101], "draw_tl_2x": [1401, 29], "center_1x": [740, 39], "size_1x": [60, 30],
      "label_center_1x": [740, 39] },
    { "id": "B03", "kind": "led", "label": "BRIGHT", "sprites": ["sprites/btn_one.png"],
      "sprite_size_2x": [190, 96], "draw_tl_2x": [1605, 30], "center_1x": [850, 39], "size_1x": [75, 28],
      "label_center_1x": [850, 39] }
  ],
  "segments": [
    { "id": "S03", "center_1x": [945, 578], "size_1x": [156, 24],
      "cell_sprites": ["sprites/seg_off.png", "sprites/seg_on.png"], "sprite_size_2x": [100, 70],
      "cells": [ { "label": "1X", "center_1x": [886.5, 578], "draw_tl_2x": [1723, 1121] },
                 { "label": "2X", "center_1x": [925.5, 578], "draw_tl_2x": [1801, 1121] },
                 { "label": "4X", "center_1x": [964.5, 578], "draw_tl_2x": [1879, 1121] },
                 { "label": "8X", "center_1x": [1003.5, 578], "draw_tl_2x": [1957, 1121] } ] },
    { "id": "S02", "center_1x": [400, 300], "size_1x": [30, 20],
      "cell_sprites": ["sprites/seg_off.png"], "sprite_size_2x": [30, 40],
      "cells": [ { "label": "A", "center_1x": [400, 300], "draw_tl_2x": [785, 580] },
                 { "label": "B", "center_1x": [410, 300], "draw_tl_2x": [805, 580] } ] }
  ],
  "led_strips": [
    { "id": "L01", "on_sprite": "sprites/strip_on_yellow.png", "sprite_size_2x": [32, 32],
      "leds": [ { "draw_tl_2x": [1896, 1028] }, { "draw_tl_2x": [1934, 1028] }, { "draw_tl_2x": [1972, 1028] } ] },
    { "id": "L02", "on_sprite": "sprites/strip_on_yellow.png", "sprite_size_2x": [32, 32], "leds": [] }
  ],
  "meter": { "sprite_size_2x": [64, 40], "columns": {
    "in":  { "segments": [ { "draw_tl_2x": [1796, 684], "on_sprite": "sprites/meter_on_green.png" },
                           { "draw_tl_2x": [1796, 644], "on_sprite": "sprites/meter_on_green.png" },
                           { "draw_tl_2x": [1796, 604], "on_sprite": "sprites/meter_on_yellow.png" } ] },
    "gr":  { "segments": [ { "draw_tl_2x": [1858, 684], "on_sprite": "sprites/meter_on_yellow.png" },
                           { "draw_tl_2x": [1858, 644], "on_sprite": "sprites/meter_on_yellow.png" },
                           { "draw_tl_2x": [1858, 604], "on_sprite": "sprites/meter_on_yellow.png" } ] },
    "out": { "segments": [ { "draw_tl_2x": [1918, 684], "on_sprite": "sprites/meter_on_green.png" },
                           { "draw_tl_2x": [1918, 644], "on_sprite": "sprites/meter_on_yellow.png" },
                           { "draw_tl_2x": [1918, 604], "on_sprite": "sprites/meter_on_red.png" } ] } } },
  "texts": [
    { "text": ">>", "x": 30, "y": 39, "font": "BarlowCondensed-ExtraBold.ttf", "size_px_1x": 42, "align": "CENTER", "tracking": 0.8, "color": "#F5EFE4" },
    { "text": "Dravik", "x": 60, "y": 39, "font": "BarlowCondensed-ExtraBold.ttf", "size_px_1x": 36, "align": "LEFT", "tracking": 1.02, "color": "#F5EFE4" },
    { "text": "DEFAULT", "x": 465, "y": 39, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 17, "align": "CENTER", "tracking": 1.25, "color": "#F4F1EA" },
    { "text": "<", "x": 315, "y": 39, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 15, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": ">", "x": 615, "y": 39, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 15, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "RESET", "x": 678, "y": 39.5, "font": "BarlowCondensed-ExtraBold.ttf", "size_px_1x": 13.5, "align": "CENTER", "tracking": 1.2, "color": "#F5EFE4" },
    { "text": "KICK", "x": 740, "y": 39, "font": "BarlowCondensed-ExtraBold.ttf", "size_px_1x": 13, "align": "CENTER", "tracking": 1.2, "color": "#F5EFE4" },
    { "text": "0.0 dB", "x": 100, "y": 150, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 16.5, "align": "CENTER", "tracking": 1.05, "color": "#F4F1EA" },
    { "text": "1X", "x": 886.5, "y": 578, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 14, "align": "CENTER", "tracking": 1.05, "color": "#8C8A86" },
    { "text": "2X", "x": 925.5, "y": 578, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 14, "align": "CENTER", "tracking": 1.05, "color": "#8C8A86" },
    { "text": "4X", "x": 964.5, "y": 578, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 14, "align": "CENTER", "tracking": 1.05, "color": "#C4A6FF" },
    { "text": "8X", "x": 1003.5, "y": 578, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 14, "align": "CENTER", "tracking": 1.05, "color": "#8C8A86" },
    { "text": "2X", "x": 100, "y": 600, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 20, "align": "CENTER", "tracking": 1.06, "color": "#F5EFE4" },
    { "text": "50%", "x": 651, "y": 512, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 19, "align": "CENTER", "tracking": 1.0, "color": "#F4F1EA" },
    { "text": "GR  -6.0 dB", "x": 651, "y": 530, "font": "ChakraPetch-SemiBold.ttf", "size_px_1x": 11.5, "align": "CENTER", "tracking": 1.08, "color": "#FFA21E" },
    { "text": "IN", "x": 914, "y": 369, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "GR", "x": 945, "y": 369, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "OUT", "x": 975, "y": 369, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "IN", "x": 914, "y": 392, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "IN ", "x": 914, "y": 369, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "GR", "x": 945, "y": 360, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 8.5, "align": "CENTER", "tracking": 1.0, "color": "#8C8A86" },
    { "text": "EDGE_R", "x": 630, "y": 30, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "align": "CENTER", "tracking": 1.0, "color": "#F5EFE4" },
    { "text": "EDGE_B", "x": 400, "y": 59, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "align": "CENTER", "tracking": 1.0, "color": "#F5EFE4" },
    { "text": "EDGE_L", "x": 300, "y": 30, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "align": "CENTER", "tracking": 1.0, "color": "#F5EFE4" },
    { "text": "EDGE_T", "x": 400, "y": 19, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "align": "CENTER", "tracking": 1.0, "color": "#F5EFE4" },
    { "text": "NOCOLOR", "x": 50, "y": 500 },
    { "text": "TIE_A", "x": 200, "y": 620, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "tracking": 1.0, "color": "#111111" },
    { "text": "TIE_B", "x": 210, "y": 620, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "tracking": 1.0, "color": "#222222" },
    { "text": "TWELVE", "x": 500, "y": 600, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 10, "tracking": 1.0, "color": "#333333" }
  ]
})JSON";
} // namespace toolkit_test
