/*
 * Implements the generic list operations of TStrings and the vector-backed TStringList. TStrings
 * builds every operation (Add, Move, Exchange, name/value access, text and delimited parsing,
 * loading and saving through streams with encoding detection) from a few virtual primitives: Get,
 * GetObject, Put, PutObject, Insert, Delete and GetCount. TStringList supplies those over FList, a
 * vector of string/object pairs, and adds sorting, binary search, a duplicates policy and optional
 * ownership of the attached objects. BeginUpdate and EndUpdate keep a nesting count. TStringList
 * fires OnChanging/OnChange per edit only while that count is zero, and once at the outer begin
 * and end of a batch.
 */
#include "rtl/StringList.h"

#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <numeric>

IMPLEMENT_CLASS(TStrings)
IMPLEMENT_CLASS(TStringList)

namespace {
const char16_t* const kIndexError = u"List index out of bounds (%d)";
const char16_t* const kSortedError = u"Operation not allowed on sorted list";
const char16_t* const kDuplicateError = u"String list does not allow duplicates";

bool IsBlank(Char c) { return c >= 1 && c <= u' '; }
} // namespace

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const char16_t* Msg, Integer Data) { throw EStringListError(Msg, {Data}); }
void TStrings::Error(const char16_t* Msg) { throw EStringListError(String(Msg)); }

