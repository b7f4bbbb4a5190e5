/*
 * Implements the library's base image list: a pointer list of item components, change notification
 * held back during update brackets, and stream and file formats for the items. Each mutating
 * method changes FList through QOZItemList helpers or TList and then calls Change, which stays
 * silent while FUpdateCount is above zero or the list is being destroyed; EndUpdate(true) sends
 * the one change at the end. Per-image queries and drawing are left to descendants, and the base
 * versions throw EAbstractError. A file holds a signature chosen by FListType, then the count, an
 * offset table and the item records.
 */
#include "graphics/QOZCustomImageList.h"

#include "core/QOZStreamUtils.h"
#include "rtl/Lists.h"
#include "rtl/Streams.h"
#include "win/WinBase.h"

#include <cstring>
#include <vector>

PUBLISHED(TQOZCustomImageList) {
    b.property(u"About", &TQOZCustomImageList::About, &TQOZCustomImageList::SetAbout).stored(false);
    b.property(u"OnChange", &TQOZCustomImageList::OnChange);
}

const Integer QOZPixelFormatColors[5] = {-1, 2, 16, 256, 65536};

// Flags are tested in a fixed order and the first set bit wins: ITF_BMPMONO together with
// ITF_BMP256 gives spfMono; no known bit gives spfDefault.
TQOZSavePixelFormat QOZPixelFormatFromFlags(Byte Flags) {
    if (Flags & ITF_BMPMONO) return spfMono;
    if (Flags & ITF_BMP16) return spf4bit;
    if (Flags & ITF_BMP256) return spf8bit;
    if (Flags & ITF_BMP65K) return spf16bit;
    return spfDefault;
}

// The inverse of QOZPixelFormatFromFlags for the four named formats; spfDefault and any other
// value give 0.
Byte QOZPixelFormatFlag(TQOZSavePixelFormat Value) {
    switch (Value) {
    case spfMono: return ITF_BMPMONO;
    case spf4bit: return ITF_BMP16;
    case spf8bit: return ITF_BMP256;
    case spf16bit: return ITF_BMP65K;
    default: return 0;
    }
}

namespace {

const char16_t* const SReadError = u"Stream read error";

TQOZListItem* ItemAt(const TList* List, Integer Index) { return QOZItemList::Item(List, Index); }

[[noreturn]] void Abstract() { throw EAbstractError(u"Abstract Error"); }

} // namespace

TQOZCustomImageList::TQOZCustomImageList(TComponent* AOwner)
    : TCustomImageList(AOwner), FList(std::make_unique<TList>()) {}

// The items are owned components and go with the list; only the pointer list is ours.
TQOZCustomImageList::~TQOZCustomImageList() { FList.reset(); }

Integer TQOZCustomImageList::getQOZPackage() { return QOZPackageCore; }

// Only IInterface and IQOZComponent are answered; for any other IID *Obj is set to null and
// E_NOINTERFACE is returned.
HRESULT TQOZCustomImageList::QueryInterface(const TGUID& IID, void** Obj) {
    void* p = nullptr;
    if (IID == IInterface::IID) p = static_cast<IInterface*>(this);
    else if (IID == IQOZComponent::IID) p = static_cast<IQOZComponent*>(this);
    if (Obj) *Obj = p;
    return p ? S_OK : E_NOINTERFACE;
}

// Calls TComponent's version directly, passing over TCustomImageList's own DefineProperties.
void TQOZCustomImageList::DefineProperties(TFiler* Filer) { TComponent::DefineProperties(Filer); }

// A null FList counts as empty.
Integer TQOZCustomImageList::GetCount() const { return FList ? FList->Count() : 0; }

bool TQOZCustomImageList::GetEmpty() { return GetCount() == 0; }

TQOZListItem* TQOZCustomImageList::GetItem(Integer Index) { return ItemAt(FList.get(), Index); }

// Held back inside BeginUpdate/EndUpdate and during destruction.
void TQOZCustomImageList::Change() {
    if (FUpdateCount > 0 || ComponentState().Contains(csDestroying)) return;
    inherited::Change();
}

// The count never drops below zero, and nested brackets notify only at the outermost end: from 2,
// EndUpdate(true) drops to 1 and stays silent; the next call reaches 0 and calls Change.
void TQOZCustomImageList::EndUpdate(bool aValue) {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && aValue) Change();
}

