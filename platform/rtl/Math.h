#pragma once
// The platform's Math unit: rounding, ranges, comparisons with tolerance and the elementary
// functions on Extended. Conversions to integers raise EInvalidOp for NaN and out-of-range
// values instead of producing an arbitrary number.

#include "rtl/SysUtils.h"

#include <cmath>

using TValueSign = Integer;
constexpr TValueSign NegativeValue = -1;
constexpr TValueSign ZeroValue = 0;
constexpr TValueSign PositiveValue = 1;

// Half to even ("banker's rounding"), as the platform's Round.
Int64 Round(Extended X);
Int64 Trunc(Extended X);
Integer Ceil(Extended X);
Integer Floor(Extended X);
inline Extended Int(Extended X) { return std::trunc(X); }
inline Extended Frac(Extended X) { return X - std::trunc(X); }

// Number * Numerator / Denominator through 64 bits, rounded half away from zero; -1 for a zero
// Denominator or a result outside Integer, as the platform's MulDiv.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);

inline Integer Min(Integer A, Integer B) { return A < B ? A : B; }
inline Cardinal Min(Cardinal A, Cardinal B) { return A < B ? A : B; }
inline Int64 Min(Int64 A, Int64 B) { return A < B ? A : B; }
inline UInt64 Min(UInt64 A, UInt64 B) { return A < B ? A : B; }
inline Single Min(Single A, Single B) { return A < B ? A : B; }
inline Double Min(Double A, Double B) { return A < B ? A : B; }
inline Extended Min(Extended A, Extended B) { return A < B ? A : B; }
inline Integer Max(Integer A, Integer B) { return A > B ? A : B; }
inline Cardinal Max(Cardinal A, Cardinal B) { return A > B ? A : B; }
inline Int64 Max(Int64 A, Int64 B) { return A > B ? A : B; }
inline UInt64 Max(UInt64 A, UInt64 B) { return A > B ? A : B; }
inline Single Max(Single A, Single B) { return A > B ? A : B; }
inline Double Max(Double A, Double B) { return A > B ? A : B; }
inline Extended Max(Extended A, Extended B) { return A > B ? A : B; }

inline Integer EnsureRange(Integer V, Integer Lo, Integer Hi) { return V < Lo ? Lo : V > Hi ? Hi : V; }
inline Int64 EnsureRange(Int64 V, Int64 Lo, Int64 Hi) { return V < Lo ? Lo : V > Hi ? Hi : V; }
inline Double EnsureRange(Double V, Double Lo, Double Hi) { return V < Lo ? Lo : V > Hi ? Hi : V; }
inline bool InRange(Integer V, Integer Lo, Integer Hi) { return V >= Lo && V <= Hi; }
inline bool InRange(Int64 V, Int64 Lo, Int64 Hi) { return V >= Lo && V <= Hi; }
inline bool InRange(Double V, Double Lo, Double Hi) { return V >= Lo && V <= Hi; }
inline TValueSign Sign(Integer V) { return V < 0 ? NegativeValue : V > 0 ? PositiveValue : ZeroValue; }
inline TValueSign Sign(Int64 V) { return V < 0 ? NegativeValue : V > 0 ? PositiveValue : ZeroValue; }
inline TValueSign Sign(Double V) { return V < 0 ? NegativeValue : V > 0 ? PositiveValue : ZeroValue; }

inline bool IsNan(Extended X) { return std::isnan(X); }
inline bool IsInfinite(Extended X) { return std::isinf(X); }
// Equal within Epsilon; a zero Epsilon means a tolerance scaled to the smaller magnitude at
// double resolution (1E-12 relative, at least 1E-12).
bool SameValue(Double A, Double B, Double Epsilon = 0);
bool IsZero(Double A, Double Epsilon = 0);

inline constexpr Extended Pi() { return 3.141592653589793238462643383279502884L; }
inline Extended Sin(Extended X) { return std::sin(X); }
inline Extended Cos(Extended X) { return std::cos(X); }
inline Extended Tan(Extended X) { return std::tan(X); }
inline Extended ArcTan(Extended X) { return std::atan(X); }
inline Extended ArcTan2(Extended Y, Extended X) { return std::atan2(Y, X); }
inline Extended Sqrt(Extended X) { return std::sqrt(X); }
inline Extended Exp(Extended X) { return std::exp(X); }
inline Extended Ln(Extended X) { return std::log(X); }
inline Extended Log10(Extended X) { return std::log10(X); }
inline Extended Power(Extended Base, Extended Exponent) { return std::pow(Base, Exponent); }
inline Extended IntPower(Extended Base, Integer Exponent) { return std::pow(Base, Exponent); }
inline Extended Hypot(Extended X, Extended Y) { return std::hypot(X, Y); }
inline Extended DegToRad(Extended Degrees) { return Degrees * (Pi() / 180); }
inline Extended RadToDeg(Extended Radians) { return Radians * (180 / Pi()); }
