#pragma once

#include <array>

/** What the stored choice values of a gesture mean, and the texts a host shows for them. A
    choice is stored as its index, a float that may come from anywhere (a restored state, a
    preset file, the generator). */

/** The choices of "stutter.division", "gate.division" and "delay.division". */
inline constexpr std::array<const char*, 7> divisionChoices { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };

/** The choices of "stutter.divisionType". */
inline constexpr std::array<const char*, 3> divisionTypeChoices { "Straight", "Dotted", "Triplet" };

/** The choices of "filter.type". */
inline constexpr std::array<const char*, 3> filterTypeChoices { "Low-pass", "High-pass", "Band-pass" };

/** The choices of "divide.factor" (see divideReplaySpeed). */
inline constexpr std::array<const char*, 3> divideFactorChoices { "/2", "/3", "x2" };

/** The choices of "divide.bars" (see divideReplayBars). */
inline constexpr std::array<const char*, 3> divideBarsChoices { "1 Bar", "2 Bars", "4 Bars" };

/** The choices of "motion.target": what the motion curve moves. */
inline constexpr std::array<const char*, 7> motionTargetChoices { "Off",       "Filter Cutoff", "Pitch", "Gate Depth",
                                                                  "Crush Mix", "Delay Mix",     "Volume" };

/** The choices of "motion.shape": the motion curve's shape. */
inline constexpr std::array<const char*, 6> motionShapeChoices { "Line",    "Accel",   "Decel",
                                                                 "S-Curve", "Impulse", "Random" };

/** The choices of "motion.direction". */
inline constexpr std::array<const char*, 3> motionDirectionChoices { "Up", "Down", "Up-Down" };

/** A choice value as its index: truncated, clamped to 0..maxIndex (NaN counts as 0). */
constexpr int choiceIndex (float value, int maxIndex) noexcept
{
    if (! (value >= 0.0f))
        return 0;
    return value >= (float) maxIndex ? maxIndex : (int) value;
}

/** The note value of a division choice "1/1" .. "1/64", as its denominator 1 .. 64. */
constexpr int divisionDenominator (float choice) noexcept
{
    return 1 << choiceIndex (choice, 6);
}

/** Replay speed of a "divide.factor" choice: "/2", "/3", "x2". */
constexpr float divideReplaySpeed (float choice) noexcept
{
    constexpr float speeds[] = { 0.5f, 1.0f / 3.0f, 2.0f };
    return speeds[choiceIndex (choice, 2)];
}

/** Replay length in bars of a "divide.bars" choice: "1 Bar", "2 Bars", "4 Bars". */
constexpr int divideReplayBars (float choice) noexcept
{
    constexpr int bars[] = { 1, 2, 4 };
    return bars[choiceIndex (choice, 2)];
}
