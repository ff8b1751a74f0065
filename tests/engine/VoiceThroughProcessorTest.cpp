/*
 * These tests send MIDI into the real processor and check the audio it gives back. Most tests
 * build a processor with makeProcessor and reset it to defaults. They then render a held note from
 * noteSpec and measure the output: pitch, level, determinism across fresh instances and block
 * sizes, mono folding and the onset fade. Other tests check the reported latency and the published
 * modulation-slot values. The last test skips the reset and plays the init preset as the processor
 * starts.
 */
#include "support/Render.h"
#include "VoiceMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace brennix::test;

// The voice as a host hears it: MIDI into the real processor, audio out of it.
namespace
{
// Rate, block size and length pass straight through. The MIDI is one full-velocity note from
// sample 0, with -1 as heldNote's end sample, as every caller here passes.
RenderSpec noteSpec (double rate, int block, int numSamples, int note = 69)
{
    RenderSpec spec;
    spec.sampleRate = rate;
    spec.blockSize = block;
    spec.numSamples = numSamples;
    spec.midi = heldNote (note, 1.0f, 0, -1);
    return spec;
}
} // namespace

TEST (VoiceThroughProcessor, DefaultPatchPlaysA440AtHalfScale)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    const auto out = render (*processor, noteSpec (44100.0, 512, 44100));
    // Starting at sample 4410 skips the first 0.1 s at 44.1 kHz, so the note's onset stays out of
    // the pitch and level measurements.
    const auto steady = channel (out, 0, 4410);

    // MIDI note 69 is A4, which is 440 Hz in standard tuning.
    EXPECT_NEAR (frequencyByCrossings (steady, 44100.0), 440.0, 0.05);
    EXPECT_NEAR (peak (steady), 0.5f, 0.02f);
    EXPECT_NEAR (peak (channel (out, 1, 4410)), 0.5f, 0.02f);
}

TEST (VoiceThroughProcessor, ReportsLatencyOfThreeAfterPrepare)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The same processor is prepared again at each rate, and the latency must stay at 3
        // samples for every rate.
        processor->prepareToPlay (rate, 512);
        EXPECT_EQ (processor->getLatencySamples(), 3) << rate;
    }
}

TEST (VoiceThroughProcessor, FreshProcessorsRenderBitIdentically)
{
    // Each call builds its own processor. Bit-identical output therefore means the drift, noise
    // and smooth-random sources all start from the same state in every fresh instance.
    const auto play = []
    {
        auto processor = makeProcessor();
    resetToDefaults (*processor);
        setParameter (*processor, "oscDrift", 0.7f);
        setParameter (*processor, "noiseLevel", -24.0f);
        setParameter (*processor, "mod2Source", 11.0f); // smooth random
        setParameter (*processor, "mod2Dest", 1.0f);    // cutoff
        setParameter (*processor, "mod2Amount", 0.3f);
        auto spec = noteSpec (48000.0, 480, 24000, 57);
        spec.midi.push_back ({ 9000, juce::MidiMessage::noteOn (1, 64, 0.6f) });
        return render (*processor, spec);
    };

    const auto a = play();
    const auto b = play();
    // This guards against two silent renders, which would compare equal trivially.
    ASSERT_GT (peak (channel (a, 0)), 0.1f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
}

TEST (VoiceThroughProcessor, BlockSizeDoesNotChangeTheSound)
{
    const auto play = [] (int block)
    {
        auto processor = makeProcessor();
    resetToDefaults (*processor);
        processor->setRateAndBufferSizeDetails (48000.0, 32);
        // The processor is prepared once with a 32-sample block. spec.prepare is false, so only
        // the block size passed to render differs between the two runs.
        processor->prepareToPlay (48000.0, 32);
        auto spec = noteSpec (48000.0, block, 12288, 50);
        spec.prepare = false;
        // The note-off brings the release into the comparison. 12288 samples is 24 blocks of 512
        // or 192 blocks of 64, so both runs end on a block boundary.
        spec.midi.push_back ({ 7000, juce::MidiMessage::noteOff (1, 50) });
        return render (*processor, spec);
    };

    const auto big = play (512);
    const auto small = play (64);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < big.getNumSamples(); ++i)
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i)) << ch << " " << i;
}

