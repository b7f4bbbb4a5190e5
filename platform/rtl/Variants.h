#pragma once
// Variant: a value of one of the platform's simple variant types (empty, null, integers, floats,
// currency, date, boolean, string) with the platform's conversions between them.

#include "rtl/SysUtils.h"

using TVarType = Word;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varUInt32 = varLongWord;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// "Could not convert variant of type (%s) into type (%s)"
DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
// "Overflow while converting variant of type (%s) into type (%s)"
DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)

class Variant {
public:
    Variant() = default;
    Variant(bool V) : FType(varBoolean), FInt(V) {}
    Variant(signed char V) : FType(varShortInt), FInt(V) {}
    Variant(unsigned char V) : FType(varByte), FInt(V) {}
    Variant(short V) : FType(varSmallint), FInt(V) {}
    Variant(unsigned short V) : FType(varWord), FInt(V) {}
    Variant(int V) : FType(varInteger), FInt(V) {}
    Variant(unsigned V) : FType(varLongWord), FInt(V) {}
    Variant(long V) : FType(varInt64), FInt(V) {}
    Variant(long long V) : FType(varInt64), FInt(V) {}
    Variant(unsigned long V) : FType(varUInt64), FInt(Int64(V)) {}
    Variant(unsigned long long V) : FType(varUInt64), FInt(Int64(V)) {}
    Variant(float V) : FType(varSingle), FDouble(V) {}
    Variant(double V) : FType(varDouble), FDouble(V) {}
    Variant(long double V) : FType(varDouble), FDouble(double(V)) {}
    Variant(Currency V) : FType(varCurrency), FInt(V.Value) {}
    Variant(const String& V) : FType(varUString), FStr(V) {}
    Variant(String&& V) : FType(varUString), FStr(std::move(V)) {}
    Variant(const Char* V) : FType(varUString), FStr(V ? V : u"") {}
    Variant(const char* V) : FType(varUString), FStr(Str(V)) {} // UTF-8

    static Variant FromDateTime(TDateTime V);
    static Variant MakeNull();

    TVarType VType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }

    // Conversions as the platform makes them; EVariantTypeCastError when the value has no
    // such form (Null, or text that is no number), EVariantOverflowError when it does not fit.
    Integer AsInteger() const;
    Int64 AsInt64() const;
    Double AsDouble() const;
    bool AsBoolean() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    String AsString() const;

    explicit operator Integer() const { return AsInteger(); }
    explicit operator Int64() const { return AsInt64(); }
    explicit operator Double() const { return AsDouble(); }
    explicit operator bool() const { return AsBoolean(); }
    explicit operator Currency() const { return AsCurrency(); }
    explicit operator String() const { return AsString(); }

    // Null equals only Null and orders with nothing; Empty counts as 0 or "".
    friend bool operator==(const Variant& A, const Variant& B);
    friend bool operator!=(const Variant& A, const Variant& B) { return !(A == B); }
    friend bool operator<(const Variant& A, const Variant& B);
    friend bool operator>(const Variant& A, const Variant& B) { return B < A; }
    friend bool operator<=(const Variant& A, const Variant& B);
    friend bool operator>=(const Variant& A, const Variant& B) { return B <= A; }

private:
    friend class TVariantAccess;
    TVarType FType = varEmpty;
    union {
        Int64 FInt = 0; // ordinals, booleans, currency units, UInt64 bits
        double FDouble; // single, double, date
    };
    String FStr;
};

inline Variant Null() { return Variant::MakeNull(); }
inline Variant Unassigned() { return Variant(); }

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
bool VarSameValue(const Variant& A, const Variant& B);

inline TVarType VarType(const Variant& V) { return V.VType(); }
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
inline bool VarIsClear(const Variant& V) { return V.IsEmpty(); }
bool VarIsOrdinal(const Variant& V);
bool VarIsFloat(const Variant& V);
bool VarIsNumeric(const Variant& V);
bool VarIsStr(const Variant& V);
// The text of a value; Null gives "" (or Default).
String VarToStr(const Variant& V);
String VarToStrDef(const Variant& V, const String& Default);
TDateTime VarToDateTime(const Variant& V);
inline Variant VarFromDateTime(TDateTime V) { return Variant::FromDateTime(V); }
// The value converted to another variant type; EVariantTypeCastError when it cannot be.
Variant VarAsType(const Variant& V, TVarType AVarType);
String VarTypeAsText(TVarType AVarType);
