#pragma once

#include <cmath>
#include <cstdint>

/** The motion curves that sweep a gesture's motion target over its length. */
namespace motion_curve
{
    enum Shape : int { line = 0, accel, decel, sCurve, impulse, random };
    enum Direction : int { up = 0, down, upDown };

    /** Point j (0..8) of the Random shape for a seed: a 32-bit hash mapped to 0..1. */
    inline float randomPoint (std::uint32_t j, std::uint32_t seed) noexcept
    {
        std::uint32_t x = (j * 0x9E3779B1u) ^ seed;
        x ^= x >> 13;
        x *= 0x4BF19F61u;
        return (float) ((x ^ (x >> 16)) & 0xFFFFu) / 65535.0f;
    }

    /** Curve value 0..1 at a progress 0..1 (clamped) for a shape and a direction.
        Random runs through nine hashed points with smoothstep segments between them. */
    inline float value (int shape, int direction, double progress, std::uint32_t seed) noexcept
    {
        double t = progress < 0.0 ? 0.0 : (progress > 1.0 ? 1.0 : progress);
        if (direction == upDown)
            t = 1.0 - std::abs (2.0 * t - 1.0);

        double curve = t;
        switch (shape)
        {
            case accel:   curve = t * t; break;
            case decel:   curve = 1.0 - (1.0 - t) * (1.0 - t); break;
            case sCurve:  curve = (3.0 - 2.0 * t) * t * t; break;
            case impulse: curve = std::exp (-5.0 * t) * (1.0 - t); break;
            case random:
            {
                const double t8 = 8.0 * t;
                const auto k = (std::uint32_t) t8;
                const auto f = (float) (t8 - (double) k);
                const float s = (3.0f - 2.0f * f) * f * f;
                curve = randomPoint (k, seed) * (1.0f - s) + randomPoint (k + 1, seed) * s;
                break;
            }
            default: break;
        }

        auto c = (float) curve;
        if (direction == down)
            c = 1.0f - c;
        return c;
    }
}
