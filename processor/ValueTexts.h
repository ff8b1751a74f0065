#pragma once

#include <juce_core/juce_core.h>

// The value texts of the parameters: the editor's knobs, chips and bars show them, and
// the parameters report the same texts to hosts (generic views, automation lanes) and
// read them back from what a host lets the user type. Each function takes the real
// value in the parameter's own unit.
namespace brennix::valuetext
{
// The number under the value texts: a negative value keeps its sign even when it rounds
// to zero ("−0.00" with the Unicode minus U+2212, or "-0.00"); a positive value gets "+"
// when showPlus is set, zero only when plusOnZero is set as well. Fixed notation with
// exactly the given number of decimals.
juce::String formatNumber (double value, int decimals, bool showPlus = false, bool unicodeMinus = false,
                           bool plusOnZero = false);

// The value as a text with this many decimals shows it (halves to even). A formatter
// that switches unit or precision at a threshold compares this, not the raw value: a
// float round trip turns 1000 Hz into 999.99994, which still reads as 1000 and so
// belongs to the kilohertz side.
double shownValue (double value, int decimals);

// A glide time: "0 ms" below half a millisecond, whole milliseconds (halves to even)
// while they read below 1000, else seconds with two decimals ("1.25 s", "1.00 s").
juce::String formatGlideTime (double seconds);

// A fraction as a whole per cent: the integer nearest to value x 100 (halves to even),
// then " %" for style 1 (the cards' spaced style) and "%" for every other style. A value
// that is not finite reads as 0.
juce::String percentText (double value, int style);

// An integer with U+2212 or "-" before a negative value and "+" before a positive one
// when plusSign is set.
juce::String formatSignedInteger (int n, bool plusSign, bool unicodeMinus);

// The effect and drive cards' texts.
struct EffectFormat
{
    static juce::String bits (double v);          // "5.5 b"
    static juce::String frequency (double v);     // "999 Hz", from 1000 "1.0 kHz"
    static juce::String time (double v);          // milliseconds: "99 ms", from 100 "0.10 s"
    static juce::String rate (double v);          // "0.50 Hz"
    static juce::String hertz (double v);         // "250 Hz", never kHz
    static juce::String milliseconds (double v);  // "12 ms", never seconds
    static juce::String decibels (double v);      // "-3.5 dB"; a small negative keeps its minus
    static juce::String percent (double v);       // "50 %"
};

juce::String envelopeTime (double seconds);     // "5ms", from one second "1.2s"
juce::String sustainPercent (double level);     // "80 %"
juce::String wholePercent (double v);           // "35%"
juce::String levelDecibels (double db);         // "−6.0 dB", "−∞ dB" from -90 down
juce::String subLevelDecibels (double db);      // "−6.0 dB", "−∞ dB" at -120
juce::String masterDecibels (double db);        // "-6.0 dB", "−∞ dB" from -59.5 down
juce::String semitoneSteps (double v);          // "+3 st", "0 st", "-3 st"
juce::String fineCents (double v);              // "−3.0 c"
juce::String centsDetune (double v);            // "+12 ct"
juce::String hertzDetune (double v);            // "+1.5 Hz", "0.0 Hz"
juce::String phaseDegrees (double v);           // "+90°"
juce::String cutoffFrequency (double hz);       // "440 Hz", "20.0 kHz"
juce::String envAmountSemitones (double st);    // "+12.0 st"
juce::String tempoBpm (double bpm);             // "99.5", from 100 "120"
juce::String signedPercent (double amount);     // "+50 %", "0 %", "-25 %" for -1..1
juce::String onOffText (bool on);               // "ON", "OFF"

// The LFO rate: in Hz when free ("0.60 Hz", from 10 "12.5 Hz"); when synced, the label
// of the division the engine plays at that normalised knob position ("1/8").
juce::String lfoRate (double hz, bool synced, float normalisedPosition);
// The normalised knob position of a division label's row, or -1 when no row has it.
float lfoDivisionPosition (const juce::String& label);

// What a typed or host-given text means, in the unit of the parameter that reads it.
enum class Unit
{
    plain,        // a bare number
    fraction,     // 0..1 amounts, shown and typed in percent
    hertz,        // "kHz" multiplies by 1000
    seconds,      // "ms" divides by 1000
    milliseconds, // "s" multiplies by 1000
    decibels,     // "−∞" is minus infinity
    semitones,
    cents,
    degrees,
    bits
};

// The value of a text such as "20.0 kHz", "−∞ dB", "+12 ct", "50 %" or "0.10 s": the
// leading number (either minus sign, an optional plus) scaled by the unit written after
// it; a bare number is in the parameter's unit, percent for fractions. NaN when the text
// holds no number.
double parseValueText (const juce::String& text, Unit unit);
} // namespace brennix::valuetext
