/*
 * Turns the parameters' real values into the texts shown in the editor and reported to hosts, and
 * turns typed or host-given texts back into values. Most formatters share two helpers:
 * formatNumber fixes the sign and the decimals, and shownValue rounds a value the way it will be
 * printed, so a formatter picks its unit or precision from the number the reader will see rather
 * than from the raw value. parseValueText reads the leading number and then scales it by a unit
 * word found in a table keyed by the parameter's unit.
 */
#include "processor/ValueTexts.h"

#include "engine/dsp/Lfo.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace brennix::valuetext
{
namespace
{
// Fixed notation with exactly this many decimals. The framework's number text falls back
// to its shortest form ("1e+06") for zero decimals, so that case is printed here, halves
// to even like every other rounding of the value texts.
juce::String fixedDecimals (double value, int decimals)
{
    if (decimals > 0)
        return juce::String (value, decimals);

    // Large enough for "%.0f" of any finite double, whose integer part has at most 309 digits.
    char buffer[400];
    std::snprintf (buffer, sizeof (buffer), "%.0f", value);
    return juce::String (buffer);
}

const juce::String& minusInfinityDecibels()
{
    static const auto text = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return text;
}
} // namespace

juce::String formatNumber (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero)
{
    // Out-of-range decimal counts are clamped to 0 .. 20 rather than rejected.
    decimals = juce::jlimit (0, 20, decimals);

    // The sign is chosen before rounding, so -0.004 with two decimals still reads as a negative
    // zero; -0.0 is not below zero and so prints unsigned.
    if (value < 0.0)
    {
        const auto sign = unicodeMinus ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String ("-");
        return sign + fixedDecimals (-value, decimals);
    }

    // With showPlus set, 0.0 only gets "+" when plusOnZero is set too; 0.3 gets "+" either way.
    const bool plus = showPlus && (value > 0.0 || plusOnZero);
    return (plus ? "+" : "") + fixedDecimals (value, decimals);
}

double shownValue (double value, int decimals)
{
    // The same 0 .. 20 clamp as formatNumber, so a threshold test and the printed text always use
    // the same number of decimals.
    const auto scale = std::pow (10.0, juce::jlimit (0, 20, decimals));
    return std::nearbyint (value * scale) / scale;
}

juce::String formatGlideTime (double seconds)
{
    // Written as a negated comparison so that NaN also reads as "0 ms".
    if (! (seconds >= 0.0005))
        return "0 ms";

    // 999.6 ms rounds to 1000, so it falls through to the seconds branch and reads "1.00 s"
    // instead of "1000 ms".
    if (shownValue (seconds * 1000.0, 0) < 1000.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";

    return juce::String (seconds, 2) + " s";
}

juce::String percentText (double value, int style)
{
    // nearbyint keeps the default rounding mode: halves go to the even neighbour.
    const auto scaled = value * 100.0;
    // The clamp keeps the rounded value inside the int64 range before the cast below; a value that
    // is not finite never reaches the cast.
    const auto whole = std::isfinite (scaled) ? std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, scaled)) : 0.0;
    return juce::String ((juce::int64) whole) + (style == 1 ? " %" : "%");
}

juce::String formatSignedInteger (int n, bool plusSign, bool unicodeMinus)
{
    // The negation is done in int64, so the most negative int is turned positive without overflow.
    if (n < 0)
        return (unicodeMinus ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("-")) + juce::String (-(juce::int64) n);
    if (n >= 1 && plusSign)
        return "+" + juce::String (n);
    return juce::String (n);
}

juce::String EffectFormat::bits (double v) { return juce::String::formatted ("%.1f b", v); }

juce::String EffectFormat::frequency (double v)
{
    // 999.6 Hz shows as 1000, so it takes the kilohertz branch and reads "1.0 kHz".
    return shownValue (v, 0) < 1000.0 ? juce::String::formatted ("%.0f Hz", v) : juce::String::formatted ("%.1f kHz", v * 0.001);
}

juce::String EffectFormat::time (double v)
{
    // The value is in milliseconds: 99.7 shows as 100 and so reads "0.10 s".
    return shownValue (v, 0) < 100.0 ? juce::String::formatted ("%.0f ms", v) : juce::String::formatted ("%.2f s", v * 0.001);
}

juce::String EffectFormat::rate (double v) { return juce::String::formatted ("%.2f Hz", v); }

juce::String EffectFormat::hertz (double v) { return juce::String::formatted ("%.0f Hz", v); }

juce::String EffectFormat::milliseconds (double v) { return juce::String::formatted ("%.0f ms", v); }

juce::String EffectFormat::decibels (double v) { return formatNumber (v, 1, false, false, false) + " dB"; }

juce::String EffectFormat::percent (double v) { return percentText (v, 1); }

