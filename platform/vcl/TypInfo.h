#pragma once
// Published properties: the run-time type information that streaming, the object inspector-like
// tools and the style manager's property paths read.
//
// A class declares its published properties once, beside the class, in declaration order:
//     PUBLISHED(TQOZBevel) {
//         b.property(u"Mode", &TQOZBevel::Mode, &TQOZBevel::SetMode).defaultValue(bmStandard);
//         b.property(u"Color", &TQOZBevel::Color, &TQOZBevel::SetColor).typeName(u"TColor");
//         b.property(u"OnChange", &TQOZBevel::OnChange);   // an event field
//     }
// Enumerations used by published properties name their members once, beside the enum:
//     REGISTER_ENUM(TQOZBevelMode, bmStandard, bmFlat, bmCustom)
// Each class's table (inherited properties first) is built on first use and cached.

#include "rtl/Exceptions.h"
#include "rtl/Variants.h"

#include <functional>
#include <limits>

enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
    tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray,
    tkUString, tkClassRef, tkPointer, tkProcedure
};
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

DECLARE_EXCEPTION(EPropertyError, Exception)
DECLARE_EXCEPTION(EPropertyConvertError, Exception)

// ---------------------------------------------------------------------------------------------
// Enumerations: member names in ordinal order, looked up case-insensitively.
class TEnumInfo {
public:
    String TypeName;
    std::vector<String> Names;
    std::vector<int> Values;
    int MinValue = 0;
    int MaxValue = -1;

    // The member's name, or an empty string for a value with no member.
    String NameOf(int Value) const;
    // The member's value, or -1 when no member has that name.
    int ValueOf(const String& Name) const;
};

// Builds (once per type name) the member table of an enumeration from the comma-separated
// list of its member names and their values. Used by REGISTER_ENUM.
const TEnumInfo* MakeEnumInfo(const char16_t* TypeName, const char16_t* Names, const int* Values, int Count);
const TEnumInfo* FindEnumInfo(const String& TypeName); // null when not registered
const TEnumInfo* BooleanEnumInfo();                    // False, True

#define REGISTER_ENUM(E, ...)                                                                     \
    inline const TEnumInfo* QozEnumInfo(E*) {                                                     \
        static const int values_[] = {__VA_ARGS__};                                               \
        static const TEnumInfo* info_ =                                                           \
            MakeEnumInfo(u"" #E, u"" #__VA_ARGS__, values_, int(sizeof values_ / sizeof values_[0])); \
        return info_;                                                                             \
    }

String GetEnumName(const TEnumInfo* Info, int Value);
int GetEnumValue(const TEnumInfo* Info, const String& Name); // -1 when not a member

// ---------------------------------------------------------------------------------------------
// Integer types whose values have names (colours, cursors): the graphics classes register the
// conversions per type name and streams and the text form use them.
using TIdentToInt = bool (*)(const String& Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, String& Ident);
void RegisterIntegerConsts(const String& TypeName, TIdentToInt IdentToInt, TIntToIdent IntToIdent);
TIdentToInt FindIdentToInt(const String& TypeName);
TIntToIdent FindIntToIdent(const String& TypeName);

struct TIdentMapEntry {
    Integer Value;
    const char16_t* Name;
};
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, int Count);
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, int Count);

// ---------------------------------------------------------------------------------------------
// One published property.
struct TPropValue {
    Int64 Ord = 0;      // integer, char, enumeration, set (bit i = member i), Int64
    Extended Float = 0; // float (currency as its value, not its units)
    String Str;
    TObject* Obj = nullptr;
    TMethod Method;
    Variant Var;
};

struct TPropInfo {
    enum TStoredKind : Byte { skAlways, skNever, skFunction };

    String Name;
    TTypeKind Kind = tkUnknown;
    String TypeName;
    TFloatType FloatType = ftDouble;
    const TEnumInfo* EnumInfo = nullptr; // enumerations; the element type of sets
    TClass ClassRef = nullptr;           // the declared class of class properties
    TClass Publisher = nullptr;          // the class whose block declared it
    Int64 MinValue = std::numeric_limits<Int64>::min();
    Int64 MaxValue = std::numeric_limits<Int64>::max();

    bool HasDefault = false;
    Int64 Default = 0;
    Extended DefaultFloat = 0;
    String DefaultStr;

    TStoredKind Stored = skAlways;
    bool (*StoredFn)(const TPropInfo&, TObject*) = nullptr;
    void (*Getter)(const TPropInfo&, TObject*, TPropValue&) = nullptr;
    void (*Setter)(const TPropInfo&, TObject*, const TPropValue&) = nullptr; // null: read-only

