// The platform image list.

#include "vcl/ImgList.h"

#include "vcl/GraphicsInternal.h"

#include <cstring>

using namespace qoz_gfx;

// ---------------------------------------------------------------------------------------------
// TChangeLink

IMPLEMENT_CLASS(TChangeLink)

TChangeLink::~TChangeLink() {
    // A link still attached when destroyed removes itself from its list's client vector, so the
    // list never calls back into a freed link. The list's destructor clears FSender, which makes
    // this a no-op once the list is gone.
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    // Passes the list that changed. FSender is null once the link has been unregistered or its
    // list destroyed.
    if (OnChange) OnChange(FSender);
}

// ---------------------------------------------------------------------------------------------
// TCustomImageList

IMPLEMENT_CLASS(TCustomImageList)

PUBLISHED(TImageList) {
    // These defaultValue entries match the field initialisers in the header: AllocBy 4, 16 by 16,
    // masked, clNone colours, dsNormal, itImage.
    b.property(u"AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy).defaultValue(4);
    b.property(u"BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor).typeName(u"TColor").defaultValue(clNone);
    b.property(u"BkColor", &TImageList::BkColor, &TImageList::SetBkColor).typeName(u"TColor").defaultValue(clNone);
    b.property(u"ColorDepth", &TImageList::ColorDepth, &TImageList::SetColorDepth).defaultValue(cdDeviceDependent);
    b.property(u"DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).defaultValue(dsNormal);
    b.property(u"Height", &TImageList::Height, &TImageList::SetHeight).defaultValue(16);
    b.property(u"ImageType", &TImageList::ImageType, &TImageList::SetImageType).defaultValue(itImage);
    b.property(u"Masked", &TImageList::Masked, &TImageList::SetMasked).defaultValue(true);
    b.property(u"ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages).defaultValue(false);
    b.property(u"Width", &TImageList::Width, &TImageList::SetWidth).defaultValue(16);
    b.property(u"OnChange", &TImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight) : TComponent(AOwner) {
    // Goes through SetSize, so sizes given here get the same range check as the Width and Height
    // properties, and an invalid size throws out of the constructor.
    SetSize(AWidth, AHeight);
}

TCustomImageList::~TCustomImageList() {
    // Clears each link's sender, so a link that outlives the list does not reach back into it from
    // its own destructor.
    for (TChangeLink* l : FClients) l->SetSender(nullptr);
}

void TCustomImageList::Change() {
    // Inside BeginUpdate/EndUpdate the change is only recorded, and EndUpdate sends one notice
    // however many changes were made.
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    FChanged = false;
    // FChanged is cleared first, so a pending change is dropped rather than replayed while the
    // component is being destroyed.
    if (ComponentState().Contains(csDestroying)) return;
    // Iterates over a copy because a link's handler may register or unregister links, which would
    // invalidate iterators into FClients.
    for (TChangeLink* l : std::vector<TChangeLink*>(FClients)) l->Change();
    if (OnChange) OnChange(this);
}

void TCustomImageList::EndUpdate() {
    // Calls must balance. After two BeginUpdate calls only the second EndUpdate reaches zero and
    // flushes, and an EndUpdate at zero does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value) return;
    // A link registered twice is stored once; its sender is set either way.
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
    Value->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto it = std::find(FClients.begin(), FClients.end(), Value);
    // An unknown link is ignored, and its sender is left as it was.
    if (it == FClients.end()) return;
    FClients.erase(it);
    Value->SetSender(nullptr);
}

void TCustomImageList::Assign(TPersistent* Source) {
    // Copies the settings and the images by value from any image list; other sources go to the
    // inherited Assign. Clients and update state are not copied.
    if (auto* s = dynamic_cast<TCustomImageList*>(Source)) {
        if (s == this) return;
        FWidth = s->FWidth;
        FHeight = s->FHeight;
        FBkColor = s->FBkColor;
        FBlendColor = s->FBlendColor;
        FDrawingStyle = s->FDrawingStyle;
        FImageType = s->FImageType;
        FMasked = s->FMasked;
        FColorDepth = s->FColorDepth;
        FAllocBy = s->FAllocBy;
        FShareImages = s->FShareImages;
        FImages = s->FImages;
        Change();
        return;
    }
    inherited::Assign(Source);
}

void TCustomImageList::SetSize(int AWidth, int AHeight) {
    // Both sides must be at least 1 and the area at most 1 << 24 pixels, so 4096 by 4096 passes
    // and 4097 by 4096 throws. The product is taken in Int64 so large sides cannot overflow before
    // the test.
    if (AWidth < 1 || AHeight < 1 || Int64(AWidth) * AHeight > (1 << 24)) throw EInvalidOperation(u"Invalid image size");
    // The same size keeps the images and sends no change. Any other size empties the list, since
    // every stored image holds exactly FWidth * FHeight pixels.
    if (AWidth == FWidth && AHeight == FHeight) return;
    FWidth = AWidth;
    FHeight = AHeight;
    FImages.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
    // Each setter below compares first, so only a real change notifies clients.
    if (Value == FBkColor) return;
    FBkColor = Value;
    Change();
}
void TCustomImageList::SetBlendColor(TColor Value) {
    if (Value == FBlendColor) return;
    FBlendColor = Value;
    Change();
}
void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Change();
}
void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == FImageType) return;
    FImageType = Value;
    Change();
}
void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    Change();
}
void TCustomImageList::SetColorDepth(TColorDepth Value) {
    if (Value == FColorDepth) return;
    FColorDepth = Value;
    Change();
}

void TCustomImageList::CheckIndex(int Index, bool AllowEnd) const {
    // Valid indices are 0..Count-1. AllowEnd also admits Count itself, the append position for the
    // Insert calls. Count comes from the virtual GetCount.
    if (Index < 0 || Index > GetCount() || (!AllowEnd && Index == GetCount()))
        throw EInvalidOperation(u"Invalid ImageList Index");
}

std::vector<TCustomImageList::TImage> TCustomImageList::Cut(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseColor) {
    std::vector<TImage> out;
    // A null or empty bitmap yields no images, which the Add calls turn into -1 and the Insert and
    // Replace calls into no change.
    if (!Image || Image->Empty()) return out;
    std::vector<uint32_t> px, mk;
    BitmapToArgb(*Image, px);
    if (Mask && !Mask->Empty()) BitmapToArgb(*Mask, mk);
    int iw = Image->Width(), ih = Image->Height();
    // Alpha is kept only for 32-bit bitmaps whose alpha format is not afIgnored, or, when the list
    // is cd32Bit, whose pixels carry some nonzero alpha byte.
    bool alpha = Image->PixelFormat() == pf32bit &&
                 (Image->AlphaFormat() != afIgnored || (FColorDepth == cd32Bit && std::any_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) != 0; })));
    // Stored pixels hold straight alpha, so premultiplied input is converted back once here.
    if (alpha && Image->AlphaFormat() == afPremultiplied)
        for (uint32_t& p : px) p = Unpremultiply(p);
    uint32_t key = 0xFFFFFFFF;
    if (UseColor) {
        TColor c = MaskColor == clDefault ? Image->TransparentColor() : MaskColor;
        uint32_t rgb = ColorToRGB(c) & 0xFFFFFF;
        // Swaps the low and high bytes of the RGB value so the key lines up with the 0xRRGGBB bits
        // of the stored pixels.
        key = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    // The image width divided by the list width, rounded down, with a minimum of one. A 48-wide
    // strip in a 16-wide list gives three images; a 10-wide bitmap gives one image whose right six
    // columns are transparent.
    int n = std::max(1, iw / FWidth);
    for (int i = 0; i < n; ++i) {
        TImage img;
        img.HasAlpha = alpha;
        img.Pixels.assign(size_t(FWidth) * FHeight, 0);
        img.Transparent.assign(size_t(FWidth) * FHeight, 0);
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                int sx = i * FWidth + x;
                size_t d = size_t(y) * FWidth + x;
                // Parts of a cell that lie beyond the source bitmap are transparent and black.
                if (sx >= iw || y >= ih) {
                    img.Transparent[d] = 1;
                    continue;
                }
                uint32_t p = px[size_t(y) * iw + sx];
                // Add and Insert never set UseColor, and the masked variants pass no Mask, so each
                // call uses only one transparency source.
                if (UseColor && (p & 0xFFFFFF) == key) {
                    img.Transparent[d] = 1;
                    p = 0; // masked pixels are black in the image, as the mask blit expects
                } else if (!mk.empty() && sx < Mask->Width() && y < Mask->Height()) {
                    // Any non-black mask pixel marks the pixel transparent. Where the mask is
                    // smaller than the image, the remaining pixels stay opaque.
                    img.Transparent[d] = (mk[size_t(y) * Mask->Width() + sx] & 0xFFFFFF) != 0;
                }
                img.Pixels[d] = p;
            }
        out.push_back(std::move(img));
    }
    return out;
}

