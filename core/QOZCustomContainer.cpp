/*
 * Keeps an ordered list of items owned by a container component and moves them between the
 * container, component streaming and item-container files. Each item writes a common header
 * through WriteStd and ReadStd, while its class supplies the payload through the virtual ReadData
 * and WriteData. The container's ReadData and WriteData add the count and, for files, a table of
 * record offsets. Add, Insert, Delete, Clear and Move go through the QOZItemList helpers and then
 * call Change, and an item's own setters report to the container's Update. The free functions read
 * a file's offset table, so single records can be loaded by index without a container.
 */
#include "core/QOZCustomContainer.h"

#include "core/QOZStreamUtils.h"
#include "core/QOZStrings.h"
#include "vcl/Classes.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_CLASS(TQOZListItem)
IMPLEMENT_CLASS(TQOZCustomContainer)

const Byte QOZ_ICInfo[icInvalid][QOZICSignatureSize] = {
    {8, 'Q', 'O', 'Z', 'I', 'M', 'L', '3', '0'}, {8, 'Q', 'O', 'Z', 'B', 'M', 'L', '3', '0'},
    {8, 'Q', 'O', 'Z', 'W', 'V', 'L', '3', '0'}, {8, 'Q', 'O', 'Z', 'S', 'L', 'L', '3', '0'},
    {8, 'Q', 'O', 'Z', 'G', 'L', 'L', '5', '0'}, {8, 'Q', 'O', 'Z', 'I', 'M', 'L', '3', '0'},
};

// Zero-initialised, so every kind starts unregistered; it is indexed by TQOZListItemClassType and
// has one extra slot for icInvalid.
bool QOZ_ICRegistered[icInvalid + 1] = {};

