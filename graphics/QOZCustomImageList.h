#pragma once
// The base of the library's image lists. It is a platform image list, so every control that
// takes one takes these, but its images live in its own ordered items (strips or single
// bitmaps) reached through the operations below, and it reads and writes the item-container
// file: signature (files only) | count N | N record offsets (files only, N > 0) | N records.

#include "core/QOZCustomContainer.h"
#include "graphics/QOZGraph.h"
#include "vcl/ImgList.h"

class TList;

// Colour counts handed to the bitmap writer per TQOZSavePixelFormat (-1: the bitmap's own).
extern const Integer QOZPixelFormatColors[5];
// Pixel-format bits in the upper half of an item's flag byte (none: spfDefault).
inline constexpr Byte ITF_BMPMONO = 0x10;
inline constexpr Byte ITF_BMP16 = 0x20;
inline constexpr Byte ITF_BMP256 = 0x40;
inline constexpr Byte ITF_BMP65K = 0x80;
// The first bit of 0x10, 0x20, 0x40, 0x80 that is set decides.
TQOZSavePixelFormat QOZPixelFormatFromFlags(Byte Flags);
Byte QOZPixelFormatFlag(TQOZSavePixelFormat Value);

class TQOZCustomImageList : public TCustomImageList, public IQOZComponent {
    DECLARE_CLASS(TQOZCustomImageList, TCustomImageList)
public:
    explicit TQOZCustomImageList(TComponent* AOwner);
    ~TQOZCustomImageList() override;

    // Streams only the design position; the platform's image data is not ours to keep.
    void DefineProperties(TFiler* Filer) override;
    // From a list of the same family (either direction of descent): the items and
    // DefaultCompressed, under one change. Otherwise the platform's assignment.
    void Assign(TPersistent* Source) override;
    void ReadData(TStream* Stream) override {}
    void WriteData(TStream* Stream) override {}
    void Change() override;

    virtual bool GetEmpty();
    // Raises the list's index error out of range.
    virtual TQOZListItem* GetItem(Integer Index);
    // Replaces the items by those of Stream. Damaged data raises EReadError and leaves the
    // list as it was; one change is reported in every case.
    virtual void ReadStream(TStream* Stream, bool WithOffsets);
    virtual void WriteStream(TStream* Stream, bool WithOffsets);

    // What the global image-list helpers ask; the base raises EAbstractError.
    virtual TCanvas* BmpCanvas(Integer ListIndex);
    virtual TRect ItemRect(Integer ListIndex, Integer Index);
    virtual Integer Dimensions(Integer ListIndex, Byte Kind); // 0 width, 1 height
    virtual Integer ItemCount(Integer ListIndex);
    virtual bool IsValidItem(Integer ListIndex, Integer Index);
    virtual void GetBitmapItem(Integer ListIndex, Integer Index, TBitmap* Bitmap);
    virtual bool Masked(Integer ListIndex);
    virtual HPALETTE Palette(Integer ListIndex);
    virtual TColor TransparentColor(Integer ListIndex, Integer Index);
    virtual TColor GetColorAtPoint(const TPoint& Point, Integer ListIndex, Integer Index);
    virtual void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer ListIndex, Integer Index);
    virtual TRect DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer ListIndex, Integer Index);
    virtual void ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor,
                          Integer ListIndex, Integer Index);
    // A null item is replaced by a new item of the list's class, owned by the list.
    virtual Integer Add(TQOZListItem* aValue);

    void Insert(Integer Index, TQOZListItem* aValue);
    void Delete(Integer Index);
    void Clear();
    void Move(Integer OldIndex, Integer NewIndex);
    Integer IndexOf(TQOZListItem* Item) const;
    void AddList(TQOZCustomImageList* aValue);
    // The first item whose description equals Name exactly; null when none.
    TQOZListItem* GetItemByName(const String& Name);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool aValue);
    bool IsUpdating() const { return FUpdateCount > 0; }

    Integer Index() const { return FIndex; }
    // EInvalidGraphicOperation beyond the last item; negative values are kept.
    void SetIndex(Integer Value);
    TQOZSavePixelFormat DefaultPixelFormat() const { return FDefaultPixel; }
    void SetDefaultPixelFormat(TQOZSavePixelFormat Value) { FDefaultPixel = Value; }
    bool Empty() { return GetEmpty(); }
    TQOZListItem* Contents(Integer Index) { return GetItem(Index); }
    TQOZListItem* ContentsByName(const String& Name) { return GetItemByName(Name); }
    bool DefaultCompressed() const { return FDefault; }
    void SetDefaultCompressed(bool Value) { FDefault = Value; }
    TQOZContainerSource Source() const { return FSource; }
    void SetSource(TQOZContainerSource Value);
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    TQOZPathPrefix FilePrefix() const { return FPrefix; }
    void SetPrefix(TQOZPathPrefix Value);
    const String& About() const { return FAbout; }
    void SetAbout(const String& Value) { FAbout = Value; }
    TQOZListItemClass ListClass() const { return FListClass; }
    TQOZListItemClassType ListType() const { return FListType; }

    void LoadFromStream(TStream* Stream) { ReadStream(Stream, false); }
    void SaveToStream(TStream* Stream) { WriteStream(Stream, false); }
    void SaveToFile(const String& FileName);
    // A file of another kind raises Exception "Cannot open file ...: <class>" and leaves the
    // list as it was.
    void LoadFromFile(const String& FileName);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

    Integer getQOZPackage() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // The usage errors of the image lists.
    [[noreturn]] static void InvalidOperation(const String& Msg);

protected:
    Integer GetCount() const override;
    TQOZListItem* NewItem();

    String FAbout;
    Word FUpdateCount = 0;
    bool FDefault = false;
    TQOZPathPrefix FPrefix = ppProgram;
    TQOZContainerSource FSource = sdComponent;
    String FFileName;
    std::unique_ptr<TList> FList;
    TQOZListItemClass FListClass = nullptr;
    TQOZListItemClassType FListType = icInvalid;
    Integer FIndex = 0;
    TQOZSavePixelFormat FDefaultPixel = spfDefault;
};

// Loading bitmaps from library resources: the library is loaded by name and released again;
// no bitmap is loaded from it (false when the library cannot be loaded).
bool QOZBmpLoadFromFile(const String& FileName, Integer Index, TBitmap* Bitmap);
bool QOZBmpLoad(HMODULE Module, Integer Index, TBitmap* Bitmap);
