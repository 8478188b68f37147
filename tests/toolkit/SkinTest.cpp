/*
 * Tests the look-and-feel's colours, fonts, sliders and tooltips, then the editor that hosts a
 * panel. The drawing tests render into images and count or sample pixels, while the tooltip tests
 * derive expected boxes from the measured text, so they don't depend on exact font metrics. The
 * editor tests instantiate PanelEditor with a small panel that reports refreshes to a log
 * outliving it, which makes calls during destruction visible. Timer behaviour needs a running
 * message loop, so those steps dispatch messages for a fixed time.
 */
#include "TestSupport.h"
#include <toolkit/PanelEditor.h>
#include <toolkit/Skin.h>
#include <cmath>

using namespace toolkit_test;

using SkinTest = GuiTest;

TEST_F (SkinTest, PaletteAndMenuColours)
{
    EXPECT_EQ (dvskin::col::ink.getARGB(), 0xFFF5EFE4u);
    EXPECT_EQ (dvskin::col::lcdText.getARGB(), 0xFFEAF3FFu);
    EXPECT_EQ (dvskin::col::button.getARGB(), 0xFF141416u);

    dvskin::SkinLookAndFeel skin;
    const struct { int id; juce::uint32 argb; } cases[] = {
        { juce::PopupMenu::backgroundColourId, 0xFF111316 },
        { juce::PopupMenu::textColourId, 0xFFEAF3FF },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFF2A3038 },
        { juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF },
        { juce::TooltipWindow::backgroundColourId, 0xFF111316 },
        { juce::TooltipWindow::textColourId, 0xFFEAF3FF },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skin.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    const auto menuFont = skin.getPopupMenuFont();
    EXPECT_NEAR (menuFont.getHeight(), 15.0f, 1e-4f);
    EXPECT_NEAR (menuFont.getExtraKerningFactor(), 0.06f, 1e-6f);
}

TEST_F (SkinTest, RotarySlidersDrawNothing)
{
    dvskin::SkinLookAndFeel skin;
    // NoTextBox matters: a value box would paint its own pixels and spoil the zero count.
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&skin);
    slider.setBounds (0, 0, 80, 80);
    slider.setValue (5.0);
    EXPECT_EQ (countPixelsNot (snapshot (slider), juce::Colours::transparentBlack), 0);
    // JUCE expects a look-and-feel to have no users left when it is destroyed; detaching it here
    // keeps that true whatever the declaration order.
    slider.setLookAndFeel (nullptr);
}

TEST_F (SkinTest, TooltipSitsBesideThePointerAwayFromTheCentre)
{
    dvskin::SkinLookAndFeel skin;
    const juce::String tip = "Reload the current preset";
    const auto layout = skin.tooltipLayout (tip);
    // The box adds 14 pixels of margin left and right and 7 above and below the text.
    const int w = (int) std::ceil (layout.getWidth()) + 28;
    const int h = (int) std::ceil (layout.getHeight()) + 14;
    ASSERT_GT (w, 28);
    ASSERT_GT (h, 14);

    const juce::Rectangle<int> area (0, 0, 1000, 600);
    // Left of the centre the box starts 24 to the right of the pointer, otherwise it ends 12 to
    // its left; in the upper half it starts 6 below, otherwise it ends 6 above. Each axis is
    // decided separately. For (-100, 10) this gives x = -76, which is moved to 0, and for (100,
    // 1000) the bottom is moved up to 600.
    const struct { int px, py, x, y; } cases[] = {
        { 100, 100, 124, 106 },
        { 800, 500, 800 - (w + 12), 500 - (h + 6) },
        { 500, 300, 524, 306 },                    // the exact centre counts as left and upper
        { 501, 301, 501 - (w + 12), 301 - (h + 6) },
        { 120, 590, 144, 590 - (h + 6) },
        { 990, 10, 990 - (w + 12), 16 },
        { -100, 10, 0, 16 },                       // pushed back inside the area
        { 100, 1000, 124, 600 - h },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skin.getTooltipBounds (tip, { c.px, c.py }, area), juce::Rectangle<int> (c.x, c.y, w, h))
            << c.px << "," << c.py;

    // An area narrower than the box: narrowed to it and placed at its left edge.
    const juce::Rectangle<int> narrow (50, 20, w - 10, 600);
    const auto r = skin.getTooltipBounds (tip, { 60, 30 }, narrow);
    EXPECT_EQ (r.getX(), 50);
    EXPECT_EQ (r.getWidth(), w - 10);
}

TEST_F (SkinTest, LongTooltipsWrapIntoCentredLinesWithinTheWidth)
{
    dvskin::SkinLookAndFeel skin;
    const auto layout = skin.tooltipLayout ("Oversampling for the amp and saturation stages, which costs processing "
                                            "power but keeps the harmonics of heavy drive from folding back down");
    ASSERT_GE (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 300.0f);

    // A line's middle is compared with the layout's middle, with 2 pixels of tolerance, so short
    // last lines must be centred too.
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        const auto& line = layout.getLine (i);
        const auto span = line.getLineBoundsX();
        EXPECT_LE (span.getLength(), 300.0f) << i;
        EXPECT_NEAR (span.getStart() + span.getLength() / 2.0f, layout.getWidth() / 2.0f, 2.0f) << i;
    }
}

