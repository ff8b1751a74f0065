#include "editor/gallery/EditorGallery.h"

#include "editor/SettingsPanel.h"
#include "editor/ThemePalette.h"

// The settings page on its own at its design size: as the editor opens it (100 %,
// tooltips on, "dark"), and with another scale, tooltips off and a custom theme.
namespace
{
using brennix::ui::widgets::SettingsPanel;

juce::Image paintSettings (float scale, bool tooltips, const juce::String& theme, float galleryScale)
{
    SettingsPanel panel;
    panel.setSize (420, 636);
    panel.setScale (scale);
    panel.setTooltipsEnabled (tooltips);
    panel.setTheme (theme);
    return editorgallery::renderComponent (panel, galleryScale);
}

EDITOR_GALLERY_EXHIBIT ("settings-page-default", [] (float s) { return paintSettings (1.0f, true, "dark", s); });
EDITOR_GALLERY_EXHIBIT ("settings-page-custom", [] (float s) { return paintSettings (1.25f, false, "custom", s); });
} // namespace
