/*
 * Builds and lays out the editor's settings page. The constructor creates each header, label, tab,
 * combo and button, styles it and wires its click to one of the public callbacks. The setters
 * change only what is shown and send no notifications, so pushing values back never fires a
 * callback. resized stacks the page from top to bottom with take, clamping every slice to what is
 * left, and records each section divider's y in dividerYs. paint draws the page surface, its edge
 * strips and those dividers, so a layout must run before the dividers can show. Theme combo item
 * ids are one-based indices into builtinThemes, and setTheme and themeComboChanged both rely on
 * that.
 */
#include "editor/SettingsPanel.h"

#include "uicore/Formatting.h"
#include "editor/LookAndFeel.h"
#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "panels/PanelStyle.h"

#include <cmath>

#ifndef BRENNIX_VERSION_STRING
 #ifdef JucePlugin_VersionString
  // A version defined before this point is kept; otherwise the plugin build's version string is
  // used when the project provides one.
  #define BRENNIX_VERSION_STRING JucePlugin_VersionString
 #else
  #define BRENNIX_VERSION_STRING "0.2.44"
 #endif
#endif

namespace brennix::ui::widgets
{
namespace
{
// Shared set-up for the page's buttons: an accessible title, keyboard focus and a pointing cursor.
// An empty tooltip leaves the button's tooltip untouched, which the tooltips On and Off tabs rely
// on.
void prepareButton (juce::Button& button, const juce::String& title, const juce::String& tooltip)
{
    button.setTitle (title);
    if (tooltip.isNotEmpty())
        button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Takes n pixels (or what is left) off the top of the area.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    // Clamping keeps every slice non-negative when the page is shorter than its content. Once area
    // is used up, each later take returns a zero-height rectangle, so the remaining controls
    // collapse instead of overlapping.
    return area.removeFromTop (juce::jmin (n, area.getHeight()));
}

// The page's places. Its content sits a margin in from every edge: the header row with
// the close button, the subtitle, then the sections, each a header line, a gap, its
// body and a wider gap, with a divider a gap above each section's header.
constexpr int pageMargin = 16;
constexpr int closeButtonSize = 44;
constexpr int lineHeight = 22;
constexpr int controlHeight = 44;
constexpr int sectionGap = 16;
constexpr int headerGap = 8;
constexpr int dividerAbove = 8;
// Inside a body: the gap between two rows of controls, and between the controls of a row.
constexpr int rowGap = 8;
constexpr int controlGap = 4;
// Each body height covers its rows: display needs 22 + 44 + 8 + 22 + 44 = 140 of its 148,
// appearance 22 + 44 + 8 + 44 = 118, presets 22 + 44 = 66.
constexpr int displayBodyHeight = 148;
constexpr int appearanceBodyHeight = 118;
constexpr int presetsBodyHeight = 66;
// The version and the framework's name share the About row.
constexpr int aboutGap = 8;
} // namespace

SettingsPanel::SettingsPanel()
{
    setOpaque (true);
    // Like the other pages, it holds the keyboard itself when it opens and when a click
    // lands on an empty place of it; Tab then moves into its controls.
    setWantsKeyboardFocus (true);

    const auto addHeader = [this] (lustav::widgets::SectionHeader& header, const char* text)
    {
        header.setHeading (text);
        addAndMakeVisible (header);
    };

    addHeader (pageHeader, "SETTINGS");
    styleLabel (subtitle, subtitleText, ThemePalette::textTertiary);
    addAndMakeVisible (subtitle);

    closeButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    prepareButton (closeButton, "Close settings", "Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    widgets::styleCommandButton (closeButton, ThemePalette::textSecondary, ThemePalette::textPrimary);
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);

    addHeader (displayHeader, "DISPLAY");
    styleLabel (scaleLabel, "Scale", ThemePalette::textSecondary);
    styleLabel (tooltipsLabel, "Tooltips", ThemePalette::textSecondary);
    addAndMakeVisible (scaleLabel);
    addAndMakeVisible (tooltipsLabel);

    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        // The tab's caption is the step as a whole percentage: 0.75 becomes "75" and 1.25 becomes
        // "125".
        const auto percent = juce::String (juce::roundToInt (scaleSteps[i] * 100.0f));
        auto tab = std::make_unique<lustav::widgets::Tab> (percent + "%");
        prepareButton (*tab, percent + "% editor scale", percent + "% editor scale");
        tab->setRadioGroupId (scaleRadioGroup);
        // The editor lights the tab once it has the new scale (setScale).
        tab->setClickingTogglesState (false);
        // i is captured by value, so each tab reports its own step from scaleSteps.
        tab->onClick = [this, i] { if (onScaleChanged) onScaleChanged (scaleSteps[i]); };
        addAndMakeVisible (*tab);
        scaleTabs[i] = std::move (tab);
    }

