#include "TestHelpers.h"
#include "dsp/SweepFilter.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    /** Static response of a prepared filter (no sweep) to a sine, in dB. */
    double responseDb (int type, float resonance, float cutoff, double frequency)
    {
        SweepFilter filter;
        filter.prepare (rate, 1);
        filter.setType (type);
        filter.setBaseCutoff (cutoff);
        filter.setResonance (resonance);
        filter.setSweepOctaves (0.0f);
        return toDecibels (
            sineGain ([&] (float* const* ch, int n) { filter.process (ch, 1, 0, n, 0.0, 0.0); }, frequency, rate));
    }

    struct ResponseCase
    {
        const char* name;
        int type;
        float resonance;
        double frequencyFactor; // probe frequency / cutoff
        double minDb, maxDb;
    };
}

class SweepFilterResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (SweepFilterResponse, MeasuredGainAtProbeFrequency)
{
    const auto& c = GetParam();
    const double db = responseDb (c.type, c.resonance, 1000.0f, 1000.0 * c.frequencyFactor);
    EXPECT_GE (db, c.minDb) << c.name;
    EXPECT_LE (db, c.maxDb) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Shapes, SweepFilterResponse, ::testing::Values (
    // Resonance 0 is a Butterworth-like Q of 0.5: -6 dB at the cutoff for all three shapes.
    ResponseCase { "low-pass at cutoff",            0, 0.0f, 1.0,  -6.5, -5.5 },
    ResponseCase { "low-pass two octaves up",       0, 0.0f, 4.0,  -80.0, -22.0 },
    ResponseCase { "low-pass two octaves down",     0, 0.0f, 0.25, -0.8, 0.1 },
    ResponseCase { "low-pass resonant at cutoff",   0, 1.0f, 1.0,  19.0, 21.0 },
    ResponseCase { "high-pass at cutoff",           1, 0.0f, 1.0,  -6.5, -5.5 },
    ResponseCase { "high-pass two octaves down",    1, 0.0f, 0.25, -80.0, -22.0 },
    ResponseCase { "high-pass two octaves up",      1, 0.0f, 4.0,  -0.8, 0.1 },
    ResponseCase { "high-pass resonant at cutoff",  1, 1.0f, 1.0,  19.0, 21.0 },
    ResponseCase { "band-pass at cutoff",           2, 0.0f, 1.0,  -6.5, -5.5 },
    ResponseCase { "band-pass two octaves up",      2, 0.0f, 4.0,  -80.0, -11.0 },
    ResponseCase { "band-pass two octaves down",    2, 0.0f, 0.25, -80.0, -11.0 },
    ResponseCase { "band-pass resonant at cutoff",  2, 1.0f, 1.0,  19.0, 21.0 },
    ResponseCase { "band-pass resonant far off",    2, 1.0f, 4.0,  -80.0, -10.0 }),
    [] (const auto& testInfo)
    {
        auto name = std::string (testInfo.param.name);
        for (auto& ch : name)
            if (! std::isalnum ((unsigned char) ch))
                ch = '_';
        return name;
    });
// clang-format on

TEST (SweepFilter, ResonancePeaksAtTheCutoff)
{
    for (int type : { 0, 1, 2 })
    {
        const double atCutoff = responseDb (type, 1.0f, 2000.0f, 2000.0);
        EXPECT_GT (atCutoff, responseDb (type, 1.0f, 2000.0f, 1800.0) + 3.0) << type;
        EXPECT_GT (atCutoff, responseDb (type, 1.0f, 2000.0f, 2200.0) + 3.0) << type;
    }
}

TEST (SweepFilter, TwoOctaveSweepMovesTheCutoffByFourOverTheGesture)
{
    // A low-pass at resonance 0 is -6 dB at its cutoff: probe 500, 1000 and 2000 Hz at the
    // start, the middle and the end of a one-second gesture that sweeps up two octaves.
    const int gestureLength = 48000;
    const double step = 1.0 / gestureLength;

    auto gainAt = [&] (double probe, int from, int to)
    {
        SweepFilter filter;
        filter.prepare (rate, 1);
        filter.setType (0);
        filter.setBaseCutoff (500.0f);
        filter.setResonance (0.0f);
        filter.setSweepOctaves (2.0f);

        const int total = gestureLength + 9600;
        std::vector<float> signal ((size_t) total);
        for (int i = 0; i < total; ++i)
            signal[(size_t) i] = 0.25f * (float) std::sin (twoPi * probe * i / rate);

        for (int start = 0; start < total; start += 512)
        {
            float* ch[] = { signal.data() };
            filter.process (ch, 1, start, std::min (512, total - start), start * step, step);
        }
        return toDecibels (magnitudeAt (signal.data() + from, to - from, probe, rate) / 0.25);
    };

    EXPECT_NEAR (gainAt (500.0, 1000, 2000), -6.0, 0.5);                                  // progress ~3 %
    EXPECT_NEAR (gainAt (1000.0, 23000, 25000), -6.0, 1.0);                               // progress 50 %
    EXPECT_NEAR (gainAt (2000.0, gestureLength + 4800, gestureLength + 9600), -6.0, 0.3); // after the end
    EXPECT_LT (gainAt (2000.0, 1000, 2000), -20.0);                                       // far above at the start
}

