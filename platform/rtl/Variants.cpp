#include "rtl/Variants.h"

#include "rtl/Math.h"

#include <cmath>

IMPLEMENT_CLASS(EVariantTypeCastError)
IMPLEMENT_CLASS(EVariantOverflowError)

// Reads the representation for the conversions below.
class TVariantAccess {
public:
    static Int64 I(const Variant& v) { return v.FInt; }
    static double D(const Variant& v) { return v.FDouble; }
    static const String& S(const Variant& v) { return v.FStr; }
};

namespace {
using A = TVariantAccess;

[[noreturn]] void CastError(TVarType from, TVarType to) {
    throw EVariantTypeCastError(u"Could not convert variant of type (%s) into type (%s)",
                                {VarTypeAsText(from), VarTypeAsText(to)});
}

[[noreturn]] void Overflow(TVarType from, TVarType to) {
    throw EVariantOverflowError(u"Overflow while converting variant of type (%s) into type (%s)",
                                {VarTypeAsText(from), VarTypeAsText(to)});
}

bool IsOrdinalType(TVarType t) {
    switch (t) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varUInt64: return true;
    default: return false;
    }
}

bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varDate || t == varCurrency; }
bool IsStrType(TVarType t) { return t == varUString || t == varString || t == varOleStr; }

// The value as a double, for every type that has one.
double ToDouble(const Variant& v, TVarType target) {
    switch (v.VType()) {
    case varEmpty: return 0;
    // True reads as -1, so Boolean true converts to -1 and -1.0.
    case varBoolean: return A::I(v) ? -1 : 0;
    // A UInt64 sits in the signed field, so values above the Int64 range are stored negative and
    // must be reinterpreted as unsigned.
    case varUInt64: return double(UInt64(A::I(v)));
    case varSingle: case varDouble: case varDate: return A::D(v);
    // Currency is stored in ten-thousandths, so 12345 units read as 1.2345.
    case varCurrency: return double(A::I(v)) / 10000.0;
    default:
        if (IsOrdinalType(v.VType())) return double(A::I(v));
        // Text is trimmed and parsed; text that does not parse falls through to the cast error, as
        // do Null and any type without a value here.
        if (IsStrType(v.VType())) {
            double d;
            if (TryStrToFloat(Trim(A::S(v)), d)) return d;
        }
        CastError(v.VType(), target);
    }
}

Int64 ToInt64(const Variant& v, TVarType target) {
    switch (v.VType()) {
    case varEmpty: return 0;
    case varBoolean: return A::I(v) ? -1 : 0;
    case varUInt64:
        // A negative stored value is a UInt64 above the Int64 range, which cannot be returned.
        if (A::I(v) < 0) Overflow(v.VType(), target);
        return A::I(v);
    case varCurrency: {
        // Half to even on the exact units.
        Int64 u = A::I(v), q = u / 10000, r = u % 10000;
        // Division truncates toward zero, so r carries the sign of u. For example, 35000 units
        // gives q 3 and r 5000, and odd q rounds to 4; 25000 stays 2; -35000 gives -4; 12345 gives
        // 1.
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        else if (r < -5000 || (r == -5000 && (q & 1))) --q;
        return q;
    }
    default:
        if (IsOrdinalType(v.VType())) return A::I(v);
        if (IsStrType(v.VType())) {
            Int64 i;
            if (TryStrToInt64(Trim(A::S(v)), i)) return i;
        }
        double d = ToDouble(v, target);
        // The negated test also rejects NaN, which fails both comparisons. The bounds are the
        // Int64 range, with the upper end exclusive.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) Overflow(v.VType(), target);
        return Round(d);
    }
}
} // namespace

Variant Variant::FromDateTime(TDateTime V) {
    Variant r;
    r.FType = varDate;
    r.FDouble = V;
    return r;
}

Variant Variant::MakeNull() {
    Variant r;
    r.FType = varNull;
    return r;
}

Int64 Variant::AsInt64() const {
    if (FType == varNull) CastError(FType, varInt64);
    return ToInt64(*this, varInt64);
}

Integer Variant::AsInteger() const {
    if (FType == varNull) CastError(FType, varInteger);
    Int64 v = ToInt64(*this, varInteger);
    if (v < INT32_MIN || v > INT32_MAX) {
        // Unsigned 32-bit values keep their bits, as a LongWord read as Integer does.
        if (FType == varLongWord) return Integer(Cardinal(v));
        Overflow(FType, varInteger);
    }
    return Integer(v);
}

