#include "EditorTestAids.h"
#include "support/TextFit.h"
#include "support/ParameterRig.h"
#include "editor/LookAndFeel.h"
#include "editor/PresetNavStrip.h"
#include "panels/RoutingRow.h"
#include "panels/VoiceFilterPanel.h"
#include "uicore/TextStyles.h"

#include <typeinfo>

using brennix::test::EditorFixture;
using Panel = brennix::ui::Editor::Panel;

// Every text the editor draws fits where it is drawn, on every page of the real
// processor's editor at two display scales: nothing is shortened with an ellipsis and no
// glyph reaches outside the component that draws it.
TEST_F (EditorFixture, EveryPageDrawsItsTextsWholeAndInsideTheirBounds)
{
    struct Page
    {
        const char* name;
        Panel panel;
    };
    const Page pages[] = {
        { "main", Panel::Canvas }, { "browser", Panel::Browser }, { "settings", Panel::Settings },
        { "matrix", Panel::Matrix }, { "performance", Panel::Play }, { "effects", Panel::Fx },
    };

    // A routing with the longest badge and amount texts: note random on OSC 1 LEVEL at -1.
    brennix::test::routeSlot (*processor, 1, 10, 8, -1.0f);

    // The browser's list shortens each preset's one-line description, free prose of any
    // length, by design; its names and flags are the only other texts it draws.
    const auto proseList = [] (juce::Component& c)
    { return juce::String (typeid (c).name()).contains ("PresetList"); };

    for (const auto scale : { 1.0f, 0.75f })
    {
        auto& opened = open();
        opened.setDisplayScale (scale);
        brennix::test::pumpMessages (50);

        for (const auto& page : pages)
        {
            opened.setActivePanel (page.panel);
            // Slide-outs move in; the OSC badge appears on the cards' next timer tick.
            brennix::test::pumpMessages (400);

            const auto faults = brennix::test::textfit::faultsIn (opened, opened, proseList);
            EXPECT_TRUE (faults.isEmpty()) << page.name << " at scale " << scale << ":\n"
                                           << faults.joinIntoString ("\n");
        }
    }
}

//==============================================================================
namespace
{
// The height of a capital H's outline in the font, in pixels at scale 1.
float capitalHeight (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight();
}

// The ink of one character drawn white in the font at a display scale, one coverage
// value per pixel.
juce::Image inkOf (const juce::Font& font, const juce::String& character, float scale)
{
    juce::Image image (juce::Image::ARGB, 32, 24, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText (character, juce::Rectangle<int> (2, 0, 30, 24), juce::Justification::centredLeft, false);
    return image;
}

// How many pixels' worth of ink tell two characters apart.
float inkDifference (const juce::Image& a, const juce::Image& b)
{
    float sum = 0.0f;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += (float) std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (x, y).getAlpha()) / 255.0f;
    return sum;
}
} // namespace

// The smallest texts of the shell read at 100 %: capitals at least 6 px high. A value's
// digits stay apart at 75 %: a 0 never closes up into an 8.
TEST (SmallTexts, CapitalsReadAtFullScaleAndValueDigitsStayApartAtThreeQuarters)
{
    using brennix::ui::TextStyleId;
    brennix::ui::LookAndFeel lookAndFeel;

    const auto comboBoxFont = [&lookAndFeel] (bool compact)
    {
        juce::ComboBox box;
        box.setSize (120, 44);
        box.getProperties().set ("lustav.compactChoice", compact);
        juce::Label label;
        lookAndFeel.positionComboBoxText (box, label);
        return label.getFont();
    };

    struct Case
    {
        const char* what;
        juce::Font font;
        bool showsNumbers;
    };
    const Case cases[] = {
        { "header and footer captions (OCT, GLIDE, BPM, VOICE, AUDIO)",
          brennix::ui::makeStyledFont (TextStyleId::smallCaption), false },
        { "footer chips (MATRIX, PERFORM, FX, MACROS)", brennix::ui::makeStyledFont (TextStyleId::smallCaption), false },
        { "chip buttons (BROWSE)", brennix::ui::makeStyledFont (TextStyleId::chipCaption), false },
        { "compact drop-down values (LADDER, SINE, FREE, SOFT)", comboBoxFont (true), false },
        { "drop-down values", comboBoxFont (false), true },
        { "header values (0 ms, 90.0, -9.0 dB)", brennix::ui::makeStyledFont (TextStyleId::numeric), true },
        { "the preset counter (01 / 68)",
          brennix::ui::makeStyledFont (brennix::ui::widgets::PresetNavStrip::counterStyle), true },
        { "the filter strip's frequency axis (20, 100, 10K)",
          brennix::ui::makeStyledFont (brennix::ui::widgets::FilterResponseStrip::labelStyle), true },
        { "the matrix row numbers (01 .. 08)",
          brennix::ui::makeStyledFont (brennix::ui::widgets::RoutingRow::slotNumberStyle), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_GE (capitalHeight (c.font), 6.0f);
        if (c.showsNumbers)
        {
            EXPECT_GE (inkDifference (inkOf (c.font, "0", 0.75f), inkOf (c.font, "8", 0.75f)), 4.0f);
        }
    }
}
