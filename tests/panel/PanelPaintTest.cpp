// What the bass panel's widgets print and draw over their art: the knobs' values, the hero readout and its
// ticks, the meter labels and the selectors' label colours.
#include "PanelSupport.h"

namespace panel_test
{
namespace
{
using Paint = PanelTest;

TEST_F (Paint, EveryKnobPrintsItsValue)
{
    std::vector<dv3d::Knob3D*> knobs;
    for (auto& [knob, id] : plainKnobs (panel()))
    {
        EXPECT_FALSE (knob->valueBox.isEmpty()) << id << " has no value box";
        knobs.push_back (knob);
    }
    expectValueTextsDrawn (knobs);
}

TEST_F (Paint, HeroPrintsValueAndReductionAndTurnsItsTicks)
{
    expectHeroReadoutDrawn (panel().heroKnob);
    expectTicksAlongTheirRadius (panel().heroKnob);
}

TEST_F (Paint, MeterLabelsArePrintedUnderDarkColumns)
{
    expectMeterLabelsDrawn (panel().meters);
}

TEST_F (Paint, SelectedCellLabelsStandOut)
{
    for (auto* selector : { &panel().ampTypeSelector, &panel().satModeSelector, &panel().oversamplingSelector })
        expectCellLabelColours (*selector, dv3d::Layout::get());
}
} // namespace
} // namespace panel_test
