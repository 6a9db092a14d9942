// A NaN or an infinity from a plug-in upstream may pass through the block it arrives in, but it
// must not poison the effect: once the input is finite again, every module that keeps state
// (filters, delay lines, the reverb, the capture and what replays it) is finite again within
// one block.

#include "TestHelpers.h"

#include "dsp/BitCrusher.h"
#include "capture/CaptureBuffer.h"
#include "capture/DivideBuffer.h"
#include "dsp/DriveStage.h"
#include "dsp/Flanger.h"
#include "dsp/OutputLimiter.h"
#include "dsp/PitchShifter.h"
#include "dsp/ReverbSend.h"
#include "capture/StutterLooper.h"
#include "dsp/SweepFilter.h"
#include "dsp/TapeStop.h"
#include "dsp/TempoDelay.h"

#include <functional>
#include <limits>

using namespace testing_support;

namespace
{
    // All module cases and both tests run at this sample rate; the hard-coded 1.0 / 48000.0 in the
    // sweep filter case assumes this value too.
    constexpr double rate = 48000.0;
    // Each module is prepared for, and fed, blocks of exactly this many samples; the reverb's
    // scratch vectors are sized from it and the replay windows are multiples of it.
    constexpr int blockSize = 256;

    // One way to corrupt a block: which non-finite value is written, and whether it fills the
    // whole block or a single sample.
    struct Poison
    {
        const char* name;
        float value;
        // True writes the value into all 256 samples of both channels; false writes it into sample
        // 100 of each channel only.
        bool wholeBlock;
    };

    // Four poisons cover NaN and both infinities, each as a full block or as one isolated sample,
    // so a module that copes with only one of these shapes still fails.
    const Poison poisons[] = {
        { "NaN block", std::numeric_limits<float>::quiet_NaN(), true },
        { "one NaN sample", std::numeric_limits<float>::quiet_NaN(), false },
        { "+inf block", std::numeric_limits<float>::infinity(), true },
        { "one -inf sample", -std::numeric_limits<float>::infinity(), false },
    };

    /** One module under test: processes a stereo block of blockSize samples in place. */
    struct ModuleCase
    {
        const char* name;
        // A factory rather than a ready function, so each module-and-poison pair gets a freshly
        // prepared module with no state left from an earlier run. The returned function must keep
        // its module alive, which is why each case captures shared pointers.
        std::function<std::function<void (float* const*, int)>()> make;
    };

