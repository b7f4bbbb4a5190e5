/*
 * Keeps one lazily created global container and gives image-showing code a single way to reach an
 * image in any image list. Each image-list routine tries a dynamic_cast to the library's list type
 * and hands the call over with its list index; for a platform list it works from the image index
 * and the list's own size and count. A container's four lists report through one handler, which,
 * while designing, copies a changed list into the matching list of the global container. The
 * global-ident routines write and read a fixed text naming the global bitmap or image list, so a
 * stream can refer to those lists without storing them.
 */
#include "graphics/QOZCont.h"

#include "core/QOZStringList.h"
#include "core/QOZWave.h"
#include "graphics/QOZBitmapList.h"
#include "graphics/QOZGraphBitmaps.h"
#include "graphics/QOZImageList.h"
#include "vcl/Filer.h"

IMPLEMENT_CLASS(TQOZContainer)

const String QOZ_ICGLOBALBML = u"Global BitmapList";
const String QOZ_ICGLOBALIML = u"Global ImageList";

namespace {

// Null until first use through QOZContainer, and again after QOZFreeContainer.
TQOZContainer* GContainer = nullptr;

const char16_t* const SGlobalBML = u"QOZBML30";
const char16_t* const SGlobalIML = u"QOZIML30";

} // namespace

const TQOZContainerRef QOZContainer{};

TQOZContainer* TQOZContainerRef::operator->() const {
    // The global container is made with no owner, so no owning component frees it;
    // QOZFreeContainer does.
    if (!GContainer) GContainer = new TQOZContainer(nullptr);
    return GContainer;
}

bool QOZContainerExists() { return GContainer != nullptr; }

void QOZFreeContainer() {
    // The pointer is cleared before the delete, so during the destructor QOZContainerExists
    // already answers false.
    TQOZContainer* c = GContainer;
    GContainer = nullptr;
    delete c;
}

// ---------------------------------------------------------------------------------------------
// TQOZContainer

TQOZContainer::TQOZContainer(TComponent* AOwner) : TQOZBaseController(AOwner) {
    // One handler serves all four lists and GetChange tells them apart by Sender; the bitmap and
    // image lists take it through a field, the string and wave lists through a setter.
    const TNotifyEvent sink(this, &TQOZContainer::GetChange);
    FBitmapList = new TQOZBitmapList(this);
    FBitmapList->OnChange = sink;
    FImageList = new TQOZImageList(this);
    FImageList->OnChange = sink;
    FStringList = new TQOZStringList(this);
    FStringList->SetOnChange(sink);
    FWaveList = new TQOZWaveList(this);
    FWaveList->SetOnChange(sink);
}

TQOZContainer::~TQOZContainer() {
    // Handlers are detached first, so deleting a list cannot call GetChange on a container that is
    // being torn down.
    FBitmapList->OnChange = TNotifyEvent();
    FImageList->OnChange = TNotifyEvent();
    FStringList->SetOnChange(TNotifyEvent());
    FWaveList->SetOnChange(TNotifyEvent());
    delete FBitmapList;
    delete FImageList;
    delete FWaveList;
    // The string list goes with the container as one of its components.
}

void TQOZContainer::GetChange(TObject* Sender) {
    // Only a designed container that is not the global one mirrors changes, which keeps the global
    // container from assigning its lists to themselves; QOZContainer-> creates the global
    // container if none exists yet.
    if (ComponentState().Contains(csDesigning) && this != GContainer) {
        if (Sender == FBitmapList) QOZContainer->BitmapList()->Assign(FBitmapList);
        else if (Sender == FImageList) QOZContainer->ImageList()->Assign(FImageList);
        else if (Sender == FStringList) QOZContainer->StringList()->Assign(FStringList);
        else if (Sender == FWaveList) QOZContainer->WaveList()->Assign(FWaveList);
    }
    // The base handler runs for every sender, mirrored or not.
    inherited::GetChange(Sender);
}

// The setters never adopt the given list: its content is copied into the list the container owns,
// so the pointer returned by the getter stays the same.
void TQOZContainer::SetBitmapList(TQOZBitmapList* Value) { FBitmapList->Assign(Value); }
void TQOZContainer::SetImageList(TQOZImageList* Value) { FImageList->Assign(Value); }
void TQOZContainer::SetWaveList(TQOZWaveList* Value) { FWaveList->Assign(Value); }
void TQOZContainer::SetStringList(TQOZStringList* Value) { FStringList->Assign(Value); }

// ---------------------------------------------------------------------------------------------
// Image-list routines

namespace {

// Null for a platform list and for a null pointer, since dynamic_cast of null yields null.
TQOZCustomImageList* LibraryList(TCustomImageList* aList) { return dynamic_cast<TQOZCustomImageList*>(aList); }

} // namespace

bool QOZIMLIsValidItem(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex) {
    if (!aList) return false;
    if (auto* l = LibraryList(aList)) return l->IsValidItem(ListIndex, ImageIndex);
    // A platform list only bounds-checks the image index: with 4 images, indexes 0 to 3 are valid
    // and 4 is not.
    return ImageIndex >= 0 && ImageIndex < aList->Count();
}

Integer QOZIMLItemWidth(TCustomImageList* aList, Integer ListIndex) {
    if (!aList) return 0;
    // Dimension selector 0 asks for the width and 1 for the height of the given sub-list.
    if (auto* l = LibraryList(aList)) return l->Dimensions(ListIndex, 0);
    return aList->Width();
}

Integer QOZIMLItemHeight(TCustomImageList* aList, Integer ListIndex) {
    if (!aList) return 0;
    if (auto* l = LibraryList(aList)) return l->Dimensions(ListIndex, 1);
    return aList->Height();
}

