#pragma once
// Basic types of the run-time library: strings, integers, TObject with its metaclass
// (class references and the class registry), sets, events and the message record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Scalar types with the platform's names and sizes.
using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongInt = std::int32_t;
using LongWord = std::uint32_t;
using DWORD = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Single = float;
using Double = double;
using Extended = long double;
using Pointer = void*;
using TDateTime = double; // days since 1899-12-30, the fraction is the time of day

// Strings: String is UTF-16 as on the platform, AnsiString holds bytes in the ANSI code page
// (Windows-1252 here), UTF8String holds UTF-8.
using Char = char16_t;
using WideChar = char16_t;
using AnsiChar = char;
using String = std::u16string;
using UnicodeString = std::u16string;
using WideString = std::u16string;
using AnsiString = std::string;
using RawByteString = std::string;
using UTF8String = std::string;
using TBytes = std::vector<Byte>;

// UTF-8 <-> UTF-16. The plain forms replace malformed input with U+FFFD; the strict forms
// report failure (false) and leave Dest unspecified.
UTF8String UTF8Encode(const String& S);
String UTF8Decode(const UTF8String& S);
String UTF8ToString(const char* S, std::size_t Len);
bool TryUTF8Decode(const UTF8String& S, String& Dest);
bool TryUTF8Encode(const String& S, UTF8String& Dest);
// The system ANSI code page (Windows-1252): one byte a character, '?' for what it cannot hold.
AnsiString StringToAnsi(const String& S);
String AnsiToString(const AnsiString& S);
Char AnsiCharToChar(AnsiChar C);
// Convenience for literals and messages written in 8-bit source text (UTF-8).
inline String Str(const char* Utf8) { return UTF8Decode(Utf8 ? Utf8 : ""); }
inline String Str(const std::string& Utf8) { return UTF8Decode(Utf8); }

// Module and resource handles (the resource table lives in rtl/Resources.h).
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// ---------------------------------------------------------------------------------------------
// The message record that Dispatch and window procedures take.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
    Cardinal Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    Word WParamLo() const { return Word(WParam & 0xFFFF); }
    Word WParamHi() const { return Word((WParam >> 16) & 0xFFFF); }
    Word LParamLo() const { return Word(LParam & 0xFFFF); }
    Word LParamHi() const { return Word((std::uintptr_t(LParam) >> 16) & 0xFFFF); }
};

// ---------------------------------------------------------------------------------------------
// TObject and class references.
class TObject;
class TComponent;
class TPublishedBuilder; // the published-property table of a class (vcl/TypInfo.h)

struct TClassInfo;
using TClass = const TClassInfo*;

// The metaclass: one constant object per class, created by IMPLEMENT_CLASS/PUBLISHED.
struct TClassInfo {
    const char16_t* FName;
    TClass (*FParent)() noexcept;                  // lazy, so no static-initialisation order
    TObject* (*FFactory)(TObject* AOwner);         // null for abstract classes
    void (*FPublish)(TPublishedBuilder&);          // null when the class publishes nothing itself

    String ClassName() const { return FName; }
    const char16_t* Name() const { return FName; }
    TClass ClassParent() const { return FParent ? FParent() : nullptr; }
    bool InheritsFrom(TClass AClass) const noexcept;
    bool CanCreate() const { return FFactory != nullptr; }
    // Builds an instance; components receive AOwner as their owner, collection items their
    // collection. Raises EAbstractError for a class that cannot be instantiated.
    TObject* Create(TObject* AOwner = nullptr) const;
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass() noexcept;
    virtual TClass ClassType() const noexcept { return StaticClass(); }
    String ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(TClass AClass) const noexcept { return ClassType()->InheritsFrom(AClass); }
    template <class T> bool Is() const noexcept { return InheritsFrom(T::StaticClass()); }