    // Builds the ten module cases; each lambda prepares its module with settings that hold on to
    // past input, such as high feedback, resonance and long buffers, so a bad sample has time to
    // linger.
    std::vector<ModuleCase> moduleCases()
    {
        std::vector<ModuleCase> cases;

        cases.push_back ({ "SweepFilter", []
                           {
                               auto filter = std::make_shared<SweepFilter>();
                               filter->prepare (rate, 2);
                               filter->setType (0);
                               filter->setBaseCutoff (1200.0f);
                               filter->setResonance (0.9f);
                               filter->setSweepOctaves (2.0f);
                               // The sweep position has to survive between calls of the returned
                               // function, so it lives in a shared double captured by value
                               // instead of a local.
                               auto progress = std::make_shared<double> (0.0);
                               return std::function<void (float* const*, int)> (
                                   [filter, progress] (float* const* d, int n)
                                   {
                                       // The position advances by n / 48000 per block and wraps at
                                       // 1.0, so with 256-sample blocks one sweep lasts 187.5
                                       // blocks and a run of at most 211 blocks sees a little more
                                       // than one cycle.
                                       filter->process (d, 2, 0, n, *progress, 1.0 / 48000.0);
                                       *progress = std::fmod (*progress + n / 48000.0, 1.0);
                                   });
                           } });

        cases.push_back ({ "PitchShifter", []
                           {
                               auto shifter = std::make_shared<PitchShifter>();
                               shifter->prepare (rate, 2);
                               // The current and target ratios differ, so the run includes
                               // whatever glide the shifter performs between them.
                               shifter->setCurrentRatio (1.5);
                               shifter->setTargetRatio (0.7);
                               shifter->setGlideCoefficient (0.001);
                               return std::function<void (float* const*, int)> ([shifter] (float* const* d, int n)
                                                                                { shifter->process (d, 2, 0, n); });
                           } });

        cases.push_back ({ "Flanger", []
                           {
                               auto flanger = std::make_shared<Flanger>();
                               flanger->prepare (rate, 2);
                               flanger->setLfoIncrement (0.0005);
                               flanger->setDelay (100.0f, 150.0f);
                               // Feedback of 0.9 recirculates the delay line, so anything
                               // non-finite that entered it would come back on every pass.
                               flanger->setFeedback (0.9f);
                               flanger->setMix (0.5f);
                               return std::function<void (float* const*, int)> ([flanger] (float* const* d, int n)
                                                                                { flanger->process (d, 2, 0, n); });
                           } });

        cases.push_back ({ "BitCrusher", []
                           {
                               auto crusher = std::make_shared<BitCrusher>();
                               crusher->prepare (2);
                               crusher->setParameters (6.0f, 900.0f, 1.0f); // a value held for longer than a block
                               return std::function<void (float* const*, int)> ([crusher] (float* const* d, int n)
                                                                                { crusher->process (d, 2, 0, n); });
                           } });

        cases.push_back ({ "TapeStop", []
                           {
                               auto tape = std::make_shared<TapeStop>();
                               tape->prepare (rate, 2);
                               tape->setExponent (2.0);
                               // The stop's progress is kept outside the function as in the sweep
                               // filter case; it advances by n / (20 × 48000) per block, so the at
                               // most 211 blocks of a run reach only about 0.056.
                               auto progress = std::make_shared<double> (0.0);
                               return std::function<void (float* const*, int)> (
                                   [tape, progress] (float* const* d, int n)
                                   {
                                       // A slow stop that keeps reading the recent past over the whole run.
                                       tape->process (d, 2, 0, n, *progress, 1.0 / (20.0 * rate));
                                       *progress += n / (20.0 * rate);
                                   });
                           } });

        cases.push_back ({ "TempoDelay", []
                           {
                               auto delay = std::make_shared<TempoDelay>();
                               delay->prepare (rate, 2);
                               delay->setDelaySamples (300);
                               // Feedback of 0.95 on a 300-sample delay sends a bad sample around
                               // almost once per block, and ping-pong moves it between the
                               // channels, so both channels must recover.
                               delay->setFeedback (0.95f);
                               delay->setFilterFrequency (5000.0f);
                               delay->setWetLevel (1.0f);
                               delay->setPingPong (true);
                               return std::function<void (float* const*, int)> (
                                   [delay] (float* const* d, int n)
                                   {
                                       // Process takes separate input and output arrays; pointing
                                       // the input at the output channels processes the block in
                                       // place, as the other cases do.
                                       const float* source[] = { d[0], d[1] };
                                       delay->process (source, d, 2, 0, n);
                                   });
                           } });

        cases.push_back (
            { "ReverbSend", []
              {
                  // Bundles the send with the two block-sized scratch arrays that process needs,
                  // so all three live as long as the returned function.
                  struct Reverb
                  {
                      ReverbSend send;
                      std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
                  };
                  auto reverb = std::make_shared<Reverb>();
                  // Prepared with the maximum block size rather than a channel count, unlike the
                  // modules above.
                  reverb->send.prepare (rate, blockSize);
                  reverb->send.setRoom (0.9f, 0.2f);
                  reverb->send.setSendLevel (1.0f);
                  return std::function<void (float* const*, int)> (
                      [reverb] (float* const* d, int n)
                      {
                          const float* source[] = { d[0], d[1] };
                          reverb->send.process (source, d, 2, 0, n, reverb->left.data(), reverb->right.data());
                      });
              } });

        cases.push_back ({ "DriveStage", []
                           {
                               auto drive = std::make_shared<DriveStage>();
                               drive->prepare (rate, 2);
                               drive->setAmount (0.8f);
                               drive->setTone (0.3f);
                               drive->setMix (1.0f);
                               return std::function<void (float* const*, int)> ([drive] (float* const* d, int n)
                                                                                { drive->process (d, 2, 0, n); });
                           } });

        cases.push_back ({ "OutputLimiter", []
                           {
                               auto limiter = std::make_shared<OutputLimiter>();
                               // Prepare takes only the rate, and process has no start offset: the
                               // limiter always works on the whole stereo block.
                               limiter->prepare (rate);
                               return std::function<void (float* const*, int)> ([limiter] (float* const* d, int n)
                                                                                { limiter->process (d, 2, n); });
                           } });

        // The capture keeps the input for replays: a stutter and a divide replay started after the
        // bad block, over a stretch that contains it, play finite audio.
        cases.push_back ({ "CaptureBuffer with StutterLooper", []
                           {
                               // The capture, the looper and the block counter share one lifetime,
                               // so each replay can read audio written on earlier calls.
                               struct Replay
                               {
                                   CaptureBuffer capture;
                                   StutterLooper looper;
                                   int blocks = 0;
                               };
                               auto replay = std::make_shared<Replay>();
                               // The capture holds two seconds, 96000 samples, far more than the
                               // looper's four-block window, so the poisoned block is still held
                               // when later replays reach back over it.
                               replay->capture.prepare (2, (int) rate * 2);
                               replay->looper.prepare (rate, 2, (int) rate);
                               return std::function<void (float* const*, int)> (
                                   [replay] (float* const* d, int n)
                                   {
                                       // The input is written before the loop starts, so the
                                       // window the looper reads ends with the current block.
                                       replay->capture.write (d, 2, n);
                                       // Restart the loop on every block over the last four blocks of input.
                                       replay->looper.start (replay->capture, 4 * blockSize, 4 * blockSize, 5.0f,
                                                             (replay->blocks++ % 2) != 0);
                                       replay->looper.render (d, 2, 0, n);
                                   });
                           } });

        cases.push_back ({ "CaptureBuffer with DivideBuffer", []
                           {
                               struct Replay
                               {
                                   CaptureBuffer capture;
                                   DivideBuffer divide;
                               };
                               auto replay = std::make_shared<Replay>();
                               replay->capture.prepare (2, (int) rate * 2);
                               replay->divide.prepare (rate, 2, (int) rate);
                               return std::function<void (float* const*, int)> (
                                   [replay] (float* const* d, int n)
                                   {
                                       replay->capture.write (d, 2, n);
                                       // The window passed here is 6 × 256 = 1536 samples,
                                       // measured back from the block just written.
                                       replay->divide.start (replay->capture, 6 * blockSize, 0.5, 5.0f);
                                       replay->divide.process (d, 2, 0, n);
                                   });
                           } });

        return cases;
    }
}

