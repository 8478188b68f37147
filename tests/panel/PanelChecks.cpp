#include "PanelChecks.h"
#include "toolkit/PresetPanel.h"
#include <cmath>
#include <cstdlib>

namespace panel_test
{
namespace
{
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A control as the binding check sees it: where it sits on the canvas, what it shows and how a user works it.
struct Control
{
    juce::Component* component = nullptr;
    juce::Point<float> place;
    std::function<float()> shown;                                   // the shown value, normalised
    std::function<void()> operate;                                  // a user's change of it
};

juce::Point<float> segmentCentre (const dv3d::Segment3D& s)
{
    juce::Rectangle<float> row;
    for (const auto& cell : s.cells)
        row = row.isEmpty() ? cell.hitRect : row.getUnion (cell.hitRect);
    return row.getCentre();
}

// Every control of the panel that is bound to a parameter: knobs, selectors and toggle buttons.
std::vector<Control> boundControls (juce::Component& panel)
{
    std::vector<Control> controls;
    for (auto* child : panel.getChildren())
    {
        if (auto* knob = dynamic_cast<dv3d::Knob3D*> (child); knob != nullptr && knob->attachment != nullptr)
        {
            controls.push_back ({ knob, knob->centre,
                                  [knob] { return (float) knob->slider.valueToProportionOfLength (knob->slider.getValue()); },
                                  [knob] { dragKnob (*knob, -60.0f); } });
        }
        else if (auto* selector = dynamic_cast<dv3d::Segment3D*> (child);
                 selector != nullptr && selector->attachment != nullptr)
        {
            controls.push_back ({ selector, segmentCentre (*selector),
                                  [selector] { return (float) selector->selected; },
                                  [selector] {
                                      const int cell = selector->selected == 0 ? 1 : 0;
                                      selector->mouseDown (mouseAt (*selector, cellCentre (*selector, cell),
                                                                    juce::ModifierKeys::leftButtonModifier));
                                  } });
        }
        else if (auto* button = dynamic_cast<dv3d::Button3D*> (child);
                 button != nullptr && button->getClickingTogglesState())
        {
            controls.push_back ({ button, button->hitRect.getCentre(),
                                  [button] { return button->getToggleState() ? 1.0f : 0.0f; },
                                  [button] {
                                      button->triggerClick();
                                      pump (50);
                                  } });
        }
    }
    return controls;
}

juce::Point<float> layoutPlace (const dv3d::Layout& layout, const juce::String& id)
{
    const char* section = id.startsWith ("K") ? "knobs" : id.startsWith ("S") ? "segments" : "buttons";
    return dv3d::pointOf (layout.item (section, id)["center_1x"]);
}

std::vector<float> shownValues (const std::vector<Control>& controls)
{
    std::vector<float> values;
    for (const auto& c : controls)
        values.push_back (c.shown());
    return values;
}

std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// A canvas rectangle in c's own pixels (c painted alone at scale 1), clipped to c.
juce::Rectangle<int> localArea (const juce::Component& c, juce::Rectangle<float> canvas)
{
    return (canvas - c.getPosition().toFloat()).getSmallestIntegerContainer().getIntersection (c.getLocalBounds());
}

bool anyInk (const juce::Image& img, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

void removeKnobArt (dv3d::Knob3D& knob)
{
    for (auto& frame : knob.frames)
        frame = {};
    knob.ledSprite = {};
}

juce::String where (juce::Point<float> p) { return "at (" + p.toString() + ")"; }
} // namespace

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                          std::optional<juce::Point<float>> downPos, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos.value_or (pos), now, 1,
                             dragged);
}

void dragKnob (dv3d::Knob3D& knob, float dy)
{
    auto& s = knob.slider;
    const auto start = s.getLocalBounds().getCentre().toFloat();
    const auto end = start.translated (0.0f, dy);
    s.mouseDown (mouseAt (s, start, juce::ModifierKeys::leftButtonModifier));
    s.mouseDrag (mouseAt (s, end, juce::ModifierKeys::leftButtonModifier, start, true));
    s.mouseUp (mouseAt (s, end, {}, start, true));
}

juce::Point<float> cellCentre (const dv3d::Segment3D& selector, int cell)
{
    return selector.cells[(size_t) cell].hitRect.getCentre() - selector.getPosition().toFloat();
}