juce::String envelopeTime (double seconds)
{
    if (shownValue (seconds * 1000.0, 0) < 1000.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + "ms";
    return juce::String (seconds, 1) + "s";
}

juce::String sustainPercent (double level)
{
    return juce::String (juce::roundToInt (level * 100.0)) + " %";
}

juce::String wholePercent (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; }

juce::String levelDecibels (double db)
{
    // From -90 dB down, the level shows the minus-infinity text rather than a number.
    if (db <= -90.0)
        return minusInfinityDecibels();
    return formatNumber (db, 1, false, true, false) + " dB";
}

juce::String subLevelDecibels (double db)
{
    if (db <= -120.0)
        return minusInfinityDecibels();
    return formatNumber (db, 1, false, true) + " dB";
}

juce::String masterDecibels (double db)
{
    // NaN also reads as minus infinity here; this text keeps the ASCII minus for finite values.
    if (db <= -59.5 || std::isnan (db))
        return minusInfinityDecibels();

    return formatNumber (db, 1, false, false, false) + " dB";
}

juce::String semitoneSteps (double v)
{
    const auto n = juce::roundToInt (v);
    // Zero and negative steps get no extra sign; a negative n brings its own "-".
    return (n >= 1 ? "+" : "") + juce::String (n) + " st";
}

juce::String fineCents (double v) { return formatNumber (v, 1, false, true, false) + " c"; }

juce::String centsDetune (double v) { return formatSignedInteger (juce::roundToInt (v), true, false) + " ct"; }

juce::String hertzDetune (double v) { return formatNumber (v, 1, true, false, false) + " Hz"; }

juce::String phaseDegrees (double v)
{
    return formatSignedInteger (juce::roundToInt (v), true, false) + juce::String::fromUTF8 ("\xc2\xb0");
}

juce::String cutoffFrequency (double hz)
{
    if (std::abs (shownValue (hz, 0)) < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0, 1) + " kHz";
}

juce::String envAmountSemitones (double st)
{
    // The filter envelope moves the cutoff in semitones.
    return formatNumber (st, 1, true, false, false) + " st";
}

juce::String tempoBpm (double bpm)
{
    // 99.96 shows as 100.0 with one decimal, so it takes the whole-number branch and reads "100".
    return shownValue (bpm, 1) < 100.0 ? juce::String (bpm, 1) : juce::String (juce::roundToInt (bpm));
}

juce::String signedPercent (double amount)
{
    const auto r = juce::roundToInt ((float) amount * 100.0f);
    // The zero case is printed by hand, since "%+d" would give "+0 %".
    return r == 0 ? juce::String ("0 %") : juce::String::formatted ("%+d %%", r);
}

juce::String onOffText (bool on) { return on ? "ON" : "OFF"; }

juce::String lfoRate (double hz, bool synced, float normalisedPosition)
{
    if (synced)
    {
        // The position is clamped to 0 .. 1 before the engine maps it to a division row.
        const auto row = engine::lfoSyncDivisionIndex (juce::jlimit (0.0f, 1.0f, normalisedPosition));
        return engine::lfoSyncDivisions[(size_t) row].label;
    }

    // 9.996 Hz shows as 10.00, so it gets one decimal, "10.0 Hz", matching the header's "from 10"
    // rule.
    return juce::String (hz, shownValue (hz, 2) < 10.0 ? 2 : 1) + " Hz";
}

float lfoDivisionPosition (const juce::String& label)
{
    const auto wanted = label.trim();
    // Rows map evenly onto 0 .. 1: with five rows, row 2 gives 2 / 4 = 0.5.
    const auto last = (float) (engine::lfoSyncDivisions.size() - 1);

    // The label must match a row exactly after trimming; the first matching row wins.
    for (size_t row = 0; row < engine::lfoSyncDivisions.size(); ++row)
        if (wanted == engine::lfoSyncDivisions[row].label)
            return (float) row / last;

    return -1.0f;
}

//==============================================================================
namespace
{
// One unit word the parser accepts after a number, for one parameter unit.
struct UnitWord
{
    const char* text;
    Unit unit;
    double factor;  // into the parameter's unit
};

// The same word can appear under more than one unit ("ms" and "s"); the parser only looks at
// entries for the parameter's own unit, so "s" means 1 for seconds and 1000 for milliseconds.
const UnitWord unitWords[] = {
    { "khz", Unit::hertz, 1000.0 },      { "hz", Unit::hertz, 1.0 },
    { "ms", Unit::seconds, 0.001 },      { "s", Unit::seconds, 1.0 },
    { "ms", Unit::milliseconds, 1.0 },   { "s", Unit::milliseconds, 1000.0 },
    { "%", Unit::fraction, 0.01 },       { "db", Unit::decibels, 1.0 },
    { "st", Unit::semitones, 1.0 },      { "ct", Unit::cents, 1.0 },
    { "c", Unit::cents, 1.0 },           { "\xc2\xb0", Unit::degrees, 1.0 },
    { "b", Unit::bits, 1.0 },
};

// A bare number typed for a fraction is in percent, so "50" means 0.5; every other unit takes the
// number as it is.
double bareFactor (Unit unit) { return unit == Unit::fraction ? 0.01 : 1.0; }
} // namespace

double parseValueText (const juce::String& text, Unit unit)
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    // Both minus signs are made ASCII before the sign is read.
    auto t = text.trim().replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-");

    bool negative = false;
    // Only one leading sign is taken; the spaces after it are skipped.
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
    {
        negative = t.startsWithChar ('-');
        t = t.substring (1).trimStart();
    }

    // A leading infinity sign gives infinity for any unit, signed by the minus read above.
    if (t.startsWith (juce::String::fromUTF8 ("\xe2\x88\x9e")))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Only digits and dots are taken, so exponents are not read; "." alone has no digit and gives
    // NaN.
    const auto number = t.initialSectionContainingOnly ("0123456789.");
    if (! number.containsAnyOf ("0123456789"))
        return notANumber;

    auto value = number.getDoubleValue();
    // The rest of the text, trimmed and lower-cased, is the unit word, so "20.0 KHZ" still matches
    // "khz".
    const auto word = t.substring (number.length()).trim().toLowerCase();
    auto factor = bareFactor (unit);

    // An unknown word leaves the bare factor: "20 kHz" for hertz gives 20000, "0.10 s" for
    // milliseconds gives 100, "50 %" for a fraction gives 0.5.
    for (const auto& w : unitWords)
        if (w.unit == unit && word == juce::String::fromUTF8 (w.text))
            factor = w.factor;

    value *= factor;
    return negative ? -value : value;
}
} // namespace brennix::valuetext
