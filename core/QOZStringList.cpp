/*
 * Gives a container whose items each own a TStringList of text lines, stored behind the item's
 * standard record. WriteFlag sets the ITF_DATA bit when lines exist. WriteData puts the lines
 * after the standard record only in that case, and ReadData reads them back only when the flags
 * returned by ReadStd carry the bit. The container sets its item class and registers it the first
 * time one is created.
 */
#include "core/QOZStringList.h"

#include "core/QOZStreamUtils.h"
#include "vcl/Classes.h"

PUBLISHED(TQOZStringListItem) {
    b.property(u"Items", &TQOZStringListItem::Items, &TQOZStringListItem::SetItems);
    b.property(u"Description", &TQOZStringListItem::Description, &TQOZStringListItem::SetDescription)
        .defaultValue(u"");
    // noDefault: Ident is always written, whatever its value.
    b.property(u"Ident", &TQOZStringListItem::Ident, &TQOZStringListItem::SetIdent).noDefault();
}

PUBLISHED(TQOZStringList) {
    b.property(u"DefaultCompressed", &TQOZStringList::DefaultCompressed, &TQOZStringList::SetDefaultCompressed)
        .defaultValue(false);
}

TQOZStringListItem::TQOZStringListItem(TComponent* AOwner)
    : TQOZListItem(AOwner), FStrList(new TStringList()) {}

TQOZStringListItem::~TQOZStringListItem() { delete FStrList; }

TStrings* TQOZStringListItem::Items() const { return FStrList; }

void TQOZStringListItem::SetItems(TStrings* Value) { FStrList->Assign(Value); }

void TQOZStringListItem::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The whole record, always: read last, it is what the item ends up with.
    Filer->DefineBinaryProperty(u"Internal", TStreamProc(this, &TQOZStringListItem::ReadData),
                                TStreamProc(this, &TQOZStringListItem::WriteData), true);
}

void TQOZStringListItem::Assign(TPersistent* Source) {
    // Plain lines replace only the item's lines; its standard fields stay as they are.
    if (auto* lines = dynamic_cast<TStrings*>(Source)) {
        FStrList->Assign(lines);
        return;
    }
    if (auto* item = dynamic_cast<TQOZStringListItem*>(Source)) {
        // From another item the standard fields are copied first, then the lines.
        AssignStd(item);
        FStrList->Assign(item->FStrList);
        return;
    }
    inherited::Assign(Source);
}

bool TQOZStringListItem::GetEmpty() { return FStrList->Count() == 0; }

Byte TQOZStringListItem::WriteFlag() {
    Byte flags = inherited::WriteFlag();
    // ITF_DATA is set only for a non-empty list, the same condition WriteData uses before writing
    // the lines.
    if (!GetEmpty()) flags |= ITF_DATA;
    return flags;
}

void TQOZStringListItem::WriteData(TStream* Stream) {
    WriteStd(Stream);
    if (!GetEmpty()) stWriteStringList(Stream, FStrList, Compressed());
}

void TQOZStringListItem::ReadData(TStream* Stream) {
    const Byte flags = ReadStd(Stream);
    // Without the flag the list is cleared, so lines loaded earlier do not survive the read.
    if (flags & ITF_DATA)
        stReadStringList(Stream, FStrList, Compressed());
    else
        FStrList->Clear();
}

void TQOZStringListItem::FreeData() { FStrList->Clear(); }

// ---------------------------------------------------------------------------------------------

TQOZStringList::TQOZStringList(TComponent* AOwner) : TQOZCustomContainer(AOwner) {
    // Every item this container creates is a TQOZStringListItem.
    FListClass = TQOZStringListItem::StaticClass();
    FListType = icStringList;
    // The item class is registered once per process, by the first container created, so streaming
    // can find it by name.
    if (!QOZ_ICRegistered[icStringList]) {
        QOZ_ICRegistered[icStringList] = true;
        RegisterClass(TQOZStringListItem::StaticClass());
    }
}

// Null when the item found is not a TQOZStringListItem.
TQOZStringListItem* TQOZStringList::GetArrayItem(Integer Index) {
    return dynamic_cast<TQOZStringListItem*>(GetItem(Index));
}

TQOZStringListItem* TQOZStringList::GetArrayNameItem(const String& Name) {
    return dynamic_cast<TQOZStringListItem*>(GetItemByName(Name));
}