    // Message methods: Dispatch routes a message to the handler of the most derived class
    // that handles it; what no class handles reaches DefaultHandler.
    virtual void Dispatch(TMessage& Message) { DefaultHandler(Message); }
    virtual void DefaultHandler(TMessage& Message) {}

    // Hooks the platform calls around construction and destruction.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
};

// Frees an object and clears the pointer (FreeAndNil). BeforeDestruction runs first, while the
// whole object still exists, as it does for every destruction on the platform.
template <class T> void FreeAndNil(T*& Obj) {
    T* tmp = Obj;
    Obj = nullptr;
    if constexpr (std::is_base_of_v<TObject, T>)
        if (tmp) tmp->BeforeDestruction();
    delete tmp;
}

// A class names itself in its body:
//     class TQOZBevel : public TQOZObject { DECLARE_CLASS(TQOZBevel, TQOZObject) public: ... };
// and in its source file, either IMPLEMENT_CLASS(TQOZBevel) or, with published properties,
//     PUBLISHED(TQOZBevel) { b.property(...); ... }
#define DECLARE_CLASS(T, Base)                                                                    \
public:                                                                                           \
    using inherited = Base;                                                                       \
    static TClass StaticClass() noexcept;                                                         \
    TClass ClassType() const noexcept override { return StaticClass(); }

namespace qoz_detail {
template <class T> struct OwnerTypeOf {
    using type = void;
};
template <class T>
    requires requires { typename T::TOwnerType; }
struct OwnerTypeOf<T> {
    using type = typename T::TOwnerType;
};

// How a class reference builds an instance: with its owner when the class names an owner type
// (TComponent: TComponent*, TCollectionItem: TCollection*), else with its default constructor.
template <class T> TObject* Construct(TObject* AOwner) {
    using O = typename OwnerTypeOf<T>::type;
    if constexpr (!std::is_void_v<O> && std::is_constructible_v<T, O*>)
        return new T(AOwner ? dynamic_cast<O*>(AOwner) : static_cast<O*>(nullptr));
    else
        return new T();
}
template <class T> constexpr TObject* (*FactoryFor())(TObject*) {
    using O = typename OwnerTypeOf<T>::type;
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else if constexpr (!std::is_void_v<O> && std::is_constructible_v<T, O*>)
        return &Construct<T>;
    else if constexpr (std::is_default_constructible_v<T>)
        return &Construct<T>;
    else
        return nullptr;
}
} // namespace qoz_detail

