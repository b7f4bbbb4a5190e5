// Bitmap effects and the alpha blend settings.
#include "graphics/QOZBitmapEffect.h"

#include "graphics/QOZCont.h"
#include "rtl/SysUtils.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <memory>

// ImageList is written only when it is set and is not a global identifier; a global one goes
// through the Internal defined property instead. Strength has no default and is skipped when it is
// 0.6. For example, 0.6f times 1000000 truncates to 600000.
PUBLISHED(TQOZAlphaObject) {
    b.property(u"ImageList", &TQOZAlphaObject::ImageList, &TQOZAlphaObject::SetImageList)
        .stored(&TQOZAlphaObject::IsImageListStored);
    b.property(u"ImageIndex", &TQOZAlphaObject::ImageIndex, &TQOZAlphaObject::SetImageIndex).defaultValue(0);
    b.property(u"ListIndex", &TQOZAlphaObject::ListIndex, &TQOZAlphaObject::SetListIndex).defaultValue(0);
    b.property(u"Strength", &TQOZAlphaObject::Strength, &TQOZAlphaObject::SetSingle)
        .noDefault()
        .stored(&TQOZAlphaObject::IsStrengthStored);
    b.property(u"FillObject", &TQOZAlphaObject::FillObject, &TQOZAlphaObject::SetFillObject);
}

// Every flag defaults to false and Brightness to 0, so an untouched effect object writes none of
// them.
PUBLISHED(TQOZBitmapEffectObject) {
    b.property(u"AlphaBlend", &TQOZBitmapEffectObject::AlphaBlend, &TQOZBitmapEffectObject::SetAlphaObject);
    b.property(u"FlipVertical", &TQOZBitmapEffectObject::FlipVertical, &TQOZBitmapEffectObject::SetFlipVertical)
        .defaultValue(false);
    b.property(u"FlipHorizontal", &TQOZBitmapEffectObject::FlipHorizontal,
               &TQOZBitmapEffectObject::SetFlipHorizontal)
        .defaultValue(false);
    b.property(u"GrayScale", &TQOZBitmapEffectObject::GrayScale, &TQOZBitmapEffectObject::SetGrayScale)
        .defaultValue(false);
    b.property(u"Invert", &TQOZBitmapEffectObject::Invert, &TQOZBitmapEffectObject::SetInvert).defaultValue(false);
    b.property(u"Buffered", &TQOZBitmapEffectObject::Buffered, &TQOZBitmapEffectObject::SetBuffered)
        .defaultValue(false);
    b.property(u"Brightness", &TQOZBitmapEffectObject::Brightness, &TQOZBitmapEffectObject::SetBrightness)
        .defaultValue(0);
}

// ---------------------------------------------------------------------------------------------
// Neither object passes its owner on.
TQOZAlphaObject::TQOZAlphaObject(TPersistent*) : TQOZObject(nullptr) {
    // Image list changes arrive through the change link at GetIMLChange. Fill object changes go
    // straight to the base GetChange, so either one reaches this object's listeners. The
    // destructor frees both objects.
    FChangeLink = new TChangeLink();
    FChangeLink->OnChange = TNotifyEvent(this, &TQOZAlphaObject::GetIMLChange);
    FFillObject = new TQOZFillObject(nullptr);
    FFillObject->SetOnChange(TNotifyEvent(static_cast<TQOZObject*>(this), &TQOZObject::GetChange));
}

// Both handlers are cleared before deletion, so nothing reaches this object through them while
// they are torn down.
TQOZAlphaObject::~TQOZAlphaObject() {
    FChangeLink->OnChange = TNotifyEvent();
    delete FChangeLink; // leaves the list's clients by itself
    FChangeLink = nullptr;
    FFillObject->SetOnChange(TNotifyEvent());
    delete FFillObject;
}

// Reports the list only while the change link still has a sender. Once the link's sender is
// cleared, ImageList gives null even though FImageList is unchanged.
TCustomImageList* TQOZAlphaObject::ImageList() const { return FChangeLink->Sender() ? FImageList : nullptr; }

