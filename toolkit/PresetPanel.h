#pragma once
#include "Faceplate.h"
#include "Knob3D.h"
#include "Meters3D.h"
#include "Skin.h"
#include <array>
#include <atomic>
#include <functional>

namespace dvskin
{
// The refresh ballistics of the panels' meters. Levels are dB of full scale, reductions positive dB.
namespace ballistics
{
// dB of a linear magnitude, floored at -100 (also for zero, negative and NaN magnitudes).
float levelDb (float linear);

// How many of a column's segments light for a fraction (0..1) of its span: every segment i with
// i / (segments - 1) <= fraction, none at all for a fraction of 0.001 or less.
int litSegments (int segments, float fraction);

// How many LEDs of a strip light for a held reduction: the share of full scale, nearest count, halves to even.
int litLeds (float heldDb, float fullScaleDb, int leds);
} // namespace ballistics

// The processor's meter atomics a panel shows: raised by the render thread, taken (exchanged with 0) here.
struct MeterTaps
{
    std::atomic<float>& inputPeak;       // linear
    std::atomic<float>& outputPeakLeft;  // linear
    std::atomic<float>& outputPeakRight; // linear
    std::atomic<float>& compReduction;   // dB, shown by the GR column and the hero knob
    std::array<std::atomic<float>*, 3> strips; // dB, one per LED strip, L01 first
};

// The widgets the meter refresh writes; the strips in the order of MeterTaps::strips.
struct MeterWidgets
{
    dv3d::Meters3D& meters;
    dv3d::HeroKnob3D& heroKnob;
    std::array<dv3d::LedStrip3D*, 3> strips;
};

// The values a panel's meters show between ticks, with their ballistics: levels rise at once and fall by
// 1.2 dB per tick; reductions rise at once and decay by the factor 0.82 per tick. Levels span -48..0 dB,
// the GR column 0..20 dB, each strip 0 to its full scale.
struct HeldMeters
{
    float heldInputDb = -100.0f;
    float heldOutputDb = -100.0f;
    float heldReductionDb = 0.0f;
    std::array<float, 3> heldStripDb {};

    // One tick: takes every meter value, updates the held values and writes the widgets, repainting only
    // those whose shown state changed (the hero readout only when it moves by more than 0.05 dB).
    void refresh (const MeterTaps& taps, const MeterWidgets& widgets);
};

// A panel's factory presets as its display and RESET button use them.
struct PresetSource
{
    juce::StringArray names;        // in stored case, index = preset number
    std::function<int()> current;   // the processor's current preset; may lie outside the list
    std::function<void (int)> load; // loads a preset through the processor
};

// The factory presets of a processor that keeps its current preset in `currentPreset` and loads one with
// `loadPreset (index)`; table: the processor's presets, each with a `name`.
template <typename Processor, typename Table>
PresetSource factoryPresets (Processor& processor, const Table& table)
{
    juce::StringArray names;
    for (const auto& preset : table)
        names.add (preset.name);
    return { names, [&processor] { return processor.currentPreset; },
             [&processor] (int index) { processor.loadPreset (index); } };
}

// The preset actions of a panel's display (previous, next, menu) and RESET button. Each loads through the
// source and then calls refresh, so the display changes before the next timer tick. Owned by the panel it
// serves: the menu's result handler reaches it only while that panel still exists.
class PresetActions
{
public:
    PresetActions (juce::Component& panel, PresetSource source, std::function<void()> refresh);

    int count() const { return source.names.size(); }

    // The current preset's name in upper case (the index clamped to the list); empty without presets.
    juce::String displayText() const;
    // Puts displayText() on the display, repainting it only when the text changed.
    void showName (dv3d::Lcd3D& display) const;

    void previous();
    void next();
    void reload();

    // Every preset by its stored name, result id = index + 1, the current one ticked.
    juce::PopupMenu menu() const;
    // Shows menu() asynchronously at target, at least as wide as it, in the skin's look; the result goes to
    // menuHandler(). The menu may outlive the panel (a host can close the window while it is open), so it
    // draws with a skin of its own that lives as long as the menu rather than the panel's.
    void showMenu (juce::Component& target);
    // Loads preset result - 1 and refreshes, unless the panel is gone or result < 1 (dismissed).
    std::function<void (int)> menuHandler();

private:
    juce::Component& panel;
    PresetSource source;
    std::function<void()> refresh;
};
} // namespace dvskin