Double Variant::AsDouble() const {
    if (FType == varNull) CastError(FType, varDouble);
    return ToDouble(*this, varDouble);
}

bool Variant::AsBoolean() const {
    switch (FType) {
    // CastError does not return, so this case cannot fall into the next one.
    case varNull: CastError(FType, varBoolean);
    case varEmpty: return false;
    case varBoolean: return FInt != 0;
    default:
        if (IsStrType(FType)) {
            bool b;
            if (!TryStrToBool(FStr, b)) CastError(FType, varBoolean);
            return b;
        }
        // Currency is tested on its units; floats, dates and the remaining types are tested on
        // FDouble.
        if (IsOrdinalType(FType) || FType == varCurrency) return FInt != 0;
        return FDouble != 0;
    }
}

Currency Variant::AsCurrency() const {
    switch (FType) {
    case varNull: CastError(FType, varCurrency);
    case varCurrency: return Currency::FromUnits(FInt);
    default:
        if (IsStrType(FType)) {
            Currency c;
            if (!TryStrToCurr(Trim(FStr), c)) CastError(FType, varCurrency);
            return c;
        }
        // Ordinals are scaled into units, so Integer 7 becomes 70000. The bound check keeps v *
        // 10000 from overflowing. UInt64 takes the double path below.
        if (IsOrdinalType(FType) && FType != varUInt64) {
            Int64 v = ToInt64(*this, varCurrency);
            if (v > INT64_MAX / 10000 || v < INT64_MIN / 10000) Overflow(FType, varCurrency);
            return Currency::FromUnits(v * 10000);
        }
        Currency c;
        // Floats, dates, Empty and UInt64 go through a double; values the currency range cannot
        // hold raise overflow.
        if (!TryFloatToCurr(ToDouble(*this, varCurrency), c)) Overflow(FType, varCurrency);
        return c;
    }
}

TDateTime Variant::AsDateTime() const {
    if (FType == varNull) CastError(FType, varDate);
    if (IsStrType(FType)) {
        TDateTime d;
        if (TryStrToDateTime(FStr, d)) return d;
        CastError(FType, varDate);
    }
    // Numbers are taken as date values directly, so Integer 1 becomes 1.0.
    return ToDouble(*this, varDate);
}

String Variant::AsString() const {
    switch (FType) {
    case varEmpty: return String();
    case varNull: CastError(FType, varUString);
    case varBoolean: return BoolToStr(FInt != 0, true);
    case varUInt64: return IntToStr(UInt64(FInt));
    // Single prints with 7 significant digits, in general format.
    case varSingle: return FloatToStrF(FDouble, ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FDouble);
    case varCurrency: return CurrToStr(Currency::FromUnits(FInt));
    case varDate: return DateTimeToStr(FDouble);
    default:
        if (IsOrdinalType(FType)) return IntToStr(FInt);
        return FStr;
    }
}