bool TQOZAlphaObject::IsImageListStored() const { return ImageList() && !QOZIsGlobalIdent(ImageList()); }
bool TQOZAlphaObject::IsStrengthStored() const { return Integer(double(FStrength) * 1000000.0) != 600000; }

// Index 0 sets the image index and index 1 sets the list index; any other index is ignored. There
// is no equality check, so each call reloads the list bitmap through GetIMLChange.
void TQOZAlphaObject::SetInteger(int Index, Integer aValue) {
    if (Index == 0) FImageIndex = aValue;
    else if (Index == 1) FListIndex = aValue;
    else return;
    GetIMLChange(this);
}

// An exact float comparison: only a bit-identical value skips the notification.
void TQOZAlphaObject::SetSingle(float aValue) {
    if (FStrength == aValue) return;
    FStrength = aValue;
    GetChange(this);
}

void TQOZAlphaObject::SetFillObject(TQOZFillObject* aValue) { FFillObject->Assign(aValue); }

// Unregisters from the link's current sender rather than from FImageList, then registers with the
// new list. A null list leaves the object unlinked.
void TQOZAlphaObject::LinkTo(TCustomImageList* aValue) {
    if (TCustomImageList* old = FChangeLink->Sender()) old->UnRegisterChanges(FChangeLink);
    FImageList = aValue;
    if (FImageList) FImageList->RegisterChanges(FChangeLink);
}

void TQOZAlphaObject::SetImageList(TCustomImageList* aValue) {
    LinkTo(aValue);
    GetIMLChange(this);
}

// True when there is no linked list or when the two indices do not name a valid item in it.
bool TQOZAlphaObject::IMLEmpty() const {
    TCustomImageList* list = ImageList();
    return !(list && QOZIMLIsValidItem(list, FListIndex, FImageIndex));
}

// Either empties the fill object's list bitmap by assigning a blank bitmap, or copies the chosen
// item into it with clNone. In both cases the object then notifies.
void TQOZAlphaObject::GetIMLChange(TObject*) {
    if (IMLEmpty()) {
        TBitmap empty;
        FFillObject->ListBitmap()->Assign(&empty);
    } else {
        QOZIMLItemBitmap(ImageList(), FListIndex, FImageIndex, FFillObject->ListBitmap(), clNone);
    }
    GetChange(this);
}

void TQOZAlphaObject::GetChange(TObject* Sender) { inherited::GetChange(Sender); }

// Needs a fill style other than sfNone and a strength that is not exactly 1.0.
bool TQOZAlphaObject::Enabled() const { return FFillObject->Style() != sfNone && FStrength != 1.0f; }

HPALETTE TQOZAlphaObject::GetPalette() const {
    return FFillObject->Style() != sfNone ? FFillObject->Palette() : nullptr;
}

// The list bitmap comes over with the fill object; LinkTo then registers with the source's list
// without reloading the bitmap.
void TQOZAlphaObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZAlphaObject*>(Source)) {
        FFillObject->Assign(src->FFillObject);
        FTransparent = src->FTransparent;
        FStrength = src->FStrength;
        FImageIndex = src->FImageIndex;
        FListIndex = src->FListIndex;
        // The link follows the copied reference too, so that a freed list cannot leave it
        // dangling; the list image itself came with the fill object.
        LinkTo(src->ImageList());
        return;
    }
    inherited::Assign(Source);
}

String TQOZAlphaObject::GetSetStr() {
    String kind;
    // Example: a gradient fill at strength 0.6 gives "(Grad, Strength: 0.600)", and sfNone gives
    // "(Disabled)". Any style not listed leaves the kind text empty.
    switch (FFillObject->Style()) {
    case sfNone: return u"(Disabled)";
    case sfBrush: kind = u"Brush"; break;
    case sfBitmap:
    case sfBitmapList: kind = u"Bmp"; break;
    case sfGradient: kind = u"Grad"; break;
    default: break;
    }
    return u"(" + kind + u", Strength: " + FormatFloat(u"0.000", Extended(FStrength)) + u")";
}