void TCustomImageList::InsertImages(int Index, std::vector<TImage>&& Images) {
    // Index must be within 0..size; callers ensure this with CheckIndex or by passing the size.
    FImages.insert(FImages.begin() + Index, std::make_move_iterator(Images.begin()), std::make_move_iterator(Images.end()));
    Change();
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    auto imgs = Cut(Image, Mask, clNone, false);
    if (imgs.empty()) return -1;
    // The index of the first new image is the count before insertion. A three-cell strip added to
    // a list of five returns 5, with new images at 5, 6 and 7.
    int index = GetCount();
    InsertImages(int(FImages.size()), std::move(imgs));
    return index;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    // clNone disables the colour key, so every pixel stays opaque.
    auto imgs = Cut(Image, nullptr, MaskColor, MaskColor != clNone);
    if (imgs.empty()) return -1;
    int index = GetCount();
    InsertImages(int(FImages.size()), std::move(imgs));
    return index;
}

int TCustomImageList::AddImage(TCustomImageList* Value, int Index) {
    // A null source or an out-of-range index returns -1 without throwing; only a size mismatch
    // throws.
    if (!Value || Index < 0 || Index >= int(Value->FImages.size())) return -1;
    if (Value->FWidth != FWidth || Value->FHeight != FHeight) throw EInvalidOperation(u"Invalid image size");
    std::vector<TImage> one{Value->FImages[size_t(Index)]};
    InsertImages(int(FImages.size()), std::move(one));
    return int(FImages.size()) - 1;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
    if (!Value || Value->FImages.empty()) return;
    if (Value->FWidth != FWidth || Value->FHeight != FHeight) throw EInvalidOperation(u"Invalid image size");
    // The source is copied first, so adding a list to itself doubles it without reading from a
    // vector that is being modified.
    std::vector<TImage> all = Value->FImages;
    InsertImages(int(FImages.size()), std::move(all));
}

