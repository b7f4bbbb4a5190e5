#pragma once
// The library's multi-strip image list: each item holds images of one size side by side in
// one bitmap (the strip), with an optional monochrome mask strip of the same layout (white
// where transparent), and a table of where each image lies.

#include "graphics/QOZCustomImageList.h"

#include <vector>

// One image of a strip. Offset is a multiple of the item's width.
struct TQOZImageInfo {
    SmallInt Offset = 0;
    bool HasMask = false;
    bool Reserved = false;
};
static_assert(sizeof(TQOZImageInfo) == 4);

// The same members and order as the platform image list's.
using TQOZDrawingStyle = TDrawingStyle;
using TQOZImageType = TImageType;

// The widest strip a list item can hold.
inline constexpr Integer QOZMaxStripWidth = 32768;

class TQOZImageListItem : public TQOZListItem {
    DECLARE_CLASS(TQOZImageListItem, TQOZListItem)
public:
    explicit TQOZImageListItem(TComponent* AOwner);
    // EInvalidGraphicOperation "Invalid image size" for a size of 0 or less.
    TQOZImageListItem(TComponent* AOwner, Integer AWidth, Integer AHeight);
    ~TQOZImageListItem() override;

    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    void ReadState(TReader* Reader) override;
    bool GetEmpty() override { return FInfo.empty(); }
    // The common header, then height, width, alloc-by, masked, count and the strips. Damaged
    // data raises EReadError and leaves the item as it was.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    Byte WriteFlag() override;
    void FreeData() override { Clear(); }

    // Building the strip. A bitmap must be Height high and a multiple of Width wide
    // ("Invalid image size" otherwise); only its first image is taken.
    Integer Add(TBitmap* Image, TBitmap* Mask);
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    void AddImages(TQOZImageListItem* aValue);
    void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
    void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
    void InsertImages(Integer Index, TQOZImageListItem* aValue);
    void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(Integer Index, TBitmap* Image, TColor MaskColor);
    void Delete(Integer Index);
    void Move(Integer OldIndex, Integer NewIndex);
    void Clear();
    // Splits the bitmap file into Count images; the general file error when it is empty or its
    // width is not a multiple of Count.
    bool LoadFromBitmap(const String& FileName, Integer Count, bool AMasked);
    void ConvertBmpToIML(TBitmap* Bitmap, Integer Count, bool AMasked);
    // A one-item image-list file.
    void SaveToFile(const String& FileName);
    void LoadFromFile(const String& FileName);

    // Reading images.
    void GetBitmap(Integer Index, TBitmap* Image);
    void GetMaskBitmap(Integer Index, TBitmap* MaskBmp);
    TBitmap* GetImageBitmap() const { return FImage.get(); }
    TBitmap* GetImageMaskBitmap() const { return FMask.get(); }
    TRect GetImageRect(Integer Index);
    // The image's bottom-left pixel.
    TColor TransparentColor(Integer Index);
    TColor GetColorAtPoint(const TPoint& Point, Integer Index);
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index);
    TRect DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer Index);
    void ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor, Integer Index);

    Integer Count() const { return Integer(FInfo.size()); }
    const std::vector<TQOZImageInfo>& Info() const { return FInfo; }
    Integer Used() const { return FUsed; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Index 0 Width, 1 Height: a new size (above 0) discards the images.
    void SetInteger(int Index, Integer Value);
    void SetWidth(Integer Value) { SetInteger(0, Value); }
    void SetHeight(Integer Value) { SetInteger(1, Value); }
    Integer AllocBy() const { return FAllocBy; }
    void SetAllocBy(Integer Value) { FAllocBy = Value; }
    bool Masked() const { return FMasked; }
    void SetMaskedState(bool Value);
    TQOZSavePixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TQOZSavePixelFormat Value) { FPixelFormat = Value; }
    TColor BKColor() const { return FBKColor; }
    void SetBKColor(TColor Value) { FBKColor = Value; }
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value) { FBlendColor = Value; }
    TQOZDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TQOZDrawingStyle Value) { FDrawingStyle = Value; }
    TQOZImageType ImageType() const { return FImageType; }
    void SetImageType(TQOZImageType Value) { FImageType = Value; }
    bool ShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }

private:
    void CheckIndex(Integer Index) const;
    bool CheckImage(TBitmap* Bitmap);
    // One new slot at the end; its index.
    Integer PrepareSpace();
    // The strips take NewWidth pixels; new mask pixels are opaque.
    void SizeStrips(Integer NewWidth);
    // Copies Width pixels of strip from SrcX to DestX through a scratch bitmap, so that
    // overlapping areas move intact.
    static void MoveStripPart(TBitmap* Strip, Integer SrcX, Integer DestX, Integer W);
    void RebuildInfo(Integer Count, bool HasMask);
    void ReadBitmapProp(TStream* Stream);
    // Count and strips: what follows the header fields of a record.
    void ReadStripsInto(TStream* Stream, bool Masked_, Integer Width_, Integer Height_, TBitmap* Image,
                        TBitmap* Mask, Integer& Count_);
    // The transparent drawing: mask with SRCAND, image with SRCPAINT.
    void DrawTransparent(TCanvas* Canvas, Integer X, Integer Y, Integer Index);
    void ApplyPattern(TBitmap* Bitmap);

    Integer FAllocBy = 4;
    Integer FHeight = 16;
    Integer FUsed = 0;
    Integer FWidth = 16;
    TQOZSavePixelFormat FPixelFormat = spfDefault;
    TColor FBKColor = clNone;
    TColor FBlendColor = clNone;
    TQOZDrawingStyle FDrawingStyle = dsNormal;
    std::unique_ptr<TBitmap> FImage;
    std::unique_ptr<TBitmap> FMask;
    std::vector<TQOZImageInfo> FInfo;
    TQOZImageType FImageType = itImage;
    bool FMasked = false;
    bool FShareImages = false;
};

class TQOZImageList : public TQOZCustomImageList {
    DECLARE_CLASS(TQOZImageList, TQOZCustomImageList)
public:
    explicit TQOZImageList(TComponent* AOwner);

    // From another image list: its items, DefaultCompressed and DefaultPixelFormat, Index 0.
    void Assign(TPersistent* Source) override;

    TCanvas* BmpCanvas(Integer ListIndex) override;
    TRect ItemRect(Integer ListIndex, Integer Index) override;
    Integer Dimensions(Integer ListIndex, Byte Kind) override;
    Integer ItemCount(Integer ListIndex) override;
    bool IsValidItem(Integer ListIndex, Integer Index) override;
    void GetBitmapItem(Integer ListIndex, Integer Index, TBitmap* Bitmap) override;
    bool Masked(Integer ListIndex) override;
    HPALETTE Palette(Integer ListIndex) override;
    TColor TransparentColor(Integer ListIndex, Integer Index) override;
    TColor GetColorAtPoint(const TPoint& Point, Integer ListIndex, Integer Index) override;
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer ListIndex, Integer Index) override;
    TRect DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer ListIndex, Integer Index) override;
    void ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor, Integer ListIndex,
                  Integer Index) override;

    TQOZImageListItem* Items(Integer Index) { return static_cast<TQOZImageListItem*>(GetItem(Index)); }
    TQOZImageListItem* ItemByName(const String& Name) { return static_cast<TQOZImageListItem*>(GetItemByName(Name)); }
    TQOZImageListItem* Item() { return Items(FIndex); }
};