// The base list answers none of the per-image queries; each of these throws EAbstractError, so a
// descendant must override every one it uses.
TCanvas* TQOZCustomImageList::BmpCanvas(Integer) { Abstract(); }
TRect TQOZCustomImageList::ItemRect(Integer, Integer) { Abstract(); }
Integer TQOZCustomImageList::Dimensions(Integer, Byte) { Abstract(); }
Integer TQOZCustomImageList::ItemCount(Integer) { Abstract(); }
bool TQOZCustomImageList::IsValidItem(Integer, Integer) { Abstract(); }
void TQOZCustomImageList::GetBitmapItem(Integer, Integer, TBitmap*) { Abstract(); }
bool TQOZCustomImageList::Masked(Integer) { Abstract(); }
HPALETTE TQOZCustomImageList::Palette(Integer) { Abstract(); }
TColor TQOZCustomImageList::TransparentColor(Integer, Integer) { Abstract(); }
TColor TQOZCustomImageList::GetColorAtPoint(const TPoint&, Integer, Integer) { Abstract(); }
void TQOZCustomImageList::Draw(TCanvas*, Integer, Integer, Integer, Integer) { Abstract(); }
TRect TQOZCustomImageList::DrawExt(TCanvas*, const TRect&, Word, Integer, Integer) { Abstract(); }
void TQOZCustomImageList::ClipDraw(TCanvas*, const TRect&, Word, Integer, TColor, Integer, Integer) { Abstract(); }

TQOZListItem* TQOZCustomImageList::NewItem() {
    return QOZItemList::Make(FListClass, this);
}

Integer TQOZCustomImageList::Add(TQOZListItem* aValue) {
    // A null aValue makes a new item of FListClass to add.
    const Integer index = QOZItemList::Add(FList.get(), aValue ? aValue : NewItem(), this);
    Change();
    return index;
}

void TQOZCustomImageList::Insert(Integer Index, TQOZListItem* aValue) {
    // made is non-null only when the item was created here, and it is passed to
    // QOZItemList::Insert separately from the item to insert.
    TQOZListItem* made = aValue ? nullptr : NewItem();
    QOZItemList::Insert(FList.get(), Index, made ? made : aValue, made, this);
    Change();
}

void TQOZCustomImageList::Delete(Integer Index) {
    QOZItemList::Delete(FList.get(), Index);
    Change();
}

void TQOZCustomImageList::Clear() {
    QOZItemList::Clear(FList.get());
    Change();
}

void TQOZCustomImageList::Move(Integer OldIndex, Integer NewIndex) {
    // The same index means no move and no change.
    if (OldIndex == NewIndex) return;
    FList->Move(OldIndex, NewIndex);
    Change();
}

Integer TQOZCustomImageList::IndexOf(TQOZListItem* Item) const { return FList->IndexOf(Item); }

// Appends copies and keeps the existing items: each new item is added before Assign fills it from
// the source item at the same index.
void TQOZCustomImageList::AddList(TQOZCustomImageList* aValue) {
    if (!aValue) return;
    for (Integer i = 0; i < aValue->GetCount(); ++i) {
        TQOZListItem* item = NewItem();
        FList->Add(item);
        item->Assign(aValue->GetItem(i));
    }
    Change();
}

TQOZListItem* TQOZCustomImageList::GetItemByName(const String& Name) {
    return QOZItemList::ByName(FList.get(), Name);
}

void TQOZCustomImageList::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZCustomImageList*>(Source);
    // Classes are compatible when either inherits from the other; other sources go to the
    // inherited Assign, and assigning to itself leaves the list unchanged.
    if (src && (src->InheritsFrom(ClassType()) || InheritsFrom(src->ClassType()))) {
        if (src == this) return;
        // Clear, the default and the copy run inside one update bracket, so listeners get one
        // change at the end, also when copying throws.
        BeginUpdate();
        try {
            Clear();
            FDefault = src->FDefault;
            AddList(src);
        } catch (...) {
            EndUpdate(true);
            throw;
        }
        EndUpdate(true);
        return;
    }
    inherited::Assign(Source);
}

void TQOZCustomImageList::SetSource(TQOZContainerSource Value) {
    if (FSource == Value) return;
    // Item data is freed only outside loading; during loading the source is set without touching
    // the items.
    if (!ComponentState().Contains(csLoading))
        QOZItemList::FreeData(FList.get());
    FSource = Value;
    Change();
}

void TQOZCustomImageList::SetPrefix(TQOZPathPrefix Value) {
    if (FPrefix == Value) return;
    FPrefix = Value;
    Change();
}

void TQOZCustomImageList::SetIndex(Integer Value) {
    if (FIndex == Value) return;
    // Only the upper bound is checked: with 3 items, 3 throws and FIndex keeps its value. Setting
    // the index calls no Change.
    if (Value >= GetCount()) InvalidOperation(Format(u"List index out of bounds (%d)", {Value}));
    FIndex = Value;
}

void TQOZCustomImageList::InvalidOperation(const String& Msg) { throw EInvalidGraphicOperation(Msg); }

