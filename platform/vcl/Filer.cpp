// The binary component stream: TReader and TWriter.
#include "vcl/Filer.h"
#include "rtl/Resources.h"
#include "rtl/StringList.h"

#include <algorithm>
#include <cmath>
#include <mutex>

IMPLEMENT_CLASS(EParserError)
IMPLEMENT_CLASS(TFiler)
IMPLEMENT_CLASS(TReader)
IMPLEMENT_CLASS(TWriter)

namespace {

// Errors that end reading for good: malformed data, and property errors already offered to
// OnError. Enclosing properties pass them on unchanged.
DECLARE_EXCEPTION(EFatalRead, EReadError)

Char Up(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }
// Case-insensitive for ASCII letters only: "caption" matches "Caption", while non-ASCII characters
// must match exactly.
bool SameName(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}

// EFatalRead is never offered to OnError; every enclosing read lets it pass, so reading stops.
[[noreturn]] void Malformed(const String& What = u"Invalid stream format") { throw EFatalRead(What); }
// A plain EReadError, which ReadProperty and ReadComponent offer to OnError before giving up.
[[noreturn]] void InvalidValue() { throw EReadError(u"Invalid property value"); }

// 80-bit extended precision (the vaExtended payload), converted without relying on the host's
// long double layout.
void EncodeExtended(Extended v, Byte out[10]) {
    // Layout: bytes 0 to 7 hold the 64-bit mantissa with its explicit integer bit, little-endian.
    // Bytes 8 and 9 hold the sign bit and a 15-bit exponent with bias 16383.
    std::memset(out, 0, 10);
    bool neg = std::signbit(v);
    if (neg) v = -v;
    Word se = neg ? 0x8000 : 0;
    UInt64 mant = 0;
    if (std::isnan(v)) {
        se |= 0x7FFF;
        mant = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        se |= 0x7FFF;
        mant = 0x8000000000000000ull;
    } else if (v != 0) {
        int e;
        Extended m = std::frexp(v, &e); // v = m * 2^e, 0.5 <= m < 1
        // Example for v = 1.0: frexp gives m = 0.5 and e = 1, so biased = 16383. The mantissa
        // becomes 0.5 * 2^64 = 2^63, so only the integer bit is set.
        int biased = e - 1 + 16383;
        if (biased <= 0) { // subnormal
            // Exponents too small for the format are shifted into the mantissa, leaving a biased
            // exponent of 0.
            m = std::ldexp(m, biased - 1);
            biased = 0;
        }
        // Since m is below 1, scaling by 2^64 always fits the 64-bit mantissa.
        mant = UInt64(std::ldexp(m, 64));
        se |= Word(biased);
    }
    for (int i = 0; i < 8; ++i) out[i] = Byte(mant >> (8 * i));
    out[8] = Byte(se);
    out[9] = Byte(se >> 8);
}

Extended DecodeExtended(const Byte in[10]) {
    UInt64 mant = 0;
    for (int i = 0; i < 8; ++i) mant |= UInt64(in[i]) << (8 * i);
    Word se = Word(in[8] | (in[9] << 8));
    bool neg = se & 0x8000;
    int exp = se & 0x7FFF;
    Extended v;
    // Shifting left by one drops the explicit integer bit, so only the fraction bits decide
    // between NaN and infinity.
    if (exp == 0x7FFF) v = (mant << 1) ? std::numeric_limits<Extended>::quiet_NaN() : std::numeric_limits<Extended>::infinity();
    else if (exp == 0 && mant == 0) v = 0;
    else v = std::ldexp(Extended(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return neg ? -v : v;
}

// A reference read from a stream whose target did not exist yet. Root and Holder let
// RemoveFixupReferences drop it when either component goes away.
struct PendingFixup {
    TComponent* Root;
    TComponent* Holder; // the component whose property (or sub-object's property) waits
    TPersistent* Instance;
    const TPropInfo* Prop;
    String Name;
};
// Guards both gPendingFixups and gFindGlobal.
std::mutex gFixupLock;
std::vector<PendingFixup> gPendingFixups;
std::vector<TFindGlobalComponent> gFindGlobal;

// Resolves a dotted path one owner level at a time: "Frame1.Button1" finds Frame1 under Base, then
// Button1 under Frame1. A missing step gives nullptr.
TComponent* FindNested(TComponent* Base, const String& Path) {
    std::size_t start = 0;
    while (Base && start <= Path.size()) {
        std::size_t dot = Path.find(u'.', start);
        Base = Base->FindComponent(Path.substr(start, dot == String::npos ? String::npos : dot - start));
        if (dot == String::npos) return Base;
        start = dot + 1;
    }
    return nullptr;
}

// A reference as written: "Name" (in the root), "Root", "Frame1.Button1", "Form2.Edit1".
TComponent* ResolveReference(TComponent* Root, const String& Name) {
    // Search order: the root itself, then a path inside the root, then the first segment as the
    // root's own name or as a global component found through the registered procs.
    if (Root) {
        if (SameName(Root->Name(), Name)) return Root;
        if (TComponent* c = FindNested(Root, Name)) return c;
    }
    std::size_t dot = Name.find(u'.');
    String head = Name.substr(0, dot);
    TComponent* base = nullptr;
    if (Root && SameName(Root->Name(), head)) base = Root;
    else base = FindGlobalComponent(head);
    if (!base) return nullptr;
    return dot == String::npos ? base : FindNested(base, Name.substr(dot + 1));
}

// Components are named by Name, other objects by their name path; used only in error messages.
String InstanceName(TPersistent* Instance) {
    if (auto* c = dynamic_cast<TComponent*>(Instance)) return c->Name();
    return Instance ? Instance->GetNamePath() : String();
}

} // namespace

IMPLEMENT_CLASS(EFatalRead)

// ---------------------------------------------------------------------------------------------
// Global references

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard g(gFixupLock);
    // The procs are queried in registration order, and the first non-null answer wins.
    gFindGlobal.push_back(Proc);
}
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard g(gFixupLock);
    gFindGlobal.erase(std::remove(gFindGlobal.begin(), gFindGlobal.end(), Proc), gFindGlobal.end());
}
TComponent* FindGlobalComponent(const String& Name) {
    std::vector<TFindGlobalComponent> procs;
    {
        std::lock_guard g(gFixupLock);
        // The lock is released before the procs run, so a proc may register or unregister procs
        // without deadlocking.
        procs = gFindGlobal;
    }
    for (auto p : procs)
        if (TComponent* c = p(Name)) return c;
    return nullptr;
}

// A component going away takes its waiting references with it.
void RemoveFixupReferences(TComponent* Component) {
    std::lock_guard g(gFixupLock);
    // Drops every reference held by Component or read under it as root.
    gPendingFixups.erase(std::remove_if(gPendingFixups.begin(), gPendingFixups.end(),
                                        [&](const PendingFixup& f) { return f.Root == Component || f.Holder == Component; }),
                         gPendingFixups.end());
    // The flag is cleared only once no pending reference at all remains.
    if (gPendingFixups.empty()) qoz_detail::gHasPendingFixups = false;
}

