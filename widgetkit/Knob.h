#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgetkit/ModulationTarget.h"

#include <functional>
#include <memory>

namespace lustav::widgets
{
// The kit's rotary control: a cap inside a 270-degree track, an optional bipolar value
// arc, an outer modulation ring that shows and edits a modulation depth, a drop target
// for modulation sources, a context menu, centre snapping, a MIDI-learn pulse and a
// short flash. It knows nothing of what it modulates or learns: the owner gives it a
// modulation target and calls the setters.
class Knob : public juce::Slider,
             public juce::DragAndDropTarget,
             private juce::Timer
{
public:
    // Diameters in pixels at full size, per size variant.
    struct DialMetrics
    {
        float box;
        float track;
        float cap;
        float ring;
    };

    // Menu item IDs; hosts' automation and tests rely on them staying put.
    enum MenuItemId
    {
        menuToggleMidiLearn = 2,
        menuResetToDefault = 3,
        menuCopyValue = 4,
        menuPasteValue = 5,
        menuRevealInMatrix = 7,
        menuRemoveModulation = 8,
        menuFirstModulationSource = 101
    };

    // The size variants by name: each sets the component size and the dial metrics.
    // Any other number draws as `medium`.
    enum Size
    {
        small = 0,
        medium = 1,
        large = 2,
        extraLarge = 3
    };

    // What a knob is built as: its size, whether its value arc starts from the top
    // (a bipolar value), and whether its modulation ring shows from the start.
    struct Variant
    {
        int size;
        bool bipolar;
        bool hasModulation;
    };

    static constexpr Variant smallDial { small, false, false };
    static constexpr Variant smallBipolarDial { small, true, false };

    explicit Knob (Variant variant);
    Knob (int sizeVariant, bool bipolar, bool hasModulation);
    ~Knob() override;

    static DialMetrics dialMetrics (int sizeVariant) noexcept;

    // Binds the knob to a parameter of the tree, replacing any earlier binding. An ID
    // the tree does not hold leaves the knob unbound.
    void attachToParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

    void setLabel (const juce::String& text);
    const juce::String& getLabel() const noexcept { return label; }
    void setValueFormatter (std::function<juce::String (double)> formatter);
    juce::String getValueText() const { return valueFormatter (getValue()); }
    void setShowValueText (bool shouldShow);
    void setHasModulation (bool shouldHave);
    bool getHasModulation() const noexcept { return hasModulation; }
    void setModulatable (bool canDrop);
    void setModulationAmount (double amount);
    double getModulationAmount() const noexcept { return modulationAmount; }
    void setCentreSnap (bool on, double width);
    void setMidiLearnArmed (bool armed);
    bool isMidiLearnArmed() const noexcept { return midiLearnArmed; }
    void flash();
    bool isFlashing() const noexcept { return flashing; }
    bool isRingDragging() const noexcept { return ringDragging; }
    bool isDropHighlighted() const noexcept { return dropHighlight; }
    bool isAnimating() const noexcept { return isTimerRunning(); }
    float getPulsePhase() const noexcept { return pulsePhase; }

    // The knob keeps the target until it is replaced or the knob goes; a depth drag in
    // progress is ended on the target first. None (the default) leaves the knob a plain
    // control: no modulation menu, depth ring, MIDI learn or matrix item, no drops.
    void setModulationTarget (std::unique_ptr<ModulationTarget> target);
    ModulationTarget* getModulationTarget() const noexcept { return modulationTarget.get(); }
    void setExtraMenuItems (std::function<void (juce::PopupMenu&)> addItems);

    // The context menu as it stands now; shown on a right-click.
    juce::PopupMenu buildContextMenu() const;
    void showContextMenu();
    void handleContextMenuResult (int result);

    // What "Paste value" does with the clipboard's text: parsed as a number (0 when it
    // is none), clamped to the range, written as one change gesture.
    void pasteValueFromText (const juce::String& text);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    struct Geometry
    {
        juce::Point<float> centre;
        float dial, track, cap, ring;
    };

    void timerCallback() override;
    Geometry geometry() const;
    bool hitsRing (juce::Point<float> position) const;
    // Writes a value outside a drag, wrapped in one change gesture so that a bound
    // parameter's host sees begin, change, end.
    void setValueAsGesture (double newValue);
    bool offersSources() const;
    bool offersDepth() const;
    void endRingDrag();

    int sizeVariant;
    bool bipolar;
    bool hasModulation;
    bool midiLearnArmed = false;
    bool fineDrag = false;
    bool showValueText = true;
    bool centreSnap = false;
    bool modulatable = false;
    bool dropHighlight = false;
    bool ringDragging = false;
    bool flashing = false;
    juce::uint32 flashEndMs = 0;
    float pulsePhase = 0.0f;
    float ringDragStartDepth = 0.0f;
    int ringDragStartY = 0;
    double modulationAmount = 0.0;
    double snapWidth = 0.5;
    juce::String label;
    std::function<juce::String (double)> valueFormatter;
    std::function<void (juce::PopupMenu&)> addExtraMenuItems;
    std::unique_ptr<ModulationTarget> modulationTarget;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// The modulation-source id a drag carries: an integer gives itself, the IDs of the
// first seven sources give 1..7, anything else 0.
int sourceIdFromDragDescription (const juce::var& description);
} // namespace lustav::widgets
