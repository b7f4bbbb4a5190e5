/*
 * Builds and serves runtime type information for published properties, and reads and writes those
 * properties generically, as typed values or as text. Each class's property table is built lazily
 * the first time it is needed: the parent's table is copied, then the class's FPublish callback
 * adds or redeclares entries. Typed accessors check the property kind and publisher, then call the
 * entry's Getter or Setter. GetPropText and SetPropText pick a text format by kind. Dotted names
 * such as "Font.Name" resolve through class-typed properties to the object that owns the last
 * segment. Enumeration and named-constant registries are keyed by upper-cased type name, each
 * behind its own mutex.
 */
#include "vcl/TypInfo.h"
#include "vcl/Classes.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

IMPLEMENT_CLASS(EPropertyError)
IMPLEMENT_CLASS(EPropertyConvertError)

namespace {

// Folds only ASCII a–z, so name matching ignores case only for ASCII letters; 'a' (97) becomes 'A'
// (65) and every other character is left unchanged.
Char Up(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }
String Upper(const String& s) {
    String r = s;
    for (auto& c : r) c = Up(c);
    return r;
}
// Compares lengths first, then each character after ASCII folding, so "Width" matches "WIDTH" but
// not "Widths".
bool SameName(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}
// Treats every character at or below space, control characters included, as blank; all-blank input
// gives an empty string.
String TrimBlanks(const String& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}
// Widens each byte to one Char, which suits the ASCII digits and signs that every caller here
// passes.
String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

// Recursive because GetPropList takes this lock and then calls itself for the parent class while
// still holding it.
std::recursive_mutex& TablesLock() {
    static std::recursive_mutex m;
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Enumerations

String TEnumInfo::NameOf(int Value) const {
    // Linear search that returns the first name whose value matches, so with duplicate values the
    // earlier name wins; an unknown value gives an empty String.
    for (std::size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == Value) return Names[i];
    return String();
}

// Matches names case-insensitively and returns -1 when none matches.
int TEnumInfo::ValueOf(const String& Name) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameName(Names[i], Name)) return Values[i];
    return -1;
}

namespace {
// Owns every TEnumInfo for the life of the program; unique_ptr keeps each info at a fixed address,
// so handed-out pointers survive rehashing.
struct EnumRegistry {
    std::mutex lock;
    std::unordered_map<String, std::unique_ptr<TEnumInfo>> byName;
};
EnumRegistry& Enums() {
    static EnumRegistry r;
    return r;
}
} // namespace

// The first registration of a type name wins: later calls with the same name in any case return
// the existing info and ignore their own lists. Names is a comma-separated list paired in order
// with Values, e.g. "alNone = 0, alTop" with {0, 1} gives alNone→0 and alTop→1.
const TEnumInfo* MakeEnumInfo(const char16_t* TypeName, const char16_t* Names, const int* Values, int Count) {
    auto& r = Enums();
    std::lock_guard g(r.lock);
    // operator[] creates an empty slot for a new name, which the code below fills.
    auto& slot = r.byName[Upper(TypeName)];
    if (slot) return slot.get();
    auto info = std::make_unique<TEnumInfo>();
    info->TypeName = TypeName;
    String all = Names;
    std::size_t start = 0;
    // If Names has fewer entries than Count, start reaches the end and the remaining members get
    // empty names.
    for (int i = 0; i < Count; ++i) {
        std::size_t comma = all.find(u',', start);
        String name = TrimBlanks(all.substr(start, comma == String::npos ? String::npos : comma - start));
        // "alNone = 0" style lists name the member before the '='
        if (auto eq = name.find(u'='); eq != String::npos) name = TrimBlanks(name.substr(0, eq));
        info->Names.push_back(name);
        info->Values.push_back(Values[i]);
        // After the last comma, start jumps to the end so later substrings come out empty.
        start = comma == String::npos ? all.size() : comma + 1;
    }
    // The range spans the values, not their count: {0, 5, 2} gives 0..5. With Count 0 the range
    // keeps the TEnumInfo defaults.
    if (Count > 0) {
        info->MinValue = info->MaxValue = Values[0];
        for (int i = 1; i < Count; ++i) {
            info->MinValue = std::min(info->MinValue, Values[i]);
            info->MaxValue = std::max(info->MaxValue, Values[i]);
        }
    }
    slot = std::move(info);
    return slot.get();
}

