#pragma once
// String list: an item container whose items are named lists of text lines.

#include "core/QOZCustomContainer.h"

class TStrings;
class TStringList;

class TQOZStringListItem : public TQOZListItem {
    DECLARE_CLASS(TQOZStringListItem, TQOZListItem)
public:
    explicit TQOZStringListItem(TComponent* AOwner);
    ~TQOZStringListItem() override;

    // Reading gives the item's own lines; writing copies the given lines into them.
    TStrings* Items() const;
    void SetItems(TStrings* Value);

    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() override;
    Byte WriteFlag() override;
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    void FreeData() override;

private:
    TStringList* FStrList;
};

class TQOZStringList : public TQOZCustomContainer {
    DECLARE_CLASS(TQOZStringList, TQOZCustomContainer)
public:
    explicit TQOZStringList(TComponent* AOwner);

    TQOZStringListItem* Items(Integer Index) { return GetArrayItem(Index); }
    TQOZStringListItem* ItemByName(const String& Name) { return GetArrayNameItem(Name); }
    TQOZStringListItem* GetArrayItem(Integer Index);
    TQOZStringListItem* GetArrayNameItem(const String& Name);
};
