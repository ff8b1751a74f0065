#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace
{
// Editor values may come from arbitrary arithmetic (drags, sequencer maths); a NaN must
// not pass the clamp and reach the engine.
float clampFinite (float value, float low, float high, float fallback) noexcept
{
    return std::isnan (value) ? fallback : juce::jlimit (low, high, value);
}

int clampNote (int note) noexcept { return juce::jlimit (0, 127, note); }
} // namespace

//==============================================================================
bool BrennixAudioProcessor::pushNoteOn (int note, float velocity)
{
    return uiEvents.push ({ UiEvent::noteOn, clampNote (note), clampFinite (velocity, 0.0f, 1.0f, 0.0f) });
}

bool BrennixAudioProcessor::pushNoteOff (int note)
{
    return uiEvents.push ({ UiEvent::noteOff, clampNote (note), 0.0f });
}

bool BrennixAudioProcessor::pushPitchBend (float value)
{
    return uiEvents.push ({ UiEvent::pitchBend, 0, clampFinite (value, -1.0f, 1.0f, 0.0f) });
}

bool BrennixAudioProcessor::pushModWheel (float value)
{
    return uiEvents.push ({ UiEvent::modWheel, 0, clampFinite (value, 0.0f, 1.0f, 0.0f) });
}

bool BrennixAudioProcessor::pushPressure (float value)
{
    return uiEvents.push ({ UiEvent::pressure, 0, clampFinite (value, 0.0f, 1.0f, 0.0f) });
}

bool BrennixAudioProcessor::pushAllNotesOff()
{
    return uiEvents.push ({ UiEvent::allNotesOff, 0, 0.0f });
}

//==============================================================================
void BrennixAudioProcessor::applyUiEvent (const UiEvent& event)
{
    switch (event.kind)
    {
        case UiEvent::noteOn:
            handleNoteOn (event.note, clampFinite (event.value, 0.0f, 1.0f, 0.0f));
            break;

        case UiEvent::noteOff:
            handleNoteOff (event.note);
            break;

        case UiEvent::pitchBend:
        {
            // Turned into a 14-bit wheel position first, so the editor's wheel and a
            // hardware wheel land on the same steps.
            const float x = clampFinite (event.value, -1.0f, 1.0f, 0.0f);
            const auto wheel = (int) std::nearbyint (x * 8191.0f + 8192.0f);
            setPitchWheel (juce::jlimit (0, 16383, wheel));
            break;
        }

        case UiEvent::modWheel:
            engine.modWheel.store (clampFinite (event.value, 0.0f, 1.0f, 0.0f));
            break;

        case UiEvent::pressure:
            engine.pressure.store (clampFinite (event.value, 0.0f, 1.0f, 0.0f));
            break;

        case UiEvent::allNotesOff:
            releaseAllNotes();
            break;

        default:
            break;
    }
}

//==============================================================================
void BrennixAudioProcessor::handleNoteOn (int note, float velocity)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // Counted before the note is removed, so a repeated note-on of a held note counts as
    // playing over a held key and slides.
    const int priorCount = heldNotes.size();
    heldNotes.remove (note);

    if (heldNotes.isFull())
        return;

    heldNotes.push (note, velocity);
    currentNote = note;

    const bool legatoOn = legatoValue != nullptr && legatoValue->load (std::memory_order_relaxed) > 0.5f;
    engineNoteOn (note, velocity, legatoOn && priorCount != 0);
}

void BrennixAudioProcessor::handleNoteOff (int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    heldNotes.remove (note);

    if (heldNotes.isEmpty())
    {
        currentNote = -1;
        engineNoteOff();
        return;
    }

    const auto top = heldNotes.top();
    currentNote = top.note;

    // Returning to a key still held always slides, whatever "legato" says: retriggering
    // there would sound like a new note nobody played.
    if (top.note != engine.currentNote)
        engineNoteOn (top.note, top.velocity, true);
}

void BrennixAudioProcessor::releaseAllNotes()
{
    heldNotes.clear();
    currentNote = -1;
    engineNoteOff();
}

void BrennixAudioProcessor::setPitchWheel (int value14Bit)
{
    const auto v = juce::jlimit (0, 16383, value14Bit);
    engine.pitchBendSemitones = (float) (v - 8192) / 8192.0f * 2.0f;
}