// Calls BooleanEnumInfo first so that "Boolean" can be found even if nothing has asked for it yet;
// lookup ignores case.
const TEnumInfo* FindEnumInfo(const String& TypeName) {
    BooleanEnumInfo(); // registers Boolean on first use
    auto& r = Enums();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(Upper(TypeName));
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TEnumInfo* BooleanEnumInfo() {
    static const int values[] = {0, 1};
    // A function-local static, so MakeEnumInfo runs once even when several threads call this at
    // the same time.
    static const TEnumInfo* info = MakeEnumInfo(u"Boolean", u"False, True", values, 2);
    return info;
}

// A null Info gives an empty name or -1 instead of failing.
String GetEnumName(const TEnumInfo* Info, int Value) { return Info ? Info->NameOf(Value) : String(); }
int GetEnumValue(const TEnumInfo* Info, const String& Name) { return Info ? Info->ValueOf(Name) : -1; }

// ---------------------------------------------------------------------------------------------
// Named integer constants

namespace {
struct IntConsts {
    TIdentToInt toInt;
    TIntToIdent toIdent;
};
struct IntConstRegistry {
    std::mutex lock;
    std::unordered_map<String, IntConsts> byType;
};
IntConstRegistry& IntConstReg() {
    static IntConstRegistry r;
    return r;
}
} // namespace

// Registering a type name again replaces both converters.
void RegisterIntegerConsts(const String& TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
    auto& r = IntConstReg();
    std::lock_guard g(r.lock);
    r.byType[Upper(TypeName)] = {IdentToIntFn, IntToIdentFn};
}
// Returns nullptr for a type with no registered converters.
TIdentToInt FindIdentToInt(const String& TypeName) {
    auto& r = IntConstReg();
    std::lock_guard g(r.lock);
    auto it = r.byType.find(Upper(TypeName));
    return it == r.byType.end() ? nullptr : it->second.toInt;
}
TIntToIdent FindIntToIdent(const String& TypeName) {
    auto& r = IntConstReg();
    std::lock_guard g(r.lock);
    auto it = r.byType.find(Upper(TypeName));
    return it == r.byType.end() ? nullptr : it->second.toIdent;
}

// Case-insensitive linear scan; Int is left unchanged when nothing matches.
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, int Count) {
    for (int i = 0; i < Count; ++i)
        if (SameName(Map[i].Name, Ident)) {
            Int = Map[i].Value;
            return true;
        }
    return false;
}
// The first entry with the given value wins; Ident is unchanged on failure.
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, int Count) {
    for (int i = 0; i < Count; ++i)
        if (Map[i].Value == Int) {
            Ident = Map[i].Name;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Building the tables

namespace qoz_typinfo {
void SetKind(TPropInfo& P, TTypeKind Kind, const char16_t* TypeName) {
    P.Kind = Kind;
    P.TypeName = TypeName;
}
// Info must not be null because its TypeName is read. Only enumerations copy the value range; a
// set's value is a bit mask, and SetOrdProp skips the range check for sets.
void SetEnum(TPropInfo& P, TTypeKind Kind, const TEnumInfo* Info) {
    P.Kind = Kind;
    P.EnumInfo = Info;
    P.TypeName = Kind == tkSet ? u"set of " + Info->TypeName : Info->TypeName;
    if (Kind == tkEnumeration) {
        P.MinValue = Info->MinValue;
        P.MaxValue = Info->MaxValue;
    }
}
// Class must not be null; the property's type name is the class name.
void SetClass(TPropInfo& P, TClass Class) {
    P.Kind = tkClass;
    P.ClassRef = Class;
    P.TypeName = Class->ClassName();
}
void RaiseEventMismatch(const TPropInfo& P) {
    throw EPropertyConvertError(u"Invalid property value: the handler does not match event %s", {P.Name});
}
// llround rounds to the nearest unit, with halves rounded away from zero.
Int64 CurrencyUnits(Extended Value) { return Int64(std::llround(Value * Currency::Scale)); }
} // namespace qoz_typinfo

// Returns a pointer into Props, valid only while that vector is not changed.
const TPropInfo* TPropList::Find(const String& Name) const {
    for (const auto& p : Props)
        if (SameName(p.Name, Name)) return &p;
    return nullptr;
}

// Redeclaring an inherited name resets that entry completely but keeps its position, so parent
// order is kept; new names are appended. Publisher is always the builder's class. Appending can
// reallocate, so a reference returned earlier is valid only until the next Add.
TPropInfo& TPublishedBuilder::Add(const char16_t* Name) {
    for (auto& p : FList.Props)
        if (SameName(p.Name, Name)) {
            p = TPropInfo();
            p.Name = Name;
            p.Publisher = FPublisher;
            return p;
        }
    FList.Props.emplace_back();
    FList.Props.back().Name = Name;
    FList.Props.back().Publisher = FPublisher;
    return FList.Props.back();
}

// Unlike Add, this keeps the existing entry, including its Publisher, so it can be changed in
// place; an unknown name throws EPropertyError.
TPropBuilder TPublishedBuilder::redeclare(const char16_t* Name) {
    for (auto& p : FList.Props)
        if (SameName(p.Name, Name)) return TPropBuilder(p);
    throw EPropertyError(u"Unknown property: %s", {String(Name)});
}

// Builds and caches one table per class. For example, a parent publishing Left and Top and a child
// publishing Width gives the child Left, Top, Width.
const TPropList& GetPropList(TClass AClass) {
    static std::unordered_map<TClass, std::unique_ptr<TPropList>> tables;
    std::lock_guard g(TablesLock());
    auto it = tables.find(AClass);
    if (it != tables.end()) return *it->second;
    auto list = std::make_unique<TPropList>();
    // The parent's table is built first, recursively, so the copy already holds every ancestor's
    // properties.
    if (TClass parent = AClass->ClassParent()) list->Props = GetPropList(parent).Props;
    if (AClass->FPublish) {
        TPublishedBuilder b(*list, AClass);
        AClass->FPublish(b);
    }
    // The cached TPropList lives behind a unique_ptr, so the returned reference stays valid when
    // the map rehashes.
    return *(tables[AClass] = std::move(list));
}

PPropInfo GetPropInfo(TClass AClass, const String& PropName) { return GetPropList(AClass).Find(PropName); }
// A null Instance gives nullptr instead of throwing.
PPropInfo GetPropInfo(TObject* Instance, const String& PropName) {
    return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

// Walks the dotted path one segment at a time: it finds the segment on Instance, reads that
// property's object, and continues from it. It returns nullptr for an unknown segment, for a
// non-class intermediate segment, or when an intermediate object is null, in which case Instance
// ends as null.
PPropInfo FindPropPath(TObject* Root, const String& Path, TObject*& Instance) {
    Instance = Root;
    std::size_t start = 0;
    while (Instance) {
        std::size_t dot = Path.find(u'.', start);
        String part = Path.substr(start, dot == String::npos ? String::npos : dot - start);
        PPropInfo p = GetPropInfo(Instance, part);
        // The last segment returns its lookup result whether or not it was found.
        if (!p || dot == String::npos) return p;
        if (p->Kind != tkClass) return nullptr;
        TPropValue v;
        // Calls the Getter directly, without the publisher check that Get performs.
        p->Getter(*p, Instance, v);
        Instance = v.Obj;
        start = dot + 1;
    }
    return nullptr;
}

// Accepts dotted paths as well as plain names.
bool IsPublishedProp(TObject* Instance, const String& PropName) {
    TObject* inst;
    return FindPropPath(Instance, PropName, inst) != nullptr;
}

namespace {
// Throws instead of returning null, and on success replaces the caller's Instance with the object
// that owns the last segment, so by-name accessors act on the nested object.
PPropInfo Resolve(TObject*& Instance, const String& PropName) {
    TObject* inst;
    PPropInfo p = FindPropPath(Instance, PropName, inst);
    if (!p) throw EPropertyError(u"Unknown property: %s", {PropName});
    Instance = inst;
    return p;
}
// Rejects a null instance or property, or an instance that does not inherit from the class that
// published P, before the Getter runs; the message reads P->Name only when P is not null.
void Get(TObject* Instance, PPropInfo P, TPropValue& V) {
    if (!Instance || !P || !Instance->InheritsFrom(P->Publisher))
        throw EPropertyError(u"Invalid property type: %s", {P ? P->Name : String()});
    P->Getter(*P, Instance, V);
}
void Set(TObject* Instance, PPropInfo P, const TPropValue& V) {
    if (!Instance || !P || !Instance->InheritsFrom(P->Publisher))
        throw EPropertyError(u"Invalid property type: %s", {P ? P->Name : String()});
    // A property without a Setter is read-only and throws rather than being ignored.
    if (!P->Setter) throw EPropertyError(u"Property %s is read-only", {P->Name});
    P->Setter(*P, Instance, V);
}
// Dereferences P on failure, so callers must pass a non-null property.
void Expect(PPropInfo P, bool ok) {
    if (!ok) throw EPropertyError(u"Invalid property type: %s", {P->Name});
}
} // namespace

// An unknown name throws EPropertyError rather than giving a sentinel kind.
TTypeKind PropType(TObject* Instance, const String& PropName) { return Resolve(Instance, PropName)->Kind; }
bool PropIsType(TObject* Instance, const String& PropName, TTypeKind Kind) {
    return PropType(Instance, PropName) == Kind;
}

// skNever means never stored and skFunction asks StoredFn; any other setting counts as stored.
bool IsStoredProp(TObject* Instance, PPropInfo P) {
    switch (P->Stored) {
    case TPropInfo::skNever: return false;
    case TPropInfo::skFunction: return P->StoredFn(*P, Instance);
    default: return true;
    }
}

// Ordinal kinds count as default only when a default was declared, while Int64, float and string
// compare against 0 or empty when none was declared. So an undeclared tkInteger holding 0 gives
// false, but an undeclared tkInt64 holding 0 gives true. Kinds not listed below never count as
// default.
bool IsDefaultPropertyValue(TObject* Instance, PPropInfo P) {
    TPropValue v;
    Get(Instance, P, v);
    switch (P->Kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkSet:
        return P->HasDefault && v.Ord == P->Default;
    case tkInt64: return v.Ord == (P->HasDefault ? P->Default : 0);
    case tkFloat: return v.Float == (P->HasDefault ? P->DefaultFloat : 0);
    case tkUString: return v.Str == (P->HasDefault ? P->DefaultStr : String());
    case tkClass: return v.Obj == nullptr;
    case tkMethod: return !v.Method;
    case tkVariant: return v.Var.IsEmpty();
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Typed get and set

Int64 GetOrdProp(TObject* Instance, PPropInfo P) {
    // Also accepts class properties, returning the object pointer as an integer.
    Expect(P, P->IsOrdinal() || P->Kind == tkInt64 || P->Kind == tkClass);
    TPropValue v;
    Get(Instance, P, v);
    return P->Kind == tkClass ? Int64(reinterpret_cast<std::intptr_t>(v.Obj)) : v.Ord;
}
// Every kind except sets is checked against MinValue..MaxValue before the Setter runs; for
// example, an enumeration valued 0..2 rejects 3.
void SetOrdProp(TObject* Instance, PPropInfo P, Int64 Value) {
    Expect(P, P->IsOrdinal() || P->Kind == tkInt64);
    if (P->Kind != tkSet && (Value < P->MinValue || Value > P->MaxValue))
        throw EPropertyConvertError(u"Invalid property value: %s is out of range", {P->Name});
    TPropValue v;
    v.Ord = Value;
    Set(Instance, P, v);
}
// Int64 access shares the ordinal path, including its range check.
Int64 GetInt64Prop(TObject* Instance, PPropInfo P) { return GetOrdProp(Instance, P); }
void SetInt64Prop(TObject* Instance, PPropInfo P, Int64 Value) { SetOrdProp(Instance, P, Value); }

Extended GetFloatProp(TObject* Instance, PPropInfo P) {
    Expect(P, P->Kind == tkFloat);
    TPropValue v;
    Get(Instance, P, v);
    return v.Float;
}
void SetFloatProp(TObject* Instance, PPropInfo P, Extended Value) {
    Expect(P, P->Kind == tkFloat);
    TPropValue v;
    v.Float = Value;
    Set(Instance, P, v);
}
String GetStrProp(TObject* Instance, PPropInfo P) {
    Expect(P, P->Kind == tkUString);
    TPropValue v;
    Get(Instance, P, v);
    return v.Str;
}
void SetStrProp(TObject* Instance, PPropInfo P, const String& Value) {
    Expect(P, P->Kind == tkUString);
    TPropValue v;
    v.Str = Value;
    Set(Instance, P, v);
}
TObject* GetObjectProp(TObject* Instance, PPropInfo P) {
    Expect(P, P->Kind == tkClass);
    TPropValue v;
    Get(Instance, P, v);
    return v.Obj;
}
// Null is always allowed; any other object must inherit from ClassRef.
void SetObjectProp(TObject* Instance, PPropInfo P, TObject* Value) {
    Expect(P, P->Kind == tkClass);
    if (Value && !Value->InheritsFrom(P->ClassRef))
        throw EPropertyConvertError(u"Invalid property value: %s is not a %s", {Value->ClassName(), P->TypeName});
    TPropValue v;
    v.Obj = Value;
    Set(Instance, P, v);
}
TMethod GetMethodProp(TObject* Instance, PPropInfo P) {
    Expect(P, P->Kind == tkMethod);
    TPropValue v;
    Get(Instance, P, v);
    return v.Method;
}
void SetMethodProp(TObject* Instance, PPropInfo P, const TMethod& Value) {
    Expect(P, P->Kind == tkMethod);
    TPropValue v;
    v.Method = Value;
    Set(Instance, P, v);
}

Variant GetVariantProp(TObject* Instance, PPropInfo P) {
    Expect(P, P->Kind == tkVariant);
    TPropValue v;
    Get(Instance, P, v);
    return v.Var;
}
void SetVariantProp(TObject* Instance, PPropInfo P, const Variant& Value) {
    Expect(P, P->Kind == tkVariant);
    TPropValue v;
    v.Var = Value;
    Set(Instance, P, v);
}
Variant GetVariantProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetVariantProp(I, p);
}
void SetVariantProp(TObject* I, const String& N, const Variant& V) {
    PPropInfo p = Resolve(I, N);
    SetVariantProp(I, p, V);
}

Int64 GetOrdProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetOrdProp(I, p);
}
void SetOrdProp(TObject* I, const String& N, Int64 V) {
    PPropInfo p = Resolve(I, N);
    SetOrdProp(I, p, V);
}
Int64 GetInt64Prop(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetInt64Prop(I, p);
}
void SetInt64Prop(TObject* I, const String& N, Int64 V) {
    PPropInfo p = Resolve(I, N);
    SetInt64Prop(I, p, V);
}
Extended GetFloatProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetFloatProp(I, p);
}
void SetFloatProp(TObject* I, const String& N, Extended V) {
    PPropInfo p = Resolve(I, N);
    SetFloatProp(I, p, V);
}
String GetStrProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetStrProp(I, p);
}
void SetStrProp(TObject* I, const String& N, const String& V) {
    PPropInfo p = Resolve(I, N);
    SetStrProp(I, p, V);
}
TObject* GetObjectProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetObjectProp(I, p);
}
void SetObjectProp(TObject* I, const String& N, TObject* V) {
    PPropInfo p = Resolve(I, N);
    SetObjectProp(I, p, V);
}
TMethod GetMethodProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    return GetMethodProp(I, p);
}
void SetMethodProp(TObject* I, const String& N, const TMethod& V) {
    PPropInfo p = Resolve(I, N);
    SetMethodProp(I, p, V);
}
// Gives an empty string when the current value has no member name.
String GetEnumProp(TObject* I, const String& N) {
    PPropInfo p = Resolve(I, N);
    Expect(p, p->Kind == tkEnumeration);
    return GetEnumName(p->EnumInfo, int(GetOrdProp(I, p)));
}
// Leading and trailing blanks are trimmed; a name with no member throws EPropertyConvertError
// before any store.
void SetEnumProp(TObject* I, const String& N, const String& V) {
    PPropInfo p = Resolve(I, N);
    Expect(p, p->Kind == tkEnumeration);
    int v = GetEnumValue(p->EnumInfo, TrimBlanks(V));
    if (v < 0 && p->EnumInfo->ValueOf(TrimBlanks(V)) != -1) v = -1; // a member whose value is -1
    if (p->EnumInfo->NameOf(v).empty())
        throw EPropertyConvertError(u"Invalid enumeration value: %s", {V});
    SetOrdProp(I, p, v);
}
// Brackets chooses between "[A,C]" and "A,C".
String GetSetProp(TObject* I, const String& N, bool Brackets) {
    PPropInfo p = Resolve(I, N);
    Expect(p, p->Kind == tkSet);
    return SetToString(p, GetOrdProp(I, p), Brackets);
}
// The parsed bit mask is stored through SetOrdProp, which skips the range check for sets.
void SetSetProp(TObject* I, const String& N, const String& V) {
    PPropInfo p = Resolve(I, N);
    Expect(p, p->Kind == tkSet);
    SetOrdProp(I, p, StringToSet(p, V));
}

