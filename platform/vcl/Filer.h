#pragma once
// Component streaming: the binary component stream ("TPF0") read by TReader and written by
// TWriter, and its text form (form files), converted to and from the binary form.

#include "vcl/Classes.h"
#include "rtl/Streams.h"

enum TValueType : Byte {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
    vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString,
    vaInt64, vaUTF8String, vaDouble
};
constexpr Byte vaMaxValueType = vaDouble;

// Flags in the prefix byte of a component (0xF0 | flags).
enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

DECLARE_EXCEPTION(EParserError, EReadError)

using TReaderProc = TEvent<TReader*>;
using TWriterProc = TEvent<TWriter*>;
using TStreamProc = TEvent<TStream*>;
// Handled set to true skips the offending property (or component) and reading goes on.
using TReaderError = TEvent<TReader*, const String&, bool&>;
// May set Address to bind a handler the root does not register; Error false accepts a miss.
using TFindMethodEvent = TEvent<TReader*, const String&, TMethod&, bool&>;
using TFindComponentClassEvent = TEvent<TReader*, const String&, TClass&>;
using TSetNameEvent = TEvent<TReader*, TComponent*, String&>;

// Nesting deeper than this (components, lists, collections) is refused as malformed.
constexpr int MaxStreamNesting = 256;

class TFiler : public TObject {
    DECLARE_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}
    TStream* Stream() const { return FStream; }
    TComponent* Root() const { return FRoot; }
    virtual void SetRoot(TComponent* Value) { FRoot = Value; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    TPersistent* Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent* Value) { FAncestor = Value; }
    bool IgnoreChildren() const { return FIgnoreChildren; }
    void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

    // Extra properties of an object (its DefineProperties): the reader calls ReadData when the
    // stream holds Name; the writer calls WriteData when HasData.
    virtual void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) = 0;
    virtual void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) = 0;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
    bool FIgnoreChildren = false;
};

class TReader : public TFiler {
    DECLARE_CLASS(TReader, TFiler)
public:
    explicit TReader(TStream* Stream, Integer BufSize = 4096);
    // Gives back to the stream what was buffered but not read.
    ~TReader() override;

    void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;

    // Reads a whole component stream into Root (or a new instance of the stream's class when
    // Root is null): signature, properties, owned components, references, Loaded.
    TComponent* ReadRootComponent(TComponent* Root);
    // One component (creating it when Component is null) with its properties and children.
    TComponent* ReadComponent(TComponent* Component);
    // The components of a stream of several, each reported to Proc (used by the clipboard).
    void ReadComponents(TComponent* AOwner, TComponent* AParent, TGetChildProc Proc);
    void ReadData(TComponent* Instance);
    void ReadSignature();
    void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);

    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList(); // the next byte ends a list (it may also be a component's prefix)
    void CheckValue(TValueType Value);
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    void SkipValue();

    String ReadStr(); // a short string (names, identifiers) without a tag
    String ReadIdent();
    String ReadString();
    Integer ReadInteger();
    Int64 ReadInt64();
    Extended ReadFloat();
    Single ReadSingle();
    Double ReadDouble();
    Currency ReadCurrency();
    TDateTime ReadDate();
    bool ReadBoolean();
    Char ReadChar();
    Int64 ReadSet(const TEnumInfo* EnumInfo); // bit i = member i
    Variant ReadVariant();
    void ReadCollection(TCollection* Collection);
    void ReadProperty(TPersistent* AInstance);
    // The raw bytes of a vaBinary value (after its tag).
    TBytes ReadBinary();

    TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    int Depth() const { return FDepth; }

    TReaderError OnError;
    TFindMethodEvent OnFindMethod;
    TFindComponentClassEvent OnFindComponentClass;
    TSetNameEvent OnSetName;

    // Low level, for converters: exactly Count bytes or EReadError; Count is checked against
    // what the stream still holds before anything is allocated.
    void Read(void* Buf, Integer Count);
    Int64 BytesLeft();

protected:
    // Reports a recoverable error; true when OnError handled it.
    virtual bool Error(const String& Message);
    virtual TMethod FindMethod(TComponent* Root, const String& MethodName);

