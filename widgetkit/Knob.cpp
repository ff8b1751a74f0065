/*
 * Draws a rotary control over the framework slider: a dial with a value arc, an optional
 * modulation ring with a depth arc and a position dot, and a caption and value text beneath. A
 * mouse press goes, in this order, to the context menu, an alt reset, a depth drag on the ring, or
 * the slider's own drag. Value changes made by the knob itself are wrapped as gestures, so a bound
 * parameter sees each as one edit. A timer runs while MIDI learn is armed or a flash lasts,
 * driving the pulse and ending the flash. Modulation actions go to an optional ModulationTarget
 * supplied by the owner.
 */
#include "widgetkit/Knob.h"

#include "widgetkit/Dimming.h"
#include "widgetkit/SliderKeys.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

#include <cmath>

namespace lustav::widgets
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles follow the framework's arcs, in radians clockwise from twelve o'clock. The track runs
// from 1.25π (lower left) through 2π (top) to 2.75π (lower right), a sweep of 1.5π.
constexpr float startAngle = 1.25f * pi;
constexpr float endAngle = 2.75f * pi;
constexpr float topAngle = 2.0f * pi;
constexpr float sweep = 1.5f * pi;

constexpr int bandHeight = 22;
// The distance in pixels from the ring's circle within which a press grabs the depth.
constexpr float ringHitTolerance = 5.0f;
// Depth change per pixel of vertical ring drag; with shift it is a quarter of this.
constexpr float depthPerPixel = 0.01f;
constexpr float fineDepthPerPixel = 0.0025f;
constexpr int timerHz = 30;
// How long a flash keeps the ring highlighted, in milliseconds.
constexpr juce::uint32 flashLengthMs = 1000;

juce::Colour role (ColourRole r)
{
    return getDefaultTheme().getColour (r);
}

juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}

juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
{
    // Subtracting π/2 turns the clockwise-from-top angle into a standard one; y grows downward, so
    // angle 0 points straight up and π/2 points right.
    return centre + juce::Point<float> (std::cos (angle - 0.5f * pi), std::sin (angle - 0.5f * pi)) * radius;
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    // A zero-length arc would still draw its round end caps as a dot.
    if (std::abs (to - from) < 1.0e-4f || radius <= 0.0f)
        return;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}

juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    // A square of the given diameter centred on the point, for the ellipse calls.
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}
} // namespace

Knob::Knob (int sizeVariantToUse, bool isBipolar, bool showsModulation)
    : sizeVariant (sizeVariantToUse),
      bipolar (isBipolar),
      hasModulation (showsModulation),
      valueFormatter (twoDecimals)
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    // stopAtEnd true keeps a drag from wrapping past either end of the track.
    setRotaryParameters (startAngle, endAngle, true);
    setRange (0.0, 1.0, 0.0);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // Default size per variant; the dial sits at the top and the rest holds the label and value
    // bands.
    switch (sizeVariant)
    {
        case small:      setSize (44, 96); break;
        case large:      setSize (96, 108); break;
        case extraLarge: setSize (96, 132); break;
        default:         setSize (96, 100); break;
    }
}

Knob::Knob (Variant variant)
    : Knob (variant.size, variant.bipolar, variant.hasModulation)
{
}

Knob::~Knob()
{
    // Closing an open ring drag here gives the target the end that pairs with its beginDepthDrag.
    stopTimer();
    endRingDrag();
    // The binding goes first: it listens to this slider and must not outlive it.
    attachment.reset();
}

Knob::DialMetrics Knob::dialMetrics (int variant) noexcept
{
    switch (variant)
    {
        case small:      return { 44.0f, 36.0f, 28.0f, 42.0f };
        case large:      return { 56.0f, 48.0f, 38.0f, 54.0f };
        case extraLarge: return { 80.0f, 70.0f, 58.0f, 78.0f };
        default:         return { 48.0f, 40.0f, 30.0f, 46.0f };
    }
}

void Knob::attachToParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    // The old binding must be gone before the new one exists: a new attachment sets
    // this slider's value at once, and a binding still listening would write that
    // value into its own parameter.
    attachment.reset();

    // An unknown ID leaves the knob unbound, since the old binding is already gone.
    if (tree.getParameter (parameterId) == nullptr)
        return;

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, parameterId, *this);
}

//==============================================================================
void Knob::setLabel (const juce::String& text)
{
    if (text == label)
        return;

    label = text;
    setTitle (text);
    repaint();
}

