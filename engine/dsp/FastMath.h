#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** Branch-free replacements for the library's transcendental functions in the per-sample
    loops: plain arithmetic that the compiler can run four samples at a time. Each is as
    accurate as the library function it stands for to within a few units in the last place,
    far below what the modules' outputs can show. */
namespace fast_math
{
    inline float bitsToFloat (std::int32_t bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    inline double bitsToDouble (std::int64_t bits) noexcept
    {
        double d;
        std::memcpy (&d, &bits, sizeof (d));
        return d;
    }

    inline std::int64_t doubleToBits (double d) noexcept
    {
        std::int64_t bits;
        std::memcpy (&bits, &d, sizeof (bits));
        return bits;
    }

    /** e^x for 0 <= x <= 80 (single precision, within 2 ulp). */
    inline float expPositive (float x) noexcept
    {
        // x = n ln2 + r, |r| <= ln2 / 2, ln2 split in two for an exact reduction.
        const float n = (float) (int) (x * 1.44269504088896341f + 0.5f);
        float r = x - n * 0.693359375f;
        r = r - n * -2.12194440e-4f;
        const float r2 = r * r;
        float y = 1.9875691500e-4f;
        y = y * r + 1.3981999507e-3f;
        y = y * r + 8.3334519073e-3f;
        y = y * r + 4.1665795894e-2f;
        y = y * r + 1.6666665459e-1f;
        y = y * r + 5.0000001201e-1f;
        y = y * r2 + r + 1.0f;
        return y * bitsToFloat (((std::int32_t) n + 127) << 23);
    }

    /** tanh (x) in single precision, within 2 ulp of tanhf. */
    inline float tanh (float x) noexcept
    {
        const float a = std::abs (x);

        // Near zero an odd polynomial; further out 1 - 2 / (e^2a + 1), which is 1 in single
        // precision from a = 9 on (the argument is capped well before e^2a overflows).
        const float z = x * x;
        float p = -5.70498872745e-3f;
        p = p * z + 2.06390887954e-2f;
        p = p * z - 5.37397155531e-2f;
        p = p * z + 1.33314422036e-1f;
        p = p * z - 3.33332819422e-1f;
        const float small = p * z * x + x;

        // The cap comes first so that a NaN argument is capped too (std::min returns its
        // first argument when the comparison fails) and never reaches the integer conversion.
        const float e = expPositive (std::min (40.0f, 2.0f * a));
        const float large = std::copysign (1.0f - 2.0f / (e + 1.0f), x);

        return a < 0.625f ? small : large;
    }

    /** sin (y) and cos (y) for |y| <= pi / 2, single precision (within 2 ulp): their Taylor
        series, cut where the next term is below 1e-9. */
    inline void sinCos (float y, float& sine, float& cosine) noexcept
    {
        const float y2 = y * y;

        float s = 1.0f / 6227020800.0f; // 1 / 13!
        s = s * y2 - 1.0f / 39916800.0f;
        s = s * y2 + 1.0f / 362880.0f;
        s = s * y2 - 1.0f / 5040.0f;
        s = s * y2 + 1.0f / 120.0f;
        s = s * y2 - 1.0f / 6.0f;
        sine = y + y * y2 * s;

        float c = 1.0f / 87178291200.0f; // 1 / 14!
        c = c * y2 - 1.0f / 479001600.0f;
        c = c * y2 + 1.0f / 3628800.0f;
        c = c * y2 - 1.0f / 40320.0f;
        c = c * y2 + 1.0f / 720.0f;
        c = c * y2 - 1.0f / 24.0f;
        c = c * y2 + 0.5f;
        cosine = 1.0f - y2 * c;
    }

    /** tan (x) for 0 <= x < pi / 2, single precision (within 3 ulp). Above pi / 4 it is
        cos (z) / sin (z) with z = pi / 2 - x, taken exactly from a split pi / 2, so that it
        stays accurate as x nears pi / 2. */
    inline float tan (float x) noexcept
    {
        const bool upper = x > 0.785398163f;
        const float z = (1.57079637f - x) + -4.37113883e-8f;
        float s, c;
        sinCos (upper ? z : x, s, c);
        return upper ? c / s : s / c;
    }

    /** x^e in single precision (relative error below 1e-6) for x >= 0 and |e| <= 1;
        0 for x below 1e-30. */
    inline float powFloat (float x, float exponent) noexcept
    {
        // log2 x: x = 2^k m with m in [sqrt(1/2), sqrt(2)), log2 m from the series of atanh.
        const bool positive = x > 1.0e-30f;
        std::int32_t bits;
        const float safe = positive ? x : 1.0f;
        std::memcpy (&bits, &safe, sizeof (bits));
        const float m1 = bitsToFloat ((bits & 0x007FFFFF) | 0x3F800000);
        const bool above = m1 > 1.41421356f;
        const float m = above ? m1 * 0.5f : m1;
        const float k = (float) (((bits >> 23) & 0xFF) - 127) + (above ? 1.0f : 0.0f);
        const float t = (m - 1.0f) / (m + 1.0f);
        const float t2 = t * t;
        float s = 1.0f / 9.0f;
        s = s * t2 + 1.0f / 7.0f;
        s = s * t2 + 1.0f / 5.0f;
        s = s * t2 + 1.0f / 3.0f;
        s = s * t2 + 1.0f;
        const float y = std::max (exponent * (k + 2.88539008f * t * s), -126.0f);

        // 2^y: adding 1.5 x 2^23 rounds y to the nearest whole n and leaves n in the low bits.
        const float shifted = y + 12582912.0f;
        const float f = (y - (shifted - 12582912.0f)) * 0.693147181f;
        float e = 1.0f / 5040.0f;
        e = e * f + 1.0f / 720.0f;
        e = e * f + 1.0f / 120.0f;
        e = e * f + 1.0f / 24.0f;
        e = e * f + 1.0f / 6.0f;
        e = e * f + 0.5f;
        e = e * f + 1.0f;
        e = e * f + 1.0f;
        std::int32_t shiftedBits;
        std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
        // Only the low bits of n + 127 land in the exponent field: shifted unsigned, so the
        // high bits of the float's pattern fall off without overflow.
        const float result = e * bitsToFloat ((std::int32_t) ((std::uint32_t) (shiftedBits + 127) << 23));
        return positive ? result : 0.0f;
    }

    /** log2 (x) for finite x > 0, double precision (relative error below 1e-14). */
    inline double log2 (double x) noexcept
    {
        // x = 2^k m with m in [sqrt(1/2), sqrt(2)); log2 m from the series of atanh.
        const auto bits = (std::uint64_t) doubleToBits (x);
        const auto high = (std::int32_t) (bits >> 32);
        const double m1 = bitsToDouble ((std::int64_t) ((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL));
        const bool above = m1 > 1.4142135623730951;
        const double m = above ? m1 * 0.5 : m1;
        const double k = (double) ((high >> 20) - 1023) + (above ? 1.0 : 0.0);

        const double t = (m - 1.0) / (m + 1.0);
        const double t2 = t * t;
        double s = 1.0 / 19.0;
        s = s * t2 + 1.0 / 17.0;
        s = s * t2 + 1.0 / 15.0;
        s = s * t2 + 1.0 / 13.0;
        s = s * t2 + 1.0 / 11.0;
        s = s * t2 + 1.0 / 9.0;
        s = s * t2 + 1.0 / 7.0;
        s = s * t2 + 1.0 / 5.0;
        s = s * t2 + 1.0 / 3.0;
        s = s * t2 + 1.0;
        return k + 2.8853900817779268 * t * s; // 2 / ln 2
    }

    /** 2^y, double precision (relative error below 1e-14), for y below 1000; a y below
        -1000 gives 2^-1000. */
    inline double exp2 (double y) noexcept
    {
        y = std::max (y, -1000.0);
        // Adding 1.5 x 2^52 rounds y to the nearest whole number n and leaves n in the low bits.
        const double shifted = y + 6755399441055744.0;
        const double n = shifted - 6755399441055744.0;
        const double f = (y - n) * 0.6931471805599453; // |f| <= ln2 / 2
        double e = 1.0 / 479001600.0;                  // 1 / 12!
        e = e * f + 1.0 / 39916800.0;
        e = e * f + 1.0 / 3628800.0;
        e = e * f + 1.0 / 362880.0;
        e = e * f + 1.0 / 40320.0;
        e = e * f + 1.0 / 5040.0;
        e = e * f + 1.0 / 720.0;
        e = e * f + 1.0 / 120.0;
        e = e * f + 1.0 / 24.0;
        e = e * f + 1.0 / 6.0;
        e = e * f + 0.5;
        e = e * f + 1.0;
        e = e * f + 1.0;
        const auto scale = ((std::uint64_t) doubleToBits (shifted) + 1023) << 52; // 2^n
        return e * bitsToDouble ((std::int64_t) scale);
    }

    /** x^e for x >= 0 and 0 < e <= 4, double precision; 0 for x below 1e-200. */
    inline double pow (double x, double exponent) noexcept
    {
        const bool positive = x > 1.0e-200;
        const double result = exp2 (exponent * log2 (positive ? x : 1.0));
        return positive ? result : 0.0;
    }
}
