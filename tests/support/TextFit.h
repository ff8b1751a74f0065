#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

// Whether the texts a component tree draws fit where they are drawn. Each component
// paints on its own (its paint and paintOverChildren, clipped to its own bounds) through
// a context that records every glyph, so a glyph is always charged to the component that
// drew it: a run of three dots is a text shortened with an ellipsis, and a glyph that
// reaches outside the component's bounds is cut.
namespace brennix::test::textfit
{
struct DrawnGlyph
{
    juce::juce_wchar character; // 0 when the glyph is not one of the characters looked up
    bool isDot;
    juce::Rectangle<float> bounds;
};

class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        juce::Path outline;
        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyphNumber, outline);

        const auto toUser = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                .followedBy (t);
        const auto character = characterOf (font, glyphNumber);
        glyphs.push_back ({ character, character == '.', outline.getBoundsTransformed (toUser) });
    }

    std::vector<DrawnGlyph> glyphs;

private:
    // The character a glyph stands for, from the printable ASCII range and the few
    // non-ASCII characters the editor writes.
    static juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber)
    {
        static std::map<std::pair<juce::Typeface*, int>, juce::juce_wchar> known;
        auto* typeface = font.getTypefacePtr().get();
        const auto key = std::make_pair (typeface, glyphNumber);
        if (const auto found = known.find (key); found != known.end())
            return found->second;

        static const juce::String extra = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e\xc2\xb0\xc2\xb7\xe2\x80\xa6");
        juce::String all;
        for (juce::juce_wchar c = 32; c < 127; ++c)
            all << juce::String::charToString (c);
        all << extra;

        juce::juce_wchar character = 0;
        juce::Array<int> numbers;
        juce::Array<float> xs;
        for (int i = 0; i < all.length() && character == 0; ++i)
        {
            numbers.clearQuick();
            xs.clearQuick();
            font.getGlyphPositions (juce::String::charToString (all[i]), numbers, xs);
            if (numbers.size() == 1 && numbers[0] == glyphNumber)
                character = all[i];
        }
        known[key] = character;
        return character;
    }
};

inline juce::String describe (juce::Component& c)
{
    auto text = juce::String (typeid (c).name());
    if (c.getTitle().isNotEmpty())
        text << " \"" << c.getTitle() << "\"";
    else if (c.getName().isNotEmpty())
        text << " \"" << c.getName() << "\"";
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->getTitle().isNotEmpty())
            return text + " in \"" + p->getTitle() + "\"";
    return text;
}

inline juce::String textOf (const std::vector<DrawnGlyph>& glyphs)
{
    juce::String text;
    for (const auto& g : glyphs)
        text << (g.character != 0 ? juce::String::charToString (g.character) : juce::String ("?"));
    return text;
}

// The faults of one component's own painting, empty when every text fits.
inline juce::StringArray faultsOf (juce::Component& c, juce::Component& top)
{
    const auto origin = top.getLocalPoint (&c, juce::Point<float>());
    const auto xAxis = top.getLocalPoint (&c, juce::Point<float> (1.0f, 0.0f));
    const auto yAxis = top.getLocalPoint (&c, juce::Point<float> (0.0f, 1.0f));
    const auto toTop = juce::AffineTransform::fromTargetPoints (0.0f, 0.0f, origin.x, origin.y, 1.0f, 0.0f, xAxis.x,
                                                                xAxis.y, 0.0f, 1.0f, yAxis.x, yAxis.y);

    juce::Image image (juce::Image::ARGB, juce::jmax (1, top.getWidth()), juce::jmax (1, top.getHeight()), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        g.addTransform (toTop);
        g.reduceClipRegion (c.getLocalBounds());
        c.paint (g);
        c.paintOverChildren (g);
    }

    juce::StringArray faults;
    const auto& glyphs = recorder.glyphs;
    if (glyphs.empty())
        return faults;

    const auto text = textOf (glyphs);
    for (size_t i = 0; i + 2 < glyphs.size(); ++i)
        if (glyphs[i].isDot && glyphs[i + 1].isDot && glyphs[i + 2].isDot)
        {
            faults.add (describe (c) + " shortens its text: \"" + text + "\"");
            break;
        }

    if (text.containsChar (0x2026))
        faults.add (describe (c) + " draws an ellipsis: \"" + text + "\"");

    const auto inside = c.getLocalBounds().toFloat().expanded (0.5f);
    for (const auto& g : glyphs)
        if (! g.bounds.isEmpty() && ! inside.contains (g.bounds))
        {
            faults.add (describe (c) + " draws \"" + text + "\" outside its " + c.getLocalBounds().toString()
                        + " (glyph at " + g.bounds.toString() + ")");
            break;
        }

    return faults;
}

// Components whose own texts are not checked (their children still are).
using Exempt = std::function<bool (juce::Component&)>;

inline void collectFaults (juce::Component& c, juce::Component& top, juce::StringArray& faults, const Exempt& exempt)
{
    // The root counts as shown: an editor a host has not put on screen yet is not visible.
    if ((&c != &top && ! c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0)
        return;
    // A text field's contents scroll inside it by design.
    if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)
        return;

    if (exempt == nullptr || ! exempt (c))
        faults.addArray (faultsOf (c, top));
    for (auto* child : c.getChildren())
        collectFaults (*child, top, faults, exempt);
}

// The faults of a whole tree: every visible component below and including root.
inline juce::StringArray faultsIn (juce::Component& root, juce::Component& top, const Exempt& exempt = {})
{
    juce::StringArray faults;
    collectFaults (root, top, faults, exempt);
    return faults;
}
} // namespace brennix::test::textfit
