/*
 * Implements the rounding, integer conversions, MulDiv and tolerance comparisons declared in the
 * header. Every conversion checks range on the already rounded Extended value and calls InvalidOp
 * instead of casting a NaN or out-of-range value.
 */
#include "rtl/Math.h"

namespace {
[[noreturn]] void InvalidOp() { throw EInvalidOp(u"Invalid floating point operation"); }

// Whether X fits Int64 (NaN does not).
bool FitsInt64(Extended X) { return X >= -9223372036854775808.0L && X < 9223372036854775808.0L; }
} // namespace

Int64 Round(Extended X) {
    Extended f = std::floor(X);
    if (!FitsInt64(f)) InvalidOp();
    Extended d = X - f;
    Int64 r = Int64(f);
    // 2.5 gives 2 and 3.5 gives 4. For -2.5, the floor is -3, d is 0.5, and -3 is odd, so the
    // result is -2.
    if (d > 0.5L || (d == 0.5L && (r & 1))) {
        if (r == INT64_MAX) InvalidOp();
        ++r;
    }
    return r;
}

Int64 Trunc(Extended X) {
    Extended t = std::trunc(X);
    if (!FitsInt64(t)) InvalidOp();
    return Int64(t);
}

Integer Ceil(Extended X) {
    Extended c = std::ceil(X);
    if (!(c >= INT32_MIN && c <= INT32_MAX)) InvalidOp();
    return Integer(c);
}

Integer Floor(Extended X) {
    Extended f = std::floor(X);
    if (!(f >= INT32_MIN && f <= INT32_MAX)) InvalidOp();
    return Integer(f);
}

Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
    if (Denominator == 0) return -1;
    Int64 p = Int64(Number) * Numerator;
    Int64 q = p / Denominator, r = p % Denominator;
    Int64 ar = r < 0 ? -r : r, ad = Denominator < 0 ? -Int64(Denominator) : Int64(Denominator);
    // MulDiv(5,1,2) truncates to 2 with remainder 1, and 2·1 ≥ 2 lifts it to 3. MulDiv(-5,1,2)
    // gives -2 with remainder -1, and the signs differ, so the result is -3.
    if (2 * ar >= ad) q += ((p < 0) != (Denominator < 0)) ? -1 : 1;
    if (q < INT32_MIN || q > INT32_MAX) return -1;
    return Integer(q);
}

bool SameValue(Double A, Double B, Double Epsilon) {
    // For A=1E6 and B=1E6+1E-7, Epsilon becomes 1E-6, so they count as equal.
    if (Epsilon == 0) Epsilon = Max(Min(std::fabs(A), std::fabs(B)) * 1E-12, 1E-12);
    if (A > B) return A - B <= Epsilon;
    return B - A <= Epsilon;
}

bool IsZero(Double A, Double Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? 1E-12 : Epsilon); }
