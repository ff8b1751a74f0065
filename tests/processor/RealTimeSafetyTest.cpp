/*
 * Tests that block processing, bypassed or not, allocates no memory and takes no lock, after first
 * testing the counters that measure this. AllocationCounter and LockCounter count only on the
 * thread that holds an armed ScopedAllocationCheck. The first two tests show that disarmed calls
 * and calls on other threads add nothing, and that each lock case adds exactly its expected count.
 * The last test renders 120 blocks of dense MIDI, editor events, tempo changes and automation,
 * then 20 bypassed blocks. It expects zero allocations, zero lock calls and finite output.
 */
#include <gtest/gtest.h>

#include "support/PreparedProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Analysis.h"
#include "support/Render.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <shared_mutex>
#include <thread>

using brennix::test::AllocationCounter;
using brennix::test::LockCounter;
using brennix::test::ScopedAllocationCheck;

namespace
{
// Kept visible so the compiler cannot drop the allocations below.
void* volatile sink = nullptr;
// Calling malloc through a volatile pointer hides the callee from the compiler, so it cannot elide
// the call, and the malloc check below measures a real call.
void* (*volatile mallocFunction) (std::size_t) = std::malloc;

// One of each lock the audio path could reach for.
struct Locks
{
    juce::CriticalSection section;
    juce::WaitableEvent event;
    std::mutex plain;
    std::recursive_mutex recursive;
    std::timed_mutex timed;
    std::shared_mutex shared;
    pthread_spinlock_t spin {};
    sem_t semaphore {};

    Locks()
    {
        // The spin lock and semaphore are C objects, so they need explicit init and destroy,
        // unlike the C++ members above.
        pthread_spin_init (&spin, PTHREAD_PROCESS_PRIVATE);
        // The count starts at zero, so the semaphore case's sem_trywait fails at once instead of
        // blocking.
        sem_init (&semaphore, 0, 0);
    }

    ~Locks()
    {
        // Torn down in the reverse order of set-up.
        sem_destroy (&semaphore);
        pthread_spin_destroy (&spin);
    }
};

struct LockCase
{
    const char* what;
    std::function<void (Locks&)> take; // takes and releases; checks what the lock answered
    // How many counted lock operations one run of take should add while armed; the event case
    // counts signal plus wait as 2.
    std::size_t calls;
};

const LockCase lockCases[] = {
    { "the framework's CriticalSection, scoped", [] (Locks& l) { const juce::ScopedLock sl (l.section); }, 1 },
    { "the framework's CriticalSection, tried",
      [] (Locks& l) {
          // Uncontended on this thread, so the try is expected to succeed.
          ASSERT_TRUE (l.section.tryEnter());
          l.section.exit();
      },
      1 },
    { "the framework's WaitableEvent, signalled then waited on",
      [] (Locks& l) {
          l.event.signal();
          // A zero timeout returns at once; it succeeds because the event was signalled just
          // before, and the wait consumes the signal, so the next run starts unsignalled again.
          EXPECT_TRUE (l.event.wait (0));
      },
      2 },
    { "std::mutex, locked, then a try that fails",
      [] (Locks& l) {
          const std::lock_guard<std::mutex> held (l.plain);
          // The mutex is held here, so the try is expected to fail; both the lock and the failed
          // try are counted.
          EXPECT_FALSE (l.plain.try_lock());
      },
      2 },
    { "std::recursive_mutex, twice", [] (Locks& l) {
          const std::lock_guard<std::recursive_mutex> outer (l.recursive);
          // The recursive re-entry counts as a second lock call.
          const std::lock_guard<std::recursive_mutex> inner (l.recursive);
      },
      2 },
    { "std::timed_mutex, for a while",
      [] (Locks& l) {
          ASSERT_TRUE (l.timed.try_lock_for (std::chrono::milliseconds (10)));
          l.timed.unlock();
      },
      1 },
    { "std::shared_mutex, exclusive", [] (Locks& l) { const std::unique_lock<std::shared_mutex> held (l.shared); }, 1 },
    { "std::shared_mutex, shared", [] (Locks& l) { const std::shared_lock<std::shared_mutex> held (l.shared); }, 1 },
    { "a pthread spin lock",
      [] (Locks& l) {
          // pthread_spin_lock returns 0 on success.
          ASSERT_EQ (pthread_spin_lock (&l.spin), 0);
          pthread_spin_unlock (&l.spin);
      },
      1 },
    { "an empty semaphore, tried", [] (Locks& l) { EXPECT_NE (sem_trywait (&l.semaphore), 0); }, 1 },
};
} // namespace

