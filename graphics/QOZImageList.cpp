/*
 * Keeps a list of same-sized images as one horizontal image strip, plus an optional monochrome
 * mask strip laid out the same way, with a per-image record holding each image's x offset. Adding
 * reserves room a few images at a time, while inserting, deleting and moving shift strip columns
 * and renumber the offsets. Drawing blits through the mask (AND, then OR) or uses the image's
 * bottom-left pixel as a colour key. Each item persists as one binary record (sizes, step, masked
 * flag, count, then strips trimmed to the used width), which can also be written to a file behind
 * a signature. The list component forwards each query and drawing call to the item at a list
 * index.
 */
#include "graphics/QOZImageList.h"

#include "core/QOZStreamUtils.h"
#include "graphics/QOZGraphBitmaps.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"

#include <cstring>

PUBLISHED(TQOZImageListItem) {
    // The defaults are an allocation step of 4 images, 16x16 images, no description and no mask.
    b.property(u"AllocBy", &TQOZImageListItem::AllocBy, &TQOZImageListItem::SetAllocBy).defaultValue(4);
    b.property(u"Description", &TQOZImageListItem::Description, &TQOZImageListItem::SetDescription)
        .defaultValue(u"");
    b.property(u"Masked", &TQOZImageListItem::Masked, &TQOZImageListItem::SetMaskedState).defaultValue(false);
    b.property(u"Height", &TQOZImageListItem::Height, &TQOZImageListItem::SetHeight).defaultValue(16);
    b.property(u"Width", &TQOZImageListItem::Width, &TQOZImageListItem::SetWidth).defaultValue(16);
}

PUBLISHED(TQOZImageList) {
    b.property(u"DefaultCompressed", &TQOZImageList::DefaultCompressed, &TQOZImageList::SetDefaultCompressed)
        .defaultValue(false);
    b.property(u"DefaultPixelFormat", &TQOZImageList::DefaultPixelFormat, &TQOZImageList::SetDefaultPixelFormat)
        .defaultValue(spfDefault);
}

namespace {

const char16_t* const SInvalidImageSize = u"Invalid image size";
const char16_t* const STooManyImages = u"Too many images";
const char16_t* const SReadError = u"Stream read error";

// Builds a message of the form 'Cannot open file "name": Who'.
[[noreturn]] void RaiseFileError(const String& FileName, const String& Who) {
    throw Exception(u"%s: %s", {Format(u"Cannot open file %s", {u"\"" + FileName + u"\""}), Who});
}

// Background and text colour of a device context while monochrome masks are blitted onto it:
// the mask's white (transparent) pixels keep the target under SRCAND, its black ones clear it.
class TMaskColors {
public:
    // Saves the DC's old colours while setting a white background and black text, and the
    // destructor restores them. The blits in the enclosing scope are the only ones that see the
    // monochrome colours.
    explicit TMaskColors(HDC DC)
        : FDC(DC), FBack(SetBkColor(DC, RGB(255, 255, 255))), FText(SetTextColor(DC, RGB(0, 0, 0))) {}
    ~TMaskColors() {
        SetBkColor(FDC, FBack);
        SetTextColor(FDC, FText);
    }

private:
    HDC FDC;
    COLORREF FBack, FText;
};

// An empty rectangle is skipped. Black mask pixels mark opaque image pixels.
void FillBlack(TBitmap* B, const TRect& R) {
    if (R.IsEmpty()) return;
    TCanvas* c = B->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBlack);
    c->FillRect(R);
}

// A monochrome copy of a mask given in any format (white stays transparent).
std::unique_ptr<TBitmap> MonoCopy(TBitmap* Mask) {
    // Converts only when the copy is not already monochrome; the caller's mask is left untouched.
    auto m = std::make_unique<TBitmap>();
    m->Assign(Mask);
    if (!m->Monochrome()) m->SetPixelFormat(pf1bit);
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQOZImageListItem

TQOZImageListItem::TQOZImageListItem(TComponent* AOwner)
    : TQOZListItem(AOwner), FImage(std::make_unique<TBitmap>()), FMask(std::make_unique<TBitmap>()) {}

// Non-positive sizes are reported through InvalidOperation before they are stored.
TQOZImageListItem::TQOZImageListItem(TComponent* AOwner, Integer AWidth, Integer AHeight)
    : TQOZImageListItem(AOwner) {
    if (AWidth <= 0 || AHeight <= 0) TQOZCustomImageList::InvalidOperation(SInvalidImageSize);
    FWidth = AWidth;
    FHeight = AHeight;
}

TQOZImageListItem::~TQOZImageListItem() = default;

void TQOZImageListItem::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // "Bitmap" comes from older forms only; "Internal" is the whole record, read last.
    Filer->DefineBinaryProperty(u"Bitmap", TStreamProc(this, &TQOZImageListItem::ReadBitmapProp), TStreamProc(),
                                false);
    // "Bitmap" has no writer and is never stored; "Internal" is always written.
    Filer->DefineBinaryProperty(u"Internal", TStreamProc(this, &TQOZImageListItem::ReadData),
                                TStreamProc(this, &TQOZImageListItem::WriteData), true);
}