// References to roots that did not exist yet are bound when a later root finishes loading.
static void GlobalFixupReferences() {
    std::vector<PendingFixup> work;
    {
        std::lock_guard g(gFixupLock);
        // The list is taken out whole so the lookups and setters below run without the lock.
        // Unresolved entries are appended back after any added meanwhile.
        work.swap(gPendingFixups);
    }
    std::vector<PendingFixup> keep;
    for (auto& f : work) {
        // No root here, so only global names such as "Form2.Edit1" can resolve.
        TComponent* target = ResolveReference(nullptr, f.Name);
        if (!target) {
            keep.push_back(std::move(f));
            continue;
        }
        try {
            SetObjectProp(f.Instance, f.Prop, target);
        } catch (const Exception&) {
            // the target has the wrong class: the reference stays unset, as a failed read would leave it
        }
    }
    std::lock_guard g(gFixupLock);
    gPendingFixups.insert(gPendingFixups.end(), keep.begin(), keep.end());
    qoz_detail::gHasPendingFixups = !gPendingFixups.empty();
}

// ---------------------------------------------------------------------------------------------
// TReader: buffered input

struct DepthGuard {
    // Counts nested components, values and collections. Going past MaxStreamNesting is malformed,
    // and the guard undoes its own increment before throwing.
    TReader& R;
    explicit DepthGuard(TReader& r) : R(r) {
        if (++R.FDepth > MaxStreamNesting) {
            --R.FDepth;
            Malformed(u"Invalid stream format: nesting too deep");
        }
    }
    ~DepthGuard() { --R.FDepth; }
};

// The buffer has at least 64 bytes. FStreamLeft counts only the bytes after the current position,
// so reading never asks the stream for more than existed at construction.
TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream), FBuffer(std::size_t(std::max(BufSize, 64))) {
    Int64 pos = Stream->Position();
    FStreamLeft = std::max<Int64>(0, Stream->Size() - pos);
}

TReader::~TReader() {
    if (FBufEnd > FBufPos) {
        try {
            // Seeks back over bytes that were buffered but not parsed, so the stream ends up just
            // after the data that was read; any seek error is swallowed.
            FStream->Seek(-Int64(FBufEnd - FBufPos), soCurrent);
        } catch (...) {
        }
    }
}

void TReader::Fill() {
    // Reads at most one buffer, or whatever is left. Nothing left, or a read of 0 bytes, makes the
    // stream malformed.
    Integer want = Integer(std::min<Int64>(Int64(FBuffer.size()), FStreamLeft));
    Integer n = want > 0 ? FStream->Read(FBuffer.data(), want) : 0;
    if (n <= 0) throw EFatalRead(u"Stream read error");
    FBufPos = 0;
    FBufEnd = n;
    FStreamLeft -= n;
}

// Bytes still unread: the rest of the buffer plus whatever the stream still holds.
Int64 TReader::BytesLeft() { return Int64(FBufEnd - FBufPos) + FStreamLeft; }

void TReader::CheckLength(Int64 Count) {
    // Length fields are checked before anything is allocated. A vaLString claiming 2^31 - 1 bytes
    // with 10 bytes left fails here without allocating the string.
    if (Count < 0 || Count > BytesLeft()) throw EFatalRead(u"Stream read error");
}

void TReader::Read(void* Buf, Integer Count) {
    CheckLength(Count);
    auto* out = static_cast<Byte*>(Buf);
    // Copies buffer by buffer, refilling whenever the buffer is used up; CheckLength has already
    // guaranteed enough data.
    while (Count > 0) {
        if (FBufPos == FBufEnd) Fill();
        Integer n = std::min(Count, FBufEnd - FBufPos);
        std::memcpy(out, FBuffer.data() + FBufPos, std::size_t(n));
        FBufPos += n;
        out += n;
        Count -= n;
    }
}

Byte TReader::ReadByte() {
    if (FBufPos == FBufEnd) Fill();
    return FBuffer[std::size_t(FBufPos++)];
}

TValueType TReader::ReadValue() {
    Byte b = ReadByte();
    if (b > vaMaxValueType) Malformed(u"Invalid stream format: unknown value type");
    return TValueType(b);
}

// Peeks at the next value type without consuming it, so a caller can choose a branch and still
// read the value in full.
TValueType TReader::NextValue() {
    if (FBufPos == FBufEnd) Fill();
    Byte b = FBuffer[std::size_t(FBufPos)];
    if (b > vaMaxValueType) Malformed(u"Invalid stream format: unknown value type");
    return TValueType(b);
}

// Only peeks for the vaNull terminator; the terminator itself stays in the stream.
bool TReader::EndOfList() {
    if (FBufPos == FBufEnd) Fill();
    return FBuffer[std::size_t(FBufPos)] == vaNull;
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() != Value) Malformed();
}

void TReader::ReadSignature() {
    char sig[4];
    Read(sig, 4);
    if (std::memcmp(sig, "TPF0", 4) != 0) Malformed();
}

void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
    Flags = TFilerFlags();
    AChildPos = 0;
    if (FBufPos == FBufEnd) Fill();
    // A first byte whose high nibble is F is a flags prefix. Any other byte is the length of the
    // class name and stays unread.
    Byte b = FBuffer[std::size_t(FBufPos)];
    if ((b & 0xF0) != 0xF0) return;
    ++FBufPos;
    // The low three bits carry the filer flags; ffChildPos is followed by the child's position as
    // an integer.
    Flags = TFilerFlags::FromBits(b & 0x07);
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
}

// ---------------------------------------------------------------------------------------------
// TReader: values

String TReader::ReadStr() {
    // A one-byte length limits names to 255 bytes, which buf always holds.
    Byte len = ReadByte();
    char buf[256];
    Read(buf, len);
    // names are ASCII in practice; UTF-8 keeps any other characters
    bool ascii = true;
    for (int i = 0; i < len; ++i) ascii &= Byte(buf[i]) < 0x80;
    // Pure ASCII is widened byte by byte; anything else is decoded as UTF-8, matching WriteStr.
    if (ascii) return String(buf, buf + len);
    return UTF8ToString(buf, len);
}

String TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    // The writer stores these four words as their own value types, so they come back in this
    // spelling.
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: InvalidValue();
    }
}

String TReader::ReadString() {
    TValueType t = ReadValue();
    switch (t) {
    case vaString: case vaLString: {
        // vaString has a one-byte length and vaLString a four-byte one; both hold single-byte text
        // converted through AnsiToString.
        Int64 len = t == vaString ? Int64(ReadByte()) : Int64(Integer(0));
        if (t == vaLString) {
            Integer n;
            Read(&n, 4);
            len = n;
        }
        CheckLength(len);
        AnsiString s(std::size_t(len), '\0');
        Read(s.data(), Integer(len));
        return AnsiToString(s);
    }
    case vaWString: {
        Integer n;
        Read(&n, 4);
        // n counts UTF-16 units, each stored as two little-endian bytes.
        CheckLength(Int64(n) * 2);
        String s(std::size_t(n), u'\0');
        std::vector<Byte> raw(std::size_t(n) * 2);
        Read(raw.data(), n * 2);
        for (Integer i = 0; i < n; ++i) s[std::size_t(i)] = Char(raw[2 * i] | (raw[2 * i + 1] << 8));
        return s;
    }
    case vaUTF8String: {
        Integer n;
        Read(&n, 4);
        CheckLength(n);
        std::string s(std::size_t(n), '\0');
        Read(s.data(), n);
        return UTF8Decode(s);
    }
    default: InvalidValue();
    }
}

// Smaller encodings are sign-extended: a vaInt8 byte of 0xFF gives -1.
Int64 TReader::ReadInt64() {
    switch (ReadValue()) {
    case vaInt8: return Int64(ShortInt(ReadByte()));
    case vaInt16: {
        SmallInt v;
        Read(&v, 2);
        return v;
    }
    case vaInt32: {
        Integer v;
        Read(&v, 4);
        return v;
    }
    case vaInt64: {
        Int64 v;
        Read(&v, 8);
        return v;
    }
    default: InvalidValue();
    }
}

