// Setting objects of face controllers and their list.
#include "graphics/QOZCFCSettings.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZFillObject.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <memory>

// Color's published default is clBtnFace, the same colour the constructor sets.
PUBLISHED(TQOZColorObject) {
    b.property(u"Color", &TQOZColorObject::Color, &TQOZColorObject::SetColor)
        .defaultValue(clBtnFace)
        .typeName(u"TColor");
}

PUBLISHED(TQOZCtlSettings) {
    // CtlXP's published default of true matches the field's initial value. Transparent's default
    // of false matches its field too.
    b.property(u"Transparent", &TQOZCtlSettings::Transparent, &TQOZCtlSettings::SetTransparent).defaultValue(false);
    b.property(u"CtlXP", &TQOZCtlSettings::CtlXP, &TQOZCtlSettings::SetCtlXP).defaultValue(true);
}

PUBLISHED(TQOZStyleObject) {
    b.property(u"StyleName", &TQOZStyleObject::StyleName, &TQOZStyleObject::SetStyleName).defaultValue(u"");
}

IMPLEMENT_CLASS(TQOZCFCSettingObjects)

TClass QOZCFCGetSettingsClass(TQOZCFCSettingObjectKind Kind) {
    // The cfcFont kind maps to the platform's TFont rather than a TQOZObject class, so callers
    // handle the result as a plain TPersistent class.
    switch (Kind) {
    case cfcUnknown: return nullptr;
    case cfcFont: return TFont::StaticClass();
    case cfcFont3D: return TQOZ3DCaption::StaticClass();
    case cfcFontFX: return TQOZFxCaption::StaticClass();
    case cfcFillObject: return TQOZFillObject::StaticClass();
    case cfcBitmapEffect: return TQOZBitmapEffectObject::StaticClass();
    case cfcBevel: return TQOZBevel::StaticClass();
    case cfcColor: return TQOZColorObject::StaticClass();
    case cfcCtlSettings: return TQOZCtlSettings::StaticClass();
    case cfcStyle: return TQOZStyleObject::StaticClass();
    }
    // Reached only for a byte that is none of the listed kinds.
    return nullptr;
}

// Reading a "Settings" property and copying a list turn class names into classes.
static const bool kSettingClassesRegistered = [] {
    // GetClass in Assign and ReadSettings turns a stored class name into a class only for
    // registered classes. Registering these nine at start-up lets every class that CreateCFCObject
    // builds be found by name.
    RegisterClasses({TQOZBevel::StaticClass(), TQOZ3DCaption::StaticClass(), TQOZFxCaption::StaticClass(),
                     TQOZFillObject::StaticClass(), TFont::StaticClass(), TQOZBitmapEffectObject::StaticClass(),
                     TQOZColorObject::StaticClass(), TQOZCtlSettings::StaticClass(), TQOZStyleObject::StaticClass()});
    return true;
}();

// ---------------------------------------------------------------------------------------------
TQOZColorObject::TQOZColorObject(TPersistent* AOwner) : TQOZObject(AOwner), FColor(clBtnFace) {}

void TQOZColorObject::SetColor(TColor Value) {
    // Assigning the colour already held does not call Change, so no change notice goes out.
    if (FColor == Value) return;
    FColor = Value;
    Change();
}

void TQOZColorObject::Change() { inherited::Change(); }

void TQOZColorObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    // The dynamic_cast also accepts subclasses of TQOZColorObject. Any other source is handed to
    // the base class.
    if (auto* src = dynamic_cast<TQOZColorObject*>(Source)) {
        FColor = src->FColor;
        Change();
        return;
    }
    inherited::Assign(Source);
}

// Gives the colour in parentheses, e.g. "(clBtnFace)" for the initial colour.
String TQOZColorObject::GetSetStr() { return u"(" + ColorToString(FColor) + u")"; }

TQOZCtlSettings::TQOZCtlSettings(TPersistent* AOwner) : TQOZObject(AOwner) {}

bool TQOZCtlSettings::GetBoolean(int Index) const {
    switch (Index) {
    case 0: return FTransparent;
    case 1: return FCtlXP;
    }
    return false;
}

void TQOZCtlSettings::SetBoolean(int Index, bool Value) {
    // Maps the index to its field. Any index other than 0 or 1 yields null, and the call returns
    // without a change.
    bool* field = Index == 0 ? &FTransparent : Index == 1 ? &FCtlXP : nullptr;
    if (!field || *field == Value) return;
    *field = Value;
    Change();
}

void TQOZCtlSettings::Change() { inherited::Change(); }

void TQOZCtlSettings::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZCtlSettings*>(Source)) {
        FTransparent = src->FTransparent;
        FCtlXP = src->FCtlXP;
        Change();
        return;
    }
    inherited::Assign(Source);
}

String TQOZCtlSettings::GetSetStr() {
    // With the initial values the text is "(Transp.: False, CtlXP: True)".
    auto b = [](bool v) { return String(v ? u"True" : u"False"); };
    return u"(Transp.: " + b(FTransparent) + u", CtlXP: " + b(FCtlXP) + u")";
}