// Copies every field and the pixels of both strips, then signals Change. A source that is not an
// item goes to the inherited Assign, and self-assignment does nothing.
void TQOZImageListItem::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZImageListItem*>(Source);
    if (!src) {
        inherited::Assign(Source);
        return;
    }
    if (src == this) return;
    AssignStd(src);
    FAllocBy = src->FAllocBy;
    FHeight = src->FHeight;
    FWidth = src->FWidth;
    FUsed = src->FUsed;
    FPixelFormat = src->FPixelFormat;
    FBKColor = src->FBKColor;
    FBlendColor = src->FBlendColor;
    FDrawingStyle = src->FDrawingStyle;
    FImageType = src->FImageType;
    FMasked = src->FMasked;
    FShareImages = src->FShareImages;
    FImage->Assign(src->FImage.get());
    FMask->Assign(src->FMask.get());
    FInfo = src->FInfo;
    Change();
}

void TQOZImageListItem::ReadState(TReader* Reader) {
    inherited::ReadState(Reader);
    // An item read from a form adds itself to the list that owns it.
    if (auto* list = dynamic_cast<TQOZImageList*>(Reader->Parent())) list->Add(this);
}

void TQOZImageListItem::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (%d)", {Index});
}

// Accepts a bitmap exactly FHeight tall whose width is a positive multiple of FWidth, such as
// 48x16 for 16x16 images. A null bitmap is refused quietly; a wrongly sized one goes to
// InvalidOperation.
bool TQOZImageListItem::CheckImage(TBitmap* Bitmap) {
    if (!Bitmap) return false;
    if (Bitmap->Height() == FHeight && Bitmap->Width() > 0 && Bitmap->Width() % FWidth == 0) return true;
    TQOZCustomImageList::InvalidOperation(SInvalidImageSize);
}

void TQOZImageListItem::SizeStrips(Integer NewWidth) {
    FImage->SetSize(NewWidth, FHeight);
    if (!FMasked) return;
    // A mask whose height differs is treated as having no existing columns, so the whole mask gets
    // filled.
    const Integer old = FMask->Height() == FHeight ? FMask->Width() : 0;
    if (!FMask->Monochrome()) FMask->SetPixelFormat(pf1bit);
    FMask->SetSize(NewWidth, FHeight);
    FillBlack(FMask.get(), Rect(old, 0, NewWidth, FHeight)); // new mask pixels are opaque
}

Integer TQOZImageListItem::PrepareSpace() {
    // Reserves one image's columns at the end of the strip and appends its record, growing by
    // AllocBy images at a time. For example, with 16-pixel images, AllocBy 4 and a full 64-wide
    // strip, the fifth add grows the strip to 128. The new record's offset is the image count
    // taken before the append, times FWidth.
    const Integer used = FUsed + FWidth;
    if (FImage->Width() < used) {
        // A non-positive allocation step still makes room for the one image.
        const Integer grown = std::max(FImage->Width() + std::max(FAllocBy, 1) * FWidth, used);
        if (grown > QOZMaxStripWidth) TQOZCustomImageList::InvalidOperation(STooManyImages);
        SizeStrips(grown);
    }
    FUsed = used;
    TQOZImageInfo info;
    info.Offset = SmallInt(Count() * FWidth);
    FInfo.push_back(info);
    return Count() - 1;
}

// Copying through a separate bitmap lets the source and destination column ranges overlap, as they
// do when shifting by one image. A 1-bit strip stays 1-bit, and any other format passes through
// 32-bit.
void TQOZImageListItem::MoveStripPart(TBitmap* Strip, Integer SrcX, Integer DestX, Integer W) {
    if (W <= 0) return;
    const Integer h = Strip->Height();
    TBitmap part;
    part.SetPixelFormat(Strip->PixelFormat() == pf1bit ? pf1bit : pf32bit);
    part.SetSize(W, h);
    part.Canvas()->CopyRect(Rect(0, 0, W, h), Strip->Canvas(), Rect(SrcX, 0, SrcX + W, h));
    Strip->Canvas()->CopyRect(Rect(DestX, 0, DestX + W, h), part.Canvas(), Rect(0, 0, W, h));
}