void TCustomImageList::Insert(int Index, TBitmap* Image, TBitmap* Mask) {
    // Index may equal Count to append. A bad index throws before the bitmap is cut.
    CheckIndex(Index, true);
    auto imgs = Cut(Image, Mask, clNone, false);
    if (!imgs.empty()) InsertImages(Index, std::move(imgs));
}

void TCustomImageList::InsertMasked(int Index, TBitmap* Image, TColor MaskColor) {
    CheckIndex(Index, true);
    auto imgs = Cut(Image, nullptr, MaskColor, MaskColor != clNone);
    if (!imgs.empty()) InsertImages(Index, std::move(imgs));
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    auto imgs = Cut(Image, Mask, clNone, false);
    if (imgs.empty()) return;
    // Only the first cut image fills the slot; a strip wider than one cell loses the rest.
    FImages[size_t(Index)] = std::move(imgs[0]);
    Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
    CheckIndex(Index);
    auto imgs = Cut(NewImage, nullptr, MaskColor, MaskColor != clNone);
    if (imgs.empty()) return;
    FImages[size_t(Index)] = std::move(imgs[0]);
    Change();
}

void TCustomImageList::Delete(int Index) {
    CheckIndex(Index);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Move(int CurIndex, int NewIndex) {
    // Equal indices return before validation, so Move(x, x) never throws.
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    // NewIndex applies after the erase. In a list of 3, Move(0, 2) erases slot 0, leaving 2 items,
    // then inserts at 2, the end.
    TImage img = std::move(FImages[size_t(CurIndex)]);
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(img));
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Change();
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    // An out-of-range index or a null target gives false and leaves Image untouched.
    if (!Image || Index < 0 || Index >= int(FImages.size())) return false;
    const TImage& img = FImages[size_t(Index)];
    Image->Assign(nullptr);
    Image->SetAlphaFormat(afIgnored);
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(FWidth, FHeight);
    // Each row is FWidth pixels of 4 bytes copied straight from the stored values.
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(Image->ScanLine(y), img.Pixels.data() + size_t(y) * FWidth, size_t(FWidth) * 4);
    // afDefined is set only for images cut with alpha; all others stay afIgnored.
    if (img.HasAlpha) Image->SetAlphaFormat(afDefined);
    return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
    bool Enabled) {
    // Checks the virtual Count, so a subclass with its own GetCount can narrow what is drawn.
    // DoDraw repeats the check against the stored vector.
    if (!Canvas || Index < 0 || Index >= Count()) return;
    DoDraw(Index, Canvas, X, Y, ADrawingStyle, AImageType, Enabled);
}

