#pragma once

namespace brennix::engine
{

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
        catchUpPreviousInput();
        previousMode = mode;
        mode = newMode;
        crossfadeCountdown = crossfadeLength;
        chooseSampleCall();
    }

    // Takes a mode at once, without a blend (used at a note-on).
    void snapMode (int newMode);

    // Inline, and cheap when the gain holds: the engine sets it at every host step.
    void setGain (float linearGain)
    {
        if (linearGain == gain)
            return;
        gain = linearGain;
        takeGain();
    }

    // One sample of one mode after the previous input w.
    float shape (int modeToUse, float x, float w);

    // One sample with the current mode and the mode crossfade; remembers x. The call
    // for the mode, gain and blend at hand is picked when one of them changes, so a
    // sample costs no tests of them. Out of line on purpose: an indirect call inlined
    // into the caller's chain made its code longer than the tests it saves here.
    float process (float x);

    // Outside a mode blend at a gain that bypasses every mode, process (x) is x itself.
    // Kept as a flag where the sample call is picked: the engine asks it at every
    // sample of each side, where the two tests cost a load, a constant and a jump more.
    bool passesThrough() const noexcept { return passing; }

    // The input of the last sample, wherever it is kept.
    float lastInput() const noexcept;

    // Read them freely, previousInput excepted; set mode and gain only through the
    // calls above, which pick the sample call. previousInput may be written while
    // passesThrough() holds (the next gain above bypass picks the call again and takes
    // it from there); while a soft or fold call runs it is stale, and lastInput() holds
    // the input: those calls keep it as their scaled argument only, one store fewer
    // per sample, and it is taken back from there before any change reads it.
    int mode = soft;
    int previousMode = soft;
    float gain = 1.0f;
    float previousInput = 0.0f;
    int crossfadeLength = 441;
    int crossfadeCountdown = 0;

private:
    // A plain function pointer, so that the shaper stays a copyable value: a copy runs
    // the same call on its own copy of the state.
    using SampleCall = float (*) (DriveShaper&, float);

    void chooseSampleCall() noexcept;
    void catchUpPreviousInput() noexcept;
    void takeGain() noexcept;
    void takeDiodeGain() noexcept;

    static float passSample (DriveShaper&, float x);
    static float softSample (DriveShaper&, float x);
    static float diodeSample (DriveShaper&, float x);
    static float foldSample (DriveShaper&, float x);
    static float blendSample (DriveShaper&, float x);

    float shapeSoft (float x, float w) const;
    float shapeFold (float x, float w) const;

    SampleCall sampleCall = &passSample;

    // The running soft or fold call's argument of the previous input at the current
    // gain, and the soft one's antiderivative: each sample's argument is the next one's
    // previous argument, so a soft sample computes one antiderivative, not two. The
    // value is kept current with the argument, so that a sample need not ask whether it
    // is. The soft call keeps its argument and antiderivative in sixteenths
    // (logTwoCoshSixteenfold), which spares it a scaling per sample.
    double softGain = 1.0, foldGain = 1.0;
    double previousArg = 0.0, softPreviousValue = 0.0;
    double softArgGain = 0.0; // 16 softGain, set with the sample call

    // The diode curve's factors at the current gain, 0.5 gain and 1.8 / gain: its
    // sample then takes no division.
    float diodeHalfGain = 0.5f, diodeScale = 1.8f;
    // crossfadeCountdown <= 0 && gain <= bypassGain, set with the sample call.
    bool passing = true;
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

} // namespace brennix::engine