Integer TReader::ReadInteger() {
    Int64 v = ReadInt64();
    // Values outside the 32-bit range are invalid rather than truncated.
    if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) InvalidValue();
    return Integer(v);
}

Extended TReader::ReadFloat() {
    // Integer encodings are accepted as floats, so vaInt8 3 gives 3.0. Peeking first lets
    // ReadInt64 consume its own type byte.
    switch (NextValue()) {
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: return Extended(ReadInt64());
    default: break;
    }
    switch (ReadValue()) {
    case vaExtended: {
        Byte b[10];
        Read(b, 10);
        return DecodeExtended(b);
    }
    case vaDouble: case vaDate: {
        double d;
        Read(&d, 8);
        return d;
    }
    case vaSingle: {
        float f;
        Read(&f, 4);
        return f;
    }
    case vaCurrency: {
        Int64 units;
        Read(&units, 8);
        // Currency is stored as scaled 64-bit units, divided here by Currency::Scale.
        return Extended(units) / Currency::Scale;
    }
    default: InvalidValue();
    }
}

Single TReader::ReadSingle() { return Single(ReadFloat()); }
Double TReader::ReadDouble() { return Double(ReadFloat()); }
TDateTime TReader::ReadDate() { return TDateTime(ReadFloat()); }

Currency TReader::ReadCurrency() {
    // A vaCurrency value keeps its exact units; any other number is converted through
    // CurrencyUnits.
    if (NextValue() == vaCurrency) {
        ReadValue();
        Int64 units;
        Read(&units, 8);
        return Currency::FromUnits(units);
    }
    return Currency::FromUnits(qoz_typinfo::CurrencyUnits(ReadFloat()));
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: InvalidValue();
    }
}

Char TReader::ReadChar() {
    // A character is stored either as an integer code from 0 to 0xFFFF or as a string one unit
    // long.
    switch (NextValue()) {
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: {
        Int64 v = ReadInt64();
        if (v < 0 || v > 0xFFFF) InvalidValue();
        return Char(v);
    }
    default: break;
    }
    String s = ReadString();
    if (s.size() != 1) InvalidValue();
    return s[0];
}

Int64 TReader::ReadSet(const TEnumInfo* EnumInfo) {
    CheckValue(vaSet);
    // all names first, so that an unknown one leaves the stream after the set
    std::vector<String> names;
    for (;;) {
        String n = ReadStr();
        if (n.empty()) break;
        // A name list that does not end is rejected as malformed instead of growing without limit.
        if (names.size() > 64) Malformed();
        names.push_back(std::move(n));
    }
    UInt64 bits = 0;
    for (auto& n : names) {
        int v = GetEnumValue(EnumInfo, n);
        // Every name must map to a value from 0 to 63. Names with values 0 and 1 give bits 0b11,
        // that is 3. A failure here is a plain read error, with the stream already past the set.
        if (v < 0 || v > 63) throw EReadError(u"Invalid property element: %s", {n});
        bits |= UInt64(1) << v;
    }
    return Int64(bits);
}

Variant TReader::ReadVariant() {
    switch (NextValue()) {
    case vaNil: ReadValue(); return Variant();
    case vaNull: ReadValue(); return Null();
    case vaFalse: case vaTrue: return Variant(ReadBoolean());
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: {
        Int64 v = ReadInt64();
        // Integers that fit 32 bits become Integer variants and larger ones Int64; extended values
        // are narrowed to Double below.
        if (v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max()) return Variant(Integer(v));
        return Variant(v);
    }
    case vaSingle: return Variant(Single(ReadFloat()));
    case vaExtended: case vaDouble: return Variant(Double(ReadFloat()));
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return Variant::FromDateTime(ReadFloat());
    case vaString: case vaLString: case vaWString: case vaUTF8String: return Variant(ReadString());
    default: InvalidValue();
    }
}

void TReader::ReadStrings(TStrings* Strings) {
    ReadListBegin();
    // The End guard pairs EndUpdate with BeginUpdate even when a line fails to read; the list is
    // cleared before the stream's lines are added.
    Strings->BeginUpdate();
    struct End {
        TStrings* s;
        ~End() { s->EndUpdate(); }
    } end{Strings};
    Strings->Clear();
    while (!EndOfList()) Strings->Add(ReadString());
    ReadListEnd();
}

TBytes TReader::ReadBinary() {
    Integer n;
    // The caller has already consumed the vaBinary type byte; a four-byte length and the bytes
    // follow.
    Read(&n, 4);
    CheckLength(n);
    TBytes b(static_cast<std::size_t>(n));
    if (n) Read(b.data(), n);
    return b;
}

void TReader::SkipSetBody() {
    // Same layout as ReadSet, names ending with an empty one, but the names are discarded.
    for (int count = 0;; ++count) {
        Byte len = ReadByte();
        if (len == 0) return;
        if (count > 64) Malformed();
        CheckLength(len);
        FBufPos += 0; // keep the buffer logic in one place
        char tmp[256];
        Read(tmp, len);
    }
}

void TReader::SkipValue() {
    // Consumes exactly one value of any type, stepping over payloads in the buffer without
    // allocating; lists and collections recurse under the depth guard.
    DepthGuard guard(*this);
    auto skip = [&](Int64 n) {
        CheckLength(n);
        while (n > 0) {
            if (FBufPos == FBufEnd) Fill();
            Integer k = Integer(std::min<Int64>(n, FBufEnd - FBufPos));
            FBufPos += k;
            n -= k;
        }
    };
    switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        return;
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32: case vaSingle: skip(4); return;
    case vaExtended: skip(10); return;
    case vaInt64: case vaDouble: case vaDate: case vaCurrency: skip(8); return;
    case vaString: case vaIdent: skip(ReadByte()); return;
    case vaBinary: case vaLString: case vaUTF8String: {
        Integer n;
        Read(&n, 4);
        skip(n);
        return;
    }
    case vaWString: {
        Integer n;
        Read(&n, 4);
        skip(Int64(n) * 2);
        return;
    }
    case vaSet: SkipSetBody(); return;
    case vaCollection:
        // Each collection item holds an optional integer order, then a list of name and value
        // pairs, as ReadCollection expects.
        while (!EndOfList()) {
            TValueType t = NextValue();
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) SkipValue();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    }
}

// Layout: optional header of prefix, class name and component name, then name and value pairs up
// to a terminator, then child components up to a terminator.
void TReader::SkipComponent(bool SkipHeader) {
    DepthGuard guard(*this);
    if (SkipHeader) {
        TFilerFlags flags;
        Integer pos;
        ReadPrefix(flags, pos);
        ReadStr();
        ReadStr();
    }
    while (!EndOfList()) {
        ReadStr();
        SkipValue();
    }
    ReadListEnd();
    while (!EndOfList()) SkipComponent(true);
    ReadListEnd();
}

// ---------------------------------------------------------------------------------------------
// TReader: components and properties

bool TReader::Error(const String& Message) {
    // True only when OnError marks the error handled; otherwise the caller turns it into a fatal
    // error.
    bool handled = false;
    if (OnError) OnError(this, Message, handled);
    return handled;
}

