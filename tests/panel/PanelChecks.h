#pragma once
#include "toolkit/Toolkit.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Checks of a panel that hold for every KELVO panel, written against the toolkit's widgets only, so that each
// variant's panel tests can run them with its own layout and binding table. Paint checks take the widget's art
// away first (filmstrips, LED and tick sprites), so that only what is drawn on top of the art is left to see.
namespace panel_test
{
// A mouse event on component c at pos (c's coordinates), pressed at downPos.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                          std::optional<juce::Point<float>> downPos = {}, bool dragged = false);

// Drags a knob's slider vertically by dy pixels (negative is up) as one press, drag and release.
void dragKnob (dv3d::Knob3D& knob, float dy);

// A selector cell's centre in the selector's own coordinates.
juce::Point<float> cellCentre (const dv3d::Segment3D& selector, int cell);

// A control of a panel, named by its layout id ("K08", "S01", "B02": knobs, segments, buttons), and the
// parameter it must drive.
struct Binding
{
    const char* layoutId;
    const char* parameterId;
};

// For every row: exactly one control of the panel sits where the layout puts that id; a host change of the
// row's parameter moves that control and no other; working that control (drag, cell press, click) changes that
// parameter and no other. Every bound control of the panel must have a row.
void expectControlsAtTheirPlaces (juce::Component& panel, juce::AudioProcessorValueTreeState& state,
                                  const dv3d::Layout& layout, const std::vector<Binding>& bindings);

// Each strip shows its own source: fed alone, a source lights only its strip, with the count for its value;
// fed together with values that light different counts, each strip shows its own. refresh is the panel's tick.
void expectStripsFollowTheirSources (const std::function<void()>& refresh,
                                     const std::vector<std::atomic<float>*>& sources,
                                     const std::vector<dv3d::LedStrip3D*>& strips);

// Every knob with a value box prints its value there, and the print changes with the value.
void expectValueTextsDrawn (const std::vector<dv3d::Knob3D*>& knobs);

// The hero knob prints its value in the upper half of its glass and the GR line in the lower half; each
// changes with what it shows.
void expectHeroReadoutDrawn (dv3d::HeroKnob3D& hero);

// Every lit gain-reduction tick lies along its radius (turned to its angle), not upright.
void expectTicksAlongTheirRadius (dv3d::HeroKnob3D& hero);

// The IN, GR and OUT labels are printed under the columns, also with every segment dark.
void expectMeterLabelsDrawn (dv3d::Meters3D& meters);

// The selected cell's label is printed in the layout's "e_sel" colour, the others in "dimtxt", for every
// selection.
void expectCellLabelColours (dv3d::Segment3D& selector, const dv3d::Layout& layout);

// The component painted alone at canvas scale, in its own coordinates.
juce::Image paintAlone (juce::Component& c);
} // namespace panel_test