TQOZStyleObject::TQOZStyleObject(TPersistent* AOwner) : TQOZObject(AOwner) {}

void TQOZStyleObject::SetStyleName(String Value) {
    if (FStyleName == Value) return;
    // Value is taken by value, so it can be moved into the field.
    FStyleName = std::move(Value);
    Change();
}

void TQOZStyleObject::Change() { inherited::Change(); }

void TQOZStyleObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZStyleObject*>(Source)) {
        FStyleName = src->FStyleName;
        Change();
        return;
    }
    inherited::Assign(Source);
}

String TQOZStyleObject::GetSetStr() { return u"(" + FStyleName + u")"; }

// ---------------------------------------------------------------------------------------------
TQOZCFCSettingObjects::TQOZCFCSettingObjects(TComponent* AOwner) : TComponent(AOwner) {
    // The string list is created owning its objects, so deleting an entry also frees that entry's
    // setting object.
    FList = new TStringList(true);
}

TQOZCFCSettingObjects::~TQOZCFCSettingObjects() {
    // Clear frees every setting object before the list itself is deleted.
    Clear();
    delete FList;
}

Integer TQOZCFCSettingObjects::Count() const { return FList->Count(); }
TPersistent* TQOZCFCSettingObjects::Items(Integer Index) const {
    // Gives null for a stored object that is not a TPersistent.
    return dynamic_cast<TPersistent*>(FList->Objects(Index));
}
void TQOZCFCSettingObjects::SetItems(Integer Index, TPersistent* Value) { FList->SetObjects(Index, Value); }
String TQOZCFCSettingObjects::Names(Integer Index) const { return FList->Strings(Index); }

Integer TQOZCFCSettingObjects::Add(TPersistent* AObject, const String& AName) {
    if (!AObject) return -1;
    // A non-empty name is added as given, without a uniqueness check. An empty name for a
    // TQOZBevel becomes "TQOZBevel0" first, then "TQOZBevel1" if that is taken.
    return FList->AddObject(AName.empty() ? UniqueName(AObject->ClassName()) : AName, AObject);
}

Integer TQOZCFCSettingObjects::Add(TQOZCFCSettingObjectKind Kind) {
    TClass cls = QOZCFCGetSettingsClass(Kind);
    // Returns -1 for cfcUnknown, since it has no class.
    if (!cls) return -1;
    return Add(CreateCFCObject(cls), String());
}

void TQOZCFCSettingObjects::Insert(Integer Index, TPersistent* AObject, const String& AName) {
    // Unlike Add, the name is used as given, with no null check or generated name.
    FList->InsertObject(Index, AName, AObject);
}

Integer TQOZCFCSettingObjects::Remove(TPersistent* AObject) {
    const Integer i = IndexOfObject(AObject);
    if (i >= 0) FList->Delete(i); // the list owns and frees the object
    return i;
}

void TQOZCFCSettingObjects::Clear() {
    // Deletes from the end so the indexes still to visit stay valid. Each Delete frees its object
    // through the owning list.
    for (Integer i = FList->Count() - 1; i >= 0; --i) FList->Delete(i);
    FList->Clear();
}

Integer TQOZCFCSettingObjects::IndexOf(const String& AName) const { return FList->IndexOf(AName); }

Integer TQOZCFCSettingObjects::IndexOfObject(TPersistent* AObject) const { return FList->IndexOfObject(AObject); }

String TQOZCFCSettingObjects::NameOfObject(TPersistent* AObject) const {
    return FList->Strings(IndexOfObject(AObject)); // the list's index error for a stranger
}

Integer TQOZCFCSettingObjects::FindInstanceOf(TClass AClass, bool Exact, Integer StartIndex) const {
    // A negative StartIndex counts as 0, so passing a previous result plus one continues the
    // search. Null entries are skipped. Exact requires the very class; otherwise a subclass also
    // matches.
    for (Integer i = std::max<Integer>(StartIndex, 0); i < FList->Count(); ++i) {
        TObject* o = FList->Objects(i);
        if (!o) continue;
        if (Exact ? o->ClassType() == AClass : o->InheritsFrom(AClass)) return i;
    }
    return -1;
}

String TQOZCFCSettingObjects::UniqueName(const String& BaseName) const {
    // A number is always appended, even when BaseName itself is free, so UniqueName("Fill") gives
    // "Fill0" if that is unused. The loop ends because the list has only finitely many names.
    for (Integer n = 0;; ++n) {
        String name = BaseName + IntToStr(n);
        if (IndexOf(name) < 0) return name;
    }
}

void TQOZCFCSettingObjects::SetObjName(Integer Index, const String& Value) {
    // Any name already present, including the entry's own, is replaced by a numbered form. Setting
    // "Bevel" where "Bevel" exists gives "Bevel0" if that is free.
    FList->SetStrings(Index, IndexOf(Value) < 0 ? Value : UniqueName(Value));
}