void TQOZImageListItem::RebuildInfo(Integer N, bool HasMask) {
    // Offsets are renumbered as i * FWidth, and every record gets the same HasMask.
    FInfo.assign(std::size_t(N), TQOZImageInfo());
    for (Integer i = 0; i < N; ++i) {
        FInfo[std::size_t(i)].Offset = SmallInt(i * FWidth);
        FInfo[std::size_t(i)].HasMask = HasMask;
    }
}

void TQOZImageListItem::SetInteger(int Index, Integer Value) {
    // Index 0 sets the width and any other index sets the height. A same or non-positive value is
    // ignored, and any real change clears every image.
    Integer& field = Index == 0 ? FWidth : FHeight;
    if (Value == field || Value <= 0) return;
    field = Value;
    Clear();
    Change();
}

void TQOZImageListItem::SetMaskedState(bool Value) {
    if (FMasked == Value) return;
    FMasked = Value;
    // Turning the mask off drops it. Turning it on builds a 1-bit mask over the whole strip,
    // filled black, so existing images draw fully opaque.
    if (!Value) {
        FMask->SetSize(0, 0);
        FMask->SetPixelFormat(pfDevice);
    } else {
        FMask->SetSize(0, 0);
        FMask->SetPixelFormat(pf1bit);
        if (FImage->Width() > 0) {
            FMask->SetSize(FImage->Width(), FHeight);
            FillBlack(FMask.get(), Rect(0, 0, FImage->Width(), FHeight));
        }
    }
    RebuildInfo(Count(), Value);
    Change();
}

Integer TQOZImageListItem::Add(TBitmap* Image, TBitmap* Mask) {
    // With neither bitmap, a slot is reserved holding whatever the strip already has there.
    // Otherwise a Mask is checked only on a masked list.
    if (!Image && !Mask) {
        const Integer index = PrepareSpace();
        Change();
        return index;
    }
    if (!CheckImage(Image)) return -1;
    if (FMasked && Mask && !CheckImage(Mask)) return -1;
    const Integer index = PrepareSpace();
    Replace(index, Image, Mask);
    return index;
}

Integer TQOZImageListItem::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!CheckImage(Image)) return -1;
    const Integer index = PrepareSpace();
    ReplaceMasked(index, Image, MaskColor);
    return index;
}

// Sizes must match exactly. Adding a strip to itself goes through a copy, and an empty source adds
// nothing.
void TQOZImageListItem::AddImages(TQOZImageListItem* aValue) {
    if (!aValue) return;
    if (aValue->FWidth != FWidth || aValue->FHeight != FHeight) TQOZCustomImageList::InvalidOperation(SInvalidImageSize);
    if (aValue->GetEmpty() || aValue == this) {
        if (aValue == this && !GetEmpty()) {
            // Adding a strip to itself: take the images from a copy.
            TQOZImageListItem copy(nullptr);
            copy.Assign(this);
            AddImages(&copy);
        }
        return;
    }
    // All of the source's used columns are copied in one blit per strip; the mask is copied only
    // when both sides are masked. Each copied record keeps the source's HasMask but gets a new
    // offset.
    const Integer srcUsed = aValue->Count() * FWidth;
    if (FUsed + srcUsed > QOZMaxStripWidth) TQOZCustomImageList::InvalidOperation(STooManyImages);
    BeginUpdate();
    try {
        if (FImage->Width() < FUsed + srcUsed) SizeStrips(FUsed + srcUsed);
        FImage->Canvas()->CopyRect(Rect(FUsed, 0, FUsed + srcUsed, FHeight), aValue->FImage->Canvas(),
                                   Rect(0, 0, srcUsed, FHeight));
        if (FMasked && aValue->FMasked)
            FMask->Canvas()->CopyRect(Rect(FUsed, 0, FUsed + srcUsed, FHeight), aValue->FMask->Canvas(),
                                      Rect(0, 0, srcUsed, FHeight));
        for (const TQOZImageInfo& s : aValue->FInfo) {
            TQOZImageInfo info = s;
            info.Offset = SmallInt(Count() * FWidth);
            FInfo.push_back(info);
        }
        FUsed += srcUsed;
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TQOZImageListItem::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
    // An index at or past the end appends; a negative index is rejected by CheckIndex.
    if (Index >= Count()) {
        Add(Image, Mask);
        return;
    }
    CheckIndex(Index);
    if (!CheckImage(Image)) return;
    if (FMasked && Mask && !CheckImage(Mask)) return;
    // Room is appended first, then the columns from the insertion point to the old end move one
    // image right. For example, inserting at index 1 of three 16-wide images moves 32 columns from
    // x 16 to x 32. The new record moves to Index, and every offset from there on is renumbered.
    const Integer last = PrepareSpace();
    const Integer off = FInfo[std::size_t(Index)].Offset;
    const Integer moved = FUsed - FWidth - off;
    MoveStripPart(FImage.get(), off, off + FWidth, moved);
    if (FMasked) MoveStripPart(FMask.get(), off, off + FWidth, moved);
    const TQOZImageInfo entry = FInfo[std::size_t(last)];
    FInfo.pop_back();
    FInfo.insert(FInfo.begin() + Index, entry);
    for (Integer i = Index; i < Count(); ++i) FInfo[std::size_t(i)].Offset = SmallInt(i * FWidth);
    Replace(Index, Image, Mask);
}

void TQOZImageListItem::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
    if (!FMasked) {
        Insert(Index, Image, nullptr);
        return;
    }
    // Builds the image and mask pair by splitting the image on MaskColor.
    if (!CheckImage(Image)) return;
    TBitmap mask, image;
    QOZBmpCreateMasks(Image, &mask, &image, MaskColor);
    Insert(Index, &image, &mask);
}