TEST (SweepFilter, CutoffIsClampedAndGlidesAfterTheFirstSample)
{
    SweepFilter filter;
    filter.prepare (rate, 1);
    std::vector<float> x (64, 0.0f);
    float* ch[] = { x.data() };

    filter.setBaseCutoff (5.0f);
    filter.process (ch, 1, 0, 1, 0.0, 0.0);
    EXPECT_FLOAT_EQ (filter.getSmoothedCutoff(), 20.0f);

    filter.reset();
    filter.setBaseCutoff (30000.0f);
    filter.process (ch, 1, 0, 1, 0.0, 0.0);
    EXPECT_FLOAT_EQ (filter.getSmoothedCutoff(), 21600.0f);

    // A new target is approached by 0.2 % of the gap per sample.
    filter.setBaseCutoff (1000.0f);
    filter.process (ch, 1, 0, 1, 0.0, 0.0);
    EXPECT_NEAR (filter.getSmoothedCutoff(), 21600.0f + (1000.0f - 21600.0f) * 0.002f, 0.01f);
}

TEST (SweepFilter, OneChannelPassedLeavesTheOtherAlone)
{
    SweepFilter filter;
    filter.prepare (rate, 2);
    filter.setBaseCutoff (200.0f);
    std::vector<float> a (256), b (256);
    for (int i = 0; i < 256; ++i)
        a[(size_t) i] = b[(size_t) i] = (i % 2 == 0) ? 0.5f : -0.5f;
    const auto original = b;
    float* ch[] = { a.data(), b.data() };
    filter.process (ch, 1, 0, 256, 0.0, 0.0);
    EXPECT_EQ (b, original);
    EXPECT_LT (peakLevel (a.data() + 128, 128), 0.05f); // Nyquist tone removed by the low-pass
}

TEST (SweepFilter, RestartWithTheInputBeforeSoundsAsIfItHadBeenRunning)
{
    // Two filters at a fixed cutoff on the same noise, one over the whole signal, the other
    // restarted halfway with the first half (far longer than its warm-up): the history comes
    // back filtered as the running filter filtered it, and from the restart on the outputs
    // agree, each type, on both channels, within -40 dB of the input.
    juce::AudioBuffer<float> noise (2, 8192);
    fillNoise (noise, 0.5f, 11);
    const int half = 4096;

    for (int type : { 0, 1, 2 })
    {
        SweepFilter running, restarted;
        for (auto* f : { &running, &restarted })
        {
            f->prepare (rate, 2);
            f->setType (type);
            f->setBaseCutoff (300.0f);
            f->setResonance (0.6f);
            f->setSweepOctaves (0.0f);
        }
        ASSERT_LT (4 * restarted.getWarmUpSamples(), half);

        juce::AudioBuffer<float> whole (noise), history (2, half), later (2, half);
        running.process (whole.getArrayOfWritePointers(), 2, 0, 8192, 0.0, 0.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            history.copyFrom (ch, 0, noise, ch, 0, half);
            later.copyFrom (ch, 0, noise, ch, half, half);
        }
        restarted.restartWith (history.getArrayOfWritePointers(), 2, half);
        restarted.process (later.getArrayOfWritePointers(), 2, 0, half, 0.0, 0.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double level = rmsLevel (noise.getReadPointer (ch), 8192);
            for (int i = restarted.getWarmUpSamples(); i < half; ++i)
                ASSERT_NEAR (history.getSample (ch, i), whole.getSample (ch, i), 0.01 * level)
                    << "type " << type << ", channel " << ch << ", history sample " << i;
            for (int i = 0; i < half; ++i)
                ASSERT_NEAR (later.getSample (ch, i), whole.getSample (ch, half + i), 0.01 * level)
                    << "type " << type << ", channel " << ch << ", sample " << i;
        }
    }
}