void Knob::setValueFormatter (std::function<juce::String (double)> formatter)
{
    // An empty formatter restores two decimals, so 0.5 shows as "0.50".
    valueFormatter = formatter ? std::move (formatter) : std::function<juce::String (double)> (twoDecimals);
    repaint();
}

void Knob::setShowValueText (bool shouldShow)
{
    if (showValueText == shouldShow)
        return;

    showValueText = shouldShow;
    repaint();
}

void Knob::setHasModulation (bool shouldHave)
{
    if (hasModulation == shouldHave)
        return;

    hasModulation = shouldHave;
    repaint();
}

void Knob::setModulatable (bool canDrop)
{
    modulatable = canDrop;
    // A knob that stops accepting drops also clears any highlight from a drag in progress.
    if (! canDrop)
        dropHighlight = false;
    repaint();
}

void Knob::setModulationAmount (double amount)
{
    // NaN from a live source must not reach the painter's geometry. The owner sets this
    // on every tick of its refresh timer, so an unchanged position must cost nothing.
    const auto clamped = std::isnan (amount) ? 0.0 : juce::jlimit (0.0, 1.0, amount);
    if (clamped == modulationAmount)
        return;

    modulationAmount = clamped;
    repaint();
}

void Knob::setCentreSnap (bool on, double width)
{
    centreSnap = on;
    // NaN and negative widths become 0, which snaps only an exact 0.
    snapWidth = std::isnan (width) ? 0.0 : std::max (width, 0.0);
}

void Knob::setMidiLearnArmed (bool armed)
{
    if (midiLearnArmed == armed)
        return;

    midiLearnArmed = armed;

    if (armed)
    {
        // The timer runs while armed or while a flash lasts; disarming during a flash leaves the
        // timer running until timerCallback stops it.
        startTimerHz (timerHz);
    }
    else if (! flashing)
    {
        stopTimer();
        pulsePhase = 0.0f;
    }

    repaint();
}

void Knob::flash()
{
    flashing = true;
    // Resetting the end time and restarting the timer lets a second flash extend the first.
    flashEndMs = juce::Time::getMillisecondCounter() + flashLengthMs;
    startTimerHz (timerHz);
    repaint();
}

void Knob::setModulationTarget (std::unique_ptr<ModulationTarget> target)
{
    // Any ring drag is ended on the old target before the target is replaced.
    endRingDrag();
    modulationTarget = std::move (target);
    repaint();
}

void Knob::setExtraMenuItems (std::function<void (juce::PopupMenu&)> addItems) { addExtraMenuItems = std::move (addItems); }

//==============================================================================
Knob::Geometry Knob::geometry() const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto metrics = dialMetrics (sizeVariant);
    // The dial is the largest square that fits the bounds without exceeding the variant's box.
    // With a 48 px box in a 96 x 100 knob, the dial is 48 and the scale 1; in a 30 px wide knob,
    // the dial is 30 and every radius scales by 0.625.
    const auto dial = std::min ({ bounds.getWidth(), bounds.getHeight(), metrics.box });
    const auto scale = dial / metrics.box;

    // The dial centre is at the horizontal middle and half a dial down from the top.
    return { { bounds.getX() + bounds.getWidth() * 0.5f, bounds.getY() + dial * 0.5f },
             dial,
             scale * metrics.track,
             scale * metrics.cap,
             scale * metrics.ring };
}

bool Knob::hitsRing (juce::Point<float> position) const
{
    const auto geo = geometry();
    // With a ring 46 px across, a press 18 to 28 px from the centre hits it.
    return std::abs (position.getDistanceFrom (geo.centre) - geo.ring * 0.5f) <= ringHitTolerance;
}