void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, TDrawingStyle Style, TImageType AImageType,
    bool Enabled) {
    if (Index < 0 || Index >= int(FImages.size())) return;
    const TImage& img = FImages[size_t(Index)];
    size_t n = img.Pixels.size();
    TRect r = Bounds(X, Y, FWidth, FHeight);
    auto rgbOf = [](TColor c) {
        uint32_t v = ColorToRGB(c) & 0xFFFFFF;
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    };
    // Opacity of each pixel: the image's alpha, else its mask (when the list is masked).
    std::vector<uint32_t> alpha(n);
    // Images with alpha use their top byte. Other pixels are fully opaque unless the list is
    // Masked and the pixel is marked transparent, so with Masked off the mask is ignored.
    for (size_t i = 0; i < n; ++i)
        alpha[i] = img.HasAlpha ? img.Pixels[i] >> 24 : (FMasked && img.Transparent[i]) ? 0 : 255;

    if (AImageType == itMask) {
        // The mask itself: white where transparent, black where the image is.
        std::vector<uint32_t> pm(n);
        // Opacity is thresholded at 128: alpha 127 counts as transparent and is drawn white, while
        // 128 counts as image and is drawn black.
        for (size_t i = 0; i < n; ++i) pm[i] = alpha[i] >= 128 ? 0xFF000000 : 0xFFFFFFFF;
        AlphaDraw(Canvas, r, pm.data(), FWidth, FHeight);
        return;
    }
    if (!Enabled) {
        // The classic engraved look: the image's ink (opaque, not white) in the highlight colour
        // one pixel down and right, then in the shadow colour in place.
        std::vector<uint8_t> ink(n);
        // White pixels count as background, so a black-on-white glyph keeps only its dark strokes.
        for (size_t i = 0; i < n; ++i) ink[i] = alpha[i] >= 128 && (img.Pixels[i] & 0xFFFFFF) != 0xFFFFFF;
        std::vector<uint32_t> pm(n);
        for (TColor c : {clBtnHighlight, clBtnShadow}) {
            uint32_t rgb = rgbOf(c) | 0xFF000000;
            for (size_t i = 0; i < n; ++i) pm[i] = ink[i] ? rgb : 0;
            // The highlight is drawn first, offset by one pixel, and the shadow is drawn over it
            // in place. The highlight therefore shows only as an edge below and to the right.
            TRect at = c == clBtnHighlight ? Bounds(X + 1, Y + 1, FWidth, FHeight) : r;
            AlphaDraw(Canvas, at, pm.data(), FWidth, FHeight);
        }
        return;
    }
    // dsTransparent ignores BkColor. Otherwise a set BkColor makes every pixel opaque by
    // compositing it over that colour.
    bool useBk = FBkColor != clNone && Style != dsTransparent;
    uint32_t bk = useBk ? rgbOf(FBkColor) : 0;
    int blendPct = 0;
    uint32_t blend = 0;
    if ((Style == dsFocus || Style == dsSelected) && FBlendColor != clNone) {
        // Selected mixes 50% of the blend colour into each channel and focus mixes 25%; clDefault
        // blends with clHighlight. Fully transparent pixels are not blended.
        blendPct = Style == dsSelected ? 50 : 25;
        blend = rgbOf(FBlendColor == clDefault ? clHighlight : FBlendColor);
    }
    std::vector<uint32_t> pm(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = img.Pixels[i] & 0xFFFFFF, a = alpha[i];
        if (blendPct && a) {
            auto mix = [&](int sh) {
                uint32_t s = (p >> sh) & 0xFF, b = (blend >> sh) & 0xFF;
                // Integer percent mix per channel. At 50%, a channel of 200 with a blend channel
                // of 0 gives (200 * 50 + 0 * 50) / 100 = 100.
                return ((s * uint32_t(100 - blendPct) + b * uint32_t(blendPct)) / 100) << sh;
            };
            p = mix(16) | mix(8) | mix(0);
        }
        if (useBk) {
            // Rounded blend over the background: a channel of 255 at alpha 128 over 0 gives (255 *
            // 128 + 127) / 255 = 128.
            auto over = [&](int sh) { return ((((p >> sh) & 0xFF) * a + ((bk >> sh) & 0xFF) * (255 - a) + 127) / 255) << sh; };
            pm[i] = 0xFF000000 | over(16) | over(8) | over(0);
        } else {
            // Without a background colour, the straight-alpha pixel is premultiplied for
            // AlphaDraw.
            pm[i] = Premultiply((a << 24) | p);
        }
    }
    AlphaDraw(Canvas, r, pm.data(), FWidth, FHeight);
}