TPersistent* TQOZCFCSettingObjects::CreateCFCObject(TClass AClass) {
    // Classes are compared exactly, so a subclass of these gives null. Each new object has no
    // owner; the list it is added to frees it.
    if (AClass == TQOZBevel::StaticClass()) return new TQOZBevel(nullptr);
    if (AClass == TQOZ3DCaption::StaticClass()) return new TQOZ3DCaption(nullptr);
    if (AClass == TQOZFxCaption::StaticClass()) return new TQOZFxCaption(nullptr);
    if (AClass == TQOZFillObject::StaticClass()) return new TQOZFillObject(nullptr);
    if (AClass == TFont::StaticClass()) return new TFont();
    if (AClass == TQOZBitmapEffectObject::StaticClass()) return new TQOZBitmapEffectObject(nullptr);
    if (AClass == TQOZColorObject::StaticClass()) return new TQOZColorObject(nullptr);
    if (AClass == TQOZCtlSettings::StaticClass()) return new TQOZCtlSettings(nullptr);
    if (AClass == TQOZStyleObject::StaticClass()) return new TQOZStyleObject(nullptr);
    return nullptr;
}

void TQOZCFCSettingObjects::Assign(TPersistent* Source) {
    if (Source == this) return;
    // Copies only from a list whose class inherits from this object's class. Any other source goes
    // to the base class.
    if (auto* src = dynamic_cast<TQOZCFCSettingObjects*>(Source); src && src->InheritsFrom(ClassType())) {
        Clear();
        FList->SetCapacity(src->FList->Capacity());
        for (Integer i = 0; i < src->Count(); ++i) {
            TPersistent* o = src->Items(i);
            if (!o) continue;
            // Entries that are null, or whose class is not registered or is not a setting class,
            // are skipped, so the copy can hold fewer entries than the source.
            TClass cls = GetClass(o->ClassName());
            // If Assign throws, the unique_ptr frees the copy before it reaches the list.
            std::unique_ptr<TPersistent> copy(cls ? CreateCFCObject(cls) : nullptr);
            if (!copy) continue;
            copy->Assign(o);
            Add(copy.release(), src->Names(i));
        }
        return;
    }
    inherited::Assign(Source);
}

void TQOZCFCSettingObjects::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The Settings property is stored only when there are entries, so an empty list writes
    // nothing.
    Filer->DefineProperty(u"Settings", TReaderProc(this, &TQOZCFCSettingObjects::ReadSettings),
                          TWriterProc(this, &TQOZCFCSettingObjects::WriteSettings), Count() > 0);
}

void TQOZCFCSettingObjects::WriteSettings(TWriter* Writer) {
    // Each entry is a list of its class name and its name, followed by a list of its published
    // properties. A null entry writes an empty class name.
    Writer->WriteListBegin();
    for (Integer i = 0; i < Count(); ++i) {
        TPersistent* o = Items(i);
        Writer->WriteListBegin();
        Writer->WriteString(o ? o->ClassName() : String());
        Writer->WriteString(Names(i));
        Writer->WriteListEnd();
        // The property list is written only when the object has published properties. ReadSettings
        // peeks for vaList to learn whether one follows.
        if (o && GetPropList(o).Count() > 0) {
            Writer->WriteListBegin();
            Writer->WriteProperties(o);
            Writer->WriteListEnd();
        }
    }
    Writer->WriteListEnd();
}

// An entry of a class that is no setting class cannot be made: its properties are skipped and
// reading goes on with the next entry.
void TQOZCFCSettingObjects::ReadSettings(TReader* Reader) {
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) {
        Reader->ReadListBegin();
        const String className = Reader->ReadString();
        const String name = Reader->ReadString();
        Reader->ReadListEnd();
        TClass cls = GetClass(className);
        // Only setting classes produce an object. It is added under its stored name, and a new
        // name is generated only when that stored name is empty.
        TPersistent* obj = cls ? CreateCFCObject(cls) : nullptr;
        if (obj) Add(obj, name);
        // Only a following list value is read as this entry's properties.
        if (Reader->NextValue() == vaList) {
            Reader->ReadListBegin();
            while (!Reader->EndOfList()) {
                if (obj) {
                    Reader->ReadProperty(obj);
                } else {
                    // With no object to receive them, each property's name and value are read and
                    // discarded to keep the stream in step.
                    Reader->ReadStr();
                    Reader->SkipValue();
                }
            }
            Reader->ReadListEnd();
        }
    }
    Reader->ReadListEnd();
}

// ReadComponent streams into this component, reaching ReadSettings through DefineProperties.
// ReadSettings does not clear, so loaded entries are appended to those already present.
void TQOZCFCSettingObjects::LoadFromStream(TStream* Stream) { ReadComponent(Stream, this); }
void TQOZCFCSettingObjects::SaveToStream(TStream* Stream) { WriteComponent(Stream, this); }

void TQOZCFCSettingObjects::LoadFromFile(const String& FileName) {
    // The stream closes when fs leaves scope, also when loading throws.
    TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs);
}

void TQOZCFCSettingObjects::SaveToFile(const String& FileName) {
    // fmCreate creates the file, or empties an existing one.
    TFileStream fs(FileName, fmCreate);
    SaveToStream(&fs);
}
