// Face-controller states.
#include "graphics/QOZCFCStates.h"

#include "rtl/StringList.h"
#include "vcl/Filer.h"

#include <vector>

// One name per TQOZStateKind, in the enum's order.
const char16_t* const TQOZStateKindStr[7] = {u"Focused",  u"MouseAbove", u"Down",    u"Modified",
                                             u"ReadOnly", u"WrongData",  u"Disabled"};

namespace {

// The available states in their order of precedence; built once, never changed.
const std::vector<TQOZStateEntry>& AvailableStates() {
    // The order is the order of precedence: QOZCFCfindState with flags returns the first entry
    // that admits them. stateDisabled ignores all flags but Disabled, so a disabled control always
    // gets it.
    static const std::vector<TQOZStateEntry> states{
        {stateDisabled, u"Disabled"}, {stateError, u"Error"},       {stateFocused, u"Focused"},
        {stateReadOnly, u"ReadOnly"}, {stateHot, u"Hot"},           {statePressed, u"Pressed"},
        {stateModified, u"Modified"}, {stateNormal, u"Normal"},
    };
    return states;
}

void CheckStateIndex(Integer index) {
    // Valid indexes are 0 to 7, one per state.
    if (index < 0 || index >= Integer(AvailableStates().size()))
        throw EListError(u"List index (%d) out of bounds", {index});
}

} // namespace

// Entries are compared literally, so StateIgnore counts as a value here, not as a wildcard.
bool QOZCFCCompareStates(const TQOZStateList& a, const TQOZStateList& b) { return a == b; }

TQOZStateList QOZCFCfindState(const TQOZStateList& pattern) {
    // Only an exact named pattern is returned; e.g. {0,0,0,0,0,0,1} gives stateDisabled, and
    // anything unnamed gives stateNormal.
    for (const TQOZStateEntry& e : AvailableStates())
        if (QOZCFCCompareStates(e.sl, pattern)) return e.sl;
    return stateNormal;
}

TQOZStateList QOZCFCfindState(bool disabled, bool wrongData, bool focused, bool readOnly, bool mouseAbove,
                              bool pressed, bool modified) {
    auto v = [](bool b) { return b ? StateOn : StateOff; };
    // Each flag becomes StateOn or StateOff, so the current pattern never holds StateIgnore.
    TQOZStateList current{};
    current[skFocused] = v(focused);
    current[skMouseAbove] = v(mouseAbove);
    current[skDown] = v(pressed);
    current[skModified] = v(modified);
    current[skReadOnly] = v(readOnly);
    current[skWrongData] = v(wrongData);
    current[skDisabled] = v(disabled);
    TQOZStateList result = stateNormal;
    for (const TQOZStateEntry& e : AvailableStates()) {
        result = e.sl;
        bool match = true;
        // An entry admits the flags when each entry that is not StateIgnore equals its flag. With
        // focused and mouseAbove set, Disabled and Error fail and Focused matches, so focus wins
        // over Hot. With pressed and mouseAbove set, Hot matches before Pressed. The eight
        // patterns cover every combination, so the loop always stops on a match.
        for (int k = 0; k < 7 && match; ++k) match = e.sl[k] == StateIgnore || e.sl[k] == current[k];
        if (match) break;
    }
    return result;
}

Integer QOZCFCGetAvailableStatesCount() { return Integer(AvailableStates().size()); }

TQOZStateList QOZCFCGetAvailableState(Integer index) {
    CheckStateIndex(index);
    return AvailableStates()[std::size_t(index)].sl;
}

String QOZCFCGetAvailableStateName(Integer index) {
    CheckStateIndex(index);
    return AvailableStates()[std::size_t(index)].name;
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TQOZCFCStateObject) {
    b.property(u"Settings", &TQOZCFCStateObject::Settings, &TQOZCFCStateObject::SetSettings);
}

TQOZCFCStateObject::TQOZCFCStateObject(TCollection* Collection) : TCollectionItem(Collection) {
    FSettings = new TStringList();
}

TQOZCFCStateObject::~TQOZCFCStateObject() { delete FSettings; }

// Copies the names and object references from Value; Value stays with the caller.
void TQOZCFCStateObject::SetSettings(TStringList* Value) { FSettings->Assign(Value); }

TQOZCFCSettingObjects* TQOZCFCStateObject::SettingObjects() const {
    // The setting list is reached through the owning collection. It is null when the item is not
    // in a TQOZCFCStateObjects or that collection has no list.
    auto* states = dynamic_cast<TQOZCFCStateObjects*>(Collection());
    return states ? states->SettingsObjects() : nullptr;
}

void TQOZCFCStateObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZCFCStateObject*>(Source)) {
        FSettings->Assign(src->FSettings);
        FKind = src->FKind;
        // After the copy, names are rebound to the objects of this item's own setting list, and
        // names not found there are dropped.
        Synchronize();
        return;
    }
    inherited::Assign(Source);
}