void TQOZImageListItem::InsertImages(Integer Index, TQOZImageListItem* aValue) {
    if (!aValue) return;
    if (aValue->FWidth != FWidth || aValue->FHeight != FHeight) TQOZCustomImageList::InvalidOperation(SInvalidImageSize);
    // A strip inserted into itself is read from a copy taken first.
    std::unique_ptr<TQOZImageListItem> copy;
    if (aValue == this) {
        copy = std::make_unique<TQOZImageListItem>(nullptr);
        copy->Assign(this);
        aValue = copy.get();
    }
    BeginUpdate();
    try {
        TBitmap image, mask;
        // Inserting at the same Index in reverse order leaves the images in the source's order.
        for (Integer i = aValue->Count() - 1; i >= 0; --i) {
            aValue->GetBitmap(i, &image);
            // When only this list is masked, each mask is built from the image's own bottom-left
            // pixel colour.
            if (FMasked && aValue->FMasked) {
                aValue->GetMaskBitmap(i, &mask);
                Insert(Index, &image, &mask);
            } else if (FMasked) {
                InsertMasked(Index, &image, aValue->TransparentColor(i));
            } else {
                Insert(Index, &image, nullptr);
            }
        }
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

// Copies only the top-left FWidth x FHeight of the bitmap. On a masked list, omitting the Mask
// makes the slot fully opaque and clears HasMask.
void TQOZImageListItem::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    if (!CheckImage(Image)) return;
    if (FMasked && Mask && !CheckImage(Mask)) return;
    const Integer off = FInfo[std::size_t(Index)].Offset;
    const TRect place = Rect(off, 0, off + FWidth, FHeight);
    FImage->Canvas()->CopyRect(place, Image->Canvas(), Rect(0, 0, FWidth, FHeight));
    if (FMasked) {
        FInfo[std::size_t(Index)].HasMask = Mask != nullptr;
        if (!FMask->Monochrome()) FMask->SetPixelFormat(pf1bit);
        if (Mask) {
            auto mono = MonoCopy(Mask);
            FMask->Canvas()->CopyRect(place, mono->Canvas(), Rect(0, 0, FWidth, FHeight));
        } else {
            FillBlack(FMask.get(), place);
        }
    }
    Change();
}

void TQOZImageListItem::ReplaceMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
    if (!FMasked) {
        Replace(Index, Image, nullptr);
        return;
    }
    if (!CheckImage(Image)) return;
    TBitmap mask, image;
    QOZBmpCreateMasks(Image, &mask, &image, MaskColor);
    Replace(Index, &image, &mask);
}

