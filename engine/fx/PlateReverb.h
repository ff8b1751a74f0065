#pragma once

#include <cstddef>
#include <vector>

namespace brennix::engine
{

// A plate reverb of the figure-eight tank kind. Every length is defined at 29761 Hz and
// scaled to the host rate. The tank is fed the mono sum of the input, so pure side signal
// does not reverberate.
class PlateReverb
{
public:
    static constexpr double referenceRate = 29761.0;
    static constexpr double maximumPreDelaySeconds = 0.2;
    // The block method's longest run of one stage before the next.
    static constexpr int maximumStageStretch = 128;

    // One ring per line. Every line advances by one each sample from the same start, so
    // they share one running position; a line's write slot is that position under its
    // mask. The lines do not check for an empty ring: prepare sizes every ring at once,
    // and processing returns early while the reverb is unprepared.
    struct Line
    {
        std::vector<float> ring;
        int mask = 0, length = 1;
        float coefficient = 0.5f; // the allpasses' only
    };

    struct TankHalf
    {
        Line firstAllpass, delay1, modulatedAllpass, delay2;
        float dampingState = 0.0f;
    };

    // Sizes every line for this rate (44100 when not above 0) and clears. Allocates:
    // call from prepare only.
    void prepare (double sampleRate);
    void clear();

    // One stereo pair in place, by the plate's algorithm as it reads (sampleStep); passes
    // it unchanged while off or at mix 0 (the tank then keeps its content).
    void process (float& left, float& right) noexcept;

    // The same over numSamples pairs in place, by the fast form (stagesStretch): the
    // output equals that of one process call per pair.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The plate's lines and settings as one call sees them, and what runs on from sample
    // to sample (the lines' shared position, the three low-passes' states, each tank
    // half's last output and the sweep's phase).
    struct View;
    struct Run
    {
        unsigned int n;
        float bandwidth, dampingLeft, dampingRight, carriedLeft, carriedRight, phase;
    };

    // Off, fully dry or not prepared: process leaves the signal and its state as they are.
    bool passesThrough() const noexcept { return ! enabled || ! (mix > 0.0f) || preDelayRing.empty(); }

    void setBandwidth (float b) noexcept;
    void setDamping (float p) noexcept;
    // Also sets the tank's allpass coefficients, which follow the decay.
    void setDecay (float d) noexcept;
    void setPreDelaySamples (int samples) noexcept;

    // The tank's two sweeps, excursion x sin (phase) and excursion x sin (phase + 2.094f),
    // as cubics about a start phase whose sine and cosine are worked out once: for phases
    // from start to start + maximumSweepSpan (the 1 Hz sweep's 64 samples at rates from
    // 20 kHz up) within 2.5e-7 x excursion of the double sines (PlateReverbTest), as close
    // as the float sweep sine; a modulated read moves by under 4e-6 samples at 48 kHz.
    struct SweepCubic
    {
        float start = 0.0f;
        float first[4] {}, second[4] {}; // highest power last
    };
    static constexpr float maximumSweepSpan = 0.02f;
    static SweepCubic sweepCubicAbout (float start, float excursion) noexcept;
    // The sweeps for count phases, each within the cubic's span.
    static void tankSweep (const SweepCubic& cubic, const float* phases, float* first, float* second, int count) noexcept;

    int getPreDelayRingLength() const noexcept { return (int) preDelayRing.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

    bool enabled = false;
    float mix = 0.25f;

private:
    double sampleRate = 44100.0;
    double scale = 44100.0 / referenceRate;

    float bandwidth = 0.7f, bandwidthCoefficient = 0.995f * 0.7f + 0.005f;
    float damping = 0.4f, dampingCoefficient = 1.0f - 0.95f * 0.4f;
    float decay = 0.6f;

    std::vector<float> preDelayRing;
    int preDelayMask = 0, preDelay = 0;
    // The lines' shared running position (wraps modulo 2^32, a multiple of every ring).
    unsigned int position = 0;

    Line diffusers[4];
    TankHalf tankLeft, tankRight;

    float bandwidthState = 0.0f;
    float lfoPhase = 0.0f;
    // The sweeps' cubic, about the phase at the last position that is a multiple of 64, so
    // that every sample's sweep is the same however the calls split the samples.
    SweepCubic sweepCubic;
    float carriedLeft = 0.0f, carriedRight = 0.0f;

    // Output tap offsets, scaled once per prepare.
    int tapsLeft[7] {}, tapsRight[7] {};

    Run running() const noexcept;
    void keep (const Run& run) noexcept;
    // The algorithm, one sample, and the sweeps it takes (the phase advanced).
    static void sampleStep (const View& v, Run& s, float& left, float& right, float sweepLeft, float sweepRight) noexcept;
    void sweepAt (Run& s, float& sweepLeft, float& sweepRight) noexcept;
    // The fast form over a stretch: the sweeps, then the stages.
    template <typename Count>
    void sweepStretch (Run& s, float* modulationLeft, float* modulationRight, Count count) noexcept;
    template <typename Count>
    static void stagesStretch (const View& v, Run& s, float* left, float* right, const float* modulationLeft,
                               const float* modulationRight, Count count) noexcept;

    // The longest stretch the block path may run stage by stage (each stage over the
    // stretch before the next) and still read every ring as the sample-by-sample order
    // would. Short stretches (a short block, or any at absurdly low rates, where this
    // limit falls to a few samples) go sample by sample.
    int stageStretch = 0;
};

} // namespace brennix::engine
