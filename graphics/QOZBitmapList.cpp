/*
 * Describes the published properties of bitmap-list items and of the list, and implements both.
 * Each item owns one bitmap, which it streams as the binary "Internal" property: the common item
 * header, then the bitmap record if the header's ITF_DATA bit is set. An empty item inside an item
 * container can fill its bitmap on first access through Bitmap() and LoadOnDemand. The list
 * answers every image-list query through B(ListIndex), which goes through that same on-demand
 * path, and ignores the image index. QOZBMLGetItem reads one item from a list file by using an
 * item that has no owner.
 */
#include "graphics/QOZBitmapList.h"

#include "core/QOZStreamUtils.h"
#include "graphics/QOZGraphBitmaps.h"
#include "rtl/FileUtils.h"
#include "rtl/Resources.h"
#include "rtl/SysUtils.h"
#include "vcl/Filer.h"

PUBLISHED(TQOZBitmapListItem) {
    b.property(u"Bitmap", &TQOZBitmapListItem::Bitmap, &TQOZBitmapListItem::SetBitmap);
    b.property(u"Compressed", &TQOZBitmapListItem::Compressed, &TQOZBitmapListItem::SetCompressed).defaultValue(false);
    b.property(u"Ident", &TQOZBitmapListItem::Ident, &TQOZBitmapListItem::SetIdent).noDefault();
    b.property(u"Description", &TQOZBitmapListItem::Description, &TQOZBitmapListItem::SetDescription)
        .defaultValue(u"");
    b.property(u"PixelFormat", &TQOZBitmapListItem::PixelFormat, &TQOZBitmapListItem::SetPixelFormat)
        .defaultValue(spfDefault);
}

PUBLISHED(TQOZBitmapList) {
    b.property(u"DefaultCompressed", &TQOZBitmapList::DefaultCompressed, &TQOZBitmapList::SetDefaultCompressed)
        .defaultValue(false);
    b.property(u"DefaultPixelFormat", &TQOZBitmapList::DefaultPixelFormat, &TQOZBitmapList::SetDefaultPixelFormat)
        .defaultValue(spfDefault);
}

// ---------------------------------------------------------------------------------------------
// TQOZBitmapListItem

TQOZBitmapListItem::TQOZBitmapListItem(TComponent* AOwner)
    : TQOZListItem(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TQOZBitmapListItem::~TQOZBitmapListItem() = default;

void TQOZBitmapListItem::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    Filer->DefineBinaryProperty(u"Internal", TStreamProc(this, &TQOZBitmapListItem::ReadData),
                                TStreamProc(this, &TQOZBitmapListItem::WriteData), true);
}

void TQOZBitmapListItem::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZBitmapListItem*>(Source);
    if (!src) {
        inherited::Assign(Source);
        return;
    }
    // Assigning an item to itself would copy its bitmap onto itself, so it returns early.
    if (src == this) return;
    AssignStd(src);
    // src->Bitmap() runs the source's LoadOnDemand, so a source that has not loaded its bitmap yet
    // loads it before the copy.
    FBitmap->Assign(src->Bitmap());
    FPixelFormat = src->FPixelFormat;
}

void TQOZBitmapListItem::ReadState(TReader* Reader) {
    inherited::ReadState(Reader);
    // An item read from a stream adds itself to the list that is the reader's parent; under any
    // other parent it is left unlisted.
    if (auto* list = dynamic_cast<TQOZBitmapList*>(Reader->Parent())) list->Add(this);
}

// Swapping in a new bitmap makes GetEmpty true again, so a later Bitmap() call can reload it
// through LoadOnDemand.
void TQOZBitmapListItem::FreeData() { FBitmap = std::make_unique<TBitmap>(); }

TBitmap* TQOZBitmapListItem::Bitmap() {
    LoadOnDemand();
    return FBitmap.get();
}

