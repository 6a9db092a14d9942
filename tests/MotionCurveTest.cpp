/*
 * Checks motion_curve::value, which maps a shape, a direction, a progress and a seed to a level in
 * 0..1. It also checks motion_curve::randomPoint, the hashed points the random shape passes
 * through. Fixed key points pin each deterministic shape and direction, and the random tests tie
 * the curve to its points, to the hash itself and to the seed.
 */
#include <gtest/gtest.h>

#include "MotionCurve.h"

namespace
{
    struct CurvePoint
    {
        const char* name;
        int shape, direction;
        double progress;
        float expected;
    };

    // Only the random shape draws on the seed, and none of the key points use that shape.
    constexpr std::uint32_t anySeed = 0x489E78B4u;
}

class MotionCurveKeyPoints : public ::testing::TestWithParam<CurvePoint> {};

TEST_P (MotionCurveKeyPoints, ValueAtProgress)
{
    const auto& c = GetParam();
    // A tolerance of 1e-6 allows for float rounding in each shape's formula.
    EXPECT_NEAR (motion_curve::value (c.shape, c.direction, c.progress, anySeed), c.expected, 1.0e-6f) << c.name;
}

// Progress clamps to 0..1. accel squares it and decel mirrors that, so 0.5 gives 0.25 and 0.75.
// sCurve is 3t² − 2t³, so 0.25 gives 0.1875 − 0.03125 = 0.15625. down is one minus up, upDown
// rises over the first half and falls over the second, and shape 17 falls back to line.
INSTANTIATE_TEST_SUITE_P (Shapes, MotionCurveKeyPoints, ::testing::Values (
    CurvePoint { "line_start",         motion_curve::line,    motion_curve::up,     0.0,  0.0f },
    CurvePoint { "line_middle",        motion_curve::line,    motion_curve::up,     0.5,  0.5f },
    CurvePoint { "line_end",           motion_curve::line,    motion_curve::up,     1.0,  1.0f },
    CurvePoint { "line_beyond_end",    motion_curve::line,    motion_curve::up,     1.7,  1.0f },
    CurvePoint { "line_before_start",  motion_curve::line,    motion_curve::up,     -0.3, 0.0f },
    CurvePoint { "accel_middle",       motion_curve::accel,   motion_curve::up,     0.5,  0.25f },
    CurvePoint { "decel_middle",       motion_curve::decel,   motion_curve::up,     0.5,  0.75f },
    CurvePoint { "scurve_quarter",     motion_curve::sCurve,  motion_curve::up,     0.25, 0.15625f },
    CurvePoint { "scurve_middle",      motion_curve::sCurve,  motion_curve::up,     0.5,  0.5f },
    CurvePoint { "impulse_start",      motion_curve::impulse, motion_curve::up,     0.0,  1.0f },
    CurvePoint { "impulse_fifth",      motion_curve::impulse, motion_curve::up,     0.2,  0.29430356f }, // e^-1 x 0.8
    CurvePoint { "impulse_end",        motion_curve::impulse, motion_curve::up,     1.0,  0.0f },
    CurvePoint { "down_line_start",    motion_curve::line,    motion_curve::down,   0.0,  1.0f },
    CurvePoint { "down_line_end",      motion_curve::line,    motion_curve::down,   1.0,  0.0f },
    CurvePoint { "down_impulse_start", motion_curve::impulse, motion_curve::down,   0.0,  0.0f },
    CurvePoint { "updown_start",       motion_curve::line,    motion_curve::upDown, 0.0,  0.0f },
    CurvePoint { "updown_quarter",     motion_curve::line,    motion_curve::upDown, 0.25, 0.5f },
    CurvePoint { "updown_peak",        motion_curve::line,    motion_curve::upDown, 0.5,  1.0f },
    CurvePoint { "updown_end",         motion_curve::line,    motion_curve::upDown, 1.0,  0.0f },
    CurvePoint { "unknown_is_line",    17,                   motion_curve::up,     0.3,  0.3f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MotionCurve, RandomRunsThroughNineHashedPoints)
{
    // Each seed runs the same checks, including 0xFFFFFFFF with every bit set.
    for (std::uint32_t seed : { 1u, 0x489E78B4u, 0x489E78B4u - 0x7A143589u, 0xFFFFFFFFu })
    {
        for (std::uint32_t k = 0; k <= 8; ++k)
        {
            const float point = motion_curve::randomPoint (k, seed);
            EXPECT_GE (point, 0.0f);
            EXPECT_LE (point, 1.0f);
            // Progress k / 8 lands exactly on point k, so the nine points span 0..1.
            EXPECT_FLOAT_EQ (motion_curve::value (motion_curve::random, motion_curve::up, k / 8.0, seed), point) << k;
        }

        // At t = 1 the value is h(8); between points it is a smoothstep blend.
        EXPECT_FLOAT_EQ (motion_curve::value (motion_curve::random, motion_curve::up, 1.0, seed),
                         motion_curve::randomPoint (8, seed));
        const float h2 = motion_curve::randomPoint (2, seed), h3 = motion_curve::randomPoint (3, seed);
        // Half way between points the smoothstep weight is 3 × 0.25 − 2 × 0.125 = 0.5, so the
        // value is the mean of the two points.
        EXPECT_NEAR (motion_curve::value (motion_curve::random, motion_curve::up, 2.5 / 8.0, seed), 0.5f * (h2 + h3), 1.0e-6f);
    }
}

TEST (MotionCurve, RandomPointIsTheDocumentedHash)
{
    // h(j): x = (j * 0x9E3779B1) xor seed; x ^= x >> 13; x *= 0x4BF19F61; (x ^ (x >> 16)) & 0xFFFF over 65535.
    // Worked out for j = 0, seed = 0: x = 0 throughout, h = 0; for j = 1, seed = 0:
    // x = 0x9E3779B1, x ^ (x >> 13) = 0x9E3779B1 ^ 0x0004F1BB = 0x9E33880A,
    // x * 0x4BF19F61 mod 2^32 = 0xF26EC1CA, x ^ (x >> 16) = 0xF26E33A4, low 16 bits 0x33A4 = 13220.
    EXPECT_FLOAT_EQ (motion_curve::randomPoint (0, 0), 0.0f);
    // Dividing by 65535 lets the top 16-bit value 0xFFFF reach exactly 1.
    EXPECT_FLOAT_EQ (motion_curve::randomPoint (1, 0), 13220.0f / 65535.0f);
}

TEST (MotionCurve, DifferentSeedsGiveDifferentRandomCurves)
{
    const std::uint32_t first = 0x489E78B4u, second = 0x489E78B4u - 0x7A143589u;
    int differing = 0;
    for (int i = 0; i <= 16; ++i)
        if (std::abs (motion_curve::value (motion_curve::random, motion_curve::up, i / 16.0, first)
                      - motion_curve::value (motion_curve::random, motion_curve::up, i / 16.0, second)) > 1.0e-3f)
            ++differing;
    // Of 17 samples at steps of 1/16, at least 12 must differ by more than 0.001, so a few close
    // values are allowed.
    EXPECT_GE (differing, 12);
}