TMethod TReader::FindMethod(TComponent* Root, const String& MethodName) {
    // The root's published method is tried first, then OnFindMethod. A handler that clears error
    // without supplying a method yields an empty TMethod, and the event is left unset.
    TMethod m = Root ? Root->MethodAddress(MethodName) : TMethod();
    if (!m && OnFindMethod) {
        bool error = true;
        OnFindMethod(this, MethodName, m, error);
        if (!m && !error) return m;
    }
    if (!m) throw EReadError(u"Method %s not found", {MethodName});
    return m;
}

void TReader::DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc, bool) {
    // Acts only for the name ReadProperty is looking for. Clearing FPropName tells ReadProperty
    // that the name was claimed, so DefineProperties can offer every name it knows.
    if (!FPropName.empty() && ReadData && SameName(Name, FPropName)) {
        FPropName.clear();
        ReadData(this);
    }
}

void TReader::DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc, bool) {
    if (!FPropName.empty() && ReadData && SameName(Name, FPropName)) {
        FPropName.clear();
        CheckValue(vaBinary);
        TBytes data = ReadBinary();
        TMemoryStream ms;
        // The binary payload is copied into a memory stream rewound to 0 before ReadData sees it.
        if (!data.empty()) ms.WriteBuffer(data.data(), Integer(data.size()));
        ms.SetPosition(0);
        ReadData(&ms);
    }
}

TComponent* TReader::CreateComponent(const String& ClassName, const String& Name) {
    TClass cls = nullptr;
    // OnFindComponentClass may supply the class; otherwise the registered classes are searched by
    // name.
    if (OnFindComponentClass) OnFindComponentClass(this, ClassName, cls);
    if (!cls) cls = GetClass(ClassName);
    if (!cls) throw EReadError(u"Class %s not found", {ClassName});
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
        throw EReadError(u"Class %s is not a component class", {ClassName});
    TObject* obj = cls->Create(FOwner);
    auto* c = dynamic_cast<TComponent*>(obj);
    if (!c) {
        delete obj;
        throw EReadError(u"Class %s is not a component class", {ClassName});
    }
    // csLoading is set before SetName. If naming fails, the new component is destroyed so its
    // owner does not keep a half-made child.
    c->FComponentState.Include(csLoading);
    try {
        String n = Name;
        if (OnSetName) OnSetName(this, c, n);
        c->SetName(n);
    } catch (...) {
        c->BeforeDestruction();
        delete c;
        throw;
    }
    return c;
}

TComponent* TReader::ReadComponent(TComponent* Component) {
    DepthGuard guard(*this);
    TFilerFlags flags;
    Integer childPos;
    ReadPrefix(flags, childPos);
    String className = ReadStr();
    String name = ReadStr();
    TComponent* result = Component;
    if (!result) {
        try {
            // An inherited entry names a component that already exists, created by the ancestor's
            // read, in the current owner or under the lookup root.
            if (flags.Contains(ffInherited)) {
                if (FOwner) result = FOwner->FindComponent(name);
                if (!result && FLookupRoot) result = FindNested(FLookupRoot, name);
                if (!result) throw EReadError(u"Ancestor for '%s' not found", {name});
                result->FComponentState.Include(csLoading);
            } else {
                result = CreateComponent(className, name);
            }
        } catch (const EFatalRead&) {
            throw;
        } catch (const Exception& e) {
            // Errors other than fatal ones go to OnError. When handled, the rest of this component
            // is skipped, its header already read, and nullptr is returned.
            if (!Error(e.Message())) throw EFatalRead(e.Message());
            SkipComponent(false);
            return nullptr;
        }
    }
    result->FComponentState.Include(csReading);
    if (flags.Contains(ffInline)) result->SetInline(true);
    // Each component is listed once, so Loaded runs once per component after the whole root is
    // read.
    if (std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) FLoaded.push_back(result);
    result->ReadState(this);
    result->FComponentState.Exclude(csReading);
    // The stored child position is applied only when a parent is known.
    if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
    return result;
}

void TReader::ReadData(TComponent* Instance) { ReadDataInner(Instance); }

void TReader::ReadDataInner(TComponent* Instance) {
    while (!EndOfList()) ReadProperty(Instance);
    ReadListEnd();
    TComponent* oldParent = FParent;
    TComponent* oldOwner = FOwner;
    // Children are read with the parent and owner that Instance chooses; Restore puts the outer
    // values back on any exit, so siblings read later are not affected.
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    struct Restore {
        TReader& r;
        TComponent *parent, *owner;
        ~Restore() {
            r.FParent = parent;
            r.FOwner = owner;
        }
    } restore{*this, oldParent, oldOwner};
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
}