namespace {

// The one message for every EReadError raised in this file on short or damaged data.
const char16_t* const SReadError = u"Stream read error";

// Container code reads entries through the shared helper, so an index out of range raises the
// list's index error.
TQOZListItem* ItemAt(const TList* List, Integer Index) { return QOZItemList::Item(List, Index); }

// For example, data.iml becomes "data.iml", with the quotes.
String Quoted(const String& S) { return u"\"" + S + u"\""; }

// The wrong-signature error: the platform's "Cannot open file %s" and who was asked.
[[noreturn]] void RaiseWrongFile(const String& What, const String& Who) {
    // The text comes out as "Cannot open file <What>: <Who>", for example with What as a quoted
    // file name and Who as the container's class name.
    throw Exception(u"%s: %s", {Format(u"Cannot open file %s", {What}), Who});
}

// Returns the eight characters after the length byte of the kind's signature row. icInvalid and
// anything beyond it have no row and give an empty string.
String SignatureText(TQOZListItemClassType Type) {
    if (Type >= icInvalid) return String();
    return AnsiToString(AnsiString(reinterpret_cast<const char*>(QOZ_ICInfo[Type] + 1), 8));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQOZListItem

TQOZListItem::TQOZListItem(TComponent* AOwner) : TQOZCustomComponent(AOwner) {}

// Null when there is no owner or the owner is not a container, so a free-standing item's setters
// change only the item itself.
TQOZCustomContainer* TQOZListItem::Container() const { return dynamic_cast<TQOZCustomContainer*>(Owner()); }

Integer TQOZListItem::ListIndex() const {
    TQOZCustomContainer* c = Container();
    // Also -1 when the owner is a container that does not list this item, since the list's IndexOf
    // finds nothing.
    return c ? c->IndexOf(const_cast<TQOZListItem*>(this)) : -1;
}

// Each setter here returns early on an equal value, so Change, and with it the container's
// OnChange, fires only on a real change.
void TQOZListItem::SetCompressed(bool Value) {
    if (FCompressed == Value) return;
    FCompressed = Value;
    Change();
}

void TQOZListItem::SetDescription(const String& Value) {
    if (FDescription == Value) return;
    FDescription = Value;
    Change();
}

void TQOZListItem::SetIdent(Word Value) {
    if (FIdent == Value) return;
    FIdent = Value;
    Change();
}

// Bits are set only for data that is present. For example, a compressed item with description "A"
// and ident 0 gives 1 | 2 = 3.
Byte TQOZListItem::WriteFlag() {
    Byte flags = 0;
    if (FCompressed) flags |= ITF_COMPRESSED;
    if (!FDescription.empty()) flags |= ITF_DESCRIPTION;
    if (FIdent != 0) flags |= ITF_IDENT;
    return flags;
}

// Writes the flag byte, then a length byte and the ANSI bytes when there is a description, then an
// integer when the ident is non-zero. The flags come from the virtual WriteFlag, so bits added by
// an override land in the same byte.
void TQOZListItem::WriteStd(TStream* Stream) {
    const Byte flags = WriteFlag();
    stWriteByte(Stream, flags);
    if (flags & ITF_DESCRIPTION) {
        // The length byte counts the bytes that follow, so a longer text is cut to 255 bytes
        // rather than given a length that the reader would misread.
        AnsiString text = StringToAnsi(FDescription);
        // For example, a 300-byte ANSI description keeps its first 255 bytes and gets a length
        // byte of 255.
        if (text.size() > 255) text.resize(255);
        stWriteByte(Stream, Byte(text.size()));
        QOZAnsiStringToStream(text, Stream);
    }
    // The Word ident is stored as a full Integer, and ReadStd narrows it back with Word().
    if (flags & ITF_IDENT) stWriteInteger(Stream, Integer(FIdent));
}

// Reads the fields in the order WriteStd wrote them. Absent fields are reset to an empty
// description and ident 0, so values from before the read never survive.
Byte TQOZListItem::ReadStd(TStream* Stream) {
    const Byte flags = stReadByte(Stream);
    FCompressed = (flags & ITF_COMPRESSED) != 0;
    if (flags & ITF_DESCRIPTION) {
        const Byte len = stReadByte(Stream);
        // The length byte bounds this read to at most 255 bytes.
        FDescription = AnsiToString(QOZAnsiStreamToString(Stream, len));
    } else {
        FDescription.clear();
    }
    FIdent = (flags & ITF_IDENT) ? Word(stReadInteger(Stream)) : Word(0);
    return flags;
}

// Assigns the fields directly, bypassing the setters, so neither Change nor the container's
// OnChange fires.
void TQOZListItem::AssignStd(TQOZListItem* Source) {
    FCompressed = Source->FCompressed;
    FDescription = Source->FDescription;
    FIdent = Source->FIdent;
}

void TQOZListItem::ReadState(TReader* Reader) {
    inherited::ReadState(Reader);
    // During component streaming, an item read as a child of a container adds itself to that
    // container's list, and Add then calls the container's Change.
    if (auto* c = dynamic_cast<TQOZCustomContainer*>(Reader->Parent())) c->Add(this);
}

void TQOZListItem::Change() {
    inherited::Change();
    // After the inherited Change, the container's Update passes this item to OnChange as the
    // sender.
    if (TQOZCustomContainer* c = Container()) c->Update(this);
}

// ---------------------------------------------------------------------------------------------
// TQOZCustomContainer

TQOZCustomContainer::TQOZCustomContainer(TComponent* AOwner)
    : TQOZBaseController(AOwner), FList(std::make_unique<TList>()) {}

// The items are owned components and go with the container; only the list is ours.
TQOZCustomContainer::~TQOZCustomContainer() { FList.reset(); }

Integer TQOZCustomContainer::GetCount() { return FList->Count(); }

bool TQOZCustomContainer::GetEmpty() { return FList->Count() == 0; }

TQOZListItem* TQOZCustomContainer::GetItem(Integer Index) { return ItemAt(FList.get(), Index); }

// Searches linearly and returns the first item whose description matches exactly.
TQOZListItem* TQOZCustomContainer::GetItemByName(const String& Name) {
    return QOZItemList::ByName(FList.get(), Name);
}

// With FListClass still null, Make raises EInvalidOperation, so such a container cannot create
// items.
TQOZListItem* TQOZCustomContainer::NewItem() {
    return QOZItemList::Make(FListClass, this);
}

Integer TQOZCustomContainer::Add(TQOZListItem* Item) {
    // An item owned by another component gets a free notification, so when it is freed,
    // Notification removes it from the list. The return value is the new entry's index.
    Integer index = QOZItemList::Add(FList.get(), Item ? Item : NewItem(), this);
    Change();
    return index;
}

void TQOZCustomContainer::Insert(Integer Index, TQOZListItem* Item) {
    // made is non-null only when the item was created here, so an out-of-range Index frees that
    // item while leaving a caller's item alone.
    TQOZListItem* made = Item ? nullptr : NewItem();
    QOZItemList::Insert(FList.get(), Index, made ? made : Item, made, this);
    Change();
}

void TQOZCustomContainer::Delete(Integer Index) {
    // The item is freed as well as removed from the list.
    QOZItemList::Delete(FList.get(), Index);
    Change();
}

void TQOZCustomContainer::Clear() {
    QOZItemList::Clear(FList.get());
    Change();
}

void TQOZCustomContainer::Move(Integer OldIndex, Integer NewIndex) {
    // An equal index returns before Change, so no notification fires.
    if (OldIndex == NewIndex) return;
    FList->Move(OldIndex, NewIndex);
    Change();
}

Integer TQOZCustomContainer::IndexOf(TQOZListItem* Item) { return FList->IndexOf(Item); }

// Every copy is a new item of this container's class, filled by its Assign from the source item,
// so no item is shared between containers. The copies go straight into FList, and Change fires
// once at the end.
void TQOZCustomContainer::AddList(TQOZCustomContainer* Source) {
    for (Integer i = 0; i < Source->Count(); ++i) {
        TQOZListItem* item = NewItem();
        FList->Add(item);
        item->Assign(Source->Contents(i));
    }
    Change();
}

void TQOZCustomContainer::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZCustomContainer*>(Source);
    // Accepted only when either class inherits from the other. The clear, the DefaultCompressed
    // copy and the item copies run between BeginUpdate and EndUpdate, and EndUpdate also runs when
    // a step fails.
    if (src && (src->InheritsFrom(ClassType()) || InheritsFrom(src->ClassType()))) {
        BeginUpdate();
        try {
            Clear();
            SetDefaultCompressed(src->DefaultCompressed());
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

void TQOZCustomContainer::SetSource(TQOZContainerSource Value) {
    if (FSource == Value) return;
    // Each item's data is freed on a real change of source, except while loading, when the items
    // are still being streamed in.
    if (!ComponentState().Contains(csLoading))
        QOZItemList::FreeData(FList.get());
    FSource = Value;
    Change();
}

void TQOZCustomContainer::SetPrefix(TQOZPathPrefix Value) {
    if (FPrefix == Value) return;
    FPrefix = Value;
    Change();
}

void TQOZCustomContainer::Update(TQOZListItem* Item) {
    if (OnChange()) OnChange()(Item);
}

void TQOZCustomContainer::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Every listed item is handed to the streaming system as a child. Because GetChildOwner
    // returns the container, the items are read back with it as their owner, and ReadState lists
    // them again.
    for (Integer i = 0; i < FList->Count(); ++i) Proc(ItemAt(FList.get(), i));
}

void TQOZCustomContainer::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // A listed component that is being freed leaves the list without being freed a second time.
    // The FList test covers notifications from owned items freed after the destructor has reset
    // the list.
    if (Operation == opRemove && FList) {
        Integer i = FList->IndexOf(AComponent);
        if (i >= 0) FList->Delete(i);
    }
}

// Without offsets, writes the count and then the records. With offsets, writes the count, a
// zero-filled table of n four-byte entries, and the records, then seeks back and overwrites the
// table with each record's start position. For example, after a 9-byte signature the count takes
// bytes 9 to 12, two offsets take 13 to 20, and the first record starts at 21, so offsets[0] is
// 21.
void TQOZCustomContainer::WriteData(TStream* Stream, bool WithOffsets) {
    const Integer n = FList->Count();
    stWriteInteger(Stream, n);
    if (!WithOffsets) {
        for (Integer i = 0; i < n; ++i) ItemAt(FList.get(), i)->SaveToStream(Stream);
        return;
    }
    // An empty list gets no table, which matches ReadData skipping the table only when n > 0.
    if (n == 0) return;
    const Int64 p0 = Stream->Position();
    std::vector<Integer> offsets(std::size_t(n), 0);
    Stream->WriteBuffer(offsets.data(), n * 4); // the gap, filled in below
    for (Integer i = 0; i < n; ++i) {
        offsets[std::size_t(i)] = Integer(Stream->Position());
        ItemAt(FList.get(), i)->SaveToStream(Stream);
    }
    const Int64 p1 = Stream->Position();
    Stream->SetPosition(p0);
    Stream->WriteBuffer(offsets.data(), n * 4);
    // Returning to the end lets later writes follow the records.
    Stream->SetPosition(p1);
}

void TQOZCustomContainer::ReadData(TStream* Stream, bool WithOffsets) {
    const Integer n = stReadInteger(Stream);
    // Every record has at least its flag byte (and its offset in a file): a count the stream
    // cannot hold is damage, found before anything is made.
    const Int64 left = Stream->Size() - Stream->Position();
    // For example, n = 1000 with 3000 bytes left fails with offsets, because 1000 × 5 = 5000
    // exceeds 3000.
    const Int64 perItem = WithOffsets ? 5 : 1;
    if (n < 0 || Int64(n) * perItem > left) throw EReadError(SReadError);
    // The records follow in order, so a sequential read only needs to skip the table.
    if (WithOffsets && n > 0) Stream->Seek(Int64(n) * 4, soCurrent);

    // The items are read aside and replace the old ones only when all of them could be read,
    // so damaged data leaves the container as it was.
    std::vector<TQOZListItem*> items;
    items.reserve(std::size_t(n));
    try {
        for (Integer i = 0; i < n; ++i) {
            items.push_back(NewItem());
            items.back()->LoadFromStream(Stream);
        }
    } catch (...) {
        // The partly read items are freed and the container is not touched.
        for (TQOZListItem* item : items) delete item;
        throw;
    }
    // Clear frees the old items before the new ones are added directly to FList. EndUpdate(true)
    // runs on both the normal and the failing path, pairing the BeginUpdate.
    BeginUpdate();
    try {
        Clear();
        for (TQOZListItem* item : items) FList->Add(item);
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TQOZCustomContainer::SaveToFile(const String& FileName) {
    // icInvalid has no row in QOZ_ICInfo, so such a container refuses to save.
    if (FListType >= icInvalid) throw EInvalidOperation(u"%s has no file signature", {ClassName()});
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(QOZ_ICInfo[FListType], QOZICSignatureSize);
    // The signature row is followed by the count, the offset table and the records.
    WriteData(&file, true);
}

void TQOZCustomContainer::LoadFromFile(const String& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Byte sig[QOZICSignatureSize] = {};
    const Integer got = file.Read(sig, QOZICSignatureSize);
    // FListType is tested first, so QOZ_ICInfo is never indexed with icInvalid. A short read or a
    // different signature raises before ReadData runs.
    if (FListType >= icInvalid || got != QOZICSignatureSize ||
        std::memcmp(sig, QOZ_ICInfo[FListType], QOZICSignatureSize) != 0)
        RaiseWrongFile(Quoted(FileName), ClassName());
    ReadData(&file, true);
}

// ---------------------------------------------------------------------------------------------
// Random access

TQOZListItemClassType QOZListGetFileType(const String& FileName, Integer& Count, TList* List) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Byte sig[QOZICSignatureSize] = {};
    const Integer got = file.Read(sig, QOZICSignatureSize);
    TQOZListItemClassType result = icInvalid;
    // Rows are compared in order and the first match wins. The image-list item's row equals the
    // image list's, so such a file reports icImageList.
    if (got == QOZICSignatureSize)
        for (int t = 0; t < icInvalid; ++t)
            if (std::memcmp(sig, QOZ_ICInfo[t], QOZICSignatureSize) == 0) {
                result = TQOZListItemClassType(t);
                break;
            }
    Count = 0;
    // With a known signature a missing count raises. With an unknown signature Count stays 0 and
    // nothing is raised.
    if (file.Read(&Count, 4) != 4) {
        if (result != icInvalid) throw EReadError(SReadError);
        Count = 0;
    }
    if (result != icInvalid && List) {
        // The offsets must fit in the file before the list grows for them.
        if (Count < 0 || Int64(Count) * 4 > file.Size() - file.Position()) throw EReadError(SReadError);
        std::vector<Integer> offsets(static_cast<std::size_t>(Count));
        if (Count > 0) file.ReadBuffer(offsets.data(), Count * 4);
        // The list is cleared only after the whole table has been read, so a failed read leaves it
        // as it was.
        List->Clear();
        List->SetCapacity(Count);
        // Each offset is stored in a pointer slot as an integer, and QOZListGetItemFromStream
        // casts it back through NativeInt.
        for (Integer offset : offsets) List->Add(reinterpret_cast<Pointer>(NativeInt(offset)));
    }
    return result;
}

bool QOZListGetItemFromStream(TStream* Stream, TList* List, Integer Index, TQOZListItem* Item) {
    if (!List) return false;
    // An Index out of range raises the list's index error. The offset is checked against the
    // stream size before seeking, and the record is read by Item's class through LoadFromStream.
    const Int64 offset = Int64(reinterpret_cast<NativeInt>(List->Get(Index)));
    if (offset < 0 || offset >= Stream->Size()) throw EReadError(SReadError);
    Stream->SetPosition(offset);
    Item->LoadFromStream(Stream);
    return true;
}

bool QOZListGetItemFromFile(const String& FileName, TQOZListItemClassType FileType, TList* List,
                            Integer Index, TQOZListItem* Item) {
    std::unique_ptr<TList> temp;
    // A null List gives a one-off table built from the file and dropped afterwards. For repeated
    // reads, pass a List filled by QOZListGetFileType so the table is read only once.
    if (!List) {
        temp = std::make_unique<TList>();
        Integer count = 0;
        if (QOZListGetFileType(FileName, count, temp.get()) != FileType)
            RaiseWrongFile(Quoted(SignatureText(FileType)), FileName);
        List = temp.get();
    }
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return QOZListGetItemFromStream(&file, List, Index, Item);
}

String QOZICGetItemSuffix(TQOZListItemClassType ListType, bool WithDot) {
    static const char16_t* const suffixes[] = {u"iml", u"bmp", u"wav", u"txt", u"*", u"bmp", u""};
    // icInvalid takes the empty last entry, and values beyond it also give an empty string. For
    // example, icWave with WithDot gives ".wav", while icInvalid gives "" with no lone dot.
    String s = ListType <= icInvalid ? suffixes[ListType] : u"";
    return WithDot && !s.empty() ? u"." + s : s;
}

// ---------------------------------------------------------------------------------------------
// QOZItemList

namespace QOZItemList {

// The entry is cast without a check.
TQOZListItem* Item(const TList* List, Integer Index) { return static_cast<TQOZListItem*>(List->Get(Index)); }

TQOZListItem* Make(TClass ListClass, TComponent* Holder) {
    if (!ListClass) throw EInvalidOperation(u"%s has no item class", {Holder->ClassName()});
    // The new object is created with Holder as its owner. Anything that is not a TQOZListItem is
    // freed before the invalid-cast error is raised.
    TObject* obj = ListClass->Create(Holder);
    auto* item = dynamic_cast<TQOZListItem*>(obj);
    if (!item) {
        delete obj;
        RaiseInvalidCast();
    }
    return item;
}

Integer Add(TList* List, TQOZListItem* Item, TComponent* Holder) {
    // Items owned by Holder need no notification, because an owner is told when its own components
    // go.
    if (Item->Owner() != Holder) Item->FreeNotification(Holder);
    return List->Add(Item);
}

void Insert(TList* List, Integer Index, TQOZListItem* Item, TQOZListItem* Made, TComponent* Holder) {
    try {
        List->Insert(Index, Item); // an index beyond the list raises the list's index error
    } catch (...) {
        delete Made;
        throw;
    }
    // The notification is set only after the insert has succeeded.
    if (Item->Owner() != Holder) Item->FreeNotification(Holder);
}

void Delete(TList* List, Integer Index) {
    // The pointer is read before Delete drops the entry, then freed.
    TQOZListItem* item = Item(List, Index);
    List->Delete(Index);
    delete item;
}

void Clear(TList* List) {
    std::vector<TQOZListItem*> items;
    items.reserve(std::size_t(List->Count()));
    // Each entry is checked against the items already collected, so n entries cost up to n²
    // comparisons.
    for (Pointer p : *List)
        if (std::find(items.begin(), items.end(), p) == items.end()) items.push_back(static_cast<TQOZListItem*>(p));
    List->Clear();
    for (TQOZListItem* item : items) delete item;
}

TQOZListItem* ByName(const TList* List, const String& Name) {
    for (Integer i = 0; i < List->Count(); ++i)
        if (TQOZListItem* item = Item(List, i); item->Description() == Name) return item;
    return nullptr;
}

void FreeData(const TList* List) {
    // Calls each item's virtual FreeData, and the items stay listed.
    for (Integer i = 0; i < List->Count(); ++i) Item(List, i)->FreeData();
}

} // namespace QOZItemList