void TQOZImageListItem::Delete(Integer Index) {
    // Indexes past the end are ignored; negative indexes throw.
    if (Index >= Count()) return;
    CheckIndex(Index);
    if (FImage->Width() == FUsed) SizeStrips(FUsed + std::max(FAllocBy, 1) * FWidth);
    const Integer off = FInfo[std::size_t(Index)].Offset;
    const Integer moved = FUsed - off - FWidth;
    // The columns after the image move left by one image, and every later offset drops by FWidth.
    MoveStripPart(FImage.get(), off + FWidth, off, moved);
    if (FMasked) MoveStripPart(FMask.get(), off + FWidth, off, moved);
    for (Integer i = Index + 1; i < Count(); ++i) FInfo[std::size_t(i)].Offset = SmallInt(FInfo[std::size_t(i)].Offset - FWidth);
    FInfo.erase(FInfo.begin() + Index);
    FUsed -= FWidth;
    Change();
}

// Copies the image and mask out before deleting, then inserts at NewIndex in the shortened list.
// For example, Move(0, 2) on three images ends with the first image last.
void TQOZImageListItem::Move(Integer OldIndex, Integer NewIndex) {
    if (OldIndex == NewIndex) return;
    CheckIndex(OldIndex);
    TBitmap image, mask;
    GetBitmap(OldIndex, &image);
    const bool withMask = FMasked;
    if (withMask) GetMaskBitmap(OldIndex, &mask);
    BeginUpdate();
    try {
        Delete(OldIndex);
        Insert(NewIndex, &image, withMask ? &mask : nullptr);
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

// Both strips drop to 0x0, and the mask stays 1-bit while the list is masked. Change is not
// signalled.
void TQOZImageListItem::Clear() {
    BeginUpdate();
    FImage->SetSize(0, 0);
    FImage->SetPixelFormat(pfDevice);
    FMask->SetSize(0, 0);
    FMask->SetPixelFormat(FMasked ? pf1bit : pfDevice);
    FUsed = 0;
    FInfo.clear();
    EndUpdate(false);
}

// A bitmap W wide holding N images becomes images W/N wide; for example, a 96x16 bitmap with N 6
// gives six 16x16 images. When masked, the bitmap is split on its transparent colour.
void TQOZImageListItem::ConvertBmpToIML(TBitmap* Bitmap, Integer N, bool AMasked) {
    if (!Bitmap || Bitmap->Empty() || N <= 0 || Bitmap->Width() % N != 0)
        TQOZCustomImageList::InvalidOperation(SInvalidImageSize);
    if (Bitmap->Width() > QOZMaxStripWidth) TQOZCustomImageList::InvalidOperation(STooManyImages);
    BeginUpdate();
    try {
        Clear();
        FHeight = Bitmap->Height();
        FWidth = Bitmap->Width() / N;
        FMasked = AMasked;
        if (AMasked) {
            QOZBmpCreateMasks(Bitmap, FMask.get(), FImage.get(), Bitmap->TransparentColor());
        } else {
            FImage->Assign(Bitmap);
            FMask->SetSize(0, 0);
            FMask->SetPixelFormat(pfDevice);
        }
        FUsed = N * FWidth;
        RebuildInfo(N, AMasked);
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

bool TQOZImageListItem::LoadFromBitmap(const String& FileName, Integer N, bool AMasked) {
    TBitmap bmp;
    bmp.LoadFromFile(FileName);
    // A bad image count or an unreadable bitmap is reported as a file error. Otherwise the method
    // returns true, and the description becomes the file name without its folder.
    if (bmp.Empty() || N <= 0 || bmp.Width() % N != 0) RaiseFileError(FileName, FileName);
    ConvertBmpToIML(&bmp, N, AMasked);
    SetDescription(ExtractFileName(FileName));
    return true;
}

void TQOZImageListItem::SaveToFile(const String& FileName) {
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(QOZ_ICInfo[icImageList], QOZICSignatureSize);
    stWriteInteger(&file, 1);
    // The offset written points just past this offset field, assuming a 4-byte integer, which is
    // where SaveToStream begins.
    stWriteInteger(&file, Integer(file.Position() + 4));
    SaveToStream(&file);
}

// Rejects any file that does not start with the image list signature; the count and offset that
// follow are read and ignored.
void TQOZImageListItem::LoadFromFile(const String& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Byte sig[QOZICSignatureSize] = {};
    if (file.Read(sig, QOZICSignatureSize) != QOZICSignatureSize ||
        std::memcmp(sig, QOZ_ICInfo[icImageList], QOZICSignatureSize) != 0)
        RaiseFileError(FileName, ClassName());
    stReadInteger(&file); // the count
    stReadInteger(&file); // the record's offset: it follows at once
    LoadFromStream(&file);
}

void TQOZImageListItem::GetBitmap(Integer Index, TBitmap* Image) {
    if (!Image) return;
    CheckIndex(Index);
    const Integer off = FInfo[std::size_t(Index)].Offset;
    // The target is resized to one image before its columns are copied.
    Image->SetSize(FWidth, FHeight);
    Image->Canvas()->CopyRect(Rect(0, 0, FWidth, FHeight), FImage->Canvas(), Rect(off, 0, off + FWidth, FHeight));
}

void TQOZImageListItem::GetMaskBitmap(Integer Index, TBitmap* MaskBmp) {
    // Does nothing for a null target or an unmasked list.
    if (!MaskBmp || !FMasked) return;
    CheckIndex(Index);
    const Integer off = FInfo[std::size_t(Index)].Offset;
    MaskBmp->SetSize(FWidth, FHeight);
    MaskBmp->Canvas()->CopyRect(Rect(0, 0, FWidth, FHeight), FMask->Canvas(), Rect(off, 0, off + FWidth, FHeight));
}

TRect TQOZImageListItem::GetImageRect(Integer Index) {
    CheckIndex(Index);
    const Integer off = FInfo[std::size_t(Index)].Offset;
    return Rect(off, 0, off + FWidth, FHeight);
}

TColor TQOZImageListItem::TransparentColor(Integer Index) {
    CheckIndex(Index);
    // An image's transparent colour is its own bottom-left pixel.
    return FImage->Canvas()->Pixels(FInfo[std::size_t(Index)].Offset, FHeight - 1);
}

TColor TQOZImageListItem::GetColorAtPoint(const TPoint& Point, Integer Index) {
    CheckIndex(Index);
    return FImage->Canvas()->Pixels(Point.X + FInfo[std::size_t(Index)].Offset, Point.Y);
}

// Index is not checked here; Draw checks it first. The SRCAND pass blacks out the opaque area and
// leaves the rest, and SRCPAINT then ORs the image in.
void TQOZImageListItem::DrawTransparent(TCanvas* Canvas, Integer X, Integer Y, Integer Index) {
    const Integer off = FInfo[std::size_t(Index)].Offset;
    HDC dc = Canvas->Handle();
    TMaskColors colors(dc);
    BitBlt(dc, X, Y, FWidth, FHeight, FMask->Canvas()->Handle(), off, 0, SRCAND);
    BitBlt(dc, X, Y, FWidth, FHeight, FImage->Canvas()->Handle(), off, 0, SRCPAINT);
}

void TQOZImageListItem::ApplyPattern(TBitmap* Bitmap) {
    if (FBlendColor == clNone) return;
    TCanvas* c = Bitmap->Canvas();
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            // dsSelected paints a checkerboard (pixels where x and y differ in parity). Other
            // styles paint every pixel with an even x or y, leaving only odd/odd pixels showing.
            const bool paint = FDrawingStyle == dsSelected ? (x % 2) != (y % 2) : (x % 2 == 0 || y % 2 == 0);
            if (paint) c->SetPixels(x, y, FBlendColor);
        }
}

void TQOZImageListItem::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index) {
    if (!Canvas) return;
    CheckIndex(Index);
    const Integer off = FInfo[std::size_t(Index)].Offset;
    // A masked image is blitted transparently unless it is focused or selected, or normal with a
    // background colour. In those cases it is composed in a work bitmap: background fill,
    // transparent image, then the pattern for non-normal styles, all copied opaque.
    if (FMasked && FImageType == itImage) {
        const bool composed = FDrawingStyle == dsFocus || FDrawingStyle == dsSelected ||
                              (FDrawingStyle == dsNormal && FBKColor != clNone);
        if (!composed) {
            DrawTransparent(Canvas, X, Y, Index);
            return;
        }
        TBitmap work;
        work.SetSize(FWidth, FHeight);
        if (FBKColor != clNone) {
            work.Canvas()->Brush()->SetColor(FBKColor);
            work.Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
        }
        DrawTransparent(work.Canvas(), 0, 0, Index);
        if (FDrawingStyle != dsNormal) ApplyPattern(&work);
        Canvas->CopyRect(Rect(X, Y, X + FWidth, Y + FHeight), work.Canvas(), Rect(0, 0, FWidth, FHeight));
        return;
    }
    // Otherwise the strip is copied opaque: the mask strip when the image type is itMask on a
    // masked list, else the image strip.
    TBitmap* strip = FMasked && FImageType == itMask ? FMask.get() : FImage.get();
    HDC dc = Canvas->Handle();
    TMaskColors colors(dc); // the mask shows white and black whatever the canvas's colours
    BitBlt(dc, X, Y, FWidth, FHeight, strip->Canvas()->Handle(), off, 0, SRCCOPY);
}

TRect TQOZImageListItem::DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer Index) {
    const TRect src = GetImageRect(Index);
    // Masked strips pass their mask canvas; unmasked ones are keyed on the image's bottom-left
    // colour reduced to RGB.
    if (FMasked)
        return QOZBmpDrawExt(Canvas, Rect, FImage->Canvas(), src, Word(flags | DSF_TRANSPARENCY_MASK), 0, nullptr,
                             FMask->Canvas());
    const TColor key = TColor((ColorToRGB(TransparentColor(Index)) & 0xFFFFFF) | 0x02000000);
    return QOZBmpDrawExt(Canvas, Rect, FImage->Canvas(), src, flags, key, nullptr, nullptr);
}

void TQOZImageListItem::ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor,
                                 Integer Index) {
    const TRect src = GetImageRect(Index);
    if (FMasked) {
        QOZBmpClipDrawExt(Canvas, Rect, FImage->Canvas(), src, Word(flags | DSF_TRANSPARENCY_MASK), pos, 0,
                          FMask->Canvas());
        return;
    }
    // Like DrawExt, the image's own corner pixel is the key of an unmasked strip.
    const TColor key = TColor((ColorToRGB(TransparentColor(Index)) & 0xFFFFFF) | 0x02000000);
    QOZBmpClipDrawExt(Canvas, Rect, FImage->Canvas(), src, flags, pos, key, nullptr);
}