    // The member pointers the thunks call, stored as bytes.
    alignas(void*) unsigned char GetCode[2 * sizeof(void*)] = {};
    alignas(void*) unsigned char SetCode[2 * sizeof(void*)] = {};
    alignas(void*) unsigned char StoredCode[2 * sizeof(void*)] = {};

    bool IsWritable() const { return Setter != nullptr; }
    bool IsOrdinal() const {
        return Kind == tkInteger || Kind == tkChar || Kind == tkWChar || Kind == tkEnumeration || Kind == tkSet;
    }
};
using PPropInfo = const TPropInfo*;

class TPropList {
public:
    std::vector<TPropInfo> Props;
    int Count() const { return int(Props.size()); }
    const TPropInfo& operator[](int I) const { return Props[I]; }
    const TPropInfo* Find(const String& Name) const; // case-insensitive; null when absent
    auto begin() const { return Props.begin(); }
    auto end() const { return Props.end(); }
};

// ---------------------------------------------------------------------------------------------
// The registration API used inside PUBLISHED blocks.
namespace qoz_typinfo {
template <class T> struct IsSet : std::false_type {};
template <class E, unsigned N> struct IsSet<TSet<E, N>> : std::true_type {
    using Elem = E;
};
template <class T> struct IsEvent : std::false_type {};
template <class... A> struct IsEvent<TEvent<A...>> : std::true_type {};
template <class T> struct MemberClass;
template <class M, class C> struct MemberClass<M C::*> {
    using type = C;
};
template <class S> struct SetterArg;
template <class C, class A> struct SetterArg<void (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};
template <class C, class A> struct SetterArg<void (C::*)(A) noexcept> {
    using type = std::remove_cvref_t<A>;
};
template <class> inline constexpr bool AlwaysFalse = false;

void SetKind(TPropInfo& P, TTypeKind Kind, const char16_t* TypeName);
void SetEnum(TPropInfo& P, TTypeKind Kind, const TEnumInfo* Info);
void SetClass(TPropInfo& P, TClass Class);
[[noreturn]] void RaiseEventMismatch(const TPropInfo& P);

template <class V> void Describe(TPropInfo& P) {
    if constexpr (std::is_same_v<V, bool>) {
        SetEnum(P, tkEnumeration, BooleanEnumInfo());
    } else if constexpr (std::is_same_v<V, Char>) {
        SetKind(P, tkWChar, u"Char");
    } else if constexpr (std::is_same_v<V, char>) {
        SetKind(P, tkChar, u"AnsiChar");
    } else if constexpr (std::is_enum_v<V>) {
        SetEnum(P, tkEnumeration, QozEnumInfo(static_cast<V*>(nullptr)));
    } else if constexpr (IsSet<V>::value) {
        SetEnum(P, tkSet, QozEnumInfo(static_cast<typename IsSet<V>::Elem*>(nullptr)));
    } else if constexpr (std::is_integral_v<V> && sizeof(V) == 8) {
        SetKind(P, tkInt64, u"Int64");
    } else if constexpr (std::is_integral_v<V>) {
        SetKind(P, tkInteger, u"Integer");
        P.MinValue = std::numeric_limits<V>::min();
        P.MaxValue = std::numeric_limits<V>::max();
    } else if constexpr (std::is_floating_point_v<V>) {
        SetKind(P, tkFloat, sizeof(V) == 4 ? u"Single" : sizeof(V) == 8 ? u"Double" : u"Extended");
        P.FloatType = sizeof(V) == 4 ? ftSingle : sizeof(V) == 8 ? ftDouble : ftExtended;
    } else if constexpr (std::is_same_v<V, Currency>) {
        SetKind(P, tkFloat, u"Currency");
        P.FloatType = ftCurr;
    } else if constexpr (std::is_same_v<V, String>) {
        SetKind(P, tkUString, u"string");
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>) {
        SetClass(P, std::remove_pointer_t<V>::StaticClass());
    } else if constexpr (IsEvent<V>::value) {
        SetKind(P, tkMethod, u"TMethod");
    } else if constexpr (std::is_same_v<V, Variant>) {
        SetKind(P, tkVariant, u"Variant");
    } else {
        static_assert(AlwaysFalse<V>, "this type cannot be published");
    }
}

template <class V> void Store(TPropValue& Out, const V& Value) {
    if constexpr (IsSet<V>::value) Out.Ord = Int64(Value.Bits());
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) Out.Ord = Int64(Value);
    else if constexpr (std::is_floating_point_v<V>) Out.Float = Value;
    else if constexpr (std::is_same_v<V, Currency>) Out.Float = Extended(Value.Value) / Currency::Scale;
    else if constexpr (std::is_same_v<V, String>) Out.Str = Value;
    else if constexpr (std::is_pointer_v<V>) Out.Obj = Value;
    else if constexpr (std::is_same_v<V, Variant>) Out.Var = Value;
    else Out.Method = Value.Method();
}

