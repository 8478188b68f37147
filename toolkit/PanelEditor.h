#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace dvskin
{
// The editor of every plug-in: owns the fixed 1100 x 640 panel, scales it uniformly by width / 1100 to the
// window (733 x 426 to 2200 x 1280 at 1100 : 640) and calls the panel's refresh() every 33 ms.
// Panel: a juce::Component constructed from the processor, with a member refresh().
template <typename Panel>
class PanelEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    template <typename Processor>
    explicit PanelEditor (Processor& p) : juce::AudioProcessorEditor (p), panel (p)
    {
        addAndMakeVisible (panel);
        setResizable (true, true);
        setResizeLimits (733, 426, 2200, 1280);
        getConstrainer()->setFixedAspectRatio (1100.0 / 640.0);
        setSize (1100, 640);
        startTimer (33);
    }

    // The timer stops before the panel goes, so no refresh reaches a panel being torn down.
    ~PanelEditor() override { stopTimer(); }

    void paint (juce::Graphics&) override {}

    // The period of the running refresh timer in ms (0 once stopped).
    int refreshPeriodMs() const noexcept { return getTimerInterval(); }

    void resized() override
    {
        const float scale = (float) getWidth() / 1100.0f;
        panel.setBounds (0, 0, 1100, 640);
        panel.setTransform (juce::AffineTransform::scale (scale));
    }

    Panel panel;

private:
    void timerCallback() override { panel.refresh(); }
};
} // namespace dvskin
