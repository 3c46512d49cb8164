/*
 * Checks that engine::saturatingAdd returns the plain sum while it fits in an int and stops at
 * INT_MAX or INT_MIN where it would overflow.
 */
#include "engine/saturating.h"

#include <gtest/gtest.h>

TEST(EngineSaturating, SumsStopAtTheEndsOfInt) {
    struct Case {
        int a, b, sum;
    };
    for (const Case& c :
         {Case{1, 2, 3}, Case{-5, 3, -2}, Case{INT_MAX - 3, 3, INT_MAX},
          Case{INT_MAX - 3, 4, INT_MAX}, Case{INT_MAX, INT_MAX, INT_MAX},
          Case{INT_MIN, -1, INT_MIN}, Case{INT_MIN + 1, -1, INT_MIN}, Case{INT_MIN, INT_MAX, -1}})
        EXPECT_EQ(engine::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}
