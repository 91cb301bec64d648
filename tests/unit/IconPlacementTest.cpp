/*
 * Checks CentredIconOrigin, whose result is area minus icon plus one, halved toward zero; an icon
 * larger than the area starts at zero or below.
 */
#include <gtest/gtest.h>

#include "WindowOperations.h"

TEST(MinimizedIcon, CentredWithDivisionTowardZero) {
    struct Case {
        int area, icon, origin;
    } cases[] = {
        {100, 32, 34},  // 69 / 2
        {0, 32, -15},   // -31 / 2 rounds toward zero
        {32, 32, 0},    {33, 32, 1},   {31, 32, 0},  // 0 / 2
        {30, 32, 0},    // -1 / 2
        {29, 32, -1},   // -2 / 2
        {1, 32, -15},   {64, 16, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredIconOrigin(c.area, c.icon), c.origin) << c.area << " " << c.icon;
}
