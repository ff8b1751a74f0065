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
  #define BRENNIX_VERSION_STRING JucePlugin_VersionString
 #else
  #define BRENNIX_VERSION_STRING "0.2.44"
 #endif
#endif

namespace brennix::ui::widgets
{
namespace
{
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
    return area.removeFromTop (juce::jmin (n, area.getHeight()));
}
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
        const auto percent = juce::String (juce::roundToInt (scaleSteps[i] * 100.0f));
        auto tab = std::make_unique<lustav::widgets::Tab> (percent + "%");
        prepareButton (*tab, percent + "% editor scale", percent + "% editor scale");
        tab->setRadioGroupId (scaleRadioGroup);
        // The editor lights the tab once it has the new scale (setScale).
        tab->setClickingTogglesState (false);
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
    button.setColour (juce::TextButton::buttonColourId, ThemePalette::controlFill);
    button.setColour (juce::TextButton::buttonOnColourId, ThemePalette::controlFill);
    button.setColour (juce::TextButton::textColourOffId, ThemePalette::controlText);
    button.setColour (juce::TextButton::textColourOnId, ThemePalette::controlText);
    button.setColour (juce::ComboBox::outlineColourId, ThemePalette::controlBorder);
}

const char* const SettingsPanel::subtitleText = "Editor preferences and local files.";
const char* const SettingsPanel::unsavedText = "Settings not saved: their file cannot be written.";

void SettingsPanel::setSettingsUnsaved (bool unsaved)
{
    // Told after every save: only a change of state repaints.
    if (subtitle.getText() == (unsaved ? unsavedText : subtitleText))
        return;

    if (unsaved)
        styleLabel (subtitle, unsavedText, ThemePalette::semanticError);
    else
        styleLabel (subtitle, subtitleText, ThemePalette::textTertiary);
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
    label.setInterceptsMouseClicks (false, false);
}

void SettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    g.setColour (LookAndFeel::textButtonColourFor (*this, highlighted));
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
        const auto lit = std::isfinite (scale) ? juce::approximatelyEqual (scaleSteps[i], scale) : scaleSteps[i] == scale;
        scaleTabs[i]->setToggleState (lit, juce::dontSendNotification);
    }
}

void SettingsPanel::setTooltipsEnabled (bool on)
{
    tooltipsOnTab.setToggleState (on, juce::dontSendNotification);
    tooltipsOffTab.setToggleState (! on, juce::dontSendNotification);
}

void SettingsPanel::setTheme (const juce::String& themeId)
{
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
    onThemeChosen (id >= 1 && id <= (int) themes.size() ? juce::String::fromUTF8 (themes[(size_t) id - 1].id)
                                                         : juce::String());
}

//==============================================================================
bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (".json"))
            return true;
    return false;
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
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

    g.setColour (ThemePalette::accentModRing);
    g.fillRect (0, 0, 2, h);

    g.setColour (ThemePalette::borderHair);
    g.fillRect (w - 1, 0, 1, h);

    g.setColour (ThemePalette::borderHair.withAlpha (0.55f));
    for (int i = 0; i < dividerCount; ++i)
        g.fillRect (16, dividerYs[(size_t) i], juce::jmax (0, w - 32), 1);
}

void SettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (16);
    dividerCount = 0;

    const auto recordDivider = [this, &area]
    {
        if (dividerCount < (int) dividerYs.size())
            dividerYs[(size_t) dividerCount++] = area.getY() - 8;
    };

    auto headerRow = take (area, 44);
    const auto closeSize = juce::jmin (44, headerRow.getWidth());
    closeButton.setBounds (headerRow.removeFromRight (closeSize).withSizeKeepingCentre (44, 44));
    pageHeader.setBounds (headerRow);

    subtitle.setBounds (take (area, 22));
    take (area, 16);

    const auto layoutSection = [&] (lustav::widgets::SectionHeader& header, int bodyHeight,
                                    const std::function<void (juce::Rectangle<int>)>& layoutBody)
    {
        recordDivider();
        header.setBounds (take (area, 22));
        take (area, 8);
        layoutBody (take (area, bodyHeight));
        take (area, 16);
    };

    layoutSection (displayHeader, 148, [this] (juce::Rectangle<int> body)
    {
        const auto w = body.getWidth();
        scaleLabel.setBounds (take (body, 22));

        auto tabRow = take (body, 44);
        const auto tabWidth = (w - 12) / 4;
        for (size_t i = 0; i < scaleTabs.size(); ++i)
        {
            scaleTabs[i]->setBounds (i + 1 < scaleTabs.size() ? tabRow.removeFromLeft (tabWidth) : tabRow);
            tabRow.removeFromLeft (juce::jmin (4, tabRow.getWidth()));
        }

        take (body, 8);
        tooltipsLabel.setBounds (take (body, 22));

        auto toggleRow = take (body, 44);
        tooltipsOnTab.setBounds (toggleRow.removeFromLeft (juce::jmin (w, (w - 4) / 2)));
        toggleRow.removeFromLeft (juce::jmin (4, toggleRow.getWidth()));
        tooltipsOffTab.setBounds (toggleRow);
    });

    layoutSection (appearanceHeader, 118, [this] (juce::Rectangle<int> body)
    {
        const auto w = body.getWidth();
        themeLabel.setBounds (take (body, 22));
        themeCombo.setBounds (take (body, 44));
        take (body, 8);

        auto buttonRow = take (body, 44);
        importThemeButton.setBounds (buttonRow.removeFromLeft (juce::jmin (w, (2 * w - 8) / 3)));
        buttonRow.removeFromLeft (juce::jmin (4, buttonRow.getWidth()));
        revealThemesButton.setBounds (buttonRow);
    });

    layoutSection (presetsHeader, 66, [this] (juce::Rectangle<int> body)
    {
        userPresetsLabel.setBounds (take (body, 22));
        revealUserPresetsButton.setBounds (take (body, 44));
    });

    recordDivider();
    aboutHeader.setBounds (take (area, 22));
    take (area, 8);
    auto aboutRow = take (area, 22);
    const auto w = aboutRow.getWidth();
    versionLabel.setBounds (aboutRow.removeFromLeft (juce::jmin (w, (w - 8) / 2)));
    aboutRow.removeFromLeft (juce::jmin (8, aboutRow.getWidth()));
    frameworkLabel.setBounds (aboutRow);
}
} // namespace brennix::ui::widgets