// Runs every module against every poison, 40 runs in all, each on a freshly made module so damage
// from one run cannot carry into the next.
TEST (NonFiniteInput, EveryModuleIsFiniteAgainWithinOneBlock)
{
    for (const auto& module : moduleCases())
    {
        for (const auto& poison : poisons)
        {
            SCOPED_TRACE (std::string (module.name) + ", " + poison.name);
            auto process = module.make();

            juce::AudioBuffer<float> buffer (2, blockSize);
            // Carried across blocks so fillSine continues the same 330 Hz wave from block to block
            // instead of restarting its phase.
            std::int64_t position = 0;
            auto runBlock = [&] (bool poisoned)
            {
                fillSine (buffer, 330.0, rate, 0.7f, position);
                position += blockSize;
                if (poisoned)
                {
                    // With a whole-block poison the inner range is 0 to 255; with a single sample
                    // it is only index 100, in both channels.
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = poison.wholeBlock ? 0 : 100; i < (poison.wholeBlock ? blockSize : 101); ++i)
                            buffer.setSample (ch, i, poison.value);
                }
                process (buffer.getArrayOfWritePointers(), blockSize);
            };

            // Ten clean blocks, 2560 samples, first fill the filters, delay lines and capture with
            // finite audio.
            for (int b = 0; b < 10; ++b)
                runBlock (false);
            // If clean input already gave non-finite output, the recovery check would mean
            // nothing, so the run stops here.
            ASSERT_TRUE (allFinite (buffer));

            // The poisoned block's own output is not checked: it may carry the bad value through.
            runBlock (true);

            // From the first finite block on, every block is finite (the delay lines and the
            // reverb have time to bring back anything they kept).
            int firstBadBlock = -1;
            // b counts clean blocks after the poisoned one, so block 0 must already be finite; the
            // loop stops at the first failure and gives up after 200 blocks, 51200 samples.
            for (int b = 0; b < 200 && firstBadBlock < 0; ++b)
            {
                runBlock (false);
                if (! allFinite (buffer))
                    firstBadBlock = b;
            }
            EXPECT_EQ (firstBadBlock, -1) << "non-finite output in block " << firstBadBlock << " after the bad one";

            // And the module still makes sound.
            EXPECT_GT (peakLevel (buffer.getReadPointer (0), blockSize), 1.0e-3f);
        }
    }
}