    tooltipsOnTab.setButtonText ("On");
    tooltipsOffTab.setButtonText ("Off");
    prepareButton (tooltipsOnTab, "Show tooltips", {});
    prepareButton (tooltipsOffTab, "Hide tooltips", {});
    for (auto* tab : { &tooltipsOnTab, &tooltipsOffTab })
    {
        tab->setRadioGroupId (tooltipsRadioGroup);
        addAndMakeVisible (*tab);
    }
    // A click lights the tab, which turns its partner off, and the framework reports that
    // as a click of the partner too: only the tab that is now lit speaks.
    tooltipsOnTab.onClick = [this] { if (onTooltipsChanged && tooltipsOnTab.getToggleState()) onTooltipsChanged (true); };
    tooltipsOffTab.onClick = [this] { if (onTooltipsChanged && tooltipsOffTab.getToggleState()) onTooltipsChanged (false); };

    addHeader (appearanceHeader, "APPEARANCE");
    styleLabel (themeLabel, "Theme", ThemePalette::textSecondary);
    addAndMakeVisible (themeLabel);

    themeCombo.setTextWhenNothingSelected ("Theme");
    themeCombo.setTitle ("Theme");
    themeCombo.setTooltip ("Editor colour theme");
    themeCombo.setWantsKeyboardFocus (true);
    themeCombo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Ids start at 1 because a ComboBox id of 0 means no selection; item n is builtinThemes()[n -
    // 1], which setTheme and themeComboChanged both assume.
    int itemId = 1;
    for (const auto& theme : builtinThemes())
        themeCombo.addItem (juce::String::fromUTF8 (theme.displayName), itemId++);
    themeCombo.onChange = [this] { themeComboChanged(); };
    addAndMakeVisible (themeCombo);

    importThemeButton.setButtonText ("Import theme");
    prepareButton (importThemeButton, "Import JSON theme", "Import JSON theme");
    styleCommandButton (importThemeButton);
    importThemeButton.onClick = [this] { if (onImportTheme) onImportTheme(); };
    addAndMakeVisible (importThemeButton);

    revealThemesButton.setButtonText ("Folder");
    prepareButton (revealThemesButton, "Reveal themes folder", "Reveal themes folder");
    widgets::styleCommandButton (revealThemesButton, ThemePalette::textSecondary, ThemePalette::textPrimary);
    revealThemesButton.onClick = [this] { if (onRevealThemes) onRevealThemes(); };
    addAndMakeVisible (revealThemesButton);

    addHeader (presetsHeader, "PRESETS");
    styleLabel (userPresetsLabel, "User presets", ThemePalette::textSecondary);
    addAndMakeVisible (userPresetsLabel);

    revealUserPresetsButton.setButtonText ("Reveal user preset folder");
    prepareButton (revealUserPresetsButton, "Reveal user preset folder", "Reveal user preset folder");
    revealUserPresetsButton.setHelpText ("Open the folder used for user presets.");
    styleCommandButton (revealUserPresetsButton);
    revealUserPresetsButton.onClick = [this] { if (onRevealUserPresets) onRevealUserPresets(); };
    addAndMakeVisible (revealUserPresetsButton);

    addHeader (aboutHeader, "ABOUT");
    styleLabel (versionLabel, juce::String ("Brennix ") + BRENNIX_VERSION_STRING, ThemePalette::textTertiary);
    styleLabel (frameworkLabel, juce::SystemStats::getJUCEVersion(), ThemePalette::textTertiary);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (frameworkLabel);
}

SettingsPanel::~SettingsPanel() = default;

//==============================================================================
void SettingsPanel::styleCommandButton (juce::TextButton& button)
{
    setSurfaceVariant (button, SurfaceVariant::commandButton);
    // The on colours equal the off ones, so a command button looks the same whatever its toggle
    // state.
    button.setColour (juce::TextButton::buttonColourId, ThemePalette::controlFill);
    button.setColour (juce::TextButton::buttonOnColourId, ThemePalette::controlFill);
    button.setColour (juce::TextButton::textColourOffId, ThemePalette::controlText);
    button.setColour (juce::TextButton::textColourOnId, ThemePalette::controlText);
    button.setColour (juce::ComboBox::outlineColourId, ThemePalette::controlBorder);
}

const char* const SettingsPanel::subtitleText = "Editor preferences and local files.";
const char* const SettingsPanel::unsavedText = "Settings not saved: ";

juce::String SettingsPanel::unsavedMessage (const juce::String& reason)
{
    // Nothing is inserted between the two parts; the lead's own trailing ": " separates it from
    // the reason.
    return unsavedText + reason;
}

void SettingsPanel::setSaveProblem (const juce::String& reason)
{
    // Told after every save: only a change of text repaints.
    const auto text = reason.isEmpty() ? juce::String (subtitleText) : unsavedMessage (reason);
    if (subtitle.getText() == text)
        return;

    // Re-styling through styleLabel also retags the palette token. A theme change therefore keeps
    // the error colour while a problem is shown, and the tertiary colour once it clears.
    styleLabel (subtitle, text, reason.isEmpty() ? ThemePalette::textTertiary : ThemePalette::semanticError);
}

void SettingsPanel::styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    tagThemeToken (label, themeProperty::label, colour);
    label.setText (text, juce::dontSendNotification);
    const auto& style = textStyleRecord (TextStyleId::bodySmall);
    label.setFont (fontForStyleRecord (style, typefaceForWeight (style.typefaceSlot)));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::topLeft);
    // No side inset, so the labels line up with the section headings above them.
    label.setBorderSize ({ 1, 0, 1, 0 });
    // Clicks pass through the label to the page beneath, which then takes keyboard focus as it
    // does for any empty place.
    label.setInterceptsMouseClicks (false, false);
}

void SettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    // After the usual chip background, the mark or text takes the look-and-feel's text colour for
    // the hover state.
    g.setColour (LookAndFeel::textButtonColourFor (*this, highlighted));
    // When the button text is the close mark, it is drawn as a shape over the whole button and the
    // text path is skipped. Any other text is drawn centred in the numeric style at 16 px.
    if (LookAndFeel::isCloseMark (getButtonText()))
    {
        LookAndFeel::drawCloseMark (g, getLocalBounds().toFloat());
        return;
    }

    auto font = makeStyledFont (TextStyleId::numeric);
    font.setHeight (16.0f);
    g.setFont (font);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

lustav::widgets::SectionHeader& SettingsPanel::getSectionHeader (int index)
{
    // Indices follow the page order; any other value, negative ones included, gives the About
    // header.
    switch (index)
    {
        case 0:  return displayHeader;
        case 1:  return appearanceHeader;
        case 2:  return presetsHeader;
        default: return aboutHeader;
    }
}

//==============================================================================
void SettingsPanel::setScale (float scale)
{
    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        // Steps are compared with a tolerance, so a scale that went through arithmetic still
        // lights its tab. A non-finite scale falls back to exact comparison, which matches no
        // step, so every tab goes dark.
        const auto lit = std::isfinite (scale) ? juce::approximatelyEqual (scaleSteps[i], scale) : scaleSteps[i] == scale;
        scaleTabs[i]->setToggleState (lit, juce::dontSendNotification);
    }
}