Int64 CurrencyUnits(Extended Value);

template <class V> V Load(const TPropInfo& P, const TPropValue& In) {
    if constexpr (std::is_same_v<V, bool>) return In.Ord != 0;
    else if constexpr (IsSet<V>::value) return V::FromBits(std::uint64_t(In.Ord));
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) return static_cast<V>(In.Ord);
    else if constexpr (std::is_floating_point_v<V>) return static_cast<V>(In.Float);
    else if constexpr (std::is_same_v<V, Currency>) return Currency::FromUnits(CurrencyUnits(In.Float));
    else if constexpr (std::is_same_v<V, String>) return In.Str;
    else if constexpr (std::is_pointer_v<V>) {
        if (!In.Obj) return nullptr;
        auto* p = dynamic_cast<V>(In.Obj);
        if (!p) RaiseInvalidCast();
        return p;
    } else if constexpr (std::is_same_v<V, Variant>) {
        return In.Var;
    } else {
        V ev;
        if (!V::FromMethod(In.Method, ev)) RaiseEventMismatch(P);
        return ev;
    }
}

template <class C, class G> void GetThunk(const TPropInfo& P, TObject* Obj, TPropValue& Out) {
    G g;
    std::memcpy(static_cast<void*>(&g), P.GetCode, sizeof g);
    C* c = static_cast<C*>(Obj);
    if constexpr (std::is_member_object_pointer_v<G>) Store(Out, c->*g);
    else Store(Out, (c->*g)());
}
template <class C, class S, class V> void SetThunk(const TPropInfo& P, TObject* Obj, const TPropValue& In) {
    S s;
    std::memcpy(static_cast<void*>(&s), P.SetCode, sizeof s);
    C* c = static_cast<C*>(Obj);
    if constexpr (std::is_member_object_pointer_v<S>) c->*s = Load<V>(P, In);
    else (c->*s)(Load<V>(P, In));
}
template <class C, class F> bool StoredThunk(const TPropInfo& P, TObject* Obj) {
    F f;
    std::memcpy(static_cast<void*>(&f), P.StoredCode, sizeof f);
    return (static_cast<C*>(Obj)->*f)();
}
template <class M> void PutCode(unsigned char (&Dest)[2 * sizeof(void*)], M m) {
    static_assert(sizeof(M) <= sizeof(Dest), "member pointer too large");
    std::memcpy(Dest, static_cast<const void*>(&m), sizeof m);
}
} // namespace qoz_typinfo

// Chained settings of the property just declared.
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& P) : FProp(&P) {}

    // The declared default: a property equal to it is not written to streams.
    template <class V> TPropBuilder& defaultValue(const V& Value) {
        FProp->HasDefault = true;
        if constexpr (qoz_typinfo::IsSet<V>::value) FProp->Default = Int64(Value.Bits());
        else if constexpr (std::is_floating_point_v<V>) FProp->DefaultFloat = Value, FProp->Default = Int64(Value);
        else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) FProp->Default = Int64(Value), FProp->DefaultFloat = Extended(Value);
        else FProp->DefaultStr = String(Value);
        return *this;
    }
    // No default: the value is always written (the platform's "nodefault").
    TPropBuilder& noDefault() {
        FProp->HasDefault = false;
        return *this;
    }
    TPropBuilder& stored(bool Value) {
        FProp->Stored = Value ? TPropInfo::skAlways : TPropInfo::skNever;
        return *this;
    }
    template <class C> TPropBuilder& stored(bool (C::*Fn)() const) {
        qoz_typinfo::PutCode(FProp->StoredCode, Fn);
        FProp->StoredFn = &qoz_typinfo::StoredThunk<C, bool (C::*)() const>;
        FProp->Stored = TPropInfo::skFunction;
        return *this;
    }
    TPropBuilder& typeName(const char16_t* Name) {
        FProp->TypeName = Name;
        return *this;
    }
    TPropInfo& info() { return *FProp; }

private:
    TPropInfo* FProp;
};

class TPublishedBuilder {
public:
    TPublishedBuilder(TPropList& List, TClass Publisher) : FList(List), FPublisher(Publisher) {}