// ---------------------------------------------------------------------------------------------
// Streaming: "IL" and a version byte, width, height, count, flags (bit 0: masked), then per
// image a byte with its alpha flag, its pixels (4 bytes each, B G R A) and its mask as bits
// (set where transparent), rows one after another.

void TCustomImageList::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // hasData decides whether the Bitmap property is written. Without an ancestor, it is written
    // whenever there are images.
    bool hasData = !FImages.empty();
    // With an ancestor list, both lists are serialised and compared byte by byte, so an inherited
    // list is stored only when its size or images differ.
    if (auto* a = dynamic_cast<TCustomImageList*>(Filer->Ancestor())) {
        TMemoryStream mine, theirs;
        WriteData(&mine);
        a->WriteData(&theirs);
        hasData = mine.Size() != theirs.Size() || std::memcmp(mine.Memory(), theirs.Memory(), size_t(mine.Size())) != 0;
    }
    Filer->DefineBinaryProperty(u"Bitmap", TStreamProc(this, &TCustomImageList::ReadData),
        TStreamProc(this, &TCustomImageList::WriteData), hasData);
}

void TCustomImageList::WriteData(TStream* Stream) {
    const uint8_t sig[4] = {'I', 'L', 1, 0};
    Stream->WriteBuffer(sig, 4);
    // The header fields go out as raw int32 values in the machine's byte order.
    int32_t head[4] = {FWidth, FHeight, int32_t(FImages.size()), FMasked ? 1 : 0};
    Stream->WriteBuffer(head, sizeof head);
    size_t n = size_t(FWidth) * FHeight;
    // One bit per pixel, rounded up: 16 by 16 needs 32 bytes.
    std::vector<uint8_t> bits((n + 7) / 8);
    for (const TImage& img : FImages) {
        uint8_t a = img.HasAlpha;
        Stream->WriteBuffer(&a, 1);
        Stream->WriteBuffer(img.Pixels.data(), Integer(n * 4));
        std::fill(bits.begin(), bits.end(), 0);
        // Bits are packed most significant first, so pixel 9 sets bit 0x40 of byte 1.
        for (size_t i = 0; i < n; ++i)
            if (img.Transparent[i]) bits[i / 8] |= uint8_t(0x80 >> (i % 8));
        Stream->WriteBuffer(bits.data(), Integer(bits.size()));
    }
}

void TCustomImageList::ReadData(TStream* Stream) {
    auto bad = [] { throw EReadError(u"Image list data is not valid"); };
    uint8_t sig[4];
    int32_t head[4];
    if (Stream->Read(sig, 4) != 4 || sig[0] != 'I' || sig[1] != 'L' || sig[2] != 1) bad();
    if (Stream->Read(head, sizeof head) != Integer(sizeof head)) bad();
    int w = head[0], h = head[1], count = head[2];
    // The same size limits as SetSize apply.
    if (w < 1 || h < 1 || count < 0 || Int64(w) * h > (1 << 24)) bad();
    size_t n = size_t(w) * h;
    // Bytes per image: for 16 by 16 that is 1 + 1024 + 32 = 1057.
    size_t per = 1 + n * 4 + (n + 7) / 8;
    // The declared images must be there before room is made for them.
    if (Int64(per) * count > Stream->Size() - Stream->Position()) bad();
    // Images are read into a separate vector and the fields change only after all of them are
    // read, so an exception leaves the list as it was.
    std::vector<TImage> imgs(static_cast<size_t>(count));
    std::vector<uint8_t> bits((n + 7) / 8);
    for (TImage& img : imgs) {
        uint8_t a;
        Stream->ReadBuffer(&a, 1);
        img.HasAlpha = a != 0;
        img.Pixels.resize(n);
        Stream->ReadBuffer(img.Pixels.data(), Integer(n * 4));
        Stream->ReadBuffer(bits.data(), Integer(bits.size()));
        img.Transparent.resize(n);
        for (size_t i = 0; i < n; ++i) img.Transparent[i] = (bits[i / 8] >> (7 - i % 8)) & 1;
    }
    FWidth = w;
    FHeight = h;
    // Only bit 0 of the flags is used; colours, styles and the other settings are not in the
    // stream.
    FMasked = (head[3] & 1) != 0;
    FImages = std::move(imgs);
    // Width and height are assigned directly, not through SetSize, which would clear the images
    // just read.
    Change();
}

namespace {
// Forms name the class of their image lists.
const bool gImageListRegistered = (RegisterClass(TImageList::StaticClass()), true);
} // namespace
