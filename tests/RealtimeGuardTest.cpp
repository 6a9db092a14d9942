#include "TestHelpers.h"
#include "state/GlobalParameters.h"

#include <mutex>
#include <thread>
#include <vector>

using namespace testing_support;

// The guard itself must catch what it claims to, or every real-time check passes vacuously.
TEST (RealtimeGuard, CountsAllocationsLocksAndFileOpensOnTheGuardedThreadOnly)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    std::mutex mutex;
    realtime_guard::Scope guard;
    auto* p = new int (3);
    delete p;
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    if (auto* f = std::fopen ("/dev/null", "r"))
        std::fclose (f);

    int otherThreadAllocations = 0;
    std::thread other (
        [&]
        {
            auto v = std::make_unique<int[]> (100);
            otherThreadAllocations = v[0] + 1;
        });
    const auto counts = guard.finish();
    other.join();

    EXPECT_GE (counts.allocations, 2); // new + the thread's own start-up
    EXPECT_GE (counts.frees, 1);
    EXPECT_GE (counts.locks, 1);
    EXPECT_GE (counts.fileOpens, 1);
    EXPECT_EQ (otherThreadAllocations, 1);

    realtime_guard::Scope quiet;
    int x = 0;
    for (int i = 0; i < 100; ++i)
        x += i;
    EXPECT_EQ (quiet.finish().total(), 0);
    EXPECT_EQ (x, 4950);
}

// Long messages are stored outside juce::MidiMessage's own few bytes: reading one as a
// MidiMessage on the audio thread would allocate. The engine and the MIDI passes read raw bytes.
TEST (RealtimeGuard, BlocksWithSysExOfAnyLengthDoNotAllocate)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    ScopedConfigFolder config;
    PreparedProcessor p (48000.0, 512);
    p.set (global_parameters::quantize, 0.0f);
    p->getMidiLearn().setMacroMapping (0, 30); // a learned controller is dispatched in the same blocks

    for (int length : { 8, 9, 64, 1024 })
    {
        SCOPED_TRACE (length);
        std::vector<juce::uint8> sysEx ((size_t) length, 0x11);
        sysEx.front() = 0xf0;
        sysEx[1] = 0x7d; // non-commercial
        sysEx.back() = 0xf7;

        juce::MidiBuffer midi;
        midi.addEvent (sysEx.data(), length, 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + length % 16, (juce::uint8) 100), 20);
        midi.addEvent (sysEx.data(), length, 30);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 64), 40);
        ASSERT_EQ ((*midi.begin()).numBytes, length);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processRealtimeChecked (*p, buffer, midi);
        EXPECT_EQ (p->engine.activePad.load(), length % 16); // the note after the SysEx still plays
    }
}
