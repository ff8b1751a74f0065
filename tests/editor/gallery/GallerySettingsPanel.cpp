#include "editor/gallery/EditorGallery.h"

#include "editor/LookAndFeel.h"
#include "editor/SettingsPanel.h"
#include "uicore/ThemePalette.h"

// The settings page on its own at its design size: as the editor opens it (100 %,
// tooltips on, "dark"), and with another scale, tooltips off and a custom theme.
namespace
{
using brennix::ui::widgets::SettingsPanel;

juce::Image paintSettings (float scale, bool tooltips, const juce::String& theme, float galleryScale)
{
    // The page inherits the editor's look-and-feel in the window; it gets its own here.
    brennix::ui::LookAndFeel lookAndFeel;
    SettingsPanel panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (420, 636);
    panel.setScale (scale);
    panel.setTooltipsEnabled (tooltips);
    panel.setTheme (theme);
    auto image = editorgallery::renderComponent (panel, galleryScale);
    panel.setLookAndFeel (nullptr);
    return image;
}

EDITOR_GALLERY_EXHIBIT ("settings-page-default", [] (float s) { return paintSettings (1.0f, true, "dark", s); });
EDITOR_GALLERY_EXHIBIT ("settings-page-custom", [] (float s) { return paintSettings (1.25f, false, "custom", s); });
} // namespace