#define QOZ_CLASSINFO_(T, PublishFn)                                                              \
    static constinit const TClassInfo T##_ClassInfo_{u"" #T, &T::inherited::StaticClass,          \
                                                     qoz_detail::FactoryFor<T>(), PublishFn};     \
    TClass T::StaticClass() noexcept { return &T##_ClassInfo_; }

#define IMPLEMENT_CLASS(T) QOZ_CLASSINFO_(T, nullptr)

#define PUBLISHED(T)                                                                              \
    static void T##_Publish_(TPublishedBuilder& b);                                               \
    QOZ_CLASSINFO_(T, &T##_Publish_)                                                              \
    static void T##_Publish_(TPublishedBuilder& b)

// The class registry that streaming and settings use to find classes by name.
// Names compare case-insensitively (ASCII), as on the platform.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass AClass);
TClass GetClass(const String& AClassName);  // null when not registered
TClass FindClass(const String& AClassName); // raises EClassNotFound "Class %s not found"

// Checked casts between class types, as the platform's "as" operator: raises EInvalidCast.
[[noreturn]] void RaiseInvalidCast();
template <class T> T* As(TObject* Obj) {
    if (!Obj) return nullptr;
    if (T* p = dynamic_cast<T*>(Obj)) return p;
    RaiseInvalidCast();
}

// ---------------------------------------------------------------------------------------------
// Sets over enumerations: TSet<TFontStyle>{fsBold, fsItalic}. Ordinals must be below MaxOrd.
template <class E, unsigned MaxOrd = 64> class TSet {
    static_assert(MaxOrd % 64 == 0);
    static constexpr unsigned N = MaxOrd / 64;
    std::uint64_t w[N] = {};

    static constexpr unsigned Ord(E e) { return static_cast<unsigned>(e); }

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    static constexpr TSet FromBits(std::uint64_t bits) {
        TSet s;
        s.w[0] = bits;
        return s;
    }
    constexpr std::uint64_t Bits() const { return w[0]; } // the first 64 members, for streaming

    constexpr bool Contains(E e) const {
        unsigned o = Ord(e);
        return o < MaxOrd && (w[o / 64] >> (o % 64)) & 1u;
    }
    constexpr TSet& Include(E e) {
        unsigned o = Ord(e);
        if (o < MaxOrd) w[o / 64] |= std::uint64_t(1) << (o % 64);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        unsigned o = Ord(e);
        if (o < MaxOrd) w[o / 64] &= ~(std::uint64_t(1) << (o % 64));
        return *this;
    }
    constexpr bool Empty() const {
        for (auto x : w)
            if (x) return false;
        return true;
    }
    constexpr TSet operator+(const TSet& o) const {
        TSet r;
        for (unsigned i = 0; i < N; ++i) r.w[i] = w[i] | o.w[i];
        return r;
    }
    constexpr TSet operator-(const TSet& o) const {
        TSet r;
        for (unsigned i = 0; i < N; ++i) r.w[i] = w[i] & ~o.w[i];
        return r;
    }
    constexpr TSet operator*(const TSet& o) const {
        TSet r;
        for (unsigned i = 0; i < N; ++i) r.w[i] = w[i] & o.w[i];
        return r;
    }
    constexpr TSet& operator+=(const TSet& o) { return *this = *this + o; }
    constexpr TSet& operator-=(const TSet& o) { return *this = *this - o; }
    constexpr TSet& operator*=(const TSet& o) { return *this = *this * o; }
    constexpr TSet operator+(E e) const { return TSet(*this).Include(e); }
    constexpr TSet operator-(E e) const { return TSet(*this).Exclude(e); }
    constexpr bool operator==(const TSet& o) const {
        for (unsigned i = 0; i < N; ++i)
            if (w[i] != o.w[i]) return false;
        return true;
    }
    // Subset and superset, as the platform's <= and >= on sets.
    constexpr bool operator<=(const TSet& o) const { return (*this - o).Empty(); }
    constexpr bool operator>=(const TSet& o) const { return (o - *this).Empty(); }
};

// ---------------------------------------------------------------------------------------------
// Events: a nullable, comparable delegate bound to an object and one of its methods, or to a
// plain callable. TMethod is the type-erased form that streaming stores and compares.
struct TMethod {
    void* Data = nullptr;                               // the bound object
    alignas(void*) unsigned char Code[2 * sizeof(void*)] = {}; // the member-function pointer
    void (*Invoker)() = nullptr;                        // typed thunk, cast back by TEvent
    const std::type_info* Signature = nullptr;          // the event type it was made for
    std::shared_ptr<void> Callable;                     // set for plain callables

    explicit operator bool() const { return Invoker != nullptr; }
    bool operator==(const TMethod& o) const {
        if (Invoker != o.Invoker || Data != o.Data) return false;
        if (Callable || o.Callable) return Callable == o.Callable;
        return std::memcmp(Code, o.Code, sizeof Code) == 0;
    }
};

template <class... Args> class TEvent {
    TMethod M;
    using Thunk = void (*)(const TMethod&, Args...);

    template <class C, class MP> static void InvokeMember(const TMethod& m, Args... a) {
        MP mp;
        std::memcpy(static_cast<void*>(&mp), m.Code, sizeof mp);
        (static_cast<C*>(m.Data)->*mp)(std::forward<Args>(a)...);
    }
    template <class F> static void InvokeCallable(const TMethod& m, Args... a) {
        (*static_cast<F*>(m.Callable.get()))(std::forward<Args>(a)...);
    }
    template <class C, class MP> void BindMember(C* obj, MP mp) {
        static_assert(sizeof(MP) <= sizeof(M.Code), "member-function pointer too large");
        M.Data = obj;
        std::memcpy(M.Code, static_cast<const void*>(&mp), sizeof mp);
        M.Invoker = reinterpret_cast<void (*)()>(static_cast<Thunk>(&InvokeMember<C, MP>));
        M.Signature = &typeid(TEvent);
    }

public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}
    template <class C, class Obj>
        requires std::is_base_of_v<C, Obj>
    TEvent(Obj* obj, void (C::*method)(Args...)) {
        if (obj) BindMember<C>(static_cast<C*>(obj), method);
    }
    template <class C, class Obj>
        requires std::is_base_of_v<C, Obj>
    TEvent(Obj* obj, void (C::*method)(Args...) const) {
        if (obj) BindMember<C>(static_cast<C*>(obj), method);
    }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, TEvent> && std::is_invocable_v<F&, Args...> &&
                 !std::is_pointer_v<std::decay_t<F>>)
    TEvent(F&& f) {
        using D = std::decay_t<F>;
        M.Callable = std::make_shared<D>(std::forward<F>(f));
        M.Data = M.Callable.get();
        M.Invoker = reinterpret_cast<void (*)()>(static_cast<Thunk>(&InvokeCallable<D>));
        M.Signature = &typeid(TEvent);
    }

    void operator()(Args... a) const {
        if (M.Invoker) reinterpret_cast<Thunk>(M.Invoker)(M, std::forward<Args>(a)...);
    }
    explicit operator bool() const { return M.Invoker != nullptr; }
    bool operator==(const TEvent& o) const { return M == o.M; }
    bool operator==(std::nullptr_t) const { return !M.Invoker; }
    void* Target() const { return M.Data; } // the bound object (TMethod.Data)

    const TMethod& Method() const { return M; }
    // Rebuilds an event from its erased form; an empty TMethod gives an empty event.
    // Returns false (and leaves Dest empty) when the method was made for another event type.
    static bool FromMethod(const TMethod& m, TEvent& Dest) {
        Dest = TEvent();
        if (!m) return true;
        if (!m.Signature || *m.Signature != typeid(TEvent)) return false;
        Dest.M = m;
        return true;
    }
};

