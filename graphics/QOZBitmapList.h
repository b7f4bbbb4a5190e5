#pragma once
// The library's list of single bitmaps. A control addresses a bitmap by its list index; the
// image index of the common image-list interface is ignored. An item can fetch its bitmap on
// first use from the source its owning item container names.

#include "graphics/QOZCustomImageList.h"

class TQOZBitmapListItem : public TQOZListItem {
    DECLARE_CLASS(TQOZBitmapListItem, TQOZListItem)
public:
    explicit TQOZBitmapListItem(TComponent* AOwner);
    ~TQOZBitmapListItem() override;

    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    void ReadState(TReader* Reader) override;
    bool GetEmpty() override { return !FBitmap || FBitmap->Empty(); }
    // The common header, then (flag bit ITF_DATA) the bitmap record.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    Byte WriteFlag() override;
    void FreeData() override;

    // Loaded on demand first (see LoadOnDemand).
    TBitmap* Bitmap();
    // Takes a copy; no change is reported.
    void SetBitmap(TBitmap* Value);
    TQOZSavePixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TQOZSavePixelFormat Value) { FPixelFormat = Value; }

private:
    // Only for an item of an item container, while neither designed nor loading, and only
    // while the bitmap is empty: from the container's file, a program resource or a file path.
    void LoadOnDemand();

    std::unique_ptr<TBitmap> FBitmap;
    TQOZSavePixelFormat FPixelFormat = spfDefault;
};

class TQOZBitmapList : public TQOZCustomImageList {
    DECLARE_CLASS(TQOZBitmapList, TQOZCustomImageList)
public:
    explicit TQOZBitmapList(TComponent* AOwner);

    TCanvas* BmpCanvas(Integer ListIndex) override;
    TRect ItemRect(Integer ListIndex, Integer Index) override;
    Integer Dimensions(Integer ListIndex, Byte Kind) override;
    Integer ItemCount(Integer ListIndex) override;
    bool IsValidItem(Integer ListIndex, Integer Index) override;
    void GetBitmapItem(Integer ListIndex, Integer Index, TBitmap* Bitmap) override;
    bool Masked(Integer ListIndex) override { return false; }
    HPALETTE Palette(Integer ListIndex) override;
    TColor TransparentColor(Integer ListIndex, Integer Index) override;
    TColor GetColorAtPoint(const TPoint& Point, Integer ListIndex, Integer Index) override;
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer ListIndex, Integer Index) override;
    TRect DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer ListIndex, Integer Index) override;
    void ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor, Integer ListIndex,
                  Integer Index) override;

    TQOZBitmapListItem* Items(Integer Index) { return static_cast<TQOZBitmapListItem*>(GetItem(Index)); }
    TQOZBitmapListItem* ItemByName(const String& Name) { return static_cast<TQOZBitmapListItem*>(GetItemByName(Name)); }
    // The bitmap of the item at Index.
    TBitmap* Item() { return Items(FIndex)->Bitmap(); }

private:
    TBitmap* B(Integer ListIndex) { return Items(ListIndex)->Bitmap(); }
};

// Item index of the bitmap-list file FileName into aBitmap; the wrong-signature error for a
// file of another kind.
bool QOZBMLGetItem(const String& FileName, Integer index, TBitmap* aBitmap);