TRect QOZIMLItemRect(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex) {
    if (!aList) return TRect(0, 0, 0, 0);
    if (auto* l = LibraryList(aList)) return l->ItemRect(ListIndex, ImageIndex);
    // A platform list's images all share the list size, so the rect starts at the origin.
    return TRect(0, 0, aList->Width(), aList->Height());
}

HPALETTE QOZIMLPalette(TCustomImageList* aList, Integer ListIndex) {
    // No null check is needed: a null list fails the cast and yields no palette, as a platform
    // list does.
    if (auto* l = LibraryList(aList)) return l->Palette(ListIndex);
    return nullptr;
}

Integer QOZIMLCount(TCustomImageList* aList, Integer ListIndex) {
    if (!aList) return 0;
    // Only TQOZImageList has strips; other library lists fall through to their plain Count, like
    // platform lists.
    if (auto* strips = dynamic_cast<TQOZImageList*>(aList))
        return ListIndex == -1 ? strips->Count() : strips->ItemCount(ListIndex);
    return aList->Count();
}

void QOZIMLItemBitmap(TCustomImageList* aList, Integer ListIndex, Integer ImageIndex, TBitmap* ABitmap,
                      TColor FillColor) {
    if (!aList || !ABitmap) return;
    if (auto* l = LibraryList(aList)) {
        l->GetBitmapItem(ListIndex, ImageIndex, ABitmap);
        return;
    }
    // Alpha is kept when the platform list holds 32-bit images and either has no background colour
    // or draws transparently.
    const bool alpha = aList->ColorDepth() == cd32Bit &&
                       (aList->BkColor() == clNone || aList->DrawingStyle() == dsTransparent);
    if (alpha) {
        ABitmap->SetPixelFormat(pf32bit);
        ABitmap->SetAlphaFormat(afDefined);
        ABitmap->SetTransparentMode(tmAuto);
        // All-zero pixels: fully transparent where the image leaves them.
        RECT all = Rect(0, 0, ABitmap->Width(), ABitmap->Height());
        ::FillRect(ABitmap->Canvas()->Handle(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The image with its own alpha.
        aList->GetBitmap(ImageIndex, ABitmap);
        return;
    }
    // clNone means no fill was asked for and the default transparent colour stands in, so on this
    // path the fill and the bitmap's transparent colour are equal.
    const TColor fill = FillColor == clNone ? QOZDefaultImageListTransparentColor : FillColor;
    ABitmap->SetPixelFormat(pfDevice);
    ABitmap->SetAlphaFormat(afIgnored);
    ABitmap->SetTransparentColor(fill);
    ABitmap->Canvas()->Brush()->SetColor(fill);
    // An index outside the list, e.g. 5 in a 5-image list, fills the bitmap at its current size
    // with the fill colour and returns without resizing.
    if (ImageIndex < 0 || ImageIndex >= aList->Count()) {
        ABitmap->Canvas()->FillRect(Rect(0, 0, ABitmap->Width(), ABitmap->Height()));
        return;
    }
    // The image is drawn with its mask onto the fill, so that its transparent parts show the
    // fill colour that the bitmap names as transparent.
    ABitmap->SetSize(aList->Width(), aList->Height());
    ABitmap->Canvas()->FillRect(Rect(0, 0, ABitmap->Width(), ABitmap->Height()));
    aList->Draw(ABitmap->Canvas(), 0, 0, ImageIndex, dsTransparent, itImage);
}

void QOZIMLClipDraw(TCanvas* Canvas, const TRect& target, Word flags, Integer pos, TColor transColor,
                    TCustomImageList* aList, Integer ListIndex, Integer index) {
    if (!aList) return;
    if (auto* l = LibraryList(aList)) {
        l->ClipDraw(Canvas, target, flags, pos, transColor, ListIndex, index);
        return;
    }
    // An index outside the list draws nothing; otherwise the platform image is copied into a
    // temporary bitmap, because QOZBmpClipDraw works on a bitmap.
    if (index < 0 || index >= aList->Count()) return;
    TBitmap bmp;
    aList->GetBitmap(index, &bmp);
    QOZBmpClipDraw(Canvas, target, &bmp, flags, pos, transColor);
}

bool QOZIsGlobalIdent(TCustomImageList* aList) {
    // Without a container there is no global list to be.
    if (!aList || !QOZContainerExists()) return false;
    TCustomImageList* bml = QOZContainer->BitmapList();
    TCustomImageList* iml = QOZContainer->ImageList();
    return aList == bml || aList == iml;
}

bool QOZIsSingleItemImageList(TCustomImageList* aList) {
    // Null answers false; TQOZImageList is excluded because it addresses images by strip.
    return aList && !dynamic_cast<TQOZImageList*>(aList) && !QOZIsCollectionImageList(aList);
}

bool QOZIsCollectionImageList(TCustomImageList*) { return false; }

void QOZWriteGlobalIdent(TWriter* Writer, TCustomImageList* aList) {
    // A list that is neither global list writes nothing, so the property is only worth defining
    // for a global list, as CheckCont arranges.
    if (!Writer || !aList || !QOZContainerExists()) return;
    TCustomImageList* bml = QOZContainer->BitmapList();
    TCustomImageList* iml = QOZContainer->ImageList();
    if (aList == bml) Writer->WriteString(SGlobalBML);
    else if (aList == iml) Writer->WriteString(SGlobalIML);
}

TCustomImageList* QOZReadGlobalIdent(TReader* Reader) {
    // Reading a known name creates the global container if it does not exist yet; any other text
    // gives null.
    const String s = Reader->ReadString();
    if (s == SGlobalIML) return QOZContainer->ImageList();
    if (s == SGlobalBML) return QOZContainer->BitmapList();
    return nullptr;
}