using TNotifyEvent = TEvent<TObject*>;

// ---------------------------------------------------------------------------------------------
// Platform-style helpers for integers in handles and messages.
inline constexpr Word LoWord(std::uintptr_t v) { return Word(v & 0xFFFF); }
inline constexpr Word HiWord(std::uintptr_t v) { return Word((v >> 16) & 0xFFFF); }
inline constexpr Byte LoByte(Word v) { return Byte(v & 0xFF); }
inline constexpr Byte HiByte(Word v) { return Byte(v >> 8); }
inline constexpr LongInt MakeLong(Word lo, Word hi) { return LongInt(Cardinal(lo) | (Cardinal(hi) << 16)); }
inline constexpr Word MakeWord(Byte lo, Byte hi) { return Word(lo | (Word(hi) << 8)); }

// ---------------------------------------------------------------------------------------------
// Currency: a fixed-point number in units of 1/10000, as on the platform.
struct Currency {
    Int64 Value = 0; // units of 1/10000
    static constexpr Int64 Scale = 10000;
    constexpr Currency() = default;
    static constexpr Currency FromUnits(Int64 units) {
        Currency c;
        c.Value = units;
        return c;
    }
    constexpr Currency(int whole) : Value(Int64(whole) * Scale) {}
    double ToDouble() const { return double(Value) / Scale; }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr Currency operator+(Currency o) const { return FromUnits(Value + o.Value); }
    constexpr Currency operator-(Currency o) const { return FromUnits(Value - o.Value); }
};
