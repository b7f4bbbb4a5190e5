#pragma once
// Item containers: a controller that owns an ordered list of items of one class, streams them
// as its child components, and saves and loads them in the item-container file:
//     signature (9 bytes) | count N (int32) | N record offsets (int32, only when N > 0) | records
// A record is the common header (flags, description, identifier) and the item class's payload.

#include "core/QOZClass.h"
#include "core/QOZProcs.h"

class TList;

// Item flag bits; the upper four bits belong to the item classes.
constexpr Byte ITF_COMPRESSED = 1;
constexpr Byte ITF_DESCRIPTION = 2;
constexpr Byte ITF_IDENT = 4;
constexpr Byte ITF_DATA = 8;

enum TQOZListItemClassType : Byte {
    icImageList, icBitmap, icWave, icStringList, icGeneric, icImageListItem, icInvalid
};
enum TQOZContainerSource : Byte { sdComponent, sdFile, sdAppResource, sdLibResource, sdPath };

// The file signatures of the kinds icImageList..icImageListItem: a length byte of 8 and eight
// ASCII characters. The image-list item shares the image list's signature.
constexpr int QOZICSignatureSize = 9;
extern const Byte QOZ_ICInfo[icInvalid][QOZICSignatureSize];
// Whether a concrete container of each kind has registered its item class in this process.
extern bool QOZ_ICRegistered[icInvalid + 1];

class TQOZCustomContainer;

class TQOZListItem : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZListItem, TQOZCustomComponent)
public:
    explicit TQOZListItem(TComponent* AOwner);

    // The index in the owning container, -1 when the owner is none.
    Integer ListIndex() const;
    bool Empty() { return GetEmpty(); }
    bool Compressed() const { return FCompressed; }
    void SetCompressed(bool Value);
    const String& Description() const { return FDescription; }
    void SetDescription(const String& Value);
    Word Ident() const { return FIdent; }
    void SetIdent(Word Value);

    virtual bool GetEmpty() { return false; }
    virtual void ReadData(TStream* Stream) {}
    virtual void WriteData(TStream* Stream) {}
    // The common flags: compressed, description, identifier. Item classes add ITF_DATA.
    virtual Byte WriteFlag();
    virtual void FreeData() {}

    // The common header. A description is stored as at most 255 bytes of its ANSI form, so
    // the length byte always tells the bytes that follow.
    void WriteStd(TStream* Stream);
    // Reads the common header and returns the flag byte as read (item-class bits included).
    Byte ReadStd(TStream* Stream);
    void AssignStd(TQOZListItem* Source);
    void LoadFromStream(TStream* Stream) { ReadData(Stream); }
    void SaveToStream(TStream* Stream) { WriteData(Stream); }

    void ReadState(TReader* Reader) override;
    void Change() override;

protected:
    TQOZCustomContainer* Container() const;

private:
    String FDescription;
    Word FIdent = 0;
    bool FCompressed = false;
};
using TQOZListItemClass = TClass;

class TQOZCustomContainer : public TQOZBaseController {
    DECLARE_CLASS(TQOZCustomContainer, TQOZBaseController)
public:
    explicit TQOZCustomContainer(TComponent* AOwner);
    ~TQOZCustomContainer() override;

    Integer Count() { return GetCount(); }
    bool Empty() { return GetEmpty(); }
    // Raises the list's index error out of range.
    TQOZListItem* Contents(Integer Index) { return GetItem(Index); }
    // The first item whose description equals Name exactly (case matters); null when none.
    TQOZListItem* ContentsByName(const String& Name) { return GetItemByName(Name); }
    bool DefaultCompressed() const { return FDefault; }
    void SetDefaultCompressed(bool Value) { FDefault = Value; }
    TQOZContainerSource Source() const { return FSource; }
    void SetSource(TQOZContainerSource Value);
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    TQOZPathPrefix FilePrefix() const { return FPrefix; }
    void SetPrefix(TQOZPathPrefix Value);
    TQOZListItemClass ListClass() const { return FListClass; }
    TQOZListItemClassType ListType() const { return FListType; }

    virtual Integer GetCount();
    virtual bool GetEmpty();
    virtual TQOZListItem* GetItem(Integer Index);
    virtual void ReadData(TStream* Stream, bool WithOffsets);
    virtual void WriteData(TStream* Stream, bool WithOffsets);
    TQOZListItem* GetItemByName(const String& Name);

    // A null Item is replaced by a new item of the container's class, owned by it.
    Integer Add(TQOZListItem* Item);
    void Insert(Integer Index, TQOZListItem* Item);
    void Delete(Integer Index);
    void Clear();
    void Move(Integer OldIndex, Integer NewIndex);
    Integer IndexOf(TQOZListItem* Item);
    void AddList(TQOZCustomContainer* Source);
    void Assign(TPersistent* Source) override;
    // Tells OnChange (with Item as sender) that one item changed, even inside an update.
    void Update(TQOZListItem* Item);

    void SaveToStream(TStream* Stream) { WriteData(Stream, false); }
    void LoadFromStream(TStream* Stream) { ReadData(Stream, false); }
    void SaveToFile(const String& FileName);
    // A file of another kind raises Exception "Cannot open file ...: <class>" and leaves the
    // container as it was.
    void LoadFromFile(const String& FileName);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    TQOZListItem* NewItem();

    bool FDefault = false;
    TQOZPathPrefix FPrefix = ppProgram;
    TQOZContainerSource FSource = sdComponent;
    String FFileName;
    std::unique_ptr<TList> FList;
    TQOZListItemClass FListClass = nullptr;
    TQOZListItemClassType FListType = icInvalid;
};

// Random access to container files. Offsets are kept in a TList, one integer per entry.
// Reads the signature and the count of FileName; fills List (when given) with the record
// offsets. An unknown signature gives icInvalid and leaves List alone; a count that the file
// cannot hold raises EReadError.
TQOZListItemClassType QOZListGetFileType(const String& FileName, Integer& Count, TList* List);
// Reads the item at List[Index] from Stream; false when List is null.
bool QOZListGetItemFromStream(TStream* Stream, TList* List, Integer Index, TQOZListItem* Item);
// As above from a file; a null List is built from the file, whose kind must be FileType.
bool QOZListGetItemFromFile(const String& FileName, TQOZListItemClassType FileType, TList* List,
                            Integer Index, TQOZListItem* Item);
// "iml", "bmp", "wav", "txt", "*" or empty; WithDot puts "." before a non-empty suffix.
String QOZICGetItemSuffix(TQOZListItemClassType ListType, bool WithDot);

// The item list of the library's item containers, shared by the container above and the image
// and bitmap lists: Holder is the component that lists the items (and owns those it makes).
namespace QOZItemList {
TQOZListItem* Item(const TList* List, Integer Index); // the list's index error out of range
// A new item of ListClass owned by Holder; EInvalidOperation without a class.
TQOZListItem* Make(TClass ListClass, TComponent* Holder);
// An item owned elsewhere that goes away leaves the list instead of a dangling entry.
Integer Add(TList* List, TQOZListItem* Item, TComponent* Holder);
// Made: an item made for this call, freed again when the index is out of range.
void Insert(TList* List, Integer Index, TQOZListItem* Item, TQOZListItem* Made, TComponent* Holder);
void Delete(TList* List, Integer Index);
// Each item goes away after leaving the list (its going is reported back to the holder); an
// item listed twice is freed once.
void Clear(TList* List);
// The first item whose description equals Name exactly; null when none.
TQOZListItem* ByName(const TList* List, const String& Name);
void FreeData(const TList* List);
} // namespace QOZItemList