// The pixel format is folded into the flag byte, and ReadData recovers it with
// QOZPixelFormatFromFlags.
Byte TQOZImageListItem::WriteFlag() { return Byte(inherited::WriteFlag() | QOZPixelFormatFlag(FPixelFormat)); }

void TQOZImageListItem::WriteData(TStream* Stream) {
    WriteStd(Stream);
    stWriteInteger(Stream, FHeight);
    stWriteInteger(Stream, FWidth);
    stWriteInteger(Stream, FAllocBy);
    stWriteByte(Stream, FMasked ? 1 : 0);
    const Integer n = Count();
    stWriteInteger(Stream, n);
    if (n == 0) return;
    // Only the images go out; the capacity behind them is not kept.
    if (FImage->Width() != n * FWidth) FImage->SetWidth(n * FWidth);
    // The mask strip is written with 2 colours.
    stWriteBitmap(Stream, FImage.get(), Compressed(), QOZPixelFormatColors[FPixelFormat]);
    if (FMasked) stWriteBitmap(Stream, FMask.get(), Compressed(), 2);
}

void TQOZImageListItem::ReadStripsInto(TStream* Stream, bool Masked_, Integer Width_, Integer Height_,
                                       TBitmap* Image, TBitmap* Mask, Integer& Count_) {
    Count_ = stReadInteger(Stream);
    // The width is computed in 64 bits so that a huge stored count cannot wrap past the limit
    // check.
    if (Count_ < 0 || Int64(Count_) * Width_ > QOZMaxStripWidth) throw EReadError(SReadError);
    if (Count_ == 0) return;
    const Integer used = Count_ * Width_;
    stReadBitmap(Stream, Image, Compressed());
    // Strips that do not hold the images they claim would be drawn from beyond their pixels.
    if (Image->Height() != Height_ || Image->Width() < used) throw EReadError(SReadError);
    if (!Masked_) return;
    stReadBitmap(Stream, Mask, Compressed());
    if (Mask->Height() != Height_ || Mask->Width() < used) throw EReadError(SReadError);
    if (!Mask->Monochrome()) Mask->SetPixelFormat(pf1bit);
}