TEST_F (SkinTest, TooltipDrawsAGlassBoxWithText)
{
    dvskin::SkinLookAndFeel skin;
    juce::Image img (juce::Image::ARGB, 200, 40, true);
    {
        // The inner scope ends the Graphics object before any pixel is read, so that pending
        // drawing has reached the image.
        juce::Graphics g (img);
        skin.drawTooltip (g, "Harmonic enhancer", 200, 40);
    }
    // Column 5 lies left of the 14-pixel text margin, so this samples bare background. The text
    // count below compares against this sample within the area inside the margins.
    const auto inside = img.getPixelAt (5, 20);
    EXPECT_EQ (inside.getAlpha(), 0xF0);
    EXPECT_EQ (inside.getRed(), 0x11);
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    EXPECT_GT (countPixelsNot (img.getClippedImage ({ 14, 7, 172, 26 }), inside), 20);
}

namespace
{
struct PanelLog
{
    int refreshes = 0;
    bool refreshedWhileDying = false;
};

// A stand-in panel: counts refreshes, and waits in its destructor long enough for a running timer to fire.
struct TestPanel : juce::Component
{
    explicit TestPanel (TestProcessor& p) : processor (p) { setSize (1100, 640); }
    ~TestPanel() override
    {
        // The flag must be set before the loop runs, or a late refresh would pass unnoticed. The
        // wait happens while the panel is still whole, so a stray timer callback is recorded
        // instead of touching a dead object.
        dying = true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    }
    void refresh()
    {
        // There is no null check: the log must be attached before the first refresh.
        ++log->refreshes;
        if (dying)
            log->refreshedWhileDying = true;
    }

    TestProcessor& processor;
    PanelLog* log = nullptr;
    bool dying = false;
};

using TestEditor = dvskin::PanelEditor<TestPanel>;
} // namespace

class EditorTest : public GuiTest
{
protected:
    TestProcessor processor;
    PanelLog log;

    std::unique_ptr<TestEditor> open()
    {
        auto editor = std::make_unique<TestEditor> (processor);
        // Attaching the log after construction works because timer callbacks need the message
        // loop, which has not run yet. A refresh made directly from the editor's constructor would
        // find a null log.
        editor->panel.log = &log;
        return editor;
    }
};

TEST_F (EditorTest, OpensAt1100By640Unscaled)
{
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_TRUE (editor->panel.getTransform().isIdentity());
    EXPECT_EQ (editor->panel.getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    EXPECT_EQ (&editor->panel.processor, &processor);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_TRUE (editor->panel.isVisible());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are two thirds and twice the base size: 1100 * 2 / 3 = 733.3 and 640 * 2 / 3 =
    // 426.7, both cut to whole pixels. The ratio 1100 / 640 is exactly 1.71875.
    EXPECT_EQ (constrainer->getMinimumWidth(), 733);
    EXPECT_EQ (constrainer->getMinimumHeight(), 426);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2200);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1280);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.71875);

    bool hasCorner = false;
    for (auto* child : editor->getChildren())
        hasCorner = hasCorner || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr;
    EXPECT_TRUE (hasCorner);
}

TEST_F (EditorTest, ScalesThePanelByWidth)
{
    auto editor = open();
    // Height plays no part in the scale: 1100 by 800 stays at 1, and 1000 by 640 gives about
    // 0.909. The panel's own bounds stay at 1100 by 640 since only its transform changes.
    const struct { int w, h; float scale; } cases[] = {
        { 2200, 1280, 2.0f }, { 733, 426, 733.0f / 1100.0f }, { 1100, 800, 1.0f }, { 1000, 640, 1000.0f / 1100.0f },
    };
    for (const auto& c : cases)
    {
        editor->setSize (c.w, c.h);
        const auto t = editor->panel.getTransform();
        EXPECT_NEAR (t.mat00, c.scale, 1e-6f) << c.w << "x" << c.h;
        EXPECT_NEAR (t.mat11, c.scale, 1e-6f);
        EXPECT_FLOAT_EQ (t.mat01, 0.0f);
        EXPECT_FLOAT_EQ (t.mat02, 0.0f);
        EXPECT_FLOAT_EQ (t.mat12, 0.0f);
        EXPECT_EQ (editor->panel.getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    }
}

TEST_F (EditorTest, ConstrainerKeepsTheAspectRatioWithinLimits)
{
    auto editor = open();
    auto* constrainer = editor->getConstrainer();
    const struct { int w, h, expectedW, expectedH; } cases[] = {
        { 3000, 1745, 2200, 1280 }, { 500, 291, 733, 426 }, { 1650, 960, 1650, 960 },
    };
    for (const auto& c : cases)
    {
        juce::Rectangle<int> bounds (0, 0, c.w, c.h);
        // The last two flags mean that the bottom and right edges are being dragged, as with the
        // corner. One pixel of slack is allowed because 733 / 1.71875 is 426.47, not a whole
        // height.
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_NEAR (bounds.getWidth(), c.expectedW, 1) << c.w;
        EXPECT_NEAR (bounds.getHeight(), c.expectedH, 1) << c.w;
    }
}

TEST_F (EditorTest, TimerRefreshesThePanelAndStopsBeforeItGoes)
{
    auto editor = open();
    // Two refreshes within 200 ms imply a period of roughly 100 ms or less, so the 120 ms wait in
    // the panel's destructor is long enough to catch a timer left running.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GE (log.refreshes, 2);
    editor.reset();
    EXPECT_FALSE (log.refreshedWhileDying);
}
