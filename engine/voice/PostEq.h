#pragma once

namespace brennix::engine
{

// The voice's post equaliser at the host rate: a tilt (low shelf at 200 Hz cut and high
// shelf at 2500 Hz boost by the same amount, or the reverse) and a peaking notch. The
// coefficients are recomputed only when their settings move, so a static patch costs no
// trigonometry per sample.
class PostEq
{
public:
    struct Biquad
    {
        double sampleRate = 44100.0;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        float process (float x)
        {
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        void reset() { x1 = x2 = y1 = y2 = 0.0f; }
    };

    // Sets every section's rate (44100 when not above 0), clears the state and computes
    // the tilt and notch coefficients.
    void prepare (double sampleRate);
    void reset();

    // Tilt in dB, clamped to -12 .. 12; recomputed when it moved by 0.001 dB or more.
    void setTilt (float db);

    // Notch frequency clamped to 50 .. 12000 Hz; recomputed when it moved by 0.01 Hz.
    void setNotchFrequency (float hz);

    // Notch depth 0 .. 1 (1 = -18 dB); recomputed when it moved by 0.001.
    void setNotchDepth (float depth);

    void updateTilt();
    void updateNotch();

    // Passes x bit-exactly when disabled; skips the shelves at a tilt within 0.01 dB
    // and the notch at a depth of 0.001 or less.
    float processSample (float x);

    bool enabled = false;
    float tilt = 0.0f;
    float notchHz = 800.0f;
    float notchDepth = 0.0f;
    Biquad lowShelf, highShelf, notch;
};

} // namespace brennix::engine