// Every field and strip is read and checked into locals before Clear. A bad record therefore
// throws and leaves the item as it was.
void TQOZImageListItem::ReadData(TStream* Stream) {
    const Byte flags = ReadStd(Stream);
    const Integer h = stReadInteger(Stream);
    const Integer w = stReadInteger(Stream);
    const Integer allocBy = stReadInteger(Stream);
    const bool masked = stReadByte(Stream) != 0;
    if (h <= 0 || w <= 0) throw EReadError(SReadError);
    TBitmap image, mask;
    Integer n = 0;
    ReadStripsInto(Stream, masked, w, h, &image, &mask, n);

    Clear();
    FPixelFormat = QOZPixelFormatFromFlags(flags);
    FHeight = h;
    FWidth = w;
    FAllocBy = allocBy;
    FMasked = masked;
    if (n > 0) {
        FImage->Assign(&image);
        if (masked) FMask->Assign(&mask);
    }
    if (!masked) FMask->SetPixelFormat(pfDevice);
    FUsed = n * w;
    RebuildInfo(n, masked);
}

// Reads strips from older forms, using the item's current size and mask setting.
void TQOZImageListItem::ReadBitmapProp(TStream* Stream) {
    TBitmap image, mask;
    Integer n = 0;
    ReadStripsInto(Stream, FMasked, FWidth, FHeight, &image, &mask, n);
    Clear();
    if (n > 0) {
        FImage->Assign(&image);
        if (FMasked) FMask->Assign(&mask);
    }
    FUsed = n * FWidth;
    RebuildInfo(n, FMasked);
}