void expectControlsAtTheirPlaces (juce::Component& panel, juce::AudioProcessorValueTreeState& state,
                                  const dv3d::Layout& layout, const std::vector<Binding>& bindings)
{
    const auto controls = boundControls (panel);
    EXPECT_EQ (controls.size(), bindings.size()) << "bound controls on the panel";

    for (const auto& row : bindings)
    {
        SCOPED_TRACE (juce::String (row.layoutId) + " -> " + row.parameterId);
        auto* parameter = state.getParameter (row.parameterId);
        ASSERT_NE (parameter, nullptr);

        const auto place = layoutPlace (layout, row.layoutId);
        std::vector<size_t> found;
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i].place.getDistanceFrom (place) < 0.5f)
                found.push_back (i);
        ASSERT_EQ (found.size(), 1u) << "controls " << where (place);
        const auto& control = controls[found.front()];

        // Host to control: the parameter moves this control and no other.
        const float original = parameter->getValue();
        const auto before = shownValues (controls);
        const float target = original < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (target);
        const auto after = shownValues (controls);
        const float expected = dynamic_cast<dv3d::Segment3D*> (control.component) != nullptr
                                   ? std::round (parameter->convertFrom0to1 (target))
                                   : target;
        EXPECT_NEAR (after[found.front()], expected, 1.0e-3f) << "the control " << where (place);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (i == found.front())
                continue;
            EXPECT_EQ (after[i], before[i]) << "a host change of " << row.parameterId << " moved the control "
                                            << where (controls[i].place);
        }
        parameter->setValueNotifyingHost (original);

        // Control to host: working this control changes this parameter and no other.
        parameter->setValueNotifyingHost (0.25f);
        const auto unworked = parameterValues (state.processor);
        control.operate();
        const auto worked = parameterValues (state.processor);
        const auto index = (size_t) parameter->getParameterIndex();
        EXPECT_NE (worked[index], unworked[index]) << "working the control " << where (place) << " changed nothing";
        for (size_t i = 0; i < worked.size(); ++i)
        {
            if (i == index)
                continue;
            EXPECT_EQ (worked[i], unworked[i]) << "working the control " << where (place) << " changed "
                                               << state.processor.getParameters()[(int) i]->getName (32);
        }
        parameter->setValueNotifyingHost (original);
    }
}

void expectStripsFollowTheirSources (const std::function<void()>& refresh,
                                     const std::vector<std::atomic<float>*>& sources,
                                     const std::vector<dv3d::LedStrip3D*>& strips)
{
    ASSERT_EQ (sources.size(), strips.size());
    const auto n = strips.size();
    // Values that light a different share of each strip: 1 / (n + 1), 2 / (n + 1), ... of its full scale.
    const auto valueFor = [&] (size_t k) { return strips[k]->fullScaleDb * (float) (k + 1) / (float) (n + 1); };
    const auto countFor = [&] (size_t k) {
        return dvskin::ballistics::litLeds (valueFor (k), strips[k]->fullScaleDb, (int) strips[k]->leds.size());
    };
    const auto drain = [&] {
        for (int tick = 0; tick < 60; ++tick)
            refresh();
        for (auto* strip : strips)
            ASSERT_EQ (strip->lit, 0);
    };

    drain();
    for (size_t k = 0; k < n; ++k)
    {
        ASSERT_GT (countFor (k), 0);
        sources[k]->store (valueFor (k));
        refresh();
        for (size_t j = 0; j < n; ++j)
            EXPECT_EQ (strips[j]->lit, j == k ? countFor (k) : 0) << "strip " << j << " with only source " << k;
        drain();
    }

    for (size_t k = 0; k < n; ++k)
        sources[k]->store (valueFor (k));
    refresh();
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ (strips[k]->lit, countFor (k)) << "strip " << k << " with every source";
}

void expectValueTextsDrawn (const std::vector<dv3d::Knob3D*>& knobs)
{
    for (auto* knob : knobs)
    {
        if (knob->valueBox.isEmpty())
            continue;
        SCOPED_TRACE ("knob " + where (knob->centre));
        removeKnobArt (*knob);
        const auto area = localArea (*knob, knob->valueBox);
        knob->slider.setValue (knob->slider.getMinimum());
        const auto low = paintAlone (*knob);
        knob->slider.setValue (knob->slider.getMaximum());
        const auto high = paintAlone (*knob);
        EXPECT_TRUE (anyInk (low, area)) << "no value text";
        EXPECT_TRUE (anyInk (high, area)) << "no value text";
        EXPECT_FALSE (samePixels (low, high, area)) << "the value text does not follow the value";
    }
}