void TReader::ReadProperty(TPersistent* AInstance) {
    // A path such as "Font.Color" walks the Font object and then sets Color on it.
    String path = ReadStr();
    TPersistent* instance = AInstance;
    // Bytes left after the name, compared below to see whether any of the value was consumed.
    Int64 before = BytesLeft();
    try {
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = path.find(u'.', start);
            if (dot == String::npos) break;
            String part = path.substr(start, dot - start);
            PPropInfo p = GetPropInfo(instance, part);
            if (!p || p->Kind != tkClass) throw EReadError(u"Property %s does not exist", {part});
            auto* next = dynamic_cast<TPersistent*>(GetObjectProp(instance, p));
            if (!next) throw EReadError(u"Property %s does not exist", {part});
            instance = next;
            start = dot + 1;
        }
        String name = path.substr(start);
        if (PPropInfo p = GetPropInfo(instance, name)) {
            ReadPropValue(instance, p);
        } else if (auto* strings = dynamic_cast<TStrings*>(instance); strings && SameName(name, u"Strings")) {
            ReadStrings(strings);
        } else {
            // Unpublished names go to DefineProperties; a matching DefineProperty clears
            // FPropName, and a name left set means nothing claimed it.
            FPropName = name;
            instance->DefineProperties(this);
            if (!FPropName.empty()) {
                FPropName.clear();
                throw EReadError(u"Property %s does not exist", {name});
            }
        }
    } catch (const EFatalRead&) {
        // FPropName is cleared on every failing exit so a later DefineProperties call cannot match
        // a stale name.
        FPropName.clear();
        throw;
    } catch (const Exception& e) {
        FPropName.clear();
        // Example message: "Error reading Button1.Font.Size: Invalid property value".
        String msg = Format(u"Error reading %s.%s: %s", {InstanceName(AInstance), path, e.Message()});
        if (!Error(msg)) throw EFatalRead(msg);
        // When the error came before any of the value was read, the value is skipped so the next
        // property name comes next in the stream.
        if (BytesLeft() == before) SkipValue(); // the value was not reached
    }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* P) {
    // Read-only class properties are still allowed, because collections and sub-objects are filled
    // in place; a reference needs a setter.
    if (!P->Setter && P->Kind != tkClass) throw EReadError(u"Property %s is read-only", {P->Name});
    switch (P->Kind) {
    case tkInteger: {
        // An identifier maps to an integer through the type's IdentToInt function, for example a
        // colour name on a TColor property.
        if (NextValue() == vaIdent) {
            String ident = ReadIdent();
            Integer v;
            TIdentToInt f = FindIdentToInt(P->TypeName);
            if (!f || !f(ident, v)) InvalidValue();
            SetOrdProp(Instance, P, v);
        } else {
            Int64 v = ReadInt64();
            // 32-bit patterns written unsigned by other writers fold into the signed range
            if (P->MaxValue == std::numeric_limits<Integer>::max() && v > P->MaxValue && v <= 0xFFFFFFFFll)
                v = Integer(Cardinal(v));
            SetOrdProp(Instance, P, v);
        }
        return;
    }
    case tkChar: case tkWChar: SetOrdProp(Instance, P, ReadChar()); return;
    case tkEnumeration: {
        TValueType t = NextValue();
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
            Integer v = ReadInteger();
            // An ordinal is accepted only when the enum gives a name for it.
            if (P->EnumInfo->NameOf(v).empty()) InvalidValue();
            SetOrdProp(Instance, P, v);
            return;
        }
        String ident = ReadIdent();
        int v = GetEnumValue(P->EnumInfo, ident);
        if (P->EnumInfo->NameOf(v).empty()) InvalidValue();
        SetOrdProp(Instance, P, v);
        return;
    }
    case tkSet: SetOrdProp(Instance, P, ReadSet(P->EnumInfo)); return;
    case tkFloat:
        if (P->FloatType == ftCurr) {
            TPropValue v;
            // Currency properties go through SetFloatProp, so the exact units are scaled back to a
            // float first.
            v.Float = Extended(ReadCurrency().Value) / Currency::Scale;
            SetFloatProp(Instance, P, v.Float);
        } else {
            SetFloatProp(Instance, P, ReadFloat());
        }
        return;
    case tkUString: SetStrProp(Instance, P, ReadString()); return;
    case tkInt64: SetInt64Prop(Instance, P, ReadInt64()); return;
    case tkVariant: SetVariantProp(Instance, P, ReadVariant()); return;
    case tkMethod:
        // vaNil clears the handler; otherwise the identifier is looked up as a method of FRoot.
        if (NextValue() == vaNil) {
            ReadValue();
            SetMethodProp(Instance, P, TMethod());
        } else {
            String name = ReadIdent();
            SetMethodProp(Instance, P, FindMethod(FRoot, name));
        }
        return;
    case tkClass:
        switch (NextValue()) {
        case vaNil:
            ReadValue();
            SetObjectProp(Instance, P, nullptr);
            return;
        case vaCollection: {
            // The collection is filled in place, so the property must already hold a TCollection.
            auto* coll = dynamic_cast<TCollection*>(GetObjectProp(Instance, P));
            if (!coll) InvalidValue();
            ReadValue();
            ReadCollection(coll);
            return;
        }
        case vaIdent:
            if (!P->Setter) InvalidValue();
            // References wait in FFixups until the whole tree is read, so a component can refer to
            // one that appears later in the stream.
            FFixups.push_back({Instance, P, ReadIdent()});
            return;
        default: InvalidValue();
        }
    default: InvalidValue();
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    DepthGuard guard(*this);
    Collection->BeginUpdate();
    struct End {
        TCollection* c;
        ~End() { c->EndUpdate(); }
    } end{Collection};
    // Existing items are cleared only when the stream has at least one item, so an empty list
    // leaves the collection as it was.
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
        TValueType t = NextValue();
        // The order written before an item is read and dropped; items are added in stream order.
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger(); // the item's order, kept implicit
        TCollectionItem* item = Collection->Add();
        ReadListBegin();
        while (!EndOfList()) ReadProperty(item);
        ReadListEnd();
    }
    ReadListEnd();
}

void TReader::FixupReferences() {
    std::vector<Fixup> fixups;
    // Swapped out so the list is empty again even if resolving throws.
    fixups.swap(FFixups);
    for (auto& f : fixups) {
        TComponent* target = ResolveReference(FRoot, f.Name);
        if (!target) {
            // Holder is null when the property belongs to a sub-object that is not a component.
            TComponent* holder = dynamic_cast<TComponent*>(f.Instance);
            std::lock_guard g(gFixupLock);
            gPendingFixups.push_back({FRoot, holder, f.Instance, f.Prop, f.Name});
            qoz_detail::gHasPendingFixups = true;
            continue;
        }
        try {
            SetObjectProp(f.Instance, f.Prop, target);
        } catch (const Exception& e) {
            String msg = Format(u"Error reading %s.%s: %s", {InstanceName(f.Instance), f.Prop->Name, e.Message()});
            // A setter failure, such as a target of the wrong class, is offered to OnError like
            // any other property error.
            if (!Error(msg)) throw EFatalRead(msg);
        }
    }
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    // Order of a read: signature, root header, the root's properties and children, references,
    // then Loaded on every component read.
    ReadSignature();
    TFilerFlags flags;
    Integer pos;
    ReadPrefix(flags, pos);
    String className = ReadStr();
    String name = ReadStr();
    TComponent* result = Root;
    bool created = false;
    if (!result) {
        // A root created here has no owner; the caller owns the returned object, and on failure it
        // is deleted below.
        TClass cls = GetClass(className);
        if (!cls) throw EReadError(u"Class %s not found", {className});
        if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
            throw EReadError(u"Class %s is not a component class", {className});
        result = static_cast<TComponent*>(cls->Create(nullptr));
        created = true;
    }
    // Per-read state is reset so a previous read cannot leak components or references into this
    // one.
    FLoaded.clear();
    FFixups.clear();
    try {
        result->FComponentState.Include(csLoading);
        result->FComponentState.Include(csReading);
        if (!result->ComponentState().Contains(csDesigning) && !name.empty()) {
            // a second instance of a form under the same owner gets "Name_1", "Name_2", ...
            String unique = name;
            TComponent* owner = result->Owner();
            // Example: if the owner already holds a different "Form1", the names "Form1_1",
            // "Form1_2" and so on are tried; a root already named Form1 keeps its name.
            for (int i = 1; owner && owner->FindComponent(unique) && owner->FindComponent(unique) != result; ++i) {
                std::string suffix = "_" + std::to_string(i);
                unique = name + String(suffix.begin(), suffix.end());
            }
            result->SetName(unique);
        }
        // FRoot resolves references and methods, and FOwner owns the children created directly
        // under the root.
        FRoot = result;
        FLookupRoot = result;
        FOwner = result;
        FParent = nullptr;
        FLoaded.push_back(result);
        result->ReadState(this);
        result->FComponentState.Exclude(csReading);
        // References are set before any Loaded call, so Loaded sees them in place.
        FixupReferences();
        // every component once, after the whole tree and its references are in place
        std::vector<TComponent*> loaded;
        loaded.swap(FLoaded);
        for (TComponent* c : loaded) c->Loaded();
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        // Loading flags are cleared on every component read so far, and the root is deleted only
        // if it was created here.
        for (TComponent* c : FLoaded) {
            c->FComponentState.Exclude(csLoading);
            c->FComponentState.Exclude(csReading);
        }
        FLoaded.clear();
        FFixups.clear();
        if (created) {
            result->BeforeDestruction();
            delete result;
        }
        // whatever the bad data caused (an invalid name, a failing setter) is a read error
        try {
            // Exception types other than EReadError are rethrown as EReadError with the same
            // message; anything not derived from Exception propagates unchanged.
            std::rethrow_exception(error);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(e.Message());
        }
    }
    // A finished root may be the missing target of references left pending by earlier reads.
    GlobalFixupReferences();
    return result;
}

// ---------------------------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream) { FBuffer.reserve(std::size_t(std::max(BufSize, 64))); }

