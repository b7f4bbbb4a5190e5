#pragma once
// TStrings, the abstract list of strings with objects, names and values, delimited and line
// text, and streaming in the text encodings; TStringList, its sorted, owning implementation.

#include "rtl/Persistent.h"

class TStream;
class TEncoding;
class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

using TStringListSortCompare = int (*)(TStringList* List, Integer Index1, Integer Index2);

class TStrings : public TPersistent {
    DECLARE_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;

    // The storage a descendant provides.
    virtual String Get(Integer Index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual TObject* GetObject(Integer Index) const { return nullptr; }
    virtual void Put(Integer Index, const String& S);
    virtual void PutObject(Integer Index, TObject* AObject) {}
    virtual void Insert(Integer Index, const String& S) = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;
    virtual Integer GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(Integer NewCapacity) {}

    virtual Integer Add(const String& S);
    virtual Integer AddObject(const String& S, TObject* AObject);
    Integer AddPair(const String& Name, const String& Value);
    void Append(const String& S) { Add(S); }
    virtual void AddStrings(TStrings* Strings);
    void InsertObject(Integer Index, const String& S, TObject* AObject);
    virtual void Exchange(Integer Index1, Integer Index2);
    virtual void Move(Integer CurIndex, Integer NewIndex);
    virtual Integer IndexOf(const String& S) const;
    Integer IndexOfName(const String& Name) const;
    Integer IndexOfObject(TObject* AObject) const;
    // Same count and the same strings, compared exactly.
    bool Equals(TStrings* Strings) const;
    void Assign(TPersistent* Source) override;

    // Nested: the outermost BeginUpdate and EndUpdate tell the descendant (SetUpdateState),
    // so that change events fire once around a batch.
    void BeginUpdate();
    void EndUpdate();
    Integer UpdateCount() const { return FUpdateCount; }

    Integer Count() const { return GetCount(); }
    String Strings(Integer Index) const { return Get(Index); }
    String operator[](Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const String& S) { Put(Index, S); }
    TObject* Objects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
    Integer Capacity() const { return GetCapacity(); }

    // Name=Value lines. A line without the separator has an empty name and value.
    String Names(Integer Index) const;
    String Values(const String& Name) const;
    void SetValues(const String& Name, const String& Value); // an empty value deletes the line
    String ValueFromIndex(Integer Index) const;
    void SetValueFromIndex(Integer Index, const String& Value);
    Char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }

    // Lines joined by LineBreak (CR LF), each followed by one unless TrailingLineBreak is off;
    // setting splits at CR LF, LF or CR.
    virtual String Text() const;
    virtual void SetText(const String& Value);
    const String& LineBreak() const { return FLineBreak; }
    void SetLineBreak(const String& Value) { FLineBreak = Value; }
    bool TrailingLineBreak() const { return FTrailingLineBreak; }
    void SetTrailingLineBreak(bool Value) { FTrailingLineBreak = Value; }

    // Delimited and quoted text. CommaText always uses ',' and '"' without StrictDelimiter.
    String DelimitedText() const;
    void SetDelimitedText(const String& Value);
    String CommaText() const;
    void SetCommaText(const String& Value);
    Char Delimiter() const { return FDelimiter; }
    void SetDelimiter(Char Value) { FDelimiter = Value; }
    Char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(Char Value) { FQuoteChar = Value; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

    // Text in an encoding. Loading reads from the stream's position to its end; with no
    // Encoding given, a byte-order mark chooses it, else DefaultEncoding (ANSI). The encoding
    // found is kept (Encoding) and saving uses it unless told otherwise; WriteBOM writes the
    // encoding's byte-order mark first.
    virtual void LoadFromStream(TStream* Stream, const TEncoding* AEncoding = nullptr);
    virtual void SaveToStream(TStream* Stream, const TEncoding* AEncoding = nullptr) const;
    virtual void LoadFromFile(const String& FileName, const TEncoding* AEncoding = nullptr);
    virtual void SaveToFile(const String& FileName, const TEncoding* AEncoding = nullptr) const;
    const TEncoding* Encoding() const { return FEncoding; }
    const TEncoding* DefaultEncoding() const;
    void SetDefaultEncoding(const TEncoding* Value) { FDefaultEncoding = Value; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool Value) { FWriteBOM = Value; }

    // Case-insensitive here; TStringList follows CaseSensitive.
    virtual Integer CompareStrings(const String& S1, const String& S2) const;

protected:
    virtual void SetUpdateState(bool Updating) {}
    [[noreturn]] static void Error(const char16_t* Msg, Integer Data);
    [[noreturn]] static void Error(const char16_t* Msg);
    String ExtractName(const String& S) const;
    String DelimitedTextWith(Char Delim, Char Quote, bool Strict) const;
    void SetDelimitedTextWith(const String& Value, Char Delim, Char Quote, bool Strict);

private:
    Integer FUpdateCount = 0;
    Char FDelimiter = u',';
    Char FQuoteChar = u'"';
    Char FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    bool FTrailingLineBreak = true;
    bool FWriteBOM = true;
    String FLineBreak = u"\r\n";
    const TEncoding* FEncoding = nullptr;
    const TEncoding* FDefaultEncoding = nullptr;
};

class TStringList : public TStrings {
    DECLARE_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    explicit TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    TStringList(TDuplicates ADuplicates, bool ASorted, bool ACaseSensitive)
        : FDuplicates(ADuplicates), FCaseSensitive(ACaseSensitive), FSorted(ASorted) {}
    ~TStringList() override;

    String Get(Integer Index) const override;
    Integer GetCount() const override { return Integer(FList.size()); }
    TObject* GetObject(Integer Index) const override;
    void Put(Integer Index, const String& S) override; // not on a sorted list
    void PutObject(Integer Index, TObject* AObject) override;
    void Insert(Integer Index, const String& S) override; // not on a sorted list
    void Delete(Integer Index) override;                  // frees the object when owning
    void Clear() override;
    Integer GetCapacity() const override { return Integer(FList.capacity()); }
    void SetCapacity(Integer NewCapacity) override;

    Integer Add(const String& S) override { return AddObject(S, nullptr); }
    Integer AddObject(const String& S, TObject* AObject) override;
    void Exchange(Integer Index1, Integer Index2) override;
    void Move(Integer CurIndex, Integer NewIndex) override;
    Integer IndexOf(const String& S) const override;
    void Assign(TPersistent* Source) override;
    Integer CompareStrings(const String& S1, const String& S2) const override;

    // Binary search of a sorted list: true when found, Index the (first) match or where S
    // would go.
    virtual bool Find(const String& S, Integer& Index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool Updating) override;
    virtual void InsertItem(Integer Index, const String& S, TObject* AObject);

private:
    struct TStringItem {
        String FString;
        TObject* FObject = nullptr;
    };
    void CheckIndex(Integer Index) const;
    std::vector<TStringItem> FList;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FSorted = false;
    bool FOwnsObjects = false;
};
