#pragma once
// The platform image list: images of one size with optional masks or alpha, drawn in the
// classic styles, told to listeners through change links, and streamed as the binary "Bitmap"
// property in a layout of this platform's own.

#include "vcl/Graphics.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
REGISTER_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
enum TImageType { itImage, itMask };
REGISTER_ENUM(TImageType, itImage, itMask)
enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };
REGISTER_ENUM(TColorDepth, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit)

class TCustomImageList;

// Tells its owner (a control showing images of a list) that the list changed.
class TChangeLink : public TObject {
    DECLARE_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TCustomImageList* Sender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    virtual void Change();
    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
    DECLARE_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* AOwner);
    TCustomImageList(TComponent* AOwner, int AWidth, int AHeight);
    ~TCustomImageList() override;
    void Assign(TPersistent* Source) override;

    int Width() const { return FWidth; }
    void SetWidth(int Value) { SetSize(Value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { SetSize(FWidth, Value); }
    // A new size discards the images. EInvalidOperation "Invalid image size" for sizes below 1.
    void SetSize(int AWidth, int AHeight);
    int Count() const { return GetCount(); }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value);
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType Value);
    bool Masked() const { return FMasked; }
    void SetMasked(bool Value);
    TColorDepth ColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth Value);
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int Value) { FAllocBy = Value; }
    bool ShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }

    // Image is cut into as many images as its width holds (at least one); Mask (white where
    // transparent) may be null. Returns the index of the first, -1 for a null image.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor become transparent (and black in the stored image); clDefault takes
    // the image's transparent colour.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    int AddImage(TCustomImageList* Value, int Index);
    void AddImages(TCustomImageList* Value);
    void Insert(int Index, TBitmap* Image, TBitmap* Mask);
    void InsertMasked(int Index, TBitmap* Image, TColor MaskColor);
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
    void Delete(int Index);
    void Move(int CurIndex, int NewIndex);
    void Clear();

    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
        bool Enabled = true);
    // Image becomes a 32-bit copy of the image at Index (alpha defined when the image has it);
    // false for an index out of range.
    bool GetBitmap(int Index, TBitmap* Image);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

    void DefineProperties(TFiler* Filer) override;
    // The images in the "Bitmap" stream property. EReadError for data that is not an image list.
    virtual void ReadData(TStream* Stream);
    virtual void WriteData(TStream* Stream);

    TNotifyEvent OnChange;

protected:
    virtual int GetCount() const { return int(FImages.size()); }
    virtual void Change();
    virtual void DoDraw(int Index, TCanvas* Canvas, int X, int Y, TDrawingStyle Style, TImageType AImageType, bool Enabled);

private:
    struct TImage {
        std::vector<uint32_t> Pixels;   // 0xAARRGGBB, not premultiplied
        std::vector<uint8_t> Transparent; // 1 where the mask says transparent
        bool HasAlpha = false;
    };
    void CheckIndex(int Index, bool AllowEnd = false) const;
    std::vector<TImage> Cut(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseColor);
    void InsertImages(int Index, std::vector<TImage>&& Images);

    int FWidth = 16, FHeight = 16;
    TColor FBkColor = clNone, FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    TColorDepth FColorDepth = cdDeviceDependent;
    int FAllocBy = 4;
    bool FShareImages = false;
    int FUpdateCount = 0;
    bool FChanged = false;
    std::vector<TImage> FImages;
    std::vector<TChangeLink*> FClients;
};

class TImageList : public TCustomImageList {
    DECLARE_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
    TImageList(TComponent* AOwner, int AWidth, int AHeight) : TCustomImageList(AOwner, AWidth, AHeight) {}
};