TEST (AllocationCounter, CountsOnlyOnTheArmedThreadWhileArmed)
{
    const auto start = AllocationCounter::count();
    sink = new int (1);
    delete static_cast<int*> (sink);
    // No check is armed yet, so this allocation must leave the count unchanged.
    EXPECT_EQ (AllocationCounter::count(), start) << "disarmed: nothing counted";

    {
        // Armed, new int and new float[] make at least 2 counted allocations.
        ScopedAllocationCheck check;
        sink = new int (2);
        delete static_cast<int*> (sink);
        sink = new float[64];
        delete[] static_cast<float*> (sink);

        // This thread is not armed, so its allocation adds nothing.
        std::thread other ([] {
            sink = new int (3);
            delete static_cast<int*> (sink);
        });
        other.join();
    }

    // The thread's own start-up may allocate on this thread too, so only the lower
    // bound is exact.
    EXPECT_GE (AllocationCounter::count() - start, 2u);

    // Only where the counter hooks malloc itself are plain malloc calls checked.
    if (AllocationCounter::countsMalloc())
    {
        const auto before = AllocationCounter::count();
        {
            ScopedAllocationCheck check;
            sink = mallocFunction (100);
        }
        // Freed after the armed scope has closed, so only the single malloc is measured.
        std::free (sink);
        EXPECT_EQ (AllocationCounter::count() - before, 1u) << "malloc is counted once";

        const auto beforeBuffer = AllocationCounter::count();
        {
            ScopedAllocationCheck check;
            juce::AudioBuffer<float> buffer (2, 4096); // the framework allocates with malloc
        }
        EXPECT_GT (AllocationCounter::count() - beforeBuffer, 0u);
    }
}

TEST (LockCounter, CountsEachLockOnTheArmedThreadWhileArmed)
{
    // The lock test cannot run where the sanitizers intercept the lock calls first.
    if (! LockCounter::countsLocks())
        GTEST_SKIP() << "the sanitizers wrap the lock calls themselves";

    // One Locks serves every row and thread, so each take must leave its lock released; the
    // semaphore must stay at zero and the event unsignalled.
    Locks locks;

    for (const auto& row : lockCases)
    {
        SCOPED_TRACE (row.what);

        auto before = LockCounter::count();
        row.take (locks);
        EXPECT_EQ (LockCounter::count() - before, 0u) << "disarmed: nothing counted";

        before = LockCounter::count();
        {
            ScopedAllocationCheck check;
            row.take (locks);
        }
        EXPECT_EQ (LockCounter::count() - before, row.calls);

        before = LockCounter::count();
        {
            ScopedAllocationCheck check;
            // The check is armed on this thread only, so the other thread's locks must add zero.
            std::thread other ([&] { row.take (locks); });
            other.join();
        }
        EXPECT_EQ (LockCounter::count() - before, 0u) << "another thread's locks are not counted";
    }
}

