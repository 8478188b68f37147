#include "PanelSupport.h"

namespace panel_test
{
namespace
{
using Bindings = PanelTest;

// An upward drag of 60 pixels moves a plain knob by a quarter of its travel (240 pixels for the whole),
// the hero knob by 60 / 320.
TEST_F (Bindings, EveryKnobDragMovesItsParameter)
{
    auto knobs = plainKnobs (panel());
    knobs.emplace_back (&panel().heroKnob, "compress");

    for (auto& [knob, id] : knobs)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (0.25f);
        const float before = p.getValue();
        dragKnob (*knob, -60.0f);
        const float travel = knob == &panel().heroKnob ? 320.0f : 240.0f;
        // The parameters' steps (0.001 of an amount, 0.1 dB, 1 Hz) bound the error.
        EXPECT_NEAR (p.getValue() - before, 60.0f / travel, 0.006f) << id;
    }
}

TEST_F (Bindings, KnobDragIsOneHostGesture)
{
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int begins = 0, ends = 0;
    } gestures;

    auto& p = param ("input");
    p.addListener (&gestures);
    dragKnob (panel().inputKnob, -30.0f);
    p.removeListener (&gestures);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (Bindings, HostChangesMoveEveryKnob)
{
    auto knobs = plainKnobs (panel());
    knobs.emplace_back (&panel().heroKnob, "compress");

    for (auto& [knob, id] : knobs)
    {
        auto& p = param (id);
        for (float norm : { 0.0f, 0.7f, 1.0f })
        {
            p.setValueNotifyingHost (norm);
            EXPECT_NEAR (knob->slider.getValue(), p.convertFrom0to1 (p.getValue()), 1e-3 * std::abs (p.getNormalisableRange().getRange().getLength()))
                << id << " at " << norm;
            EXPECT_NEAR (knob->slider.valueToProportionOfLength (knob->slider.getValue()), p.getValue(), 1e-3) << id;
        }
    }
}

TEST_F (Bindings, SelectorClicksSetTheirChoiceAndFollowTheHost)
{
    const struct
    {
        dv3d::Segment3D* selector;
        const char* id;
        int cells;
    } rows[] = { { &panel().ampTypeSelector, "ampType", 5 },
                 { &panel().satModeSelector, "satMode", 3 },
                 { &panel().oversamplingSelector, "oversampling", 4 } };

    for (auto& row : rows)
    {
        ASSERT_EQ ((int) row.selector->cells.size(), row.cells) << row.id;
        for (int cell = row.cells - 1; cell >= 0; --cell)
        {
            row.selector->mouseDown (mouseAt (*row.selector, cellCentre (*row.selector, cell),
                                              juce::ModifierKeys::leftButtonModifier));
            EXPECT_EQ ((int) real (row.id), cell) << row.id;
            EXPECT_EQ (row.selector->selected, cell) << row.id;
        }
        for (int value = 0; value < row.cells; ++value)
        {
            setReal (row.id, (float) value);
            EXPECT_EQ (row.selector->selected, value) << row.id;
        }
    }
}

TEST_F (Bindings, SelectorCellLabelsMatchTheChoices)
{
    const juce::StringArray amp { "CLEAN", "WARM", "CRUNCH", "DIST", "FUZZ" };
    const juce::StringArray sat { "SMOOTH", "WARM", "HARD" };
    const juce::StringArray os { "1X", "2X", "4X", "8X" };
    const std::pair<dv3d::Segment3D*, const juce::StringArray*> rows[] = {
        { &panel().ampTypeSelector, &amp }, { &panel().satModeSelector, &sat }, { &panel().oversamplingSelector, &os }
    };
    for (auto& [selector, labels] : rows)
    {
        ASSERT_EQ ((int) selector->cells.size(), labels->size());
        for (int i = 0; i < labels->size(); ++i)
            EXPECT_EQ (selector->cells[(size_t) i].label, (*labels)[i]);
    }
    // Oversampling starts at 4X.
    EXPECT_EQ (panel().oversamplingSelector.selected, 2);
}

// Every control of the panel at its place: the layout id of each place and the parameter its control drives.
TEST_F (Bindings, EveryControlDrivesItsParameterFromItsLayoutPlace)
{
    const std::vector<Binding> bass {
        { "K01", "input" },   { "K02", "ampMix" },     { "K03", "hiCut" },    { "K04", "loCut" },
        { "K05", "low" },     { "K06", "lowMid" },     { "K07", "mid" },      { "K08", "lowFreq" },
        { "K09", "lowMidFreq" }, { "K10", "midTone" }, { "K11", "lowComp" },  { "K12", "lowMidComp" },
        { "K13", "enhance" }, { "K14", "saturate" },   { "K15", "compress" }, { "K16", "output" },
        { "K17", "limit" },   { "S01", "ampType" },    { "S02", "satMode" },  { "S03", "oversampling" },
        { "B02", "bright" },
    };
    expectControlsAtTheirPlaces (panel(), processor.apvts, dv3d::Layout::get(), bass);
}

// Mouse clicks on buttons need a window (see the window tests); here the click is the button's own trigger.
TEST_F (Bindings, BrightButtonTogglesItsParameterAndFollowsTheHost)
{
    auto& b = panel().brightButton;
    EXPECT_TRUE (b.getClickingTogglesState());
    EXPECT_FALSE (b.getToggleState());

    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_FLOAT_EQ (real ("bright"), 1.0f);

    setReal ("bright", 0.0f);
    EXPECT_FALSE (b.getToggleState());
    setReal ("bright", 1.0f);
    EXPECT_TRUE (b.getToggleState());
}
} // namespace
} // namespace panel_test