void Knob::paint (juce::Graphics& g)
{
    const auto now = juce::Time::getMillisecondCounter();
    // Expiry is also checked here, so a repaint after the end drops the highlight before the next
    // timer tick.
    if (flashing && now > flashEndMs)
        flashing = false;

    const auto geo = geometry();
    const auto buttonDown = isMouseButtonDown();

    // A bypassed section dims the dial, not the texts under it.
    const auto dimming = dimmingOf (*this);
    // The layer fades the dial as a whole; the texts are drawn after it closes and fade through
    // cardTextColours instead.
    if (dimming < 1.0f)
        g.beginTransparencyLayer (dimming);

    if (dropHighlight || hasModulation || flashing)
    {
        const bool strong = dropHighlight || flashing;
        g.setColour (role (ColourRole::accentModRing).withMultipliedAlpha (strong ? 1.0f : 0.72f));
        g.drawEllipse (circle (geo.centre, geo.ring), dropHighlight ? 1.5f : 1.25f);
    }

    const auto base = role (ColourRole::bgSurface2).brighter (isMouseOver() || ringDragging ? 0.08f : 0.02f);
    const auto edge = base.darker (buttonDown ? 0.62f : 0.48f);
    const auto capBounds = circle (geo.centre, geo.cap);

    // The shadow is left out while the button is down, so the cap looks pressed in.
    if (! buttonDown)
    {
        g.setColour (juce::Colours::black.withAlpha (0.24f));
        g.fillEllipse (capBounds.getX() - 1.0f, capBounds.getY(), geo.cap + 2.0f, geo.cap + 2.0f);
    }

    g.setColour (base);
    g.fillEllipse (capBounds);
    g.setColour (edge.withMultipliedAlpha (0.72f));
    g.drawEllipse (circle (geo.centre, std::max (geo.cap - 1.0f, 0.0f)), 1.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (role (ColourRole::borderFocus));
        g.drawEllipse (circle (geo.centre, geo.ring + 2.0f), 2.0f);
    }

    const auto trackRadius = geo.track * 0.5f;
    g.setColour (role (ColourRole::borderHair));
    strokeArc (g, geo.centre, trackRadius, startAngle, endAngle, 2.0f);

    // The proportion is clamped, so a value outside the range still lands on the track.
    const auto proportion = (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    const auto valueAngle = startAngle + proportion * sweep;

    auto valueColour = role (ColourRole::accentPrimary);
    // The alpha swings between 0.5 and 1 over each cycle of pulsePhase.
    if (midiLearnArmed)
        valueColour = valueColour.withMultipliedAlpha (0.75f + 0.25f * std::sin (2.0f * pi * pulsePhase));
    g.setColour (valueColour);
    // Bipolar arcs run from the top to the value: proportion 0.25 gives 1.625π, an arc from there
    // to 2π on the left.
    if (bipolar)
        strokeArc (g, geo.centre, trackRadius, std::min (valueAngle, topAngle), std::max (valueAngle, topAngle), 3.0f);
    else
        strokeArc (g, geo.centre, trackRadius, startAngle, valueAngle, 3.0f);

    if (hasModulation)
    {
        const auto ringRadius = geo.ring * 0.5f;

        if (offersDepth())
        {
            auto depth = modulationTarget->getDepth();
            depth = std::isnan (depth) ? 0.0f : juce::jlimit (-1.0f, 1.0f, depth);
            // Depth -1..1 maps onto the whole sweep with 0 at the top. Depth 0.5 gives 2.375π, an
            // arc from the top towards the right; depth 0 is zero length, so strokeArc draws
            // nothing.
            const auto depthAngle = startAngle + (depth + 1.0f) * 0.5f * sweep;
            g.setColour (role (ColourRole::accentModRing).withMultipliedAlpha (ringDragging ? 1.0f : 0.72f));
            strokeArc (g, geo.centre, ringRadius, std::min (depthAngle, topAngle), std::max (depthAngle, topAngle),
                       ringDragging ? 2.25f : 1.75f);
        }

        // The dot shows the live modulation position: 0 at the start of the track, 1 at its end.
        const auto dotAngle = startAngle + (float) modulationAmount * sweep;
        g.setColour (role (ColourRole::accentModRing));
        g.fillEllipse (circle (pointAt (geo.centre, ringRadius, dotAngle), 4.0f));
    }

    g.setColour (role (ColourRole::textPrimary));
    // The pointer dot sits 0.31 of the track diameter from the centre, inside the track's radius.
    g.fillEllipse (circle (pointAt (geo.centre, 0.31f * geo.track, valueAngle), 4.0f));

    if (dimming < 1.0f)
        g.endTransparencyLayer();

    const auto texts = cardTextColours (dimming);
    const auto area = getLocalBounds();
    // The label band starts under the dial. At the default 96 x 100 with a 48 px dial, the label
    // covers y 48 to 70 and the value y 70 to 92.
    const auto labelTop = area.getY() + std::min (area.getHeight(), (int) geo.dial);
    auto below = area.withTop (labelTop);
    const auto labelBand = below.removeFromTop (std::min (below.getHeight(), bandHeight));
    drawKitText (g, TextStyle::caption, label, labelBand, texts.caption, juce::Justification::centred);

    if (showValueText)
    {
        const auto valueBand = below.removeFromTop (std::min (below.getHeight(), bandHeight));
        drawKitText (g, TextStyle::bodySmall, valueFormatter (getValue()), valueBand, texts.value,
                     juce::Justification::centred);
    }
}

//==============================================================================
void Knob::mouseDown (const juce::MouseEvent& e)
{
    // A disabled knob is left to the slider, which ignores the press: no reset, no
    // ring drag, no menu.
    if (! isEnabled())
    {
        Slider::mouseDown (e);
        return;
    }

    // The order matters: a press on the ring never starts a value drag, and a popup or alt press
    // never reaches the ring.
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    if (e.mods.isAltDown())
    {
        setValueAsGesture (getDoubleClickReturnValue());
        return;
    }

    if (hasModulation && offersDepth() && hitsRing (e.position))
    {
        ringDragging = true;
        const auto depth = modulationTarget->getDepth();
        // The start depth is clamped the same way paint clamps it, so the drag starts from where
        // the arc is drawn.
        ringDragStartDepth = std::isnan (depth) ? 0.0f : juce::jlimit (-1.0f, 1.0f, depth);
        ringDragStartY = juce::roundToInt (e.mouseDownPosition.y);
        modulationTarget->beginDepthDrag();
        repaint();
        return;
    }

    // snapValue reads fineDrag during the drag to narrow its window.
    fineDrag = e.mods.isShiftDown();
    Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (ringDragging)
    {
        const auto rate = e.mods.isShiftDown() ? fineDepthPerPixel : depthPerPixel;
        // Dragging up raises the depth: 50 px up from 0 gives 0.5, or 0.125 with shift, clamped to
        // -1..1.
        const auto depth = juce::jlimit (-1.0f, 1.0f, ringDragStartDepth + ((float) ringDragStartY - e.position.y) * rate);
        if (modulationTarget != nullptr)
            modulationTarget->setDepth (depth);
        repaint();
        return;
    }

    fineDrag = e.mods.isShiftDown();
    Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (ringDragging)
    {
        endRingDrag();
        repaint();
        return;
    }

    // Only presses the slider handled reach here; ring drags return above because the slider never
    // saw their press.
    Slider::mouseUp (e);
}

void Knob::endRingDrag()
{
    // The guard lets the destructor and setModulationTarget call this when no drag is in progress.
    if (! ringDragging)
        return;

    ringDragging = false;
    if (modulationTarget != nullptr)
        modulationTarget->endDepthDrag();
}

bool Knob::offersSources() const
{
    return modulationTarget != nullptr && ! modulationTarget->sourcesToOffer().isEmpty();
}

bool Knob::offersDepth() const
{
    return modulationTarget != nullptr && modulationTarget->hasDepth();
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    setValueAsGesture (getDoubleClickReturnValue());
}

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // Snapping happens only while dragging, only when enabled, and only for a range that spans 0.
    if (dragMode == notDragging || ! centreSnap)
        return attemptedValue;

    if (! (getMinimum() < 0.0 && getMaximum() > 0.0))
        return attemptedValue;

    const auto window = fineDrag ? snapWidth * 0.2 : snapWidth;
    // With snapWidth 0.05, 0.04 snaps to 0; in a fine drag the window is 0.01 and 0.04 stays.
    return std::abs (attemptedValue) <= window ? 0.0 : attemptedValue;
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    return stepSliderByKey (*this, key);
}