// Errors while flushing are swallowed here; call FlushBuffer directly to see them.
TWriter::~TWriter() {
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::Write(const void* Buf, Integer Count) {
    FBuffer.append(static_cast<const char*>(Buf), std::size_t(Count));
    // Output collects in memory and goes to the stream in pieces of at least 64 KiB, plus a final
    // flush.
    if (FBuffer.size() >= 65536) FlushBuffer();
}

void TWriter::FlushBuffer() {
    if (FBuffer.empty()) return;
    std::string pending;
    // Swapped out before writing, so FBuffer is empty afterwards even if WriteBuffer throws.
    pending.swap(FBuffer);
    FStream->WriteBuffer(pending.data(), Integer(pending.size()));
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
    // No flags means no prefix byte at all, which ReadPrefix detects by the high nibble.
    if (Flags.Empty()) return;
    WriteByte(Byte(0xF0 | Flags.Bits()));
    if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

void TWriter::WriteStr(const String& Value) {
    // The 255-byte limit applies to the UTF-8 form: 200 Cyrillic letters need 400 bytes and are
    // rejected.
    std::string s = UTF8Encode(Value);
    if (s.size() > 255) throw EWriteError(u"Name too long for a component stream: %s", {Value});
    WriteByte(Byte(s.size()));
    Write(s.data(), Integer(s.size()));
}

void TWriter::WriteIdent(const String& Ident) {
    // The four reserved words get value types of their own, so ReadIdent returns them in canonical
    // spelling.
    if (SameName(Ident, u"False")) WriteValue(vaFalse);
    else if (SameName(Ident, u"True")) WriteValue(vaTrue);
    else if (SameName(Ident, u"nil")) WriteValue(vaNil);
    else if (SameName(Ident, u"Null")) WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteString(const String& Value) {
    // ASCII text is written one byte per character, as vaString up to 255 characters and vaLString
    // beyond. "Hello" becomes vaString, 5, then the five bytes. Any other text is written as
    // UTF-16 vaWString.
    bool ascii = std::all_of(Value.begin(), Value.end(), [](Char c) { return c < 0x80; });
    if (ascii) {
        if (Value.size() <= 255) {
            WriteValue(vaString);
            WriteByte(Byte(Value.size()));
        } else {
            WriteValue(vaLString);
            Integer n = Integer(Value.size());
            Write(&n, 4);
        }
        std::string bytes(Value.begin(), Value.end());
        Write(bytes.data(), Integer(bytes.size()));
        return;
    }
    WriteValue(vaWString);
    Integer n = Integer(Value.size());
    Write(&n, 4);
    std::string raw(Value.size() * 2, '\0');
    for (std::size_t i = 0; i < Value.size(); ++i) {
        raw[2 * i] = char(Value[i] & 0xFF);
        raw[2 * i + 1] = char(Value[i] >> 8);
    }
    Write(raw.data(), Integer(raw.size()));
}

void TWriter::WriteUTF8Str(const String& Value) {
    std::string s = UTF8Encode(Value);
    WriteValue(vaUTF8String);
    Integer n = Integer(s.size());
    Write(&n, 4);
    Write(s.data(), n);
}

void TWriter::WriteInteger(Int64 Value) {
    // Picks the smallest encoding that holds the value: 100 is vaInt8, 200 is vaInt16, 70000 is
    // vaInt32, 2^40 is vaInt64.
    if (Value >= -128 && Value <= 127) {
        WriteValue(vaInt8);
        WriteByte(Byte(ShortInt(Value)));
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(vaInt16);
        SmallInt v = SmallInt(Value);
        Write(&v, 2);
    } else if (Value >= std::numeric_limits<Integer>::min() && Value <= std::numeric_limits<Integer>::max()) {
        WriteValue(vaInt32);
        Integer v = Integer(Value);
        Write(&v, 4);
    } else {
        WriteValue(vaInt64);
        Write(&Value, 8);
    }
}

void TWriter::WriteFloat(Extended Value) {
    // Plain floats are always written in the 10-byte extended form that EncodeExtended produces.
    WriteValue(vaExtended);
    Byte b[10];
    EncodeExtended(Value, b);
    Write(b, 10);
}
void TWriter::WriteSingle(Single Value) {
    WriteValue(vaSingle);
    Write(&Value, 4);
}
void TWriter::WriteDouble(Double Value) {
    WriteValue(vaDouble);
    Write(&Value, 8);
}
void TWriter::WriteCurrency(Currency Value) {
    WriteValue(vaCurrency);
    Write(&Value.Value, 8);
}
void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    Write(&Value, 8);
}

void TWriter::WriteSet(Int64 Bits, const TEnumInfo* EnumInfo) {
    WriteValue(vaSet);
    // Writes one name for each set bit, lowest first, then an empty name as terminator; a bit
    // without a name cannot be written.
    for (int i = 0; i < 64; ++i)
        if ((UInt64(Bits) >> i) & 1u) {
            String n = EnumInfo ? EnumInfo->NameOf(i) : String();
            if (n.empty()) throw EWriteError(u"Set element without a name");
            WriteStr(n);
        }
    WriteStr(String());
}

void TWriter::WriteVariant(const Variant& Value) {
    switch (Value.VType() & varTypeMask) {
    case varEmpty: WriteValue(vaNil); return;
    case varNull: WriteValue(vaNull); return;
    case varBoolean: WriteBoolean(Value.AsBoolean()); return;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    // Every integer variant type, unsigned ones included, goes through AsInt64 and the smallest
    // integer encoding.
    case varInt64: case varUInt64: WriteInteger(Value.AsInt64()); return;
    case varSingle: WriteSingle(Single(Value.AsDouble())); return;
    case varDouble: WriteFloat(Value.AsDouble()); return;
    case varCurrency: WriteCurrency(Value.AsCurrency()); return;
    case varDate: WriteDate(Value.AsDateTime()); return;
    case varString: case varUString: case varOleStr: WriteString(Value.AsString()); return;
    default: throw EWriteError(u"Variant of type %s cannot be streamed", {VarTypeAsText(Value.VType())});
    }
}

void TWriter::WriteBinary(const void* Data, Integer Count) {
    WriteValue(vaBinary);
    Write(&Count, 4);
    Write(Data, Count);
}

// FPropPath holds a prefix such as "Font." while a sub-object's properties are written.
void TWriter::WritePropName(const String& PropName) { WriteStr(FPropPath + PropName); }

void TWriter::DefineProperty(const String& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
    // Nothing is written unless the caller reports data to store.
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const String& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
    if (HasData && WriteData) {
        TMemoryStream ms;
        // The data is produced in a memory stream first, then written as the name, vaBinary, a
        // four-byte length and the bytes.
        WriteData(&ms);
        WritePropName(Name);
        WriteBinary(ms.Memory(), Integer(ms.Size()));
    }
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
    // A null ancestor writes everything that differs from the defaults; with an ancestor, only
    // what differs from it.
    FRootAncestor = AAncestor;
    FAncestor = AAncestor;
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
    FlushBuffer();
}

void TWriter::WriteComponent(TComponent* Component) {
    Component->FComponentState.Include(csWriting);
    struct Clear {
        TComponent* c;
        ~Clear() { c->FComponentState.Exclude(csWriting); }
    } clear{Component};
    Component->WriteState(this);
}

void TWriter::WriteChild(TComponent* Child) {
    TPersistent* oldAncestor = FAncestor;
    TComponent* match = nullptr;
    // A child's ancestor is the ancestor's child of the same name; without a match the child is
    // compared with defaults. FAncestor is restored on every exit.
    for (TComponent* a : FAncestorList)
        if (SameName(a->Name(), Child->Name())) {
            match = a;
            break;
        }
    FAncestor = match;
    try {
        WriteComponent(Child);
    } catch (...) {
        FAncestor = oldAncestor;
        throw;
    }
    FAncestor = oldAncestor;
}

void TWriter::WriteData(TComponent* Instance) {
    TFilerFlags flags;
    // Mirrors ReadComponent and ReadDataInner: prefix, class, name, properties, terminator,
    // children, terminator. The child position is never written.
    if (FAncestor) flags.Include(ffInherited);
    if (Instance->ComponentState().Contains(csInline)) flags.Include(ffInline);
    WritePrefix(flags, 0);
    WriteStr(Instance->ClassName());
    WriteStr(Instance->Name());
    WriteProperties(Instance);
    WriteListEnd();
    std::vector<TComponent*> oldList;
    oldList.swap(FAncestorList);
    // The ancestor's children are collected first so WriteChild can match by name; the outer list
    // is saved and restored for nested levels.
    if (auto* anc = dynamic_cast<TComponent*>(FAncestor))
        anc->GetChildren(TGetChildProc([this](TComponent* c) { FAncestorList.push_back(c); }), FRootAncestor);
    try {
        Instance->GetChildren(TGetChildProc([this](TComponent* c) { WriteChild(c); }), FRoot);
    } catch (...) {
        FAncestorList.swap(oldList);
        throw;
    }
    FAncestorList.swap(oldList);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
    for (const TPropInfo& p : GetPropList(Instance)) {
        // Read-only properties are skipped unless they hold objects, whose contents can still be
        // written in place.
        if (!p.IsWritable() && p.Kind != tkClass) continue;
        if (!IsStoredProp(Instance, &p)) continue;
        WriteProperty(Instance, &p);
    }
    // string lists keep their lines as "Strings" (the run-time library cannot know the filers)
    if (auto* strings = dynamic_cast<TStrings*>(Instance)) {
        auto* anc = dynamic_cast<TStrings*>(FAncestor);
        // With an ancestor list, the lines are written when they differ; without one, only when
        // there are any.
        if (anc ? !strings->Equals(anc) : strings->Count() > 0) {
            WritePropName(u"Strings");
            WriteListBegin();
            for (Integer i = 0; i < strings->Count(); ++i) WriteString(strings->Strings(i));
            WriteListEnd();
        }
    }
    Instance->DefineProperties(this);
}

String TWriter::ReferenceName(TComponent* Value) {
    // The root gets its own name. Anything else gets the names of its owners joined with dots up
    // to the root. An unnamed link gives an empty name, meaning no reference can be written. A
    // chain that never reaches the root gives the full path, as in "Form2.Edit1".
    if (Value == FLookupRoot || Value == FRoot) return Value->Name();
    String path = Value->Name();
    if (path.empty()) return String();
    for (TComponent* o = Value->Owner(); o; o = o->Owner()) {
        if (o == FLookupRoot || o == FRoot) return path;
        if (o->Name().empty()) return String();
        path = o->Name() + u"." + path;
    }
    return path; // another root: "Form2.Edit1"
}

bool TWriter::PropEqualsAncestor(TPersistent* Instance, const TPropInfo* P, TPersistent* Anc) {
    switch (P->Kind) {
    case tkFloat: return GetFloatProp(Instance, P) == GetFloatProp(Anc, P);
    case tkUString: return GetStrProp(Instance, P) == GetStrProp(Anc, P);
    case tkMethod: {
        TMethod a = GetMethodProp(Instance, P), b = GetMethodProp(Anc, P);
        // Method addresses differ between instance and ancestor, so handlers are compared by their
        // names in the two roots.
        String an = a && FLookupRoot ? FLookupRoot->MethodName(a) : String();
        String bn = b && FRootAncestor ? FRootAncestor->MethodName(b) : String();
        return bool(a) == bool(b) && SameName(an, bn);
    }
    // Value and type must both match, so Integer 1 and Double 1.0 count as different.
    case tkVariant: return VarSameValue(GetVariantProp(Instance, P), GetVariantProp(Anc, P)) &&
                           GetVariantProp(Instance, P).VType() == GetVariantProp(Anc, P).VType();
    case tkClass: return false; // decided per kind of object in WriteProperty
    default: return GetOrdProp(Instance, P) == GetOrdProp(Anc, P);
    }
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* P) {
    TPersistent* anc = FAncestor;
    // An ancestor whose class lacks the property's publisher is not used for the comparison.
    if (anc && !anc->InheritsFrom(P->Publisher)) anc = nullptr;
    if (P->Kind != tkClass) {
        if (anc ? PropEqualsAncestor(Instance, P, anc) : IsDefaultPropertyValue(Instance, P)) return;
    }
    switch (P->Kind) {
    case tkInteger: {
        Int64 v = GetOrdProp(Instance, P);
        String ident;
        WritePropName(P->Name);
        // Integers with an IntToIdent mapping, such as colours, are written as identifiers.
        if (TIntToIdent f = FindIntToIdent(P->TypeName); f && f(Integer(v), ident)) WriteIdent(ident);
        else WriteInteger(v);
        return;
    }
    case tkChar: case tkWChar:
        WritePropName(P->Name);
        WriteChar(Char(GetOrdProp(Instance, P)));
        return;
    case tkEnumeration: {
        Int64 v = GetOrdProp(Instance, P);
        WritePropName(P->Name);
        String n = P->EnumInfo->NameOf(int(v));
        // An enum value without a name is written as a plain integer.
        if (n.empty()) WriteInteger(v);
        else WriteIdent(n);
        return;
    }
    case tkSet:
        WritePropName(P->Name);
        WriteSet(GetOrdProp(Instance, P), P->EnumInfo);
        return;
    case tkFloat: {
        Extended v = GetFloatProp(Instance, P);
        WritePropName(P->Name);
        if (P->FloatType == ftCurr) WriteCurrency(Currency::FromUnits(qoz_typinfo::CurrencyUnits(v)));
        else if (P->FloatType == ftSingle) WriteSingle(Single(v));
        else if (SameName(P->TypeName, u"TDateTime") || SameName(P->TypeName, u"TDate") || SameName(P->TypeName, u"TTime"))
            WriteDate(TDateTime(v));
        else WriteFloat(v);
        return;
    }
    case tkUString:
        WritePropName(P->Name);
        WriteString(GetStrProp(Instance, P));
        return;
    case tkInt64:
        WritePropName(P->Name);
        WriteInteger(GetInt64Prop(Instance, P));
        return;
    case tkVariant:
        WritePropName(P->Name);
        WriteVariant(GetVariantProp(Instance, P));
        return;
    case tkMethod: {
        TMethod m = GetMethodProp(Instance, P);
        String name;
        if (m && FLookupRoot) name = FLookupRoot->MethodName(m);
        // The handler's name is looked for in the lookup root first, then in FRoot.
        if (name.empty() && m && FRoot) name = FRoot->MethodName(m);
        if (name.empty()) {
            if (!m && anc) { // cleared in the descendant
                WritePropName(P->Name);
                WriteValue(vaNil);
            }
            return; // a handler without a name cannot be streamed
        }
        WritePropName(P->Name);
        WriteIdent(name);
        return;
    }
    case tkClass: {
        TObject* value = GetObjectProp(Instance, P);
        TObject* ancValue = anc ? GetObjectProp(anc, P) : nullptr;
        auto* comp = dynamic_cast<TComponent*>(value);
        // A component marked csSubComponent is written inline like any other object; other
        // components are written as references by name.
        bool isReference = comp && !comp->ComponentStyle().Contains(csSubComponent);
        if (!value || isReference) {
            if (!P->IsWritable()) return;
            String name = comp ? ReferenceName(comp) : String();
            if (comp && name.empty()) return; // unnamed components cannot be referred to
            String ancName;
            if (auto* ac = dynamic_cast<TComponent*>(ancValue)) ancName = ac->Name();
            // Skipped when it matches the ancestor by name and both are set or both nil; without
            // an ancestor, only nil is skipped.
            if (anc ? SameName(name, ancName) && bool(value) == bool(ancValue) : !value) return;
            WritePropName(P->Name);
            if (value) WriteIdent(name);
            else WriteValue(vaNil);
            return;
        }
        if (auto* coll = dynamic_cast<TCollection*>(value)) {
            auto* ancColl = dynamic_cast<TCollection*>(ancValue);
            if (!ancColl && coll->Count() == 0) return;
            if (ancColl) {
                // equal collections are not written: compare their streamed forms
                TMemoryStream a, b;
                {
                    // Scoped so that both writers flush into a and b before the bytes are
                    // compared.
                    TWriter wa(&a), wb(&b);
                    wa.FLookupRoot = wb.FLookupRoot = FLookupRoot;
                    wa.WriteCollection(coll);
                    wb.WriteCollection(ancColl);
                }
                if (a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), std::size_t(a.Size())) == 0) return;
            }
            WritePropName(P->Name);
            WriteCollection(coll);
            return;
        }
        if (auto* sub = dynamic_cast<TPersistent*>(value)) {
            String oldPath = FPropPath;
            TPersistent* oldAnc = FAncestor;
            // Sub-object properties are written with a path such as "Font.Size", compared against
            // the ancestor's own sub-object.
            FPropPath += P->Name + u".";
            FAncestor = dynamic_cast<TPersistent*>(ancValue);
            try {
                WriteProperties(sub);
            } catch (...) {
                FPropPath = oldPath;
                FAncestor = oldAnc;
                throw;
            }
            FPropPath = oldPath;
            FAncestor = oldAnc;
        }
        return;
    }
    default: return;
    }
}