// The same through the whole processor: both voices playing the same gesture with every module and
// the motion on, crossfading, when a bad block arrives. The dry path may carry it through that
// block; the block after it is finite, and so is everything after (delay and reverb tails included).
TEST (NonFiniteInput, TheProcessorIsFiniteAgainWithinOneBlock)
{
    // Each poison gets its own prepared processor, so the runs share no state.
    for (const auto& poison : poisons)
    {
        SCOPED_TRACE (poison.name);
        // Twice the module test's block size; the single-sample poison sits at index 300 of it
        // instead of 100.
        constexpr int block = 512;
        PreparedProcessor p (rate, block);
        p.set (global_parameters::quantize, 0.0f);
        p.set (global_parameters::limiter, 0.0f);
        p.set (global_parameters::dryWet, 50.0f);
        // Every listed module switch is turned on, so the state of all of them is in the path at
        // once.
        for (const auto* id : { "stutter.on", "gate.on", "filter.on", "pitch.on", "delay.on", "crush.on", "tape.on",
                                "reverb.on", "divide.on", "flanger.on", "drive.on", "ringmod.on" })
            p.set (id, 1.0f);
        p.set ("motion.amount", 100.0f);
        // High delay feedback gives a long tail, which keeps whatever entered the delay
        // circulating for many blocks.
        p.set ("delay.feedback", 90.0f);
        pumpMessages (10);

        juce::AudioBuffer<float> buffer (2, block);
        std::int64_t position = 0;
        // noteAt is the sample offset of a note-on for note 36 on channel 1; a negative value
        // sends no note.
        auto runBlock = [&] (bool poisoned, int noteAt)
        {
            fillSine (buffer, 220.0, rate, 0.5f, position);
            position += block;
            if (poisoned)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = poison.wholeBlock ? 0 : 300; i < (poison.wholeBlock ? block : 301); ++i)
                        buffer.setSample (ch, i, poison.value);
            }
            juce::MidiBuffer midi;
            if (noteAt >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), noteAt);
            p.process (buffer, midi);
        };

        runBlock (false, 0); // the first voice starts
        for (int b = 0; b < 20; ++b)
            runBlock (false, -1);
        runBlock (false, 200); // the same pad again: the second voice starts, the first fades
        runBlock (true, -1);   // the bad block arrives during the crossfade

        int firstBadBlock = -1;
        // Up to 150 clean blocks of 512 samples, 76800 samples, follow the bad one; block 40 sends
        // note 36 again at its first sample.
        for (int b = 0; b < 150 && firstBadBlock < 0; ++b)
        {
            runBlock (false, b == 40 ? 0 : -1); // and a later gesture replays the captured past
            if (! allFinite (buffer))
                firstBadBlock = b;
        }
        EXPECT_EQ (firstBadBlock, -1) << "non-finite output in block " << firstBadBlock << " after the bad one";
        // The last block's left channel must still peak above 1e-3, so a processor that recovered
        // only by falling silent fails.
        EXPECT_GT (peakLevel (buffer.getReadPointer (0), block), 1.0e-3f);
    }
}
