#pragma once

/** What the stored choice values of a gesture mean. A choice is stored as its index, a
    float that may come from anywhere (a restored state, a preset file, the generator). */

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