    // A property with a getter and a setter (member functions, or one data member for both).
    template <class G, class S> TPropBuilder property(const char16_t* Name, G Getter, S Setter) {
        using namespace qoz_typinfo;
        using C = typename MemberClass<G>::type;
        using SC = typename MemberClass<S>::type;
        using V = std::remove_cvref_t<decltype((static_cast<C*>(nullptr)->*Getter)())>;
        using SV = typename SetterArg<S>::type;
        static_assert(std::is_same_v<V, SV>, "getter and setter types differ");
        TPropInfo& p = Add(Name);
        Describe<V>(p);
        PutCode(p.GetCode, Getter);
        p.Getter = &GetThunk<C, G>;
        PutCode(p.SetCode, Setter);
        p.Setter = &SetThunk<SC, S, V>;
        return TPropBuilder(p);
    }
    // A read-only property (a getter), or a data member that is read and written directly
    // (events are public TEvent fields).
    template <class G> TPropBuilder property(const char16_t* Name, G Getter) {
        using namespace qoz_typinfo;
        using C = typename MemberClass<G>::type;
        TPropInfo& p = Add(Name);
        PutCode(p.GetCode, Getter);
        p.Getter = &GetThunk<C, G>;
        if constexpr (std::is_member_object_pointer_v<G>) {
            using V = std::remove_cvref_t<decltype(static_cast<C*>(nullptr)->*Getter)>;
            Describe<V>(p);
            PutCode(p.SetCode, Getter);
            p.Setter = &SetThunk<C, G, V>;
        } else {
            using V = std::remove_cvref_t<decltype((static_cast<C*>(nullptr)->*Getter)())>;
            Describe<V>(p);
        }
        return TPropBuilder(p);
    }
    // Changes the default or stored condition of an inherited property (the platform's
    // redeclaration). Raises EPropertyError when no ancestor publishes it.
    TPropBuilder redeclare(const char16_t* Name);

private:
    TPropInfo& Add(const char16_t* Name); // replaces an inherited property of the same name in place
    TPropList& FList;
    TClass FPublisher;
};

// ---------------------------------------------------------------------------------------------
// Lookup.
const TPropList& GetPropList(TClass AClass);
inline const TPropList& GetPropList(TObject* Instance) { return GetPropList(Instance->ClassType()); }
PPropInfo GetPropInfo(TClass AClass, const String& PropName);
PPropInfo GetPropInfo(TObject* Instance, const String& PropName);
// Resolves a dotted path ("Bevel.Mode") through class-type properties: returns the property
// and the object that holds it, or null when some step does not exist or is nil.
PPropInfo FindPropPath(TObject* Root, const String& Path, TObject*& Instance);
bool IsPublishedProp(TObject* Instance, const String& PropName);
TTypeKind PropType(TObject* Instance, const String& PropName); // raises EPropertyError when absent
bool PropIsType(TObject* Instance, const String& PropName, TTypeKind Kind);

// Is the property written to a stream: its stored condition holds.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
// Does the property hold its declared default (ordinal, Int64, float, string), or for
// properties without one the value that is never written (0, empty, nil, unassigned).
bool IsDefaultPropertyValue(TObject* Instance, PPropInfo PropInfo);

// ---------------------------------------------------------------------------------------------
// Get and set. The forms that take a name accept a dotted path; an unknown name raises
// EPropertyError "Unknown property: %s"; the wrong kind raises EPropertyError "Invalid property
// type: %s"; writing a read-only property raises EPropertyError "Property %s is read-only".
Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
Int64 GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);
Int64 GetInt64Prop(TObject* Instance, const String& PropName);
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value);
Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value);
Extended GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, const String& PropName, Extended Value);
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
TObject* GetObjectProp(TObject* Instance, const String& PropName);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);
TMethod GetMethodProp(TObject* Instance, const String& PropName);
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value);
Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo);
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
Variant GetVariantProp(TObject* Instance, const String& PropName);
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value);
String GetEnumProp(TObject* Instance, const String& PropName);
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);

// Sets as text: "a,b" (with Brackets "[a,b]"); StringToSet accepts either and spaces, and
// raises EPropertyConvertError "Invalid property element: %s" for a name that is no member.
String SetToString(PPropInfo PropInfo, Int64 Value, bool Brackets = false);
Int64 StringToSet(PPropInfo PropInfo, const String& Value);

// Any property as text: enumerations and sets by name, integers of named-constant types by
// their name (colours otherwise as "$" and eight hex digits), floats in the shortest form that
// reads back exactly, components by name, events by the handler's name in the owner chain.
String GetPropText(TObject* Instance, const String& PropName);
void SetPropText(TObject* Instance, const String& PropName, const String& Value);
String GetPropText(TObject* Instance, PPropInfo PropInfo);
void SetPropText(TObject* Instance, PPropInfo PropInfo, const String& Value);

// Number formatting shared with the streams (the platform's invariant forms).
String FloatToText(Extended Value);
bool TextToFloat(const String& S, Extended& Value);
bool TextToInt64(const String& S, Int64& Value); // decimal, "$" or "0x" hex, optional sign