void TWriter::WriteCollection(TCollection* Value) {
    WriteValue(vaCollection);
    String oldPath = FPropPath;
    TPersistent* oldAnc = FAncestor;
    // Items are written with no path and no ancestor, each as its own list; no item order is
    // written.
    FPropPath.clear();
    FAncestor = nullptr;
    try {
        for (int i = 0; i < Value->Count(); ++i) {
            WriteListBegin();
            WriteProperties(Value->Items(i));
            WriteListEnd();
        }
    } catch (...) {
        FPropPath = oldPath;
        FAncestor = oldAnc;
        throw;
    }
    FPropPath = oldPath;
    FAncestor = oldAnc;
    WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
// TComponent's streaming

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }
void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// Non-visual components keep their place on a designer's surface as Left and Top.
void TComponent::DefineProperties(TFiler* Filer) {
    // FDesignInfo holds Left in its low word and Top in its high word: Left 100 and Top 50 give 50
    // * 65536 + 100 = 3276900. Each half is written only when it differs from the ancestor's, or
    // from 0 without one; the SmallInt casts let -10 survive as 0xFFF6.
    auto* anc = dynamic_cast<TComponent*>(Filer->Ancestor());
    Integer ancInfo = anc ? anc->FDesignInfo : 0;
    Filer->DefineProperty(
        u"Left", TReaderProc([this](TReader* r) { FDesignInfo = Integer((Cardinal(FDesignInfo) & 0xFFFF0000u) | Word(r->ReadInteger())); }),
        TWriterProc([this](TWriter* w) { w->WriteInteger(SmallInt(LoWord(Cardinal(FDesignInfo)))); }),
        LoWord(Cardinal(FDesignInfo)) != LoWord(Cardinal(ancInfo)));
    Filer->DefineProperty(
        u"Top", TReaderProc([this](TReader* r) { FDesignInfo = Integer((Cardinal(FDesignInfo) & 0xFFFFu) | (Cardinal(Word(r->ReadInteger())) << 16)); }),
        TWriterProc([this](TWriter* w) { w->WriteInteger(SmallInt(HiWord(Cardinal(FDesignInfo)))); }),
        HiWord(Cardinal(FDesignInfo)) != HiWord(Cardinal(ancInfo)));
}

