#pragma once

// The voice's saturation stage: one anti-aliased waveshaper in one of three modes
// ("soft", "diode", "fold"), with an equal-power blend when the mode changes. The
// voice runs one per channel in each drive/filter chain and the three-band drive one
// per band.
//
// A plain value type: the engine swaps whole shapers between its two chains, so it
// must stay copyable and hold no pointers.
class DriveShaper
{
public:
    enum Mode
    {
        soft = 0,
        diode = 1,
        fold = 2
    };

    // At or below this gain every mode passes its input untouched.
    static constexpr float bypassGain = 1.000001f;

    // Sets the 5 ms mode-crossfade length for the shaper's rate and clears its state.
    void prepare (double sampleRate);

    // Clears the memory (previous input, running crossfade); keeps mode and gain.
    void reset();

    // Starts the 5 ms blend from the current mode when the mode differs.
    // Inline: the engine asks every band shaper for its mode at every host step.
    void setMode (int newMode)
    {
        if (newMode == mode)
            return;
        previousMode = mode;
        mode = newMode;
        crossfadeCountdown = crossfadeLength;
    }

    // Takes a mode at once, without a blend (used at a note-on).
    void snapMode (int newMode);

    void setGain (float linearGain) { gain = linearGain; }

    // One sample of one mode after the previous input w.
    float shape (int modeToUse, float x, float w);

    // One sample with the current mode and the mode crossfade; remembers x.
    float process (float x);

    // Outside a mode blend at a gain that bypasses every mode, process (x) is x itself.
    bool passesThrough() const noexcept { return crossfadeCountdown <= 0 && gain <= bypassGain; }

    int mode = soft;
    int previousMode = soft;
    float gain = 1.0f;
    float previousInput = 0.0f;
    int crossfadeLength = 441;
    int crossfadeCountdown = 0;

private:
    float processBlend (float x);
    float shapeSoft (float x, float w);
    float shapeFold (float x, float w);

    // The antiderivative of the last soft/fold argument, kept so that the next sample
    // (whose previous argument it is, while the gain holds) need not compute it again.
    double softCachedArg = 0.0, softCachedValue = 0.0;
    double foldCachedArg = 0.0, foldCachedValue = 1.0;
    bool softCacheValid = false, foldCacheValid = false;
};

// Pure transfer curves, shared by the engine and the editor's drawings.

// The static (memoryless) curves of the three modes at a linear gain; soft and fold are
// what the anti-aliased shaper converges to for slowly moving input.
float driveSoftCurve (float x, float gain);
float driveDiodeCurve (float x, float gain); // exactly the engine's diode, gain 1 included
float driveFoldCurve (float x, float gain);

// The engine's curve of a mode, bypass at gain 1 included; other modes pass x.
float driveCurve (int mode, float x, float gain);

// The curve the drive thumbnail draws: mode clamped to 0..2, gain at least 1, soft
// normalised to reach 1 at x = 1, result clamped to [-1, 1].
float driveDisplayCurve (int mode, float x, float gain);

// Automatic make-up gain for a drive amount in dB (1 at 0.01 dB or less, and for a mode
// outside the three).
float driveMakeupGain (int mode, float driveDb);
