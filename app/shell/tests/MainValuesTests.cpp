/*
 * Pins the value a drag yields from b/a: 41/100 lies under slope 0.4142 and gives 1, 42/100 gives
 * 0, 242/100 passes 2.4142 and gives -1.
 */
#include "MainValues.h"

#include <gtest/gtest.h>

TEST(MainValues, DragSortsIntoSectors)
{
    const struct
    {
        double a, b;
        int expected;
    } cases[] = {
        {100, 41, 1}, {100, 42, 0}, {100, 100, 0}, {100, 241, 0}, {100, 242, -1}, {1, 1000, -1}, {1000, 1, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainValues::dragDirection(c.a, c.b), c.expected) << "a=" << c.a << " b=" << c.b;
    EXPECT_NEAR(MainValues::dragSlope1(), 0.41421355, 1e-7);
    EXPECT_NEAR(MainValues::dragSlope2(), 2.4142134, 1e-6);
}