void Knob::setValueAsGesture (double newValue)
{
    // The scoped notification brackets the change with a drag start and end, which a bound
    // parameter takes as one gesture.
    const ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void Knob::pasteValueFromText (const juce::String& text)
{
    auto parsed = text.getDoubleValue();
    if (std::isnan (parsed))
        parsed = 0.0;

    // The value is clamped to the range, so pasting "2.5" on 0..1 sets 1.
    setValueAsGesture (juce::jlimit (getMinimum(), getMaximum(), parsed));
}

//==============================================================================
juce::PopupMenu Knob::buildContextMenu() const
{
    juce::PopupMenu menu;
    // A menu opens in a window of its own, which would take the framework's default look:
    // it takes the look of the window it is opened from.
    menu.setLookAndFeel (&getLookAndFeel());
    const auto* target = modulationTarget.get();

    if (offersSources())
    {
        const auto names = target->sourcesToOffer();
        juce::PopupMenu sources;
        // Source items take IDs from menuFirstModulationSource upward in list order;
        // handleContextMenuResult maps them back.
        for (int i = 0; i < names.size(); ++i)
            sources.addItem (menuFirstModulationSource + i, names[i]);

        // With a description, the sources sit under that header with an optional remove item;
        // without one, only the submenu is shown.
        if (const auto header = target->describeModulation(); header.isNotEmpty())
        {
            menu.addSectionHeader (header);
            menu.addSubMenu ("Modulate from", sources);
            if (target->canClearModulation())
                menu.addItem (menuRemoveModulation, "Remove modulation");
            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources);
        }
    }

    // The label follows the armed state, so the same item arms and cancels.
    if (target != nullptr && target->canLearnMidi())
        menu.addItem (menuToggleMidiLearn, midiLearnArmed ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (menuResetToDefault, "Reset to default");
    menu.addItem (menuCopyValue, "Copy value");
    menu.addItem (menuPasteValue, "Paste value");

    if (target != nullptr && target->canRevealInMatrix())
    {
        menu.addSeparator();
        menu.addItem (menuRevealInMatrix, "Reveal in matrix");
    }

    if (addExtraMenuItems)
    {
        menu.addSeparator();
        addExtraMenuItems (menu);
    }

    return menu;
}

void Knob::showContextMenu()
{
    // The framework calls back with 0 when the target has gone (an editor closed with
    // the menu open), so the knob is reached only through a safe pointer.
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      [safeThis = juce::Component::SafePointer<Knob> (this)] (int result) {
                                          if (safeThis != nullptr)
                                              safeThis->handleContextMenuResult (result);
                                      });
}