void SettingsPanel::setTooltipsEnabled (bool on)
{
    // Both tabs are set explicitly and without notification, so their onClick handlers, and with
    // them onTooltipsChanged, stay silent.
    tooltipsOnTab.setToggleState (on, juce::dontSendNotification);
    tooltipsOffTab.setToggleState (! on, juce::dontSendNotification);
}

void SettingsPanel::setTheme (const juce::String& themeId)
{
    // The id "untitled" is shown as the velvetReactor entry.
    const auto lookup = themeId == "untitled" ? juce::String ("velvetReactor") : themeId;

    int selected = 0;
    const auto& themes = builtinThemes();
    for (size_t i = 0; i < themes.size(); ++i)
    {
        if (lookup == juce::String::fromUTF8 (themes[i].id))
        {
            selected = (int) i + 1;
            break;
        }
    }

    // With no match, selected stays 0, which clears the combo back to its "Theme" placeholder. For
    // "custom" that text is then replaced with "Custom" while no item is selected.
    themeCombo.setSelectedId (selected, juce::dontSendNotification);
    if (themeId == "custom")
        themeCombo.setText ("Custom", juce::dontSendNotification);
}

void SettingsPanel::themeComboChanged()
{
    if (! onThemeChosen)
        return;

    const auto id = themeCombo.getSelectedId();
    const auto& themes = builtinThemes();
    // An id outside 1 to themes.size(), such as 0 when nothing is selected, reports an empty theme
    // id.
    onThemeChosen (id >= 1 && id <= (int) themes.size() ? juce::String::fromUTF8 (themes[(size_t) id - 1].id)
                                                         : juce::String());
}

//==============================================================================
bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The drag is accepted if any file in it has a .json extension.
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (".json"))
            return true;
    return false;
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first .json file in the drop is passed on; the rest, and any other files, are
    // ignored. With no callback assigned, the drop does nothing.
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.hasFileExtension (".json"))
        {
            if (onThemeFileDropped)
                onThemeFileDropped (file);
            return;
        }
    }
}

//==============================================================================
void SettingsPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    paintSurface (g, getLocalBounds().toFloat(), SurfaceKind::page, SurfaceState::normal);

    // A two-pixel accent strip along the left edge and a one-pixel hairline on the right frame the
    // page.
    g.setColour (ThemePalette::accentModRing);
    g.fillRect (0, 0, 2, h);

    g.setColour (ThemePalette::borderHair);
    g.fillRect (w - 1, 0, 1, h);

    g.setColour (ThemePalette::borderHair.withAlpha (0.55f));
    // Dividers span the content width between the margins; jmax keeps the width at zero on a page
    // narrower than both margins together.
    for (int i = 0; i < dividerCount; ++i)
        g.fillRect (pageMargin, dividerYs[(size_t) i], juce::jmax (0, w - 2 * pageMargin), 1);
}

void SettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (pageMargin);
    // Reset so that each layout records its dividers afresh; paint reads only the first
    // dividerCount entries.
    dividerCount = 0;

    const auto recordDivider = [this, &area]
    {
        // Four dividers are recorded per layout, three for the sections and one for About; the
        // guard keeps writes inside the five slots.
        if (dividerCount < (int) dividerYs.size())
            dividerYs[(size_t) dividerCount++] = area.getY() - dividerAbove;
    };

    auto headerRow = take (area, controlHeight);
    const auto closeSize = juce::jmin (closeButtonSize, headerRow.getWidth());
    // The close button keeps its 44 by 44 size, centred on the slot taken from the right of the
    // header row, and the page header gets the rest of the row.
    closeButton.setBounds (headerRow.removeFromRight (closeSize).withSizeKeepingCentre (closeButtonSize, closeButtonSize));
    pageHeader.setBounds (headerRow);

    subtitle.setBounds (take (area, lineHeight));
    take (area, sectionGap);

    const auto layoutSection = [&] (lustav::widgets::SectionHeader& header, int bodyHeight,
                                    const std::function<void (juce::Rectangle<int>)>& layoutBody)
    {
        // The divider sits dividerAbove over the header, in the middle of the preceding 16 px gap.
        // With the 16 px margin, the header row and subtitle end at y 82, and the gap puts the
        // Display header at 98 and its divider at 90. The next divider follows at 98 + 22 + 8 +
        // 148 + 16 - 8 = 284.
        recordDivider();
        header.setBounds (take (area, lineHeight));
        take (area, headerGap);
        layoutBody (take (area, bodyHeight));
        take (area, sectionGap);
    };

    layoutSection (displayHeader, displayBodyHeight, [this] (juce::Rectangle<int> body)
    {
        const auto w = body.getWidth();
        scaleLabel.setBounds (take (body, lineHeight));

        auto tabRow = take (body, controlHeight);
        const auto tabCount = (int) scaleTabs.size();
        // The last tab takes whatever width remains, absorbing the division's remainder. For w =
        // 301, tabWidth = (301 - 12) / 4 = 72: the first three tabs take 72 each with 4 px gaps,
        // and the last gets 73.
        const auto tabWidth = (w - (tabCount - 1) * controlGap) / tabCount;
        for (size_t i = 0; i < scaleTabs.size(); ++i)
        {
            scaleTabs[i]->setBounds (i + 1 < scaleTabs.size() ? tabRow.removeFromLeft (tabWidth) : tabRow);
            tabRow.removeFromLeft (juce::jmin (controlGap, tabRow.getWidth()));
        }

        take (body, rowGap);
        tooltipsLabel.setBounds (take (body, lineHeight));

        auto toggleRow = take (body, controlHeight);
        // The On tab takes half the row less the gap and Off takes the rest: w = 300 gives 148, a
        // 4 px gap and 148.
        tooltipsOnTab.setBounds (toggleRow.removeFromLeft (juce::jmin (w, (w - controlGap) / 2)));
        toggleRow.removeFromLeft (juce::jmin (controlGap, toggleRow.getWidth()));
        tooltipsOffTab.setBounds (toggleRow);
    });

    layoutSection (appearanceHeader, appearanceBodyHeight, [this] (juce::Rectangle<int> body)
    {
        const auto w = body.getWidth();
        themeLabel.setBounds (take (body, lineHeight));
        themeCombo.setBounds (take (body, controlHeight));
        take (body, rowGap);

        // The import button takes two thirds of the row, less the gap.
        auto buttonRow = take (body, controlHeight);
        // For w = 300: (600 - 8) / 3 = 197 for Import, then a 4 px gap, and the Folder button gets
        // the remaining 99.
        importThemeButton.setBounds (buttonRow.removeFromLeft (juce::jmin (w, (2 * w - 2 * controlGap) / 3)));
        buttonRow.removeFromLeft (juce::jmin (controlGap, buttonRow.getWidth()));
        revealThemesButton.setBounds (buttonRow);
    });

    layoutSection (presetsHeader, presetsBodyHeight, [this] (juce::Rectangle<int> body)
    {
        userPresetsLabel.setBounds (take (body, lineHeight));
        revealUserPresetsButton.setBounds (take (body, controlHeight));
    });

    // About is laid out by hand. It records its divider like a section but has no fixed body
    // height and no trailing gap, only one row of two labels.
    recordDivider();
    aboutHeader.setBounds (take (area, lineHeight));
    take (area, headerGap);
    auto aboutRow = take (area, lineHeight);
    const auto w = aboutRow.getWidth();
    // The version takes half the row less the gap, and the framework's name takes the rest.
    versionLabel.setBounds (aboutRow.removeFromLeft (juce::jmin (w, (w - aboutGap) / 2)));
    aboutRow.removeFromLeft (juce::jmin (aboutGap, aboutRow.getWidth()));
    frameworkLabel.setBounds (aboutRow);
}
} // namespace brennix::ui::widgets