private:
    struct Fixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
    };
    void ReadDataInner(TComponent* Instance);
    void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
    void ReadStrings(TStrings* Strings);
    void SkipSetBody();
    void SkipComponent(bool SkipHeader);
    void FixupReferences();
    Byte ReadByte();
    void CheckLength(Int64 Count);
    void Fill();
    TComponent* CreateComponent(const String& ClassName, const String& Name);
    friend struct DepthGuard;

    std::vector<Byte> FBuffer;
    Integer FBufPos = 0, FBufEnd = 0;
    Int64 FStreamLeft = 0; // bytes the stream holds past the buffer
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    std::vector<TComponent*> FLoaded;
    std::vector<Fixup> FFixups;
    bool FInRoot = false;
    String FPropName; // the pending property DefineProperty looks for
    bool FCanHandleExcepts = false;
    int FDepth = 0;
};

class TWriter : public TFiler {
    DECLARE_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* Stream, Integer BufSize = 4096);
    ~TWriter() override; // flushes

    void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool HasData) override;

    void WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
    // Writes Root as a descendant of Ancestor: only what differs from the ancestor, and the
    // ancestor's components as "inherited".
    void WriteDescendent(TComponent* Root, TComponent* AAncestor);
    void WriteComponent(TComponent* Component);
    void WriteData(TComponent* Instance);
    void WriteProperties(TPersistent* Instance);
    void WriteSignature();
    void WritePrefix(TFilerFlags Flags, Integer AChildPos);

    void WriteValue(TValueType Value) { WriteByte(Byte(Value)); }
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteStr(const String& Value); // a short string (names, identifiers) without a tag
    void WriteIdent(const String& Ident);
    void WriteString(const String& Value);
    void WriteUTF8Str(const String& Value);
    void WriteInteger(Int64 Value); // the smallest integer tag that holds Value
    void WriteFloat(Extended Value);
    void WriteSingle(Single Value);
    void WriteDouble(Double Value);
    void WriteCurrency(Currency Value);
    void WriteDate(TDateTime Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    void WriteChar(Char Value) { WriteString(String(1, Value)); }
    void WriteSet(Int64 Bits, const TEnumInfo* EnumInfo);
    void WriteVariant(const Variant& Value);
    void WriteBinary(const void* Data, Integer Count);
    void WriteCollection(TCollection* Value);
    void WritePropName(const String& PropName);
    void Write(const void* Buf, Integer Count);
    void FlushBuffer();

    TComponent* RootAncestor() const { return FRootAncestor; }

private:
    void WriteByte(Byte B) { Write(&B, 1); }
    void WriteProperty(TPersistent* Instance, const TPropInfo* Prop);
    bool PropEqualsAncestor(TPersistent* Instance, const TPropInfo* Prop, TPersistent* AncestorObj);
    String ReferenceName(TComponent* Value);
    void WriteChild(TComponent* Child);

    std::string FBuffer;
    String FPropPath;
    TComponent* FRootAncestor = nullptr;
    std::vector<TComponent*> FAncestorList; // components of the ancestor being matched
};

// ---------------------------------------------------------------------------------------------
// Conversions between the two forms. Text is read as UTF-8 (with or without a byte-order mark)
// and written as ASCII: other characters appear as #nnn codes. Malformed text raises
// EParserError "<message> on line <n>" (an EReadError).
void ObjectTextToBinary(TStream* Input, TStream* Output);
void ObjectBinaryToText(TStream* Input, TStream* Output);
// The same inside a resource record (0xFF, type RT_RCDATA, the upper-case class name, flags,
// size), as resource files keep forms.
void ObjectResourceToText(TStream* Input, TStream* Output);
void ObjectTextToResource(TStream* Input, TStream* Output);
// Whether a stream (at its position) holds a binary component stream or its text form.
bool IsBinaryComponentStream(TStream* Stream);

// Stream helpers (the platform's TStream.ReadComponent / WriteComponent / WriteDescendent).
// ReadComponent accepts either form.
TComponent* ReadComponent(TStream* Stream, TComponent* Instance);
void WriteComponent(TStream* Stream, TComponent* Instance);
void WriteDescendent(TStream* Stream, TComponent* Instance, TComponent* Ancestor);
// Text form round trips.
String ComponentToText(TComponent* Instance);
TComponent* TextToComponent(const String& Text, TComponent* Instance = nullptr);

// Reads the embedded form resources (type RT_RCDATA, named by class) of Instance's class and its
// ancestors below RootAncestor into Instance, ancestors first. False when none exists.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
bool ReadComponentRes(const String& ResName, TComponent* Instance);

// Finds a top-level component (a form) by name for references across roots ("Form2.Edit1").
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const String& Name);
