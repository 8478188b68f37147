#pragma once
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <toolkit/Layout.h>

namespace toolkit_test
{
// The message manager every widget test needs; the test thread is the message thread.
class GuiTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// A processor with one parameter of each kind the widgets bind to.
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor();

    const juce::String getName() const override { return "toolkit test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

// Counts the change gestures and value changes of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::RangedAudioParameter& parameter;
    int begins = 0, ends = 0, changes = 0;
};

// A mouse event at a position relative to component c.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                          juce::Point<float> downPos = { -1.0f, -1.0f }, bool dragged = false);

juce::Image solidImage (int w, int h, juce::Colour colour);
juce::Image snapshot (juce::Component& c);
int countPixelsNot (const juce::Image& img, juce::Colour background);
bool allPixelsClear (const juce::Image& img, juce::Rectangle<int> area);

// A small layout that holds one of every entry the toolkit reads; the tests quote its numbers.
const dv3d::Layout& fixture();
extern const char* fixtureJson;
} // namespace toolkit_test
