#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui
{
// The kind of panel a surface is. Values outside the list paint only what a state adds.
enum class SurfaceKind : int
{
    card = 0,       // cards on bg.surface
    raised = 1,     // chips and buttons
    inset = 2,      // sunken plot areas and lists on bg.panel
    page = 3,       // slide-out pages and the settings page
    modulated = 4   // tinted with the modulation colour
};

enum class SurfaceState : int
{
    normal = 0,
    hover = 1,
    pressed = 2,
    selected = 3,
    focused = 4,
    disabled = 5,
    modulated = 6,
    live = 7
};

// The chip variant of a chip-shaped button, chosen through the component property
// "brennix.surfaceVariant" (surfaceVariantProperty) whose value is the variant's name.
enum class SurfaceVariant : int
{
    commandButton = 0,
    choiceField = 1,
    stepper = 2,
    toggle = 3,
    valueField = 4,
    iconButton = 5,
    waveCell = 6,
    plotPanel = 7,
    statusChip = 8
};

constexpr int numSurfaceKinds = 5;
constexpr int numSurfaceStates = 8;
constexpr int numSurfaceVariants = 9;

constexpr const char* surfaceVariantProperty = "brennix.surfaceVariant";

// The property text of a variant ("commandButton" ...); empty for a value outside 0..8.
const char* surfaceVariantName (SurfaceVariant variant) noexcept;

// The variant a property text names; commandButton for any other text, the empty one
// included.
SurfaceVariant surfaceVariantFromName (const juce::String& name) noexcept;

// Marks a component with a chip variant, and reads it back (commandButton when unset).
void setSurfaceVariant (juce::Component& component, SurfaceVariant variant);
SurfaceVariant surfaceVariantOf (const juce::Component& component);

// The resolved look of one surface, built fresh for each paint from the palette.
struct SurfaceStyle
{
    juce::Colour fill;
    juce::Colour topEdge;
    juce::Colour bottomEdge;
    juce::Colour border;
    juce::Colour shadow;
    int cornerRadius = 0;
    int shadowOffsetY = 0;
    int shadowSpread = 0;
    bool inset = false;
};

SurfaceStyle surfaceStyleRecord (SurfaceKind kind, SurfaceState state);

// Paints a panel, card, plot or chip surface: hard offset shadow, fill, inset band, top
// and bottom edges, outline, and the focus ring in state focused.
void paintSurface (juce::Graphics& g, const juce::Rectangle<float>& bounds, SurfaceKind kind, SurfaceState state);

struct ChipStyle
{
    juce::Colour border;
    juce::Colour accent;  // the 2-px bar of a toggled chip
    int cornerRadius = 2;
    bool barInset = false;
};

ChipStyle chipStyleRecord (SurfaceVariant variant);

// The surface state a chip shows: disabled, focused, pressed, selected, hover, normal,
// first match first.
SurfaceState chipSurfaceState (bool highlighted, bool down, bool toggled, bool focused, bool enabled) noexcept;

// The surface of every chip and button of the editor: a raised surface in the chip's
// state, then the toggle overlay and accent bar, the hover, press and disabled overlays
// and the chip's border.
void paintChip (juce::Graphics& g, const juce::Rectangle<float>& bounds, bool highlighted, bool down,
                bool toggled, bool focused, bool enabled, SurfaceVariant variant);
} // namespace brennix::ui
