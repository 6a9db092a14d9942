// A stream of blocks of random size with random MIDI (notes, controllers, clock, start, stop,
// song position) at random offsets and random parameter changes between blocks.
#include "FuzzSupport.h"

using namespace fuzz_support;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    InputReader in (data, size);
    // The first input byte picks one of the five rates (byte % 5).
    static const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const double sampleRate = rates[in.byte() % 5];
    // A 16-bit word taken mod 2048, plus 1, gives a prepared maximum of 1 to 2048 samples.
    const int maxBlock = 1 + in.word() % 2048;

    QuorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);
    auto& params = processor.getParameters();

    // Allocated 16 samples past the maximum. setSize below passes true as its avoid-reallocating
    // argument, so resizing within that space keeps the allocation.
    juce::AudioBuffer<float> buffer (2, maxBlock + 16);
    juce::MidiBuffer midi;
    int phase = 0;

    // At most 64 blocks, ending early once the input is consumed. After that point the reader
    // returns zeros.
    for (int block = 0; block < 64 && ! in.finished(); ++block)
    {
        // Parameter changes.
        for (int k = in.byte() % 4; k > 0; --k)
            params[in.byte() % params.size()]->setValueNotifyingHost (in.unit());

        // Sizes from 0 to a little past the prepared size.
        const int n = in.word() % (maxBlock + 16);
        // n runs from 0 up to maxBlock + 15, so zero-length blocks and blocks past the prepared
        // size both occur.
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 0.8f * std::sin (0.01f * (float) (phase + i) * (float) (ch + 1)));
        // The sine's phase carries across blocks, so the input stays continuous whatever the block
        // sizes.
        phase += n;

        midi.clear();
        for (int e = in.byte() % 8; e > 0; --e)
        {
            // In a zero-length block every event sits at offset 0.
            const int offset = n > 0 ? in.word() % n : 0;
            const uint8_t kind = in.byte() % 8;
            const uint8_t d1 = in.byte() & 0x7f, d2 = in.byte() & 0x7f;
            switch (kind)
            {
                case 0:
                    // Velocity is at least 1, because in MIDI a note-on with velocity 0 counts as
                    // a note-off.
                    midi.addEvent (juce::MidiMessage::noteOn (1, d1, (juce::uint8) std::max<int> (1, d2)), offset);
                    break;
                case 1: midi.addEvent (juce::MidiMessage::noteOff (1, d1), offset); break;
                case 2: midi.addEvent (juce::MidiMessage::controllerEvent (1, d1, d2), offset); break;
                case 3:
                    for (int t = 0; t < 6; ++t)
                        midi.addEvent (juce::MidiMessage::midiClock(), std::min (n, offset + t));
                    break;
                case 4: midi.addEvent (juce::MidiMessage::midiStart(), offset); break;
                case 5: midi.addEvent (juce::MidiMessage::midiStop(), offset); break;
                case 6: midi.addEvent (juce::MidiMessage::midiContinue(), offset); break;
                // The 14-bit position is built from two 7-bit bytes; d1 = 16 and d2 = 2 give 16 +
                // 2 × 128 = 272.
                default: midi.addEvent (juce::MidiMessage::songPositionPointer (d1 | (d2 << 7)), offset); break;
            }
        }

        processor.processBlock (buffer, midi);
        requireFinite (buffer);

        // A 0xff byte prepares the processor again in the middle of the stream.
        if (in.byte() == 0xff)
            processor.prepareToPlay (sampleRate, maxBlock);
    }
    return 0;
}
