/*
 * Computes the coefficients of the post equaliser's three biquads: two cookbook shelves for the
 * tilt and a peaking section for the notch. prepare sets each section's rate, clears its history
 * and recomputes both sets of coefficients. The setters clamp their input and recompute only when
 * the value moves past a small threshold. processSample then runs the shelves and the notch in
 * series.
 */
#include "engine/voice/PostEq.h"

#include <algorithm>
#include <cmath>

namespace brennix::engine
{

namespace
{
constexpr double pi = 3.14159265358979323846;

void setNormalised (PostEq::Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2)
{
    // Dividing by a0 here lets Biquad::process skip that division on every sample; the math stays
    // in double, and only the results are rounded to float.
    f.b0 = (float) (b0 / a0);
    f.b1 = (float) (b1 / a0);
    f.b2 = (float) (b2 / a0);
    f.a1 = (float) (a1 / a0);
    f.a2 = (float) (a2 / a0);
}

// The audio-cookbook shelves with shelf slope 1.
void makeShelf (PostEq::Biquad& f, double hz, double gainDb, bool highShelf)
{
    // A is the square root of the linear gain: 12 dB gives A = 10^0.3, about 1.995.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * pi * hz / f.sampleRate;
    const double cw = std::cos (w);
    // This is the cookbook alpha with shelf slope 1, where the square-root term reduces to sqrt
    // (2).
    const double alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
    const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;

    if (highShelf)
        setNormalised (f,
                       A * ((A + 1.0) + (A - 1.0) * cw + twoRootAAlpha),
                       -2.0 * A * ((A - 1.0) + (A + 1.0) * cw),
                       A * ((A + 1.0) + (A - 1.0) * cw - twoRootAAlpha),
                       (A + 1.0) - (A - 1.0) * cw + twoRootAAlpha,
                       2.0 * ((A - 1.0) - (A + 1.0) * cw),
                       (A + 1.0) - (A - 1.0) * cw - twoRootAAlpha);
    else
        setNormalised (f,
                       A * ((A + 1.0) - (A - 1.0) * cw + twoRootAAlpha),
                       2.0 * A * ((A - 1.0) - (A + 1.0) * cw),
                       A * ((A + 1.0) - (A - 1.0) * cw - twoRootAAlpha),
                       (A + 1.0) + (A - 1.0) * cw + twoRootAAlpha,
                       -2.0 * ((A - 1.0) + (A + 1.0) * cw),
                       (A + 1.0) + (A - 1.0) * cw - twoRootAAlpha);
}
} // namespace

void PostEq::prepare (double sampleRate)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto* f : { &lowShelf, &highShelf, &notch })
        f->sampleRate = sr;
    reset();
    updateTilt();
    updateNotch();
}

void PostEq::reset()
{
    lowShelf.reset();
    highShelf.reset();
    notch.reset();
}

void PostEq::setTilt (float db)
{
    const float t = std::clamp (db, -12.0f, 12.0f);
    if (std::abs (t - tilt) < 0.001f)
        return;
    tilt = t;
    updateTilt();
}

void PostEq::setNotchFrequency (float hz)
{
    const float f = hz > 50.0f ? std::min (hz, 12000.0f) : 50.0f; // NaN lands on 50 Hz
    if (std::abs (f - notchHz) < 0.01f)
        return;
    notchHz = f;
    updateNotch();
}

void PostEq::setNotchDepth (float depth)
{
    const float d = depth > 0.0f ? std::min (depth, 1.0f) : 0.0f;
    if (std::abs (d - notchDepth) < 0.001f)
        return;
    notchDepth = d;
    updateNotch();
}

void PostEq::updateTilt()
{
    // The low shelf gets -tilt and the high shelf +tilt, so +6 dB cuts below 200 Hz and boosts
    // above 2500 Hz. Each corner is capped at 0.45 of the rate; at 4000 Hz the high shelf sits at
    // 1800 Hz.
    makeShelf (lowShelf, std::min (200.0, 0.45 * lowShelf.sampleRate), -tilt, false);
    makeShelf (highShelf, std::min (2500.0, 0.45 * highShelf.sampleRate), tilt, true);
}

void PostEq::updateNotch()
{
    const double hz = std::clamp ((double) notchHz, 10.0, 0.45 * notch.sampleRate);
    // Depth 1 gives A = 10^-0.45, about 0.355. The centre gain is A squared, so the notch reaches
    // -18 dB.
    const double A = std::pow (10.0, -18.0 * notchDepth / 40.0);
    const double w = 2.0 * pi * hz / notch.sampleRate;
    const double cw = std::cos (w);
    // alpha = sin (w) / (2 Q) with Q fixed at 4.
    const double alpha = std::sin (w) / (2.0 * 4.0);
    setNormalised (notch, 1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
}

float PostEq::processSample (float x)
{
    if (! enabled)
        return x;
    if (std::abs (tilt) > 0.01f)
        x = highShelf.process (lowShelf.process (x));
    if (notchDepth > 0.001f)
        x = notch.process (x);
    return x;
}

} // namespace brennix::engine