void TQOZCustomImageList::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Root is not used; every item is handed to Proc in list order.
    for (Integer i = 0; i < FList->Count(); ++i) Proc(ItemAt(FList.get(), i));
}

void TQOZCustomImageList::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // An item destroyed elsewhere is taken out of the pointer list without a Change.
    if (Operation == opRemove && FList) {
        const Integer i = FList->IndexOf(AComponent);
        if (i >= 0) FList->Delete(i);
    }
}

void TQOZCustomImageList::WriteStream(TStream* Stream, bool WithOffsets) {
    const Integer n = FList->Count();
    stWriteInteger(Stream, n);
    // Without offsets the stream holds the count followed by the records.
    if (!WithOffsets) {
        for (Integer i = 0; i < n; ++i) ItemAt(FList.get(), i)->SaveToStream(Stream);
        return;
    }
    if (n == 0) return;
    // Room for n 4-byte positions is reserved after the count, the records are written, and the
    // table is filled in afterwards; for n = 2 with the count ending at 100, the first record
    // starts at 108 and the second right after it. The positions are absolute in the stream.
    const Int64 p0 = Stream->Position();
    std::vector<Integer> offsets(std::size_t(n), 0);
    Stream->SetPosition(p0 + Int64(n) * 4);
    for (Integer i = 0; i < n; ++i) {
        offsets[std::size_t(i)] = Integer(Stream->Position());
        ItemAt(FList.get(), i)->SaveToStream(Stream);
    }
    // The stream is left positioned after the last record.
    const Int64 p1 = Stream->Position();
    Stream->SetPosition(p0);
    Stream->WriteBuffer(offsets.data(), n * 4);
    Stream->SetPosition(p1);
}

void TQOZCustomImageList::ReadStream(TStream* Stream, bool WithOffsets) {
    BeginUpdate();
    try {
        const Integer n = stReadInteger(Stream);
        // Every record has at least its flag byte (and its offset in a file): a count that the
        // stream cannot hold is damage, found before anything is made.
        const Int64 left = Stream->Size() - Stream->Position();
        // Five bytes per item are a 4-byte offset and the flag byte, so 10 items need at least 50
        // bytes after the count.
        const Int64 perItem = WithOffsets ? 5 : 1;
        if (n < 0 || Int64(n) * perItem > left) throw EReadError(SReadError);
        // The offset table is skipped; the records are read in order.
        if (WithOffsets && n > 0) Stream->Seek(Int64(n) * 4, soCurrent);

        // The records are read aside: damaged data leaves the list as it was.
        std::vector<TQOZListItem*> items;
        items.reserve(std::size_t(n));
        try {
            for (Integer i = 0; i < n; ++i) {
                // Each item is pushed before it loads, so one that fails is freed by the cleanup
                // below as well.
                items.push_back(NewItem());
                items.back()->LoadFromStream(Stream);
            }
        } catch (...) {
            for (TQOZListItem* item : items) delete item;
            throw;
        }
        // The old content is cleared only after every record has loaded; Clear's change stays
        // silent inside the bracket.
        Clear();
        for (TQOZListItem* item : items) FList->Add(item);
    } catch (...) {
        // The bracket is closed and a change sent on failure as well.
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TQOZCustomImageList::SaveToFile(const String& FileName) {
    // FListType indexes QOZ_ICInfo; a type at or past icInvalid has no signature, and the save
    // throws before the file is created.
    if (FListType >= icInvalid) InvalidOperation(Format(u"%s has no file signature", {ClassName()}));
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(QOZ_ICInfo[FListType], QOZICSignatureSize);
    WriteStream(&file, true);
}

void TQOZCustomImageList::LoadFromFile(const String& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Byte sig[QOZICSignatureSize] = {};
    const Integer got = file.Read(sig, QOZICSignatureSize);
    // A short read, a different signature or a type without signature all end in an Exception
    // naming the file and the class, and nothing is read into the list.
    if (FListType >= icInvalid || got != QOZICSignatureSize ||
        std::memcmp(sig, QOZ_ICInfo[FListType], QOZICSignatureSize) != 0)
        throw Exception(u"%s: %s", {Format(u"Cannot open file %s", {u"\"" + FileName + u"\""}), ClassName()});
    ReadStream(&file, true);
}

bool QOZBmpLoadFromFile(const String& FileName, Integer Index, TBitmap* Bitmap) {
    HMODULE h = LoadLibrary(FileName.c_str());
    // The platform's loader answers small values for failures.
    if (reinterpret_cast<std::uintptr_t>(h) < 32) return false;
    // The module is freed after QOZBmpLoad, whatever it answered.
    const bool result = QOZBmpLoad(h, Index, Bitmap);
    FreeLibrary(h);
    return result;
}

bool QOZBmpLoad(HMODULE, Integer, TBitmap*) { return true; }