// Internal is written only when ImageList is a global identifier, which is the case
// IsImageListStored excludes. Reading it calls SetImageList with the list the identifier names.
void TQOZAlphaObject::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    Filer->DefineProperty(u"Internal", TReaderProc(this, &TQOZAlphaObject::ReadInternal),
                          TWriterProc(this, &TQOZAlphaObject::WriteInternal), QOZIsGlobalIdent(ImageList()));
}

void TQOZAlphaObject::ReadInternal(TReader* Reader) { SetImageList(QOZReadGlobalIdent(Reader)); }
void TQOZAlphaObject::WriteInternal(TWriter* Writer) { QOZWriteGlobalIdent(Writer, ImageList()); }

// Does nothing while the fill style is sfNone. Otherwise the fill is painted into a bitmap of the
// target's size, given the fill bitmap's transparent colour, and blended onto the target at
// Strength; both bitmaps are first forced to 24-bit.
void TQOZAlphaObject::AlphaBlend(TBitmap* Target) {
    if (FFillObject->Style() == sfNone) return;
    const int w = Target->Width(), h = Target->Height();
    TBitmap temp(w, h);
    FFillObject->FillCanvas(temp.Canvas(), TRect(0, 0, w, h), clWhite);
    temp.SetTransparentColor(FFillObject->Bitmap()->TransparentColor());
    Target->SetPixelFormat(pf24bit);
    temp.SetPixelFormat(pf24bit);
    QOZBmpAlphaBlend(Target, &temp, TRect(0, 0, w, h), TPoint(0, 0), Target, FStrength, TPoint(0, 0));
}

// The blend runs on a copy of ControlsRect placed at the origin, so Src is given in that copy's
// coordinates when the result goes to DestinationRect.
void TQOZAlphaObject::ControlBlend(TBitmap* OriginalBack, const TRect& ControlsRect, const TRect& DestinationRect,
                                   TCanvas* Target, const TRect& Src) {
    TBitmap temp(ControlsRect.Width(), ControlsRect.Height());
    temp.Canvas()->CopyRect(TRect(0, 0, ControlsRect.Width(), ControlsRect.Height()), OriginalBack->Canvas(),
                            ControlsRect);
    AlphaBlend(&temp);
    Target->CopyRect(DestinationRect, temp.Canvas(), Src);
}

// ---------------------------------------------------------------------------------------------
TQOZBitmapEffectObject::TQOZBitmapEffectObject(TPersistent*) : TQOZObject(nullptr) {
    // Changes in the alpha object come back through GetChange, which also drops the buffer.
    FAlphaObject = new TQOZAlphaObject(nullptr);
    FAlphaObject->SetOnChange(TNotifyEvent(static_cast<TQOZObject*>(this), &TQOZObject::GetChange));
}

TQOZBitmapEffectObject::~TQOZBitmapEffectObject() {
    delete FBitmap;
    FAlphaObject->SetOnChange(TNotifyEvent());
    delete FAlphaObject;
}

// Index 0 flip vertical, 1 flip horizontal, 2 gray scale, 3 invert, 4 buffered; any other index
// gives false.
bool TQOZBitmapEffectObject::GetBoolean(int Index) const {
    switch (Index) {
    case 0: return FFlipVert;
    case 1: return FFlipHoriz;
    case 2: return FGrayScale;
    case 3: return FInvert;
    case 4: return FBuffered;
    }
    return false;
}

// An index outside 0..4 or an unchanged value is ignored. Switching Buffered invalidates the
// buffer; on, it makes an empty bitmap if none exists, and off, it frees the bitmap.
void TQOZBitmapEffectObject::SetBoolean(int Index, bool Value) {
    bool* field = Index == 0 ? &FFlipVert
                  : Index == 1 ? &FFlipHoriz
                  : Index == 2 ? &FGrayScale
                  : Index == 3 ? &FInvert
                  : Index == 4 ? &FBuffered
                               : nullptr;
    if (!field || *field == Value) return;
    *field = Value;
    if (Index == 4) {
        FBufferValid = false;
        if (Value) {
            if (!FBitmap) FBitmap = new TBitmap();
        } else {
            delete FBitmap;
            FBitmap = nullptr;
        }
    }
    GetChange(this);
}