void expectHeroReadoutDrawn (dv3d::HeroKnob3D& hero)
{
    removeKnobArt (hero);
    hero.tickSprite = {};
    ASSERT_FALSE (hero.grGlass.isEmpty());
    const auto upper = localArea (hero, hero.grGlass.withHeight (hero.grGlass.getHeight() / 2.0f));
    const auto lower = localArea (hero, hero.grGlass.withTrimmedTop (hero.grGlass.getHeight() / 2.0f));

    hero.slider.setValue (hero.slider.getMinimum());
    hero.grDb = 0.0f;
    const auto start = paintAlone (hero);
    hero.grDb = 6.0f;
    const auto reduced = paintAlone (hero);
    hero.slider.setValue (hero.slider.getMaximum());
    const auto turned = paintAlone (hero);

    EXPECT_TRUE (anyInk (start, upper)) << "no value line";
    EXPECT_TRUE (anyInk (start, lower)) << "no GR line";
    EXPECT_FALSE (samePixels (start, reduced, lower)) << "the GR line does not follow the reduction";
    EXPECT_FALSE (samePixels (reduced, turned, upper)) << "the value line does not follow the value";
}

void expectTicksAlongTheirRadius (dv3d::HeroKnob3D& hero)
{
    removeKnobArt (hero);
    const juce::Colour ink (0xFF00FF00);
    juce::Image solid (juce::Image::ARGB, (int) hero.tickSpriteSize.x, (int) hero.tickSpriteSize.y, false);
    solid.clear (solid.getBounds(), ink);
    hero.tickSprite = solid;
    hero.grDb = 20.0f;
    const auto img = paintAlone (hero);

    // In canvas units a tick is half its 2x sprite: half-length and half-width are a quarter of the sprite's.
    const float halfLength = hero.tickSpriteSize.y / 4.0f, halfWidth = hero.tickSpriteSize.x / 4.0f;
    const auto inkAt = [&] (juce::Point<float> canvas) {
        const auto p = (canvas - hero.getPosition().toFloat()).roundToInt();
        return img.getPixelAt (p.x, p.y);
    };

    int checked = 0;
    for (float angle : hero.tickAngles)
    {
        if (! dv3d::HeroKnob3D::tickLit (angle, hero.grDb))
            continue;
        SCOPED_TRACE ("tick at " + juce::String (angle) + " degrees");
        const float rad = angle * juce::MathConstants<float>::pi / 180.0f;
        const juce::Point<float> radial { std::sin (rad), -std::cos (rad) }, across { std::cos (rad), std::sin (rad) };
        const auto centre = hero.tickCentre + radial * hero.tickRadius;
        for (float side : { -1.0f, 1.0f })
        {
            const auto along = inkAt (centre + radial * (side * (halfLength - 1.5f)));
            EXPECT_TRUE (along.getAlpha() > 200 && along.getGreen() > 200) << "no tick along the radius";
            EXPECT_LT (inkAt (centre + across * (side * (halfWidth + 2.0f))).getAlpha(), 30) << "tick beside the radius";
        }
        ++checked;
    }
    EXPECT_GT (checked, 10);
}

void expectMeterLabelsDrawn (dv3d::Meters3D& meters)
{
    ASSERT_EQ (meters.labels.size(), 3u);
    EXPECT_EQ (meters.labels[0].text, "IN");
    EXPECT_EQ (meters.labels[1].text, "GR");
    EXPECT_EQ (meters.labels[2].text, "OUT");

    meters.litIn = meters.litGr = meters.litOut = 0;
    const auto img = paintAlone (meters);
    for (const auto& label : meters.labels)
        EXPECT_TRUE (anyInk (img, localArea (meters, { label.x - 8.0f, label.y - 4.0f, 16.0f, 8.0f })))
            << label.text << " not printed";
}

void expectCellLabelColours (dv3d::Segment3D& selector, const dv3d::Layout& layout)
{
    const auto& colours = layout.root["colors_text"];
    const auto sel = dv3d::colourOf (colours["e_sel"], {}), dim = dv3d::colourOf (colours["dimtxt"], {});
    ASSERT_NE (sel, dim);
    selector.offSprite = {};
    selector.onSprite = {};

    for (int chosen = 0; chosen < (int) selector.cells.size(); ++chosen)
    {
        selector.selected = chosen;
        const auto img = paintAlone (selector);
        for (int i = 0; i < (int) selector.cells.size(); ++i)
        {
            // The most opaque pixel of the label carries its colour undiluted.
            const auto area = localArea (selector, selector.cells[(size_t) i].hitRect);
            juce::Colour strongest;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (img.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                        strongest = img.getPixelAt (x, y);
            const auto expected = i == chosen ? sel : dim;
            const int distance = std::abs (strongest.getRed() - expected.getRed())
                                 + std::abs (strongest.getGreen() - expected.getGreen())
                                 + std::abs (strongest.getBlue() - expected.getBlue());
            EXPECT_GT (strongest.getAlpha(), 128) << "cell " << i << " has no label";
            EXPECT_LE (distance, 30) << "cell " << i << " with " << chosen << " selected: "
                                     << strongest.toDisplayString (false) << " for " << expected.toDisplayString (false);
        }
    }
}

juce::Image paintAlone (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}
} // namespace panel_test
