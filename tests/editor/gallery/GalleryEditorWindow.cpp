#include "editor/gallery/EditorGallery.h"

#include "editor/Editor.h"
#include "processor/BrennixAudioProcessor.h"

// The whole editor window: every page at scale 1.0, and the main page at each of the
// four display scales (the window size of that scale times the gallery's scale).
namespace
{
using brennix::ui::Editor;
using Panel = Editor::Panel;

juce::Image paintEditor (Panel panel, float displayScale, float galleryScale)
{
    BrennixAudioProcessor processor;
    Editor editor (processor);
    editor.setDisplayScale (displayScale);
    editor.setActivePanel (panel);

    auto image = editorgallery::renderComponent (editor, galleryScale);

    // The stored scale goes back to 1.0 for the next exhibit.
    editor.setDisplayScale (1.0f);
    return image;
}

EDITOR_GALLERY_EXHIBIT ("editor-page-1-main", [] (float s) { return paintEditor (Panel::Canvas, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-page-2-browser", [] (float s) { return paintEditor (Panel::Browser, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-page-3-settings", [] (float s) { return paintEditor (Panel::Settings, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-page-4-matrix", [] (float s) { return paintEditor (Panel::Matrix, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-page-5-perform", [] (float s) { return paintEditor (Panel::Play, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-page-6-fx", [] (float s) { return paintEditor (Panel::Fx, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-scale-075", [] (float s) { return paintEditor (Panel::Canvas, 0.75f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-scale-100", [] (float s) { return paintEditor (Panel::Canvas, 1.0f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-scale-125", [] (float s) { return paintEditor (Panel::Canvas, 1.25f, s); });
EDITOR_GALLERY_EXHIBIT ("editor-scale-150", [] (float s) { return paintEditor (Panel::Canvas, 1.5f, s); });
} // namespace