// ---------------------------------------------------------------------------------------------
TVariantRelationship VarCompareValue(const Variant& L, const Variant& R) {
    TVarType lt = L.VType(), rt = R.VType();
    // Null equals only Null, and compares as not equal, never less or greater, against anything
    // else.
    if (lt == varNull || rt == varNull) return lt == rt ? vrEqual : vrNotEqual;
    auto rel = [](auto a, auto b) { return a < b ? vrLessThan : b < a ? vrGreaterThan : vrEqual; };
    // Empty joins either side: against text it reads as an empty string, and against an ordinal it
    // reads as 0.
    bool ls = IsStrType(lt) || lt == varEmpty, rs = IsStrType(rt) || rt == varEmpty;
    if (ls && rs) {
        Integer c = AnsiCompareStr(L.AsString(), R.AsString());
        return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    bool lo = IsOrdinalType(lt) || lt == varEmpty, ro = IsOrdinalType(rt) || rt == varEmpty;
    if (lo && ro) {
        if (lt == varUInt64 || rt == varUInt64) {
            // Compare across the sign boundary without wrapping.
            Int64 a = TVariantAccess::I(L), b = TVariantAccess::I(R);
            bool aBig = lt == varUInt64 && a < 0, bBig = rt == varUInt64 && b < 0;
            // A UInt64 above the Int64 range is larger than any signed value. Both sides large
            // compare as unsigned. This path is needed because AsInt64 would raise overflow on
            // such a value.
            if (aBig || bBig) return aBig && bBig ? rel(UInt64(a), UInt64(b)) : aBig ? vrGreaterThan : vrLessThan;
        }
        return rel(L.AsInt64(), R.AsInt64());
    }
    // Two currencies compare on exact units, avoiding double rounding.
    if (lt == varCurrency && rt == varCurrency) return rel(TVariantAccess::I(L), TVariantAccess::I(R));
    // Numbers meet numbers, and text is read as a number when the other side is one.
    return rel(L.AsDouble(), R.AsDouble());
}

bool VarSameValue(const Variant& A, const Variant& B) {
    // Unlike ==, a type mismatch involving Empty or Null is never the same value. For example,
    // Empty against Integer 0 is equal under == but false here.
    if (A.VType() != B.VType() && (A.IsEmpty() || B.IsEmpty() || A.IsNull() || B.IsNull())) return false;
    return VarCompareValue(A, B) == vrEqual;
}

bool operator==(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }
bool operator<(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrLessThan; }
bool operator<=(const Variant& A, const Variant& B) {
    TVariantRelationship r = VarCompareValue(A, B);
    return r == vrLessThan || r == vrEqual;
}

bool VarIsOrdinal(const Variant& V) { return IsOrdinalType(V.VType()); }
// Dates count as floats in IsFloatType but not here.
bool VarIsFloat(const Variant& V) { return IsFloatType(V.VType()) && V.VType() != varDate; }
bool VarIsNumeric(const Variant& V) { return VarIsOrdinal(V) || VarIsFloat(V); }
bool VarIsStr(const Variant& V) { return IsStrType(V.VType()); }

// Null gives an empty string instead of the cast error AsString raises.
String VarToStr(const Variant& V) { return V.IsNull() ? String() : V.AsString(); }
String VarToStrDef(const Variant& V, const String& Default) { return V.IsNull() ? Default : V.AsString(); }
TDateTime VarToDateTime(const Variant& V) { return V.AsDateTime(); }

Variant VarAsType(const Variant& V, TVarType AVarType) {
    // The mask drops flag bits, so only the base type is compared and converted.
    TVarType t = AVarType & varTypeMask;
    if (t == V.VType()) return V;
    // Null converts only to Null or Empty; any other target raises a cast error.
    if (V.IsNull() && t != varNull && t != varEmpty) CastError(V.VType(), t);
    // Reads through AsInt64 and checks the target's bounds. For example, Integer 300 to varByte
    // raises overflow.
    auto ranged = [&](Int64 lo, Int64 hi) {
        Int64 v = V.AsInt64();
        if (v < lo || v > hi) Overflow(V.VType(), t);
        return v;
    };
    switch (t) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: return Variant(short(ranged(INT16_MIN, INT16_MAX)));
    // AsInteger keeps the LongWord bit rule, so LongWord 4294967295 becomes -1.
    case varInteger: return Variant(V.AsInteger());
    case varShortInt: return Variant((signed char)(ranged(INT8_MIN, INT8_MAX)));
    case varByte: return Variant((unsigned char)(ranged(0, UINT8_MAX)));
    case varWord: return Variant((unsigned short)(ranged(0, UINT16_MAX)));
    case varLongWord: return Variant(unsigned(ranged(0, UINT32_MAX)));
    case varInt64: return Variant(V.AsInt64());
    case varUInt64:
        if (V.VType() == varUInt64) return V;
        // Only non-negative values convert; -1 raises overflow.
        return Variant((unsigned long long)(ranged(0, INT64_MAX)));
    case varSingle: return Variant(float(V.AsDouble()));
    case varDouble: return Variant(V.AsDouble());
    case varCurrency: return Variant(V.AsCurrency());
    case varDate: return Variant::FromDateTime(V.AsDateTime());
    case varBoolean: return Variant(V.AsBoolean());
    case varOleStr: case varString: case varUString: return Variant(V.AsString());
    default: CastError(V.VType(), t);
    }
}

String VarTypeAsText(TVarType AVarType) {
    switch (AVarType & varTypeMask) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varDispatch: return u"Dispatch";
    case varError: return u"Error";
    case varBoolean: return u"Boolean";
    case varVariant: return u"Variant";
    case varUnknown: return u"Unknown";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"Cardinal";
    case varInt64: return u"Int64";
    case varUInt64: return u"UInt64";
    case varString: return u"String";
    case varUString: return u"UnicodeString";
    // Unknown codes print as "$" plus four hex digits.
    default: return u"$" + IntToHex(Integer(AVarType), 4);
    }
}