void Knob::handleContextMenuResult (int result)
{
    auto* target = modulationTarget.get();

    if (offersSources() && result >= menuFirstModulationSource
        && result < menuFirstModulationSource + target->sourcesToOffer().size())
    {
        // Maps the item to its 1-based source position, so the first source gives 1.
        target->modulateFrom (result - (menuFirstModulationSource - 1));
        setHasModulation (true);
        return;
    }

    // Result 0 (a dismissed menu) falls through to default and does nothing.
    switch (result)
    {
        case menuToggleMidiLearn:
            if (target != nullptr && target->canLearnMidi())
                target->toggleMidiLearn();
            break;
        case menuResetToDefault:
            setValueAsGesture (getDoubleClickReturnValue());
            break;
        case menuCopyValue:
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;
        case menuPasteValue:
            pasteValueFromText (juce::SystemClipboard::getTextFromClipboard());
            break;
        case menuRevealInMatrix:
            if (target != nullptr && target->canRevealInMatrix())
                target->revealInMatrix();
            break;
        case menuRemoveModulation:
            if (target != nullptr && target->canClearModulation())
                target->clearModulation();
            setHasModulation (false);
            break;
        default:
            break;
    }
}

//==============================================================================
int sourceIdFromDragDescription (const juce::var& description)
{
    // Turns a drag description into a source number from 1 to 7, with 0 meaning none.
    if (description.isInt())
        return (int) description;

    if (description.isInt64())
    {
        const auto value = (juce::int64) description;
        // An int64 outside the int range gives 0.
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? (int) value : 0;
    }

    if (description.isString())
    {
        static const char* const ids[] = { "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env" };
        const auto text = description.toString();
        // A name gives its 1-based place in the list, so "lfo1" gives 5.
        for (int i = 0; i < (int) std::size (ids); ++i)
            if (text == ids[i])
                return i + 1;
    }

    return 0;
}

namespace
{
// The range matches the seven names above.
bool isDroppableSource (int id) { return id >= 1 && id <= 7; }
} // namespace

bool Knob::isInterestedInDragSource (const SourceDetails& details)
{
    // Both checks must pass before the enter, exit or drop callbacks run for this drag.
    return modulatable && isDroppableSource (sourceIdFromDragDescription (details.description));
}

void Knob::itemDragEnter (const SourceDetails&)
{
    dropHighlight = true;
    repaint();
}

void Knob::itemDragExit (const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void Knob::itemDropped (const SourceDetails& details)
{
    dropHighlight = false;
    const auto id = sourceIdFromDragDescription (details.description);

    // The flag is set only when the target accepts the drop; it is set directly and repainted
    // below.
    if (modulationTarget != nullptr && isDroppableSource (id) && modulationTarget->acceptDroppedSource (id))
        hasModulation = true;

    repaint();
}

//==============================================================================
void Knob::timerCallback()
{
    // At 30 ticks a second the phase wraps once a second, giving one pulse per second.
    pulsePhase += 1.0f / (float) timerHz;
    if (pulsePhase > 1.0f)
        pulsePhase -= 1.0f;

    if (flashing && juce::Time::getMillisecondCounter() > flashEndMs)
    {
        flashing = false;
        // The timer keeps running while MIDI learn is armed.
        if (! midiLearnArmed)
            stopTimer();
    }

    repaint();
}
} // namespace lustav::widgets
