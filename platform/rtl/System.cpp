/*
 * Converts strings between UTF-16, UTF-8 and the Windows-1252 byte code page, and implements class
 * references and a process-wide class registry. The UTF helpers work one code point at a time: the
 * plain public forms pass strict=false, so malformed input becomes U+FFFD, while the Try forms
 * pass strict=true and stop at the first fault. InheritsFrom walks the lazily resolved parent
 * chain, and Create builds through the class's factory before calling AfterConstruction. The
 * registry maps ASCII-uppercased class names to class references under one mutex.
 */
#include "rtl/System.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// UTF-8 <-> UTF-16

namespace {

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1 when malformed, and the
// number of bytes consumed (at least 1) in len.
long DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t i, std::size_t& len) {
    unsigned char c = s[i];
    len = 1;
    if (c < 0x80) return c;
    int extra;
    long cp, min;
    // Example: E2 82 AC gives extra=2 and cp=2, then (2<<6)|0x02=0x82, then (0x82<<6)|0x2C=0x20AC.
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF fall through to -1.
    if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07, min = 0x10000;
    else return -1;
    for (int k = 1; k <= extra; ++k) {
        // On a short or broken sequence, len=k, so the caller resumes at the offending byte, which
        // may begin a valid sequence of its own.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
            len = k;
            return -1;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    len = extra + 1;
    // min rejects overlong forms (E0 80 80 decodes to 0, below 0x800). F4 90 80 80 gives 0x110000
    // and is also rejected. len stays extra+1, so the whole bad sequence yields one U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

bool Utf8ToUtf16(const char* p, std::size_t n, String& out, bool strict) {
    out.clear();
    // Each byte yields at most one UTF-16 unit, so n units is an upper bound.
    out.reserve(n);
    auto s = reinterpret_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n;) {
        if (s[i] < 0x80) { // fast path for ASCII runs
            out.push_back(Char(s[i++]));
            continue;
        }
        std::size_t len;
        long cp = DecodeUtf8(s, n, i, len);
        i += len;
        if (cp < 0) {
            if (strict) return false;
            out.push_back(0xFFFD);
        } else if (cp >= 0x10000) {
            // Example: U+1F600 leaves 0xF600, giving the high unit 0xD800+0x3D=0xD83D and the low
            // unit 0xDC00+0x200=0xDE00.
            cp -= 0x10000;
            out.push_back(Char(0xD800 + (cp >> 10)));
            out.push_back(Char(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(Char(cp));
        }
    }
    return true;
}

void PutUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool Utf16ToUtf8(const String& s, std::string& out, bool strict) {
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned long c = s[i];
        // A pair joins only when a high surrogate is directly followed by a low one. A low one
        // first, or a high one at the end, counts as lone.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return false;
            c = 0xFFFD; // a lone surrogate
        }
        PutUtf8(out, c);
    }
    return true;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr Char kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

UTF8String UTF8Encode(const String& S) {
    std::string out;
    // The result is ignored because the non-strict form never returns false.
    Utf16ToUtf8(S, out, false);
    return out;
}
bool TryUTF8Encode(const String& S, UTF8String& Dest) { return Utf16ToUtf8(S, Dest, true); }
String UTF8Decode(const UTF8String& S) {
    String out;
    Utf8ToUtf16(S.data(), S.size(), out, false);
    return out;
}
String UTF8ToString(const char* S, std::size_t Len) {
    String out;
    Utf8ToUtf16(S, Len, out, false);
    return out;
}
bool TryUTF8Decode(const UTF8String& S, String& Dest) { return Utf8ToUtf16(S.data(), S.size(), Dest, true); }

Char AnsiCharToChar(AnsiChar C) {
    auto b = Byte(C);
    if (b >= 0x80 && b <= 0x9F) {
        Char w = kCp1252High[b - 0x80];
        return w ? w : Char(b); // unassigned bytes map to the C1 controls, as the platform does
    }
    return Char(b);
}

String AnsiToString(const AnsiString& S) {
    String out;
    out.resize(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) out[i] = AnsiCharToChar(S[i]);
    return out;
}

AnsiString StringToAnsi(const String& S) {
    AnsiString out;
    out.reserve(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) {
        Char c = S[i];
        // Code points 0xA0..0xFF share their byte value in Windows-1252. 0x80..0x9F are left to
        // the table, because those bytes mean other characters there.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(char(c));
            continue;
        }
        char mapped = '?';
        // The table's zero entries never match, since c is at least 0x80 here.
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == c) {
                mapped = char(0x80 + k);
                break;
            }
        if (mapped == '?' && c >= 0x80 && c <= 0x9F) mapped = char(c); // C1 controls round-trip
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF)
            ++i; // one '?' for a whole surrogate pair
        out.push_back(mapped);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Classes

static constinit const TClassInfo TObject_ClassInfo_{u"TObject", nullptr, qoz_detail::FactoryFor<TObject>(),
                                                     nullptr};
TClass TObject::StaticClass() noexcept { return &TObject_ClassInfo_; }

bool TClassInfo::InheritsFrom(TClass AClass) const noexcept {
    // The walk starts at this class, so a class inherits from itself. A null AClass is never
    // matched, so the result is false.
    for (TClass c = this; c; c = c->ClassParent())
        if (c == AClass) return true;
    return false;
}

TObject* TClassInfo::Create(TObject* AOwner) const {
    if (!FFactory) throw EAbstractError(u"Abstract Error: cannot create an instance of " + ClassName());
    TObject* obj = FFactory(AOwner);
    // This runs after the factory's constructor has finished, so overrides in the most derived
    // class take effect.
    obj->AfterConstruction();
    return obj;
}

namespace {
String AsciiUpper(const String& s) {
    String r = s;
    for (auto& c : r)
        if (c >= u'a' && c <= u'z') c = Char(c - 32);
    return r;
}
struct ClassRegistry {
    std::mutex lock;
    std::unordered_map<String, TClass> byName;
};
ClassRegistry& Registry() {
    // The function-local static is constructed on first use, so registrations made during other
    // static initialisation find it ready.
    static ClassRegistry r;
    return r;
}
} // namespace

void RegisterClass(TClass AClass) {
    auto& r = Registry();
    std::lock_guard g(r.lock);
    // A class whose name matches an earlier one, ignoring ASCII case, replaces that entry.
    r.byName[AsciiUpper(AClass->ClassName())] = AClass;
}
void RegisterClasses(std::initializer_list<TClass> Classes) {
    for (TClass c : Classes) RegisterClass(c);
}
void UnRegisterClass(TClass AClass) {
    auto& r = Registry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(AsciiUpper(AClass->ClassName()));
    // The entry is erased only if it still refers to this class, so unregistering a replaced class
    // leaves its replacement in place.
    if (it != r.byName.end() && it->second == AClass) r.byName.erase(it);
}
TClass GetClass(const String& AClassName) {
    auto& r = Registry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(AsciiUpper(AClassName));
    return it == r.byName.end() ? nullptr : it->second;
}
TClass FindClass(const String& AClassName) {
    if (TClass c = GetClass(AClassName)) return c;
    // The name is formatted into the message through the %s placeholder.
    throw EClassNotFound(u"Class %s not found", {AClassName});
}

void RaiseInvalidCast() { throw EInvalidCast(u"Invalid class typecast"); }
