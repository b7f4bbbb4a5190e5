// Math: rounding rules, MulDiv and the range helpers.
#include "rtl/Math.h"

#include <gtest/gtest.h>

#include <limits>

// Round rounds halves to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). Trunc cuts
// towards zero. Ceil and Floor return the narrower Integer.
TEST(Math, RoundIsHalfToEvenAndTruncTowardsZero) {
    struct Case {
        Extended x;
        Int64 round, trunc;
        // round and trunc are Int64, while ceil and floor are Integer, so the large last case only
        // fits the first pair.
        Integer ceil, floor;
    } cases[] = {
        {2.5, 2, 2, 3, 2},    {3.5, 4, 3, 4, 3},     {-2.5, -2, -2, -2, -3}, {-3.5, -4, -3, -3, -4},
        {2.4999, 2, 2, 3, 2}, {2.5001, 3, 2, 3, 2},  {-0.5, 0, 0, 0, -1},    {0.5, 0, 0, 1, 0},
        {1.5, 2, 1, 2, 1},    {7, 7, 7, 7, 7},       {-7.75, -8, -7, -7, -8},
        {0.49999999999999994, 0, 0, 1, 0}, // just below a half: no double rounding up
        {4503599627370497.0, 4503599627370497, 4503599627370497, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.x), c.round) << double(c.x);
        EXPECT_EQ(Trunc(c.x), c.trunc) << double(c.x);
        // A case with both ceil and floor zero is beyond Integer range, so only Round and Trunc
        // are checked. No in-range case has both at zero.
        if (c.ceil || c.floor) {
            EXPECT_EQ(Ceil(c.x), c.ceil) << double(c.x);
            EXPECT_EQ(Floor(c.x), c.floor) << double(c.x);
        }
    }
    // -2^63 is exactly representable and is the smallest Int64, so it converts without raising.
    EXPECT_EQ(Round(-9223372036854775808.0L), INT64_MIN);
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // 1e19 exceeds the Int64 maximum of about 9.22e18, and 3e9 below exceeds Integer's 2147483647.
    // Both raise EInvalidOp instead of wrapping.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::infinity()), EInvalidOp);
    EXPECT_THROW(Ceil(3e9), EInvalidOp);
    // Frac keeps the sign of its input. Int truncates towards zero but stays a float.
    EXPECT_DOUBLE_EQ(double(Frac(-2.75)), -0.75);
    EXPECT_DOUBLE_EQ(double(Int(-2.75)), -2.0);
}

// MulDiv forms a*b in 64 bits, then divides and rounds half away from zero, so 10*3/4 = 7.5 gives
// 8. The table expects -1 for division by zero and for a result outside Integer.
TEST(Math, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        Integer a, b, c, want;
    } cases[] = {
        {10, 3, 4, 8},            // 7.5
        {-10, 3, 4, -8},          // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {7, 1, 3, 2},             // 2.33
        {5, 1, 3, 2},             // 1.67
        {100000, 100000, 100000, 100000}, // the product needs 64 bits
        {1, 1, 0, -1},
        {INT32_MAX, 2, 1, -1},    // result does not fit
        {INT32_MIN, 1, 1, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Math, RangesSignsAndTolerances) {
    EXPECT_EQ(Min(3, -2), -2);
    // Max and Min have Int64 and double overloads, so 2^40 is not cut to 32 bits.
    EXPECT_EQ(Max(Int64(1) << 40, Int64(5)), Int64(1) << 40);
    EXPECT_EQ(Max(2.5, 1.0), 2.5);
    EXPECT_EQ(EnsureRange(15, 0, 10), 10);
    EXPECT_EQ(EnsureRange(-1.5, 0.0, 1.0), 0.0);
    // InRange includes both bounds.
    EXPECT_TRUE(InRange(10, 0, 10));
    EXPECT_FALSE(InRange(11, 0, 10));
    EXPECT_EQ(Sign(-3), NegativeValue);
    EXPECT_EQ(Sign(0.0), ZeroValue);
    EXPECT_EQ(Sign(Int64(7)), PositiveValue);
    // With no tolerance, SameValue scales its margin with the operands: 1e20 and 1e20*(1+1e-13)
    // match, but 1.0 and 1.001 differ. A third argument gives an explicit tolerance.
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_TRUE(SameValue(1e20, 1e20 * (1 + 1e-13)));
    EXPECT_FALSE(SameValue(1.0, 1.001));
    EXPECT_TRUE(SameValue(1.0, 1.001, 0.01));
    EXPECT_TRUE(IsZero(1e-13));
    // Sqrt of a negative number yields NaN rather than raising. Ln(0) yields minus infinity.
    EXPECT_TRUE(IsNan(Sqrt(-1)));
    EXPECT_TRUE(IsInfinite(-Ln(0)));
    EXPECT_NEAR(double(Power(2, 0.5)), 1.41421356237, 1e-10);
    EXPECT_NEAR(double(Sin(Pi() / 2) + Cos(Pi())), 0.0, 1e-15);
    EXPECT_NEAR(double(Exp(Ln(5))), 5.0, 1e-15);
    EXPECT_NEAR(double(RadToDeg(ArcTan2(1, 1))), 45.0, 1e-12);
}