void TQOZBitmapListItem::SetBitmap(TBitmap* Value) { FBitmap->Assign(Value); }

void TQOZBitmapListItem::LoadOnDemand() {
    // Inside the designer or while the stream loads, the stored data is authoritative, so nothing
    // is fetched.
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
    if (!GetEmpty()) return;
    auto* owner = dynamic_cast<TQOZCustomContainer*>(Owner());
    // With sdComponent the bitmap comes only from the component stream, and there is no outside
    // source to load from.
    if (!owner || owner->Source() == sdComponent) return;
    BeginUpdate();
    // EndUpdate runs on both the failing path and the normal path, so a load that throws still
    // closes the BeginUpdate bracket.
    try {
        const TQOZPathPrefix prefix = owner->FilePrefix();
        const String& file = owner->FileName();
        // Per-item file name: the folder, the first three characters of the container's file name,
        // the Ident and ".bmp". For example, with ppFixed, file "C:\data\icons.bml" and Ident 7,
        // the name is "C:\data\ico7.bmp".
        const String numbered = [&] {
            // The platform's path delimiter: a backslash would become part of the name here.
            // (a bare file name keeps its place in the current folder).
            const String dir = ExtractFilePath(file);
            const String folder = prefix != ppFixed ? QOZCreatePathPrefix(prefix, true)
                                  : dir.empty()     ? dir
                                                    : IncludeTrailingPathDelimiter(dir);
            return folder + ExtractFileName(file).substr(0, 3) + IntToStr(Integer(Ident())) + u".bmp";
        }();
        switch (owner->Source()) {
        case sdFile: QOZBMLGetItem(QOZCreatePathPrefix(prefix, true) + file, Ident(), FBitmap.get()); break;
        case sdAppResource: FBitmap->LoadFromResourceID(HInstance, Ident()); break;
        case sdLibResource:
            // With ppWindows or ppSystem the library takes the container's file name as it stands;
            // with any other prefix it takes the numbered per-item name.
            QOZBmpLoadFromFile(prefix == ppWindows || prefix == ppSystem ? file : numbered, Ident(), FBitmap.get());
            break;
        case sdPath: FBitmap->LoadFromFile(numbered); break;
        default: break;
        }
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
}

Byte TQOZBitmapListItem::WriteFlag() {
    // The pixel format is written into the same flag byte, and ReadData recovers it from there.
    Byte flags = Byte(inherited::WriteFlag() | QOZPixelFormatFlag(FPixelFormat));
    // The bit is set only when there is a bitmap, so WriteData writes a bitmap record exactly when
    // the reader expects one.
    if (!GetEmpty()) flags |= ITF_DATA;
    return flags;
}

void TQOZBitmapListItem::WriteData(TStream* Stream) {
    WriteStd(Stream);
    // The pixel format chooses the colour count from QOZPixelFormatColors for the record.
    if (!GetEmpty()) stWriteBitmap(Stream, FBitmap.get(), Compressed(), QOZPixelFormatColors[FPixelFormat]);
}

void TQOZBitmapListItem::ReadData(TStream* Stream) {
    const Byte flags = ReadStd(Stream);
    FPixelFormat = QOZPixelFormatFromFlags(flags);
    if (flags & ITF_DATA) {
        // Read aside: a damaged record leaves the bitmap as it was.
        TBitmap bmp;
        stReadBitmap(Stream, &bmp, Compressed());
        FBitmap->Assign(&bmp);
    } else {
        // A record without data clears the bitmap, so assigning from an item with no data cannot
        // leave an old picture behind.
        FBitmap->Assign(nullptr);
    }
}

bool QOZBMLGetItem(const String& FileName, Integer index, TBitmap* aBitmap) {
    // With no owner, LoadOnDemand finds no container and never loads, so Bitmap() below returns
    // only what was read from the file.
    TQOZBitmapListItem item(nullptr);
    const bool result = QOZListGetItemFromFile(FileName, icBitmap, nullptr, index, &item);
    // aBitmap receives the item's bitmap whether or not the read succeeded.
    if (aBitmap) aBitmap->Assign(item.Bitmap());
    return result;
}

// ---------------------------------------------------------------------------------------------
// TQOZBitmapList

TQOZBitmapList::TQOZBitmapList(TComponent* AOwner) : TQOZCustomImageList(AOwner) {
    FListClass = TQOZBitmapListItem::StaticClass();
    FListType = icBitmap;
    // The shared flag makes registration happen once per process, however many lists get
    // constructed.
    if (!QOZ_ICRegistered[icBitmap]) {
        QOZ_ICRegistered[icBitmap] = true;
        RegisterClass(TQOZBitmapListItem::StaticClass());
    }
}

TCanvas* TQOZBitmapList::BmpCanvas(Integer ListIndex) { return B(ListIndex)->Canvas(); }

TRect TQOZBitmapList::ItemRect(Integer ListIndex, Integer) {
    TBitmap* b = B(ListIndex);
    return Rect(0, 0, b->Width(), b->Height());
}

Integer TQOZBitmapList::Dimensions(Integer ListIndex, Byte Kind) {
    // An index past the end gives 0 for both dimensions.
    if (ListIndex >= GetCount()) return 0;
    TBitmap* b = B(ListIndex);
    // Kind 0 is the width and Kind 1 the height; any other Kind gives 0.
    return Kind == 0 ? b->Width() : Kind == 1 ? b->Height() : 0;
}

Integer TQOZBitmapList::ItemCount(Integer ListIndex) {
    if (ListIndex >= GetCount()) return 0;
    // An item holds a single image, so the count is 1, or 0 when its bitmap is empty.
    return Items(ListIndex)->Empty() ? 0 : 1;
}

bool TQOZBitmapList::IsValidItem(Integer ListIndex, Integer) {
    return ListIndex < GetCount() && !Items(ListIndex)->Empty();
}

void TQOZBitmapList::GetBitmapItem(Integer ListIndex, Integer, TBitmap* Bitmap) {
    if (Bitmap) Bitmap->Assign(B(ListIndex));
}

HPALETTE TQOZBitmapList::Palette(Integer ListIndex) {
    if (ListIndex >= GetCount()) return nullptr;
    return B(ListIndex)->Palette();
}

TColor TQOZBitmapList::TransparentColor(Integer ListIndex, Integer) {
    // An index past the end gives white, 0xFFFFFF.
    if (ListIndex >= GetCount()) return TColor(0xFFFFFF);
    return B(ListIndex)->TransparentColor();
}

TColor TQOZBitmapList::GetColorAtPoint(const TPoint& Point, Integer ListIndex, Integer) {
    if (ListIndex >= GetCount()) return TColor(0xFFFFFF);
    return B(ListIndex)->Canvas()->Pixels(Point.X, Point.Y);
}

void TQOZBitmapList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer ListIndex, Integer) {
    TBitmap* b = B(ListIndex);
    // Draws the bitmap at its own size, with flags 0 and transparent colour 0.
    QOZBmpDraw(Canvas, Rect(X, Y, X + b->Width(), Y + b->Height()), b, 0, 0);
}

TRect TQOZBitmapList::DrawExt(TCanvas* Canvas, const TRect& Rect, Word flags, Integer ListIndex, Integer) {
    TBitmap* b = B(ListIndex);
    // Unlike Draw, passes the caller's flags and the bitmap's own transparent colour.
    return QOZBmpDraw(Canvas, Rect, b, flags, b->TransparentColor());
}

void TQOZBitmapList::ClipDraw(TCanvas* Canvas, const TRect& Rect, Word flags, Integer pos, TColor MaskColor,
                              Integer ListIndex, Integer) {
    QOZBmpClipDraw(Canvas, Rect, B(ListIndex), flags, pos, MaskColor);
}