// Walks bits 0 to 63 from low to high and names each set bit by the member whose value equals the
// bit number; unnamed bits print as their decimal index. With members A=0, B=1, C=2, the value 5
// gives "[A,C]". An empty set gives "[]" or "".
String SetToString(PPropInfo P, Int64 Value, bool Brackets) {
    String s;
    const TEnumInfo* e = P->EnumInfo;
    for (int bit = 0; bit < 64; ++bit) {
        if (!((std::uint64_t(Value) >> bit) & 1u)) continue;
        String name = e ? e->NameOf(bit) : String();
        if (name.empty()) name = Ascii(std::to_string(bit));
        if (!s.empty()) s += u',';
        s += name;
    }
    return Brackets ? u"[" + s + u"]" : s;
}

// Strips one leading '[' and one trailing ']', splits on commas and skips empty pieces, so "" and
// "[]" give 0 and "[A,,C]" gives bits 0 and 2. An unknown name, or a value outside 0..63, throws.
Int64 StringToSet(PPropInfo P, const String& Value) {
    String s = TrimBlanks(Value);
    if (!s.empty() && s.front() == u'[') s.erase(0, 1);
    if (!s.empty() && s.back() == u']') s.pop_back();
    std::uint64_t bits = 0;
    std::size_t start = 0;
    // Runs once more after the last comma so that the final piece is read; the break ends the
    // loop.
    while (start <= s.size()) {
        std::size_t comma = s.find(u',', start);
        String name = TrimBlanks(s.substr(start, comma == String::npos ? String::npos : comma - start));
        if (!name.empty()) {
            int v = GetEnumValue(P->EnumInfo, name);
            if (v < 0 || v > 63) throw EPropertyConvertError(u"Invalid property element: %s", {name});
            bits |= std::uint64_t(1) << v;
        }
        if (comma == String::npos) break;
        start = comma + 1;
    }
    return Int64(bits);
}