void TQOZBitmapEffectObject::SetBrightness(TQOZBrightness Value) {
    if (FBrightness == Value) return;
    FBrightness = Value;
    GetChange(this);
}

void TQOZBitmapEffectObject::SetAlphaObject(TQOZAlphaObject* Value) { FAlphaObject->Assign(Value); }

// Every property change passes through here, so listeners hear of it and the buffered result is
// dropped.
void TQOZBitmapEffectObject::GetChange(TObject* Sender) {
    inherited::GetChange(Sender);
    DestroyBuffer();
}

// Buffered alone does not count: it only caches the result and changes no pixels.
bool TQOZBitmapEffectObject::Enabled() const {
    return FFlipVert || FFlipHoriz || FGrayScale || FInvert || FAlphaObject->Enabled() || FBrightness != 0;
}

// The flags other than Buffered are copied directly and notify nobody. Buffered goes through
// SetBoolean so the buffer bitmap is created or freed to match.
void TQOZBitmapEffectObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZBitmapEffectObject*>(Source)) {
        FFlipVert = src->FFlipVert;
        FFlipHoriz = src->FFlipHoriz;
        FGrayScale = src->FGrayScale;
        FInvert = src->FInvert;
        FBrightness = src->FBrightness;
        SetBoolean(4, src->FBuffered);
        FAlphaObject->Assign(src->FAlphaObject);
        return;
    }
    inherited::Assign(Source);
}

// Example: flip vertical with gray scale gives "(FV, GS)". Alpha is listed whenever the fill style
// is not sfNone, without the strength test that Enabled makes.
String TQOZBitmapEffectObject::GetSetStr() {
    String s;
    auto add = [&s](const char16_t* name) {
        if (!s.empty()) s += u", ";
        s += name;
    };
    if (FAlphaObject->FillObject()->Style() != sfNone) add(u"Alpha");
    if (FFlipVert) add(u"FV");
    if (FFlipHoriz) add(u"FH");
    if (FGrayScale) add(u"GS");
    if (FInvert) add(u"INV");
    if (FBrightness != 0) add(u"B");
    if (s.empty()) s = u"Disabled";
    return u"(" + s + u")";
}

// Applied in a fixed order: flips, gray scale, invert, then brightness. Each one reads and writes
// the target within area, and the alpha blend is not part of it.
void TQOZBitmapEffectObject::ApplyInPlace(TBitmap* target, const TRect& area) {
    const TPoint pt(area.Left, area.Top);
    if (FFlipVert) QOZBmpFlipVertical(target, area, target, pt);
    if (FFlipHoriz) QOZBmpFlipHorizontal(target, area, target, pt);
    if (FGrayScale) QOZBmpGrayScale(target, area, target, pt);
    if (FInvert) QOZBmpInvert(target, area, target, pt);
    if (FBrightness != 0) QOZBMPBrightness(target, area, target, pt, FBrightness);
}

// Uses the snapshot only when buffering is on, the snapshot is valid and its bitmap exists, and
// returns whether it drew.
bool TQOZBitmapEffectObject::DrawBuffer(TBitmap* target) {
    if (!(FBuffered && FBufferValid && FBitmap)) return false;
    target->Canvas()->Draw(0, 0, FBitmap);
    return true;
}

// Snapshots the finished target at its own size. It stays valid until a change or a toggle of
// Buffered clears it.
void TQOZBitmapEffectObject::FillBuffer(TBitmap* target) {
    if (!FBuffered || FBufferValid) return;
    if (!FBitmap) FBitmap = new TBitmap();
    FBitmap->SetSize(target->Width(), target->Height());
    FBitmap->Canvas()->Draw(0, 0, target);
    FBufferValid = true;
}

