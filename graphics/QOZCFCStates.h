#pragma once
// The states of a face controller: the seven flags a control reports, the eight named patterns
// in their order of precedence, the matching of flags to a state, and the state objects that
// tie a pattern to the setting objects that apply in it.
#include "graphics/QOZCFCSettings.h"
#include "vcl/Classes.h"

#include <array>

class TStringList;

enum TQOZStateKind : Byte { skFocused, skMouseAbove, skDown, skModified, skReadOnly, skWrongData, skDisabled };
REGISTER_ENUM(TQOZStateKind, skFocused, skMouseAbove, skDown, skModified, skReadOnly, skWrongData, skDisabled)
extern const char16_t* const TQOZStateKindStr[7];

// One entry of a pattern.
inline constexpr Byte StateIgnore = 0;
inline constexpr Byte StateOn = 1;
inline constexpr Byte StateOff = 2;

using TQOZStateList = std::array<Byte, 7>; // indexed by TQOZStateKind

inline constexpr Integer CFCSELFLINK = -2;
inline constexpr Integer CFCCONTROLLINK = -1;

//                                         Foc Mouse Down Mod  RO  Wrong Dis
inline constexpr TQOZStateList stateDisabled{0, 0, 0, 0, 0, 0, 1};
inline constexpr TQOZStateList stateError{0, 0, 0, 0, 0, 1, 2};
inline constexpr TQOZStateList stateFocused{1, 0, 0, 0, 0, 2, 2};
inline constexpr TQOZStateList stateReadOnly{2, 0, 0, 0, 1, 2, 2};
inline constexpr TQOZStateList stateHot{2, 1, 0, 0, 2, 2, 2};
inline constexpr TQOZStateList statePressed{2, 2, 1, 0, 2, 2, 2};
inline constexpr TQOZStateList stateModified{2, 2, 2, 1, 2, 2, 2};
inline constexpr TQOZStateList stateNormal{2, 2, 2, 2, 2, 2, 2};

struct TQOZStateEntry {
    TQOZStateList sl;
    String name;
};

bool QOZCFCCompareStates(const TQOZStateList& a, const TQOZStateList& b);
// The named state equal to the pattern, or stateNormal.
TQOZStateList QOZCFCfindState(const TQOZStateList& pattern);
// The first available state, in order of precedence, that admits the flags.
TQOZStateList QOZCFCfindState(bool disabled, bool wrongData, bool focused, bool readOnly, bool mouseAbove,
                              bool pressed, bool modified);
Integer QOZCFCGetAvailableStatesCount();
// EListError for an index that is no state.
TQOZStateList QOZCFCGetAvailableState(Integer index);
String QOZCFCGetAvailableStateName(Integer index);

class TQOZCFCStateObjects;

class TQOZCFCStateObject : public TCollectionItem {
    DECLARE_CLASS(TQOZCFCStateObject, TCollectionItem)
public:
    explicit TQOZCFCStateObject(TCollection* Collection);
    ~TQOZCFCStateObject() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    const TQOZStateList& Kind() const { return FKind; }
    void SetKind(const TQOZStateList& Value) { FKind = Value; }
    // Names of the face controller's setting objects, each with its object (not owned).
    TStringList* Settings() const { return FSettings; }
    void SetSettings(TStringList* Value);
    Integer LinkIndex() const { return FLinkIndex; }

    Integer IndexOfSetting(TQOZCFCSettingObjectKind Kind) const;
    // Puts a setting object of the face controller's list into this state, at most one of each
    // class; false when it is not in that list or its class is taken and Replace is false.
    bool Add(TPersistent* SettingObject, bool Replace);
    void Synchronize();
    void SynchronizeName();
    bool Paint(TObject* Control) const;

private:
    TQOZCFCSettingObjects* SettingObjects() const;
    void ReadKind(TReader* Reader);
    void WriteKind(TWriter* Writer);

    TQOZStateList FKind{};
    TStringList* FSettings = nullptr;
    Integer FLinkIndex = CFCCONTROLLINK;
};

class TQOZCFCStateObjects : public TOwnedCollection {
    DECLARE_CLASS(TQOZCFCStateObjects, TOwnedCollection)
public:
    explicit TQOZCFCStateObjects(TPersistent* AOwner);

    TQOZCFCStateObject* Add() { return static_cast<TQOZCFCStateObject*>(TCollection::Add()); }
    TQOZCFCStateObject* Items(Integer Index) const { return ItemAs<TQOZCFCStateObject>(Index); }
    void SetItems(Integer Index, TQOZCFCStateObject* Value) { SetItem(Index, Value); }
    TQOZCFCSettingObjects* SettingsObjects() const { return FObjects; }
    void SetSettingsObjects(TQOZCFCSettingObjects* Value) { FObjects = Value; }

    Integer ItemByKind(const TQOZStateList& Kind) const;
    void Synchronize();
    void SynchronizeNames();

protected:
    // Changing a state is no change of the face controller.
    void Update(TCollectionItem*) override {}

private:
    TQOZCFCSettingObjects* FObjects = nullptr;
};