// ---------------------------------------------------------------------------------------------
// Text

String FloatToText(Extended Value) {
    // Uses the same spellings that TextToFloat recognises first.
    if (std::isnan(Value)) return u"NAN";
    if (std::isinf(Value)) return Value > 0 ? u"INF" : u"-INF";
    char buf[64];
    // Shortest text of the double that reads back to the same double; long double keeps its
    // extra precision only when the double would lose it.
    double d = double(Value);
    // to_chars without a format writes the shortest text that reads back to the same value. A
    // value that fits a double exactly, such as the double 0.1, prints as "0.1"; only values a
    // double would change are written at long double precision.
    auto r = (Extended(d) == Value) ? std::to_chars(buf, buf + sizeof buf, d)
                                    : std::to_chars(buf, buf + sizeof buf, Value);
    return Ascii(std::string(buf, r.ptr));
}

// Trims the text, rejects any non-ASCII character and maps ',' to '.', so "1,5" reads as 1.5.
bool TextToFloat(const String& S, Extended& Value) {
    String t = TrimBlanks(S);
    if (t.empty()) return false;
    std::string a;
    for (Char c : t) {
        if (c > 0x7F) return false;
        a.push_back(char(c == u',' ? '.' : c));
    }
    if (a == "NAN") return Value = std::numeric_limits<Extended>::quiet_NaN(), true;
    if (a == "INF" || a == "+INF") return Value = std::numeric_limits<Extended>::infinity(), true;
    if (a == "-INF") return Value = -std::numeric_limits<Extended>::infinity(), true;
    const char* b = a.c_str();
    const char* e = a.c_str() + a.size();
    // Skips one leading '+', which from_chars does not accept.
    if (*b == '+') ++b;
    // Up to 17 significant digits name a double exactly (FloatToText writes doubles so): read
    // them as a double, so that the text of a double gives back the very same value.
    int digits = 0;
    // Counts significant digits before any exponent, skipping leading zeros: "0.00123" counts 3,
    // while an 18-digit mantissa skips the double path.
    bool leading = true;
    for (const char* q = b; q < e && *q != 'e' && *q != 'E'; ++q)
        if (*q >= '0' && *q <= '9') {
            if (*q != '0') leading = false;
            if (!leading) ++digits;
        }
    if (digits <= 17) {
        double d;
        auto r = std::from_chars(b, e, d);
        if (r.ec == std::errc() && r.ptr == e) return Value = d, true;
        // A short mantissa whose value does not fit a double, such as "1e400", is retried as a
        // long double; any other parse error fails.
        if (r.ec == std::errc::result_out_of_range && r.ptr == e) { /* fall through to long double */ }
        else return false;
    }
    // Requires the whole text to be used, so trailing characters fail.
    auto r = std::from_chars(b, e, Value);
    return r.ec == std::errc() && r.ptr == e;
}

