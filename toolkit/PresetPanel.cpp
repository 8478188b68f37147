#include "PresetPanel.h"
#include <cfloat>
#include <cmath>

namespace dvskin
{
namespace ballistics
{
float levelDb (float linear)
{
    if (! (linear > 0.0f))
        return -100.0f;
    return std::max (20.0f * std::log10 (linear), -100.0f);
}

int litSegments (int segments, float fraction)
{
    if (segments < 1 || fraction <= 0.001f)
        return 0;

    const float d = (float) (std::max (segments, 2) - 1);
    int lit = 0;
    for (int i = 0; i < segments; ++i)
        if ((float) i / d <= fraction + 0.0001f)
            ++lit;
    return lit;
}

int litLeds (float heldDb, float fullScaleDb, int leds)
{
    const float share = juce::jlimit (0.0f, 1.0f, heldDb / fullScaleDb);
    return (int) std::nearbyint (share * (float) leds);
}
} // namespace ballistics

namespace
{
// A meter value as taken from its atomic. The render thread never stores NaN; an infinite peak is held as
// the largest float so that the shown value still falls back instead of sticking at infinity.
float take (std::atomic<float>& meter)
{
    const float v = meter.exchange (0.0f);
    return std::isinf (v) ? std::copysign (FLT_MAX, v) : v;
}

float levelFraction (float heldDb) { return juce::jlimit (0.0f, 1.0f, (heldDb + 48.0f) / 48.0f); }
} // namespace

void HeldMeters::refresh (const MeterTaps& taps, const MeterWidgets& w)
{
    using namespace ballistics;

    heldInputDb = std::max (levelDb (take (taps.inputPeak)), heldInputDb - 1.2f);

    const float left = take (taps.outputPeakLeft);
    const float right = take (taps.outputPeakRight);
    heldOutputDb = std::max (levelDb (std::max (left, right)), heldOutputDb - 1.2f);

    heldReductionDb = std::max (heldReductionDb * 0.82f, take (taps.compReduction));

    for (size_t k = 0; k < heldStripDb.size(); ++k)
        if (taps.strips[k] != nullptr)
            heldStripDb[k] = std::max (heldStripDb[k] * 0.82f, take (*taps.strips[k]));

    const float grFraction = juce::jlimit (0.0f, 1.0f, heldReductionDb / 20.0f);
    const int litIn = litSegments ((int) w.meters.inColumn.size(), levelFraction (heldInputDb));
    const int litGr = litSegments ((int) w.meters.grColumn.size(), grFraction);
    const int litOut = litSegments ((int) w.meters.outColumn.size(), levelFraction (heldOutputDb));

    if (litIn != w.meters.litIn || litGr != w.meters.litGr || litOut != w.meters.litOut)
    {
        w.meters.litIn = litIn;
        w.meters.litGr = litGr;
        w.meters.litOut = litOut;
        w.meters.repaint();
    }

    if (std::abs (heldReductionDb - w.heroKnob.grDb) > 0.05f)
    {
        w.heroKnob.grDb = heldReductionDb;
        w.heroKnob.repaint();
    }

    for (size_t k = 0; k < w.strips.size(); ++k)
    {
        auto* strip = w.strips[k];
        if (strip == nullptr)
            continue;
        const int lit = litLeds (heldStripDb[k], strip->fullScaleDb, (int) strip->leds.size());
        if (lit != strip->lit)
        {
            strip->lit = lit;
            strip->repaint();
        }
    }
}

PresetActions::PresetActions (juce::Component& p, PresetSource s, std::function<void()> r)
    : panel (p), source (std::move (s)), refresh (std::move (r))
{
}

juce::String PresetActions::displayText() const
{
    const int n = count();
    if (n < 1)
        return {};
    return source.names[juce::jlimit (0, n - 1, source.current())].toUpperCase();
}

void PresetActions::showName (dv3d::Lcd3D& display) const
{
    auto text = displayText();
    if (text != display.text)
    {
        display.text = std::move (text);
        display.repaint();
    }
}

void PresetActions::previous()
{
    const int n = count();
    if (n < 1)
        return;
    source.load ((source.current() + n - 1) % n);
    refresh();
}

void PresetActions::next()
{
    const int n = count();
    if (n < 1)
        return;
    source.load ((source.current() + 1) % n);
    refresh();
}

void PresetActions::reload()
{
    source.load (source.current());
    refresh();
}

juce::PopupMenu PresetActions::menu() const
{
    juce::PopupMenu m;
    const int current = source.current();
    for (int i = 0; i < count(); ++i)
        m.addItem (i + 1, source.names[i], true, i == current);
    return m;
}

void PresetActions::showMenu (juce::Component& target)
{
    // The result handler owns the skin; the framework deletes the menu window before the handler.
    auto skin = std::make_shared<SkinLookAndFeel>();
    auto m = menu();
    m.setLookAndFeel (skin.get());
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (target.getWidth()),
                     [skin, handler = menuHandler()] (int result) { handler (result); });
}

std::function<void (int)> PresetActions::menuHandler()
{
    return [alive = juce::Component::SafePointer<juce::Component> (&panel), this] (int result)
    {
        if (alive == nullptr || result < 1)
            return;
        source.load (result - 1);
        refresh();
    };
}
} // namespace dvskin
