/*
 * Checks spacingPx against a fixed token-to-pixel table, where tokens below zero or above seven,
 * including a very large one, give zero pixels.
 */
#include <gtest/gtest.h>

#include "widgetkit/Spacing.h"

TEST (KitSpacing, TokensGiveTheirPixels)
{
    struct Case { int token; int px; };
    const Case cases[] = {
        { 0, 0 }, { 1, 4 }, { 2, 8 }, { 3, 12 }, { 4, 16 }, { 5, 24 },
        { 6, 8 }, { 7, 12 }, // the two upper tokens repeat 8 and 12
        { 8, 0 }, { -1, 0 }, { 1 << 30, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lustav::widgets::spacingPx (c.token), c.px) << "token " << c.token;
}