// Accepts an optional sign, then "$" or "0x" for hexadecimal. Digits are added up in unsigned
// 64-bit arithmetic with an overflow check, so "-$10" gives -16 and "$FFFFFFFFFFFFFFFF" gives -1.
bool TextToInt64(const String& S, Int64& Value) {
    String t = TrimBlanks(S);
    bool neg = false;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    int base = 10;
    if (i < t.size() && t[i] == u'$') base = 16, ++i;
    else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) base = 16, i += 2;
    // An empty string, a sign alone or a bare prefix such as "0x" is rejected.
    if (i >= t.size()) return false;
    UInt64 v = 0;
    for (; i < t.size(); ++i) {
        Char c = t[i];
        // 99 marks a character that is not a digit; it is larger than any base, so it fails the
        // next test.
        int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
        if (d >= base) return false;
        // v*base + d fits only if v ≤ (max − d)/base, so this is checked before multiplying.
        if (v > (std::numeric_limits<UInt64>::max() - d) / base) return false;
        v = v * base + d;
    }
    // Only decimal text is limited to the signed range, and the negative side allows one more, so
    // "-9223372036854775808" parses; the negation below is done unsigned and wraps to Int64's
    // minimum.
    if (base == 10) {
        if (!neg && v > UInt64(std::numeric_limits<Int64>::max())) return false;
        if (neg && v > UInt64(std::numeric_limits<Int64>::max()) + 1) return false;
    }
    // hexadecimal text is a bit pattern: $FFFFFFFF is -1 for 32-bit types, as the platform reads it
    Value = neg ? Int64(0 - v) : Int64(v);
    return true;
}