// ---------------------------------------------------------------------------------------------
// TQOZImageList

TQOZImageList::TQOZImageList(TComponent* AOwner) : TQOZCustomImageList(AOwner) {
    FListClass = TQOZImageListItem::StaticClass();
    FListType = icImageList;
    // The item class is registered only once, when the first list is constructed.
    if (!QOZ_ICRegistered[icImageList]) {
        QOZ_ICRegistered[icImageList] = true;
        RegisterClass(TQOZImageListItem::StaticClass());
    }
}

void TQOZImageList::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZImageList*>(Source);
    if (!src) {
        inherited::Assign(Source);
        return;
    }
    if (src == this) return;
    BeginUpdate();
    try {
        // Rebuilds the list from the source's items and restarts the current index at 0.
        Clear();
        AddList(src);
        FDefault = src->FDefault;
        FDefaultPixel = src->FDefaultPixel;
        FIndex = 0;
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

TCanvas* TQOZImageList::BmpCanvas(Integer ListIndex) { return Items(ListIndex)->GetImageBitmap()->Canvas(); }

TRect TQOZImageList::ItemRect(Integer ListIndex, Integer Index) { return Items(ListIndex)->GetImageRect(Index); }

Integer TQOZImageList::Dimensions(Integer ListIndex, Byte Kind) {
    // Kind 0 gives the width, 1 the height, and anything else 0. A list index past the end also
    // gives 0.
    if (ListIndex >= GetCount()) return 0;
    TQOZImageListItem* item = Items(ListIndex);
    return Kind == 0 ? item->Width() : Kind == 1 ? item->Height() : 0;
}

Integer TQOZImageList::ItemCount(Integer ListIndex) {
    // Returns -1 when the list index is past the end.
    if (ListIndex >= GetCount()) return -1;
    return Items(ListIndex)->Count();
}

bool TQOZImageList::IsValidItem(Integer ListIndex, Integer Index) {
    if (ListIndex >= GetCount()) return false;
    return Index >= 0 && Index < Items(ListIndex)->Count();
}

void TQOZImageList::GetBitmapItem(Integer ListIndex, Integer Index, TBitmap* Bitmap) {
    if (Bitmap) Items(ListIndex)->GetBitmap(Index, Bitmap);
}

bool TQOZImageList::Masked(Integer ListIndex) { return Items(ListIndex)->Masked(); }

HPALETTE TQOZImageList::Palette(Integer ListIndex) {
    if (ListIndex >= GetCount()) return nullptr;
    return Items(ListIndex)->GetImageBitmap()->Palette();
}

TColor TQOZImageList::TransparentColor(Integer ListIndex, Integer Index) {
    // Returns white when the list index is past the end.
    if (ListIndex >= GetCount()) return TColor(0xFFFFFF);
    return Items(ListIndex)->TransparentColor(Index);
}

TColor TQOZImageList::GetColorAtPoint(const TPoint& Point, Integer ListIndex, Integer Index) {
    if (ListIndex >= GetCount()) return TColor(0xFFFFFF);
    return Items(ListIndex)->GetColorAtPoint(Point, Index);
}

void TQOZImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer ListIndex, Integer Index) {
    Items(ListIndex)->Draw(Canvas, X, Y, Index);
}

TRect TQOZImageList::DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer ListIndex, Integer Index) {
    return Items(ListIndex)->DrawExt(Canvas, Rect, flags, Index);
}

void TQOZImageList::ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor,
                             Integer ListIndex, Integer Index) {
    Items(ListIndex)->ClipDraw(Canvas, Rect, flags, pos, MaskColor, Index);
}