// Once the buffer is valid, the snapshot is drawn over the target whatever the target currently
// holds, and no effects are applied.
void TQOZBitmapEffectObject::Draw(TBitmap* target) {
    if (DrawBuffer(target)) return;
    ApplyInPlace(target, TRect(0, 0, target->Width(), target->Height()));
    FAlphaObject->AlphaBlend(target);
    FillBuffer(target);
}

void TQOZBitmapEffectObject::DrawCopy(TBitmap* source, TBitmap* target) {
    target->Canvas()->Draw(0, 0, source);
    Draw(target);
}

// The source area lands at the target's origin, while Draw then works on the whole target.
void TQOZBitmapEffectObject::DrawCopyFromRect(TBitmap* source, const TRect& sourceRect, TBitmap* target) {
    target->Canvas()->CopyRect(TRect(0, 0, sourceRect.Width(), sourceRect.Height()), source->Canvas(), sourceRect);
    Draw(target);
}

// The effects add up on the copied area, as in Draw; no alpha blend here.
void TQOZBitmapEffectObject::DrawCopyRect(TBitmap* source, const TRect& sourceRect, TBitmap* target,
                                          const TPoint& targetPt) {
    if (DrawBuffer(target)) return;
    // Example: targetPt (10,5) with a 20 by 8 source gives area (10,5,30,13).
    const TRect area(targetPt.X, targetPt.Y, targetPt.X + sourceRect.Width(), targetPt.Y + sourceRect.Height());
    target->Canvas()->CopyRect(area, source->Canvas(), sourceRect);
    ApplyInPlace(target, area);
    FillBuffer(target);
}

void TQOZBitmapEffectObject::DrawCutRect(TBitmap* source, const TRect& sourceRect, TBitmap* target,
                                         const TRect& targetRect) {
    // The processed copy is 24-bit and the size of sourceRect; targetRect then selects the same
    // rectangle from it and from the target.
    TBitmap temp(sourceRect.Width(), sourceRect.Height());
    temp.SetPixelFormat(pf24bit);
    temp.Canvas()->CopyRect(TRect(0, 0, sourceRect.Width(), sourceRect.Height()), source->Canvas(), sourceRect);
    Draw(&temp);
    // The unprocessed source area is first copied over the whole clip rectangle, then the
    // processed part is copied over targetRect.
    target->Canvas()->CopyRect(target->Canvas()->ClipRect(), source->Canvas(), sourceRect);
    target->Canvas()->CopyRect(targetRect, temp.Canvas(), targetRect);
}

void TQOZBitmapEffectObject::DrawCutRect2(TBitmap* source, const TRect& sourceRect, TBitmap* target,
                                          const TRect& targetRect) {
    // The source is copied to the target's origin, but the effects and the blend are limited to
    // targetRect.
    if (DrawBuffer(target)) return;
    target->Canvas()->CopyRect(TRect(0, 0, sourceRect.Width(), sourceRect.Height()), source->Canvas(), sourceRect);
    ApplyInPlace(target, targetRect);
    if (FAlphaObject->FillObject()->Style() != sfNone) {
        // The fill is two pixels larger than the source in each dimension. Example: a 20 by 8
        // source gives a 22 by 10 fill.
        const int w = sourceRect.Width() + 2, h = sourceRect.Height() + 2;
        TBitmap temp(w, h);
        temp.SetPixelFormat(pf24bit);
        FAlphaObject->FillObject()->FillCanvas(temp.Canvas(), TRect(0, 0, w, h), clWhite);
        const TPoint pt(targetRect.Left, targetRect.Top);
        // The blend works on true-colour pixels only, as AlphaBlend does.
        if (target->PixelFormat() != pf24bit && target->PixelFormat() != pf32bit) target->SetPixelFormat(pf24bit);
        // The fill bitmap is read from the point targetRect's top-left, in the same coordinates as
        // the target.
        QOZBmpAlphaBlend(target, &temp, targetRect, pt, target, FAlphaObject->Strength(), pt);
    }
    FillBuffer(target);
}