Integer TQOZCFCStateObject::IndexOfSetting(TQOZCFCSettingObjectKind Kind) const {
    TClass cls = QOZCFCGetSettingsClass(Kind);
    if (!cls) return -1;
    for (Integer i = 0; i < FSettings->Count(); ++i)
        if (TObject* o = FSettings->Objects(i); o && o->InheritsFrom(cls)) return i;
    return -1;
}

bool TQOZCFCStateObject::Add(TPersistent* SettingObject, bool Replace) {
    bool changed = false;
    // Any Exception is swallowed, and the result is whether the list was changed before it.
    try {
        TQOZCFCSettingObjects* list = SettingObjects();
        if (!list || !SettingObject || list->IndexOfObject(SettingObject) < 0) return false;
        const String name = list->NameOfObject(SettingObject);
        Integer found = -1;
        for (Integer i = 0; i < FSettings->Count() && found < 0; ++i)
            if (TObject* o = FSettings->Objects(i); o && o->ClassName() == SettingObject->ClassName()) found = i;
        if (found < 0) {
            FSettings->AddObject(name, SettingObject);
            changed = true;
        } else if (Replace) {
            FSettings->SetObjects(found, SettingObject);
            changed = true;
            FSettings->SetStrings(found, name);
        }
    } catch (const Exception&) {
    }
    return changed;
}

void TQOZCFCStateObject::Synchronize() {
    TQOZCFCSettingObjects* list = SettingObjects();
    // Walks backwards so Delete leaves the unvisited indexes valid. A name still in the setting
    // list gets that object; any other entry is removed, and all entries are removed when there is
    // no list.
    for (Integer i = FSettings->Count() - 1; i >= 0; --i) {
        const Integer at = list ? list->IndexOf(FSettings->Strings(i)) : -1;
        if (at >= 0) FSettings->SetObjects(i, list->Items(at));
        else FSettings->Delete(i);
    }
}

void TQOZCFCStateObject::SynchronizeName() {
    TQOZCFCSettingObjects* list = SettingObjects();
    for (Integer i = FSettings->Count() - 1; i >= 0; --i) {
        // Names still in the setting list stay. Otherwise the object is looked up to take its
        // current name, and an entry whose object is gone is removed.
        if (list && list->IndexOf(FSettings->Strings(i)) >= 0) continue;
        auto* obj = dynamic_cast<TPersistent*>(FSettings->Objects(i));
        const Integer at = list && obj ? list->IndexOfObject(obj) : -1;
        if (at >= 0) FSettings->SetStrings(i, list->Names(at));
        else FSettings->Delete(i);
    }
}

bool TQOZCFCStateObject::Paint(TObject*) const { return FLinkIndex != CFCCONTROLLINK; }

void TQOZCFCStateObject::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // Kind is always written, even for a pattern of all StateIgnore.
    Filer->DefineProperty(u"Kind", TReaderProc(this, &TQOZCFCStateObject::ReadKind),
                          TWriterProc(this, &TQOZCFCStateObject::WriteKind), true);
}

void TQOZCFCStateObject::WriteKind(TWriter* Writer) {
    Writer->WriteListBegin();
    // Seven integers, one per TQOZStateKind, each StateIgnore, StateOn or StateOff.
    for (Byte b : FKind) Writer->WriteInteger(b);
    Writer->WriteListEnd();
}

// Entries missing from a short list read as "ignore"; any pattern that is not one of the named
// states then reads as the normal state.
void TQOZCFCStateObject::ReadKind(TReader* Reader) {
    TQOZStateList kind{};
    Reader->ReadListBegin();
    for (std::size_t i = 0; !Reader->EndOfList(); ++i) {
        const Integer v = Reader->ReadInteger();
        // Values beyond the seventh are read and dropped, so the stream stays in step.
        if (i < kind.size()) kind[i] = Byte(v);
    }
    Reader->ReadListEnd();
    // E.g. a stored 2,1,0,0,2,2,2 becomes stateHot, while a pattern matching no named state
    // becomes stateNormal.
    FKind = QOZCFCfindState(kind);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TQOZCFCStateObjects)

TQOZCFCStateObjects::TQOZCFCStateObjects(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TQOZCFCStateObject::StaticClass()) {}

Integer TQOZCFCStateObjects::ItemByKind(const TQOZStateList& Kind) const {
    // Patterns are compared exactly, so only an item holding the identical pattern is found; -1
    // otherwise.
    for (Integer i = 0; i < Count(); ++i)
        if (QOZCFCCompareStates(Items(i)->Kind(), Kind)) return i;
    return -1;
}

void TQOZCFCStateObjects::Synchronize() {
    for (Integer i = 0; i < Count(); ++i) Items(i)->Synchronize();
}

void TQOZCFCStateObjects::SynchronizeNames() {
    for (Integer i = 0; i < Count(); ++i) Items(i)->SynchronizeName();
}