String GetPropText(TObject* Instance, const String& PropName) {
    PPropInfo p = Resolve(Instance, PropName);
    return GetPropText(Instance, p);
}
void SetPropText(TObject* Instance, const String& PropName, const String& Value) {
    PPropInfo p = Resolve(Instance, PropName);
    SetPropText(Instance, p, Value);
}

// Reads through Get, so a wrong publisher throws before anything is formatted.
String GetPropText(TObject* Instance, PPropInfo P) {
    TPropValue v;
    Get(Instance, P, v);
    switch (P->Kind) {
    case tkInteger: {
        String ident;
        // A registered constant name wins; otherwise TColor prints as hexadecimal and other
        // integers as decimal.
        if (TIntToIdent f = FindIntToIdent(P->TypeName); f && f(Integer(v.Ord), ident)) return ident;
        if (SameName(P->TypeName, u"TColor")) {
            char buf[16];
            // The Cardinal cast keeps the low 32 bits, so -1 prints as "$FFFFFFFF".
            std::snprintf(buf, sizeof buf, "$%.8X", unsigned(Cardinal(v.Ord)));
            return Ascii(buf);
        }
        return Ascii(std::to_string(v.Ord));
    }
    case tkInt64: return Ascii(std::to_string(v.Ord));
    // One character whose code is the ordinal value.
    case tkChar: case tkWChar: return String(1, Char(v.Ord));
    case tkEnumeration: return GetEnumName(P->EnumInfo, int(v.Ord));
    case tkSet: return SetToString(P, v.Ord, true);
    case tkFloat: return FloatToText(v.Float);
    case tkUString: return v.Str;
    // A component gives its Name, any other object gives its class name in parentheses, and null
    // gives an empty string.
    case tkClass: {
        if (!v.Obj) return String();
        if (auto* c = dynamic_cast<TComponent*>(v.Obj)) return c->Name();
        return u"(" + v.Obj->ClassName() + u")";
    }
    case tkVariant: return VarToStr(v.Var);
    // Asks Instance and then each owner in turn for a name for the handler; the first non-empty
    // name wins, and a non-component instance gives an empty string.
    case tkMethod: {
        if (!v.Method) return String();
        for (auto* c = dynamic_cast<TComponent*>(Instance); c; c = c->Owner()) {
            String n = c->MethodName(v.Method);
            if (!n.empty()) return n;
        }
        return String();
    }
    default: return String();
    }
}

