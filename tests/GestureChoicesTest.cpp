/*
 * Checks the functions that turn a float gesture choice into an index and into what that index
 * selects, including NaN, infinities and out-of-range values.
 */
#include "GestureChoices.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
}

TEST (GestureChoices, ChoiceIndexTruncatesAndClamps)
{
    struct Case { float value; int maxIndex; int index; };
    // Values truncate toward zero and clamp to 0..maxIndex. NaN and every negative value, even
    // -inf, land on 0, and 254.9 out of 255 stays 254.
    for (const auto& c : { Case { 0.0f, 6, 0 }, Case { 2.99f, 6, 2 }, Case { 6.0f, 6, 6 }, Case { 6.5f, 6, 6 },
                           Case { 1.0e9f, 2, 2 }, Case { inf, 2, 2 }, Case { -0.5f, 6, 0 }, Case { -7.0f, 6, 0 },
                           Case { -inf, 6, 0 }, Case { nan, 6, 0 }, Case { 254.9f, 255, 254 }, Case { 300.0f, 255, 255 } })
        EXPECT_EQ (choiceIndex (c.value, c.maxIndex), c.index) << c.value << " of 0.." << c.maxIndex;
}

TEST (GestureChoices, WhatTheChoicesMean)
{
    struct Case { float choice; int denominator; float speed; int bars; };
    // Index i gives a denominator of 2 to the i, topping out at 64 at index 6, so 7 repeats 64.
    // Speed and bars stop changing after index 2.
    for (const auto& c : { Case { 0.0f, 1, 0.5f, 1 }, Case { 1.0f, 2, 1.0f / 3.0f, 2 }, Case { 2.0f, 4, 2.0f, 4 },
                           Case { 2.9f, 4, 2.0f, 4 }, Case { 3.0f, 8, 2.0f, 4 }, Case { 6.0f, 64, 2.0f, 4 },
                           Case { 7.0f, 64, 2.0f, 4 }, Case { -1.0f, 1, 0.5f, 1 }, Case { nan, 1, 0.5f, 1 } })
    {
        EXPECT_EQ (divisionDenominator (c.choice), c.denominator) << c.choice;
        EXPECT_EQ (divideReplaySpeed (c.choice), c.speed) << c.choice;
        EXPECT_EQ (divideReplayBars (c.choice), c.bars) << c.choice;
    }
}