// ---------------------------------------------------------------------------------------------
// Stream helpers

bool IsBinaryComponentStream(TStream* Stream) {
    // Peeks at four bytes and restores the position whatever they hold.
    Int64 pos = Stream->Position();
    char sig[4] = {};
    Integer n = Stream->Read(sig, 4);
    Stream->SetPosition(pos);
    return n == 4 && std::memcmp(sig, "TPF0", 4) == 0;
}

TComponent* ReadComponent(TStream* Stream, TComponent* Instance) {
    // Text form is converted to binary first, then read like a binary stream.
    if (!IsBinaryComponentStream(Stream)) {
        TMemoryStream binary;
        ObjectTextToBinary(Stream, &binary);
        binary.SetPosition(0);
        TReader reader(&binary);
        return reader.ReadRootComponent(Instance);
    }
    TReader reader(Stream);
    return reader.ReadRootComponent(Instance);
}

void WriteComponent(TStream* Stream, TComponent* Instance) { WriteDescendent(Stream, Instance, nullptr); }

void WriteDescendent(TStream* Stream, TComponent* Instance, TComponent* Ancestor) {
    TWriter writer(Stream);
    writer.WriteDescendent(Instance, Ancestor);
    // WriteDescendent has already flushed, so this second flush finds nothing left to write.
    writer.FlushBuffer();
}

String ComponentToText(TComponent* Instance) {
    TMemoryStream binary, text;
    WriteComponent(&binary, Instance);
    binary.SetPosition(0);
    ObjectBinaryToText(&binary, &text);
    // The text form is produced as UTF-8 bytes and decoded into a String.
    return UTF8ToString(static_cast<const char*>(text.Memory()), std::size_t(text.Size()));
}

TComponent* TextToComponent(const String& Text, TComponent* Instance) {
    std::string bytes = UTF8Encode(Text);
    TMemoryStream text, binary;
    if (!bytes.empty()) text.WriteBuffer(bytes.data(), Integer(bytes.size()));
    text.SetPosition(0);
    ObjectTextToBinary(&text, &binary);
    binary.SetPosition(0);
    TReader reader(&binary);
    return reader.ReadRootComponent(Instance);
}

bool ReadComponentRes(const String& ResName, TComponent* Instance) {
    // Returns false without reading when no RCDATA resource of that name exists; read errors
    // propagate.
    if (!FindResource(HInstance, ResName.c_str(), RT_RCDATA)) return false;
    TResourceStream stream(HInstance, ResName, RT_RCDATA);
    ReadComponent(&stream, Instance);
    return true;
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
    // ancestors first, so that a descendant's "inherited" blocks find their components
    std::vector<TClass> chain;
    // Collects the class chain from the instance's class upward, stopping before TComponent or
    // RootAncestor. For TForm2 derived from TForm1 with RootAncestor TForm, the chain is TForm2,
    // TForm1.
    for (TClass c = Instance->ClassType(); c && c != TComponent::StaticClass() && c != RootAncestor; c = c->ClassParent())
        chain.push_back(c);
    bool any = false;
    // The read comes before the "|| any", so every resource in the chain is read, base-most first,
    // even after one has been found.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) any = ReadComponentRes((*it)->ClassName(), Instance) || any;
    return any;
}