// Works for any descendant by deleting and reinserting. The surrounding update makes the three
// steps report as one change.
void TStrings::Put(Integer Index, const String& S) {
    TObject* obj = GetObject(Index);
    BeginUpdate();
    try {
        // Keep the object: Delete must not see (and free) it.
        PutObject(Index, nullptr);
        Delete(Index);
        InsertObject(Index, S, obj);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

Integer TStrings::Add(const String& S) {
    Integer n = GetCount();
    Insert(n, S);
    return n;
}

// Stores the object at the index Add returned, which is the end for the base Add.
Integer TStrings::AddObject(const String& S, TObject* AObject) {
    Integer n = Add(S);
    PutObject(n, AObject);
    return n;
}

// With separator '=', Name "a" and Value "1" give the line "a=1".
Integer TStrings::AddPair(const String& Name, const String& Value) {
    return Add(Name + FNameValueSeparator + Value);
}

// Object pointers are added as they stand, so both lists then refer to the same objects.
void TStrings::AddStrings(TStrings* Strings) {
    if (!Strings) return;
    BeginUpdate();
    try {
        // The count is read once, so adding a list to itself appends each original line once
        // instead of looping forever.
        for (Integer i = 0, n = Strings->Count(); i < n; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
    BeginUpdate();
    try {
        String s = Get(Index1);
        TObject* o = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, s);
        PutObject(Index2, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The object is detached before Delete so an owning list does not free it, then it is reattached
// at NewIndex.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    BeginUpdate();
    try {
        String s = Get(CurIndex);
        TObject* o = GetObject(CurIndex);
        PutObject(CurIndex, nullptr);
        Delete(CurIndex);
        InsertObject(NewIndex, s, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

// This is a linear scan that returns the first line equal under CompareStrings (case-insensitive
// here), or -1.
Integer TStrings::IndexOf(const String& S) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

// The name is the text before the first separator: "a=b=c" gives "a". A line with no separator has
// no name, not the whole line.
String TStrings::ExtractName(const String& S) const {
    auto p = S.find(FNameValueSeparator);
    return p == String::npos ? String() : S.substr(0, p);
}

// Lines without a separator never match, even when the whole line equals Name.
Integer TStrings::IndexOfName(const String& Name) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
        String s = Get(i);
        auto p = s.find(FNameValueSeparator);
        if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

// Compares lines exactly and case-sensitively, whatever CompareStrings does; attached objects are
// ignored.
bool TStrings::Equals(TStrings* Strings) const {
    if (!Strings) return false;
    Integer n = GetCount();
    if (n != Strings->GetCount()) return false;
    for (Integer i = 0; i < n; ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

void TStrings::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStrings*>(Source)) {
        // Returning early on self-assignment matters because Clear would otherwise empty the
        // source before copying.
        if (src == this) return;
        BeginUpdate();
        try {
            Clear();
            FDefaultEncoding = src->FDefaultEncoding;
            FEncoding = src->FEncoding;
            FLineBreak = src->FLineBreak;
            FDelimiter = src->FDelimiter;
            FQuoteChar = src->FQuoteChar;
            FNameValueSeparator = src->FNameValueSeparator;
            FStrictDelimiter = src->FStrictDelimiter;
            FTrailingLineBreak = src->FTrailingLineBreak;
            FWriteBOM = src->FWriteBOM;
            AddStrings(src);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    inherited::Assign(Source);
}

void TStrings::BeginUpdate() {
    // SetUpdateState(true) runs only on the 0-to-1 step, so nested batches notify once.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0) return; // unbalanced: ignore rather than underflow
    if (--FUpdateCount == 0) SetUpdateState(false);
}

String TStrings::Names(Integer Index) const { return ExtractName(Get(Index)); }

// Returns an empty string both for a missing name and for an empty value.
String TStrings::Values(const String& Name) const {
    Integer i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : String();
}

// An empty Value removes the pair; otherwise the first matching line is replaced or a new one is
// appended.
void TStrings::SetValues(const String& Name, const String& Value) {
    Integer i = IndexOfName(Name);
    if (!Value.empty()) {
        if (i < 0) Add(Name + FNameValueSeparator + Value);
        else Put(i, Name + FNameValueSeparator + Value);
    } else if (i >= 0) {
        Delete(i);
    }
}

// Everything after the first separator is the value: "a=b=c" gives "b=c".
String TStrings::ValueFromIndex(Integer Index) const {
    String s = Get(Index);
    auto p = s.find(FNameValueSeparator);
    return p == String::npos ? String() : s.substr(p + 1);
}

// A negative Index appends an empty line, whose name is empty. So with '=', Index -1 and Value "x"
// leave the line "=x".
void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
    if (!Value.empty()) {
        if (Index < 0) Index = Add(String());
        Put(Index, Names(Index) + FNameValueSeparator + Value);
    } else if (Index >= 0) {
        Delete(Index);
    }
}

// FTrailingLineBreak puts the break after every line, so "a","b" give "a"+LB+"b"+LB; otherwise it
// goes only between lines. An empty list gives "".
String TStrings::Text() const {
    String r;
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
        if (i > 0 && !FTrailingLineBreak) r += FLineBreak;
        r += Get(i);
        if (FTrailingLineBreak) r += FLineBreak;
    }
    return r;
}

// CR, LF and CRLF each end one line. "a\r\n\nb" gives "a","","b", while "a\n" gives only "a",
// because a final break adds no empty line.
void TStrings::SetText(const String& Value) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0, n = Value.size();
        while (i < n) {
            std::size_t start = i;
            while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
            Add(Value.substr(start, i - start));
            if (i < n && Value[i] == u'\r') {
                ++i;
                if (i < n && Value[i] == u'\n') ++i;
            } else if (i < n) {
                ++i;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TStrings::DelimitedTextWith(Char Delim, Char Quote, bool Strict) const {
    Integer n = GetCount();
    // One empty item becomes two quote characters, so it stays distinct from an empty list, which
    // gives "".
    if (n == 1 && Get(0).empty()) return String(2, Quote);
    String r;
    for (Integer i = 0; i < n; ++i) {
        String s = Get(i);
        bool quote = false;
        for (Char c : s)
            if (c == 0 || c == Quote || c == Delim || (!Strict && IsBlank(c))) {
                quote = true;
                break;
            }
        if (quote) s = AnsiQuotedStr(s, Quote);
        if (i) r += Delim;
        r += s;
    }
    return r;
}

// In non-strict mode leading blanks are skipped and unquoted items also end at any character up to
// space. With ',' this turns "a b,c" into "a","b","c"; strict mode gives "a b","c". A Quote of 0
// turns quoting off.
void TStrings::SetDelimitedTextWith(const String& Value, Char Delim, Char Quote, bool Strict) {
    BeginUpdate();
    try {
        Clear();
        const Char* p = Value.c_str();
        if (!Strict)
            while (IsBlank(*p)) ++p;
        while (*p) {
            String s;
            if (*p == Quote && Quote != 0) {
                s = AnsiExtractQuotedStr(p, Quote);
            } else {
                const Char* start = p;
                while (*p && (Strict || *p > u' ') && *p != Delim) ++p;
                s.assign(start, std::size_t(p - start));
            }
            Add(s);
            if (!Strict)
                while (IsBlank(*p)) ++p;
            if (*p == Delim) {
                if (p[1] == 0) Add(String()); // a trailing delimiter ends with an empty item
                // Steps over exactly one delimiter, plus the blanks after it in non-strict mode.
                do
                    ++p;
                while (!Strict && IsBlank(*p));
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TStrings::DelimitedText() const { return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
    SetDelimitedTextWith(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::CommaText() const { return DelimitedTextWith(u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { SetDelimitedTextWith(Value, u',', u'"', false); }

const TEncoding* TStrings::DefaultEncoding() const {
    return FDefaultEncoding ? FDefaultEncoding : TEncoding::Default();
}

void TStrings::LoadFromStream(TStream* Stream, const TEncoding* AEncoding) {
    // Reads only from the current position to the end; a position past the end is treated as
    // nothing left.
    Int64 size = Stream->Size() - Stream->Position();
    TBytes buf(std::size_t(std::max<Int64>(size, 0)));
    if (!buf.empty()) Stream->ReadBuffer(buf.data(), Integer(buf.size()));
    Integer skip = 0;
    if (AEncoding) {
        // A mark of the requested encoding is not text.
        TBytes pre = AEncoding->GetPreamble();
        if (!pre.empty() && buf.size() >= pre.size() && std::equal(pre.begin(), pre.end(), buf.begin()))
            skip = Integer(pre.size());
    } else {
        const TEncoding* found = nullptr;
        skip = TEncoding::GetBufferEncoding(buf.data(), buf.size(), found);
        // With no mark found, DefaultEncoding is used so a list-specific FDefaultEncoding wins
        // over the global default.
        AEncoding = skip ? found : DefaultEncoding();
    }
    String text = AEncoding->GetString(buf.data() + skip, buf.size() - std::size_t(skip));
    // Recorded so SaveToStream writes back in the encoding that was loaded.
    FEncoding = AEncoding;
    SetText(text);
}

void TStrings::SaveToStream(TStream* Stream, const TEncoding* AEncoding) const {
    // The encoding comes from the argument, else the last loaded encoding, else the default.
    if (!AEncoding) AEncoding = FEncoding ? FEncoding : DefaultEncoding();
    if (FWriteBOM) {
        TBytes pre = AEncoding->GetPreamble();
        if (!pre.empty()) Stream->WriteBuffer(pre);
    }
    TBytes bytes = AEncoding->GetBytes(Text());
    if (!bytes.empty()) Stream->WriteBuffer(bytes);
}

void TStrings::LoadFromFile(const String& FileName, const TEncoding* AEncoding) {
    // Takes a shared lock, so opening fails while another TFileStream holds the file exclusively.
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f, AEncoding);
}

void TStrings::SaveToFile(const String& FileName, const TEncoding* AEncoding) const {
    // fmCreate creates or truncates the file before the text is written.
    TFileStream f(FileName, fmCreate);
    SaveToStream(&f, AEncoding);
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
    // Handlers are detached first, so nothing done during destruction calls back into them.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (auto& item : FList) delete std::exchange(item.FObject, nullptr);
}

// Valid indices are 0 to Count-1; anything else raises EStringListError carrying the index.
void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(kIndexError, Index);
}

String TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[std::size_t(Index)].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FList[std::size_t(Index)].FObject;
}

// Suppressed inside BeginUpdate/EndUpdate; SetUpdateState reports the batch instead.
void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
    // Runs while the update count is already 1 (or back at 0), so call the events directly.
    if (Updating) {
        if (OnChanging) OnChanging(this);
    } else {
        // EndUpdate has already brought the count to zero here, so Changed does fire.
        Changed();
    }
}

void TStringList::Put(Integer Index, const String& S) {
    // Replacing a string in a sorted list could break the order that Find relies on.
    if (FSorted) Error(kSortedError);
    CheckIndex(Index);
    Changing();
    FList[std::size_t(Index)].FString = S;
    Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[std::size_t(Index)].FObject = AObject;
    Changed();
}

// Does no range check; Insert validates Index and AddObject computes it.
void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Insert(Integer Index, const String& S) {
    if (FSorted) Error(kSortedError);
    // Index equal to Count is allowed and appends.
    if (Index < 0 || Index > GetCount()) Error(kIndexError, Index);
    InsertItem(Index, S, nullptr);
}

// In a sorted list Find returns the insertion point or the match. dupIgnore returns the existing
// index without storing AObject, and dupError raises. Example: with dupAccept, adding "b" to
// a,b,b,c finds index 1 and then skips to 3.
Integer TStringList::AddObject(const String& S, TObject* AObject) {
    Integer index;
    if (!FSorted) {
        index = GetCount();
    } else if (Find(S, index)) {
        switch (FDuplicates) {
        case dupIgnore: return index;
        case dupError: Error(kDuplicateError);
        case dupAccept: break;
        }
        // Accepted duplicates go after the equal ones, keeping insertion order among them.
        while (index < GetCount() && CompareStrings(FList[std::size_t(index)].FString, S) == 0) ++index;
    }
    InsertItem(index, S, AObject);
    return index;
}

// The item is removed before its owned object is freed, so the list is consistent while that
// destructor runs.
void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    TObject* obj = FList[std::size_t(Index)].FObject;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects) delete obj;
    Changed();
}

// An empty list returns without notifying. Swapping first leaves FList empty while owned objects
// are destroyed.
void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> old;
    old.swap(FList);
    if (FOwnsObjects)
        for (auto& item : old) delete item.FObject;
    Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
    // Shrinking below Count raises. Shrinking copies into a vector reserved at NewCapacity, and an
    // equal capacity is left alone.
    if (NewCapacity < GetCount()) Error(u"List capacity out of bounds (%d)", NewCapacity);
    if (std::size_t(NewCapacity) > FList.capacity()) FList.reserve(std::size_t(NewCapacity));
    else if (std::size_t(NewCapacity) < FList.capacity()) {
        std::vector<TStringItem> v;
        v.reserve(std::size_t(NewCapacity));
        for (auto& item : FList) v.push_back(std::move(item));
        FList.swap(v);
    }
}

// Whole items are swapped, so the objects travel with their strings; there is no sorted check
// here.
void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[std::size_t(Index1)], FList[std::size_t(Index2)]);
    Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (FSorted) Error(kSortedError);
    Changing();
    auto b = FList.begin();
    // On a,b,c,d, moving 1 to 3 gives a,c,d,b, and moving 3 to 1 gives a,d,b,c.
    if (CurIndex < NewIndex) std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
    else std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
    Changed();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Binary search over a list ordered by CompareStrings; Index receives lo. Not found gives the
// insertion point: a,c with "b" ends at 1. With dupAccept the search keeps going left, so a match
// yields the first of the equal strings; otherwise it stops at the match found.
bool TStringList::Find(const String& S, Integer& Index) const {
    Integer lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        Integer mid = lo + (hi - lo) / 2;
        Integer c = CompareStrings(FList[std::size_t(mid)].FString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept) lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

Integer TStringList::IndexOf(const String& S) const {
    // The sorted path relies on FList being in CompareStrings order, which SetSorted and
    // SetCaseSensitive establish by sorting.
    if (!FSorted) return inherited::IndexOf(S);
    Integer i;
    return Find(S, i) ? i : -1;
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
    Integer n = GetCount();
    // A null comparison or fewer than two items returns without any change notification.
    if (!Compare || n < 2) return;
    Changing();
    // Sort a permutation: the comparison reads the list by index, so it must stay untouched
    // until the order is known. Stable, so equal strings keep their order.
    std::vector<Integer> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return Compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.size());
    // Items are moved in the computed order into a fresh vector, which then replaces FList.
    for (Integer i : order) sorted.push_back(std::move(FList[std::size_t(i)]));
    FList.swap(sorted);
    Changed();
}

void TStringList::Sort() {
    CustomSort([](TStringList* L, Integer a, Integer b) {
        return int(L->CompareStrings(L->FList[std::size_t(a)].FString, L->FList[std::size_t(b)].FString));
    });
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sorting happens before the flag is set; turning sorting off keeps the current order.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    // A different case rule can change the order Find needs, so a sorted list is re-sorted.
    if (FSorted) Sort();
}

void TStringList::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStringList*>(Source)) {
        if (src == this) return;
        // Copy the ordering rules first, so the added strings land as they were.
        bool sorted = src->FSorted;
        // With sorting off, the inherited copy appends each item at the end, keeping the source's
        // order and duplicates. The source's flags are then set without re-sorting.
        FSorted = false;
        inherited::Assign(Source);
        FCaseSensitive = src->FCaseSensitive;
        FDuplicates = src->FDuplicates;
        FSorted = sorted;
        return;
    }
    // Other TStrings sources are copied through AddObject under this list's current sorting and
    // duplicates rules.
    inherited::Assign(Source);
}
