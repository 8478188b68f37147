#pragma once
// Helpers for the panel tests of every plug-in (beside the checks of PanelChecks.h): the editor fixture,
// windows and their mouse input, repaint counting, picture comparison and snapshot files.
#include "PanelChecks.h"
#include "toolkit/Toolkit.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <vector>

namespace panel_test
{
// A plug-in's real processor with its editor open, on a message thread that is the test thread.
template <typename Processor, typename Editor>
class EditorTest : public ::testing::Test
{
protected:
    EditorTest() { openEditor(); }
    ~EditorTest() override { editor.reset(); }

    auto& panel() { return editor->panel; }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }
    void setReal (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    float real (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void openEditor() { editor.reset (dynamic_cast<Editor*> (processor.createEditor())); }
    void closeEditor() { editor.reset(); }

    juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    std::unique_ptr<Editor> editor;
};

// A release on the display at a canvas x, at the height of the glass's centre (pressed at the same place).
void releaseOnDisplay (dv3d::Lcd3D& display, float canvasX);

// Checks that a panel's children are the widgets in this order, visible and in the skin, with the hidden
// tooltip window last.
void expectChildrenInOrder (juce::Component& panel, const std::vector<std::pair<juce::String, juce::Component*>>& widgets,
                            juce::TooltipWindow& tooltipWindow, juce::LookAndFeel& skin);

// The delay a tooltip window was built with. The framework keeps it private and only ever uses it rounded
// up to its own 123 ms tick, so no timing can tell 600 from 500; the value is found at the place where two
// probe windows keep the delays they were given.
int tooltipDelayOf (const juce::TooltipWindow& window);

// Every component under root (root included, the skipped one and its children left out) with the tooltip
// it would show, empty when it has none.
std::vector<std::pair<juce::Component*, juce::String>> tooltipsUnder (juce::Component& root, const juce::Component* skip);

// Share of pixels that differ between two pictures of the same size inside an area.
float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

// Counts the repaints of one component (every repaint passes its cached image). It draws nothing, so it is
// only for tests that never render the component.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attach (juce::Component& c);
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int count = 0;
};

// Runs the message loop for a while.
void pump (int ms);

// Runs the message loop until done() holds or timeoutMs have passed; says whether it held.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs);

// An editor put on the desktop in a real window (an X display: a private Xvfb server under CTest), with
// mouse input as the window system delivers it, at points of the panel's canvas. The pointer itself is moved
// there too, since buttons and tooltips ask where it really is. Only the window tests, which link X11, build it.
class WindowDriver
{
public:
    WindowDriver (juce::Component& editor, juce::Component& panel);
    ~WindowDriver();

    // Shows the editor at (40, 40) and waits until it is on screen with the focus and the pointer in it; false
    // if it never is.
    bool show();
    // A mouse event at a canvas point as the window's peer receives it from the window system.
    void mouse (juce::Point<float> canvas, juce::ModifierKeys mods);
    // Moves the real pointer there and waits until the window has handled its move; false if it never does.
    bool moveTo (juce::Point<float> canvas);
    void click (juce::Point<float> canvas);

private:
    // The screen point of the last mouse event any component of the editor received.
    struct LastEvent : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseMove (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseDrag (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseDown (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        void mouseUp (const juce::MouseEvent& e) override { at = e.getScreenPosition(); }
        std::optional<juce::Point<int>> at;
    };

    struct Server;

    juce::Component& editor;
    juce::Component& panel;
    juce::Component::SafePointer<juce::Component> editorAlive;
    LastEvent lastEvent;
    std::unique_ptr<Server> server;
};

// Folder for pictures written by the tests (created on first use).
juce::File snapshotDir();
// Writes image as a PNG of that name into snapshotDir(), replacing an older one.
bool writePng (const juce::Image& image, const juce::String& name);
} // namespace panel_test