// Parses Value according to the property's kind; every parse failure goes through bad(), which
// throws EPropertyConvertError naming the original text.
void SetPropText(TObject* Instance, PPropInfo P, const String& Value) {
    auto bad = [&]() -> void {
        throw EPropertyConvertError(u"Invalid property value %s for %s", {Value, P->Name});
    };
    switch (P->Kind) {
    case tkInteger: {
        Int64 n;
        Integer named;
        // A registered constant name is tried first on the trimmed text; otherwise the text must
        // be an integer in TextToInt64's syntax.
        if (TIdentToInt f = FindIdentToInt(P->TypeName); f && f(TrimBlanks(Value), named)) n = named;
        else if (!TextToInt64(Value, n)) bad();
        // hexadecimal bit patterns of 32-bit types ($FF000005) fold into their signed range
        if (P->MinValue < 0 && P->MaxValue == std::numeric_limits<Integer>::max() && n > P->MaxValue &&
            n <= Int64(std::numeric_limits<Cardinal>::max()))
            n = Integer(Cardinal(n));
        // For example, "$FF000005" gives 4278190085, which folds to -16777211 before this
        // range-checked store.
        SetOrdProp(Instance, P, n);
        return;
    }
    case tkInt64: {
        Int64 n;
        if (!TextToInt64(Value, n)) bad();
        SetOrdProp(Instance, P, n);
        return;
    }
    case tkChar: case tkWChar:
        // Exactly one UTF-16 unit with no trimming, so " A" is rejected.
        if (Value.size() != 1) bad();
        SetOrdProp(Instance, P, Int64(Value[0]));
        return;
    case tkEnumeration: {
        String t = TrimBlanks(Value);
        int v = GetEnumValue(P->EnumInfo, t);
        // An unknown name gives -1, so the match is checked again by name: otherwise a member
        // valued -1 would accept any unknown text.
        if (P->EnumInfo->NameOf(v).empty() || !SameName(P->EnumInfo->NameOf(v), t)) bad();
        SetOrdProp(Instance, P, v);
        return;
    }
    // StringToSet throws its own error for bad elements.
    case tkSet: SetOrdProp(Instance, P, StringToSet(P, Value)); return;
    case tkFloat: {
        Extended f;
        if (!TextToFloat(Value, f)) bad();
        SetFloatProp(Instance, P, f);
        return;
    }
    case tkUString: SetStrProp(Instance, P, Value); return;
    // The text is stored as a string Variant with no conversion.
    case tkVariant: SetVariantProp(Instance, P, Variant(Value)); return;
    // Empty text clears the reference. Otherwise, for Instance and each owner in turn, the name is
    // looked up in that component's owner, or in the component itself when it has no owner; the
    // first match is assigned. A non-component instance can only clear.
    case tkClass: {
        String t = TrimBlanks(Value);
        if (t.empty()) return SetObjectProp(Instance, P, nullptr);
        for (auto* c = dynamic_cast<TComponent*>(Instance); c; c = c->Owner())
            if (TComponent* found = c->Owner() ? c->Owner()->FindComponent(t) : c->FindComponent(t))
                return SetObjectProp(Instance, P, found);
        bad();
        return;
    }
    // Empty text clears the handler; otherwise Instance and then each owner is asked for a method
    // of that name, and the first one found is assigned.
    case tkMethod: {
        String t = TrimBlanks(Value);
        if (t.empty()) return SetMethodProp(Instance, P, TMethod());
        for (auto* c = dynamic_cast<TComponent*>(Instance); c; c = c->Owner()) {
            TMethod m = c->MethodAddress(t);
            if (m) return SetMethodProp(Instance, P, m);
        }
        bad();
        return;
    }
    // Any kind not handled above throws.
    default: bad();
    }
}