TEST (RealTimeSafety, BlockProcessingAllocatesNothingAndTakesNoLock)
{
    // The play head supplies the tempo, which beforeBlock changes between blocks.
    auto processor = brennix::test::makeProcessor();
    brennix::test::FixedTempoPlayHead head;
    processor->setPlayHead (&head);

    brennix::test::RenderSpec spec;
    spec.sampleRate = 48000.0;
    spec.blockSize = 256;
    // 120 blocks of 256 samples make 30720 samples; the last event, at 99 * 300 + 7 + 250 = 29957,
    // still falls inside.
    spec.numSamples = 256 * 120;

    // Notes (overlapping, velocity-0 releases), bend, pressure, wheel, learned and
    // unlearned controllers, all-notes-off and all-sound-off, foreign messages.
    for (int i = 0; i < 100; ++i)
    {
        const int at = i * 300 + 7;
        // Channels 1 to 16, notes 36 to 95, velocities 1 to 100 over i = 0 to 99.
        spec.midi.push_back ({ at, juce::MidiMessage::noteOn (1 + i % 16, 36 + (i * 7) % 60, (juce::uint8) (1 + i % 127)) });
        spec.midi.push_back ({ at + 40, juce::MidiMessage::noteOn (2, 40 + i % 40, (juce::uint8) 100) });
        // A velocity-0 note-on 80 samples after the note-on above releases that note.
        spec.midi.push_back ({ at + 120, juce::MidiMessage::noteOn (2, 40 + i % 40, (juce::uint8) 0) });
        spec.midi.push_back ({ at + 200, juce::MidiMessage::noteOff (1, 36 + (i * 7) % 60) });
        spec.midi.push_back ({ at + 10, juce::MidiMessage::pitchWheel (1, (i * 997) % 16384) });
        spec.midi.push_back ({ at + 11, juce::MidiMessage::channelPressureChange (1, i % 128) });
        spec.midi.push_back ({ at + 12, juce::MidiMessage::controllerEvent (1, 1, i % 128) });
        spec.midi.push_back ({ at + 13, juce::MidiMessage::controllerEvent (1, 74, (i * 5) % 128) });
        spec.midi.push_back ({ at + 14, juce::MidiMessage::controllerEvent (3, 30, (i * 3) % 128) });
        spec.midi.push_back ({ at + 15, juce::MidiMessage::controllerEvent (4, 21, i % 128) });
        spec.midi.push_back ({ at + 16, juce::MidiMessage::aftertouchChange (1, 60, i % 128) });
        // i = 9 gives controller 120 (9 % 20 == 9), i = 19 gives 123; this alternates every ten
        // steps.
        if (i % 10 == 9)
            spec.midi.push_back ({ at + 250, juce::MidiMessage::controllerEvent (1, i % 20 == 9 ? 120 : 123, 0) });
        // i = 0, 25, 50 and 75 each add one four-byte system-exclusive message.
        if (i % 25 == 0)
        {
            const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
            spec.midi.push_back ({ at + 17, juce::MidiMessage::createSysExMessage (sysex, 4) });
        }
    }

    processor->armMidiLearn ("filterCutoff"); // captured by controller 1 in the stream

    spec.beforeBlock = [&head] (BrennixAudioProcessor& p, int blockStart) {
        // n is the block index, 0 to 119.
        const int n = blockStart / 256;

        // Editor events, pushed on this thread between blocks as the message thread would.
        p.pushNoteOn (48 + n % 24, 0.8f);
        if (n % 3 == 0)
            p.pushNoteOff (48 + (n + 23) % 24);
        p.pushPitchBend (std::sin ((float) n * 0.3f));
        p.pushModWheel ((float) (n % 10) / 10.0f);
        p.pushPressure ((float) (n % 7) / 7.0f);
        // An all-notes-off at n = 16, 33, 50 and so on.
        if (n % 17 == 16)
            p.pushAllNotesOff();

        // Tempo from the host, sometimes absent.
        if (n % 5 == 4)
            head.bpm = {};
        else
            head.bpm = 90.0 + n;

        // Parameter changes, as host automation would make them.
        brennix::test::setParameter (p, "legato", (float) ((n / 4) % 2));
        brennix::test::setParameter (p, "lfoSyncBpm", 60.0f + (float) n);
        brennix::test::setParameter (p, "drive", (float) (n % 24));

        // Learn is armed again mid-render so that captures also happen partway through the stream.
        if (n == 30)
            p.armMidiLearn ("lfo1Shape");
        if (n == 60)
            p.armMidiLearn ("subLevel");
    };

    // render fills these two totals, which stand for all 120 blocks together.
    std::size_t allocations = 0, lockCalls = 0;
    spec.allocations = &allocations;
    spec.locks = &lockCalls;
    const auto out = brennix::test::render (*processor, spec);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (lockCalls, 0u);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        EXPECT_EQ (brennix::test::countNonFinite (brennix::test::channel (out, ch)), 0) << "channel " << ch;
    // -1 means controller 1 has no binding.
    EXPECT_NE (processor->getMidiLearnBinding (1), -1) << "learned controllers were part of the stream";

    // Bypassed blocks with the same kinds of traffic.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::size_t bypassAllocations = 0, bypassLockCalls = 0;

    // The events are built before the check is armed, so only processBlockBypassed itself is
    // measured.
    for (int n = 0; n < 20; ++n)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n % 12, (juce::uint8) 100), 5);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (n + 6) % 12), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, n), 120);
        // Reuses the render's between-block traffic; blockStart n * 256 yields the same n.
        spec.beforeBlock (*processor, n * 256);

        const auto allocationsBefore = AllocationCounter::count();
        const auto locksBefore = LockCounter::count();
        {
            ScopedAllocationCheck check;
            processor->processBlockBypassed (buffer, midi);
        }
        bypassAllocations += AllocationCounter::count() - allocationsBefore;
        bypassLockCalls += LockCounter::count() - locksBefore;
    }

    EXPECT_EQ (bypassAllocations, 0u);
    EXPECT_EQ (bypassLockCalls, 0u);
    // head is declared after processor and is destroyed first, so the processor must stop pointing
    // at it.
    processor->setPlayHead (nullptr);
}
