#pragma once
// Effects that a control applies to a bitmap before it shows it (flips, grey scale, inversion,
// brightness, an alpha blend with a fill or an image-list image), with an optional buffer of
// the result; and the alpha object that describes the blend.
#include "core/QOZClass.h"
#include "graphics/QOZBmp.h"
#include "graphics/QOZFillObject.h"

class TBitmap;
class TCanvas;
class TChangeLink;
class TCustomImageList;
class TReader;
class TWriter;

class TQOZAlphaObject : public TQOZObject {
    DECLARE_CLASS(TQOZAlphaObject, TQOZObject)
public:
    explicit TQOZAlphaObject(TPersistent* AOwner);
    ~TQOZAlphaObject() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;
    void GetChange(TObject* Sender) override;
    String GetSetStr() override;

    // Blends the fill into Target, which ends up 24 bits per pixel.
    void AlphaBlend(TBitmap* Target);
    void ControlBlend(TBitmap* OriginalBack, const TRect& ControlsRect, const TRect& DestinationRect, TCanvas* Target,
                      const TRect& Src);
    bool Enabled() const;
    HPALETTE GetPalette() const;
    bool IMLEmpty() const;
    void GetIMLChange(TObject* Sender);

    // The list as long as it exists: a freed list drops the change link, and with it the reference.
    TCustomImageList* ImageList() const;
    void SetImageList(TCustomImageList* aValue);
    // Index 0 ImageIndex, 1 ListIndex; always re-renders the list image.
    void SetInteger(int Index, Integer aValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { SetInteger(0, Value); }
    Integer ListIndex() const { return FListIndex; }
    void SetListIndex(Integer Value) { SetInteger(1, Value); }
    float Strength() const { return FStrength; }
    void SetSingle(float aValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    TQOZFillObject* FillObject() const { return FFillObject; }
    void SetFillObject(TQOZFillObject* aValue);

    bool IsImageListStored() const;
    bool IsStrengthStored() const;

private:
    void LinkTo(TCustomImageList* aValue);
    void ReadInternal(TReader* Reader);
    void WriteInternal(TWriter* Writer);

    TCustomImageList* FImageList = nullptr;
    float FStrength = 0.6f;
    Integer FImageIndex = 0;
    Integer FListIndex = 0;
    bool FTransparent = false;
    TQOZFillObject* FFillObject = nullptr;
    TChangeLink* FChangeLink = nullptr;
};

class TQOZBitmapEffectObject : public TQOZObject {
    DECLARE_CLASS(TQOZBitmapEffectObject, TQOZObject)
public:
    explicit TQOZBitmapEffectObject(TPersistent* AOwner);
    ~TQOZBitmapEffectObject() override;
    void Assign(TPersistent* Source) override;
    void GetChange(TObject* Sender) override;
    String GetSetStr() override;

    void DestroyBuffer() { FBufferValid = false; }
    bool Enabled() const;

    // The effects, in place, on the whole target.
    void Draw(TBitmap* target);
    void DrawCopy(TBitmap* source, TBitmap* target);
    void DrawCopyFromRect(TBitmap* source, const TRect& sourceRect, TBitmap* target);
    void DrawCopyRect(TBitmap* source, const TRect& sourceRect, TBitmap* target, const TPoint& targetPt);
    void DrawCutRect(TBitmap* source, const TRect& sourceRect, TBitmap* target, const TRect& targetRect);
    void DrawCutRect2(TBitmap* source, const TRect& sourceRect, TBitmap* target, const TRect& targetRect);

    // Index 0 FlipVertical, 1 FlipHorizontal, 2 GrayScale, 3 Invert, 4 Buffered.
    void SetBoolean(int Index, bool Value);
    bool GetBoolean(int Index) const;
    bool FlipVertical() const { return FFlipVert; }
    void SetFlipVertical(bool V) { SetBoolean(0, V); }
    bool FlipHorizontal() const { return FFlipHoriz; }
    void SetFlipHorizontal(bool V) { SetBoolean(1, V); }
    bool GrayScale() const { return FGrayScale; }
    void SetGrayScale(bool V) { SetBoolean(2, V); }
    bool Invert() const { return FInvert; }
    void SetInvert(bool V) { SetBoolean(3, V); }
    bool Buffered() const { return FBuffered; }
    void SetBuffered(bool V) { SetBoolean(4, V); }
    TQOZBrightness Brightness() const { return FBrightness; }
    void SetBrightness(TQOZBrightness Value);
    TQOZAlphaObject* AlphaBlend() const { return FAlphaObject; }
    void SetAlphaObject(TQOZAlphaObject* Value);
    bool BufferValid() const { return FBufferValid; }
    TBitmap* BufferBitmap() const { return FBitmap; }

private:
    // The pixel effects in their fixed order on one area of target, in place.
    void ApplyInPlace(TBitmap* target, const TRect& area);
    bool DrawBuffer(TBitmap* target);
    void FillBuffer(TBitmap* target);

    TQOZAlphaObject* FAlphaObject = nullptr;
    bool FBufferValid = false;
    bool FInvert = false;
    bool FBuffered = false;
    bool FGrayScale = false;
    bool FFlipVert = false;
    bool FFlipHoriz = false;
    TBitmap* FBitmap = nullptr;
    TQOZBrightness FBrightness = 0;
};