TEST (VoiceThroughProcessor, MonoOutputGetsTheScaledSum)
{
    const auto play = [] (int channels)
    {
        auto processor = makeProcessor();
    resetToDefaults (*processor);
        setParameter (*processor, "osc2Level", 0.0f);
        setParameter (*processor, "osc2Detune", 25.0f);
        setParameter (*processor, "stereoWidth", 1.0f);

        auto layout = processor->getBusesLayout();
        layout.outputBuses.getReference (0) = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // The processor must accept both a mono and a stereo output bus.
        EXPECT_TRUE (processor->setBusesLayout (layout));

        auto spec = noteSpec (48000.0, 512, 9600, 60);
        spec.numChannels = channels;
        return render (*processor, spec);
    };

    const auto stereo = play (2);
    const auto mono = play (1);
    ASSERT_GT (peak (channel (mono, 0)), 0.1f);

    // 0.7071068 is 1/√2. For example, L = 0.4 and R = 0.2 must give a mono sample of about 0.4243.
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_NEAR (mono.getSample (0, i), (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.7071068f, 1.0e-6f) << i;
}

TEST (VoiceThroughProcessor, NoteFromSilenceFadesInOverThreeMilliseconds)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    setParameter (*processor, "ampAttack", 0.001f);
    auto spec = noteSpec (48000.0, 256, 4800, 81);
    spec.midi = heldNote (81, 1.0f, 300, -1);
    const auto out = render (*processor, spec);
    const auto x = channel (out, 0);

    // The note starts at sample 300, so everything before it must be exact silence.
    EXPECT_EQ (peak (channel (out, 0, 0, 300)), 0.0f);

    // Within the 3 ms fade (144 samples) the level grows smoothly from nothing.
    const auto level = windowPeaks (channel (out, 0, 300, 144), 24);
    EXPECT_LT (level.front(), 0.02f);
    for (size_t i = 1; i < level.size(); ++i)
        EXPECT_GE (level[i], level[i - 1]) << i;

    // The steady window starts at sample 2400, which is 50 ms in. The onset can step no more than
    // 1% beyond the waveform's own steepest sample-to-sample change. The loops stop one short of
    // the end so that i + 1 stays inside the buffer.
    float steadyStep = 0.0f, onsetStep = 0.0f;
    for (int i = 2400; i < 4799; ++i)
        steadyStep = std::max (steadyStep, std::abs (x.data[i + 1] - x.data[i]));
    for (int i = 299; i < 600; ++i)
        onsetStep = std::max (onsetStep, std::abs (x.data[i + 1] - x.data[i]));
    EXPECT_LE (onsetStep, steadyStep * 1.01f);
}

TEST (VoiceThroughProcessor, PublishesLiveSlotValuesWhileANoteSounds)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);
    RenderSpec spec;
    spec.sampleRate = 48000.0;
    spec.numSamples = 4800;
    spec.midi = heldNote (60, 0.5f, 0, -1);
    render (*processor, spec);

    // Slot 1 at its defaults: velocity to amp at 0.5 (64/127 arrives for 0.5).
    EXPECT_NEAR (processor->getModulationSlotValue (0), 0.5f * 64.0f / 127.0f, 1.0e-6f);
    // With the defaults, the slots at indices 1 and 8 publish nothing.
    EXPECT_EQ (processor->getModulationSlotValue (1), 0.0f);
    EXPECT_EQ (processor->getModulationSlotValue (8), 0.0f);
}

TEST (VoiceThroughProcessor, InitPresetPlaysAFiniteAudibleNote)
{
    auto processor = makeProcessor();
    // There is no reset here, so this plays the init preset the processor starts on.
    const auto out = render (*processor, noteSpec (48000.0, 512, 48000, 60));
    EXPECT_EQ (countNonFinite (channel (out, 0)), 0);
    EXPECT_EQ (countNonFinite (channel (out, 1)), 0);
    // From 0.1 s on the note must be audible, and at no point may it reach 2.
    EXPECT_GT (peak (channel (out, 0, 4800)), 0.05f);
    EXPECT_LT (peak (channel (out, 0)), 2.0f);
}
