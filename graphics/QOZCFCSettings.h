#pragma once
// The named setting objects of a face controller (fonts, captions, fills, effects, bevels,
// colours, control settings and style names) with their component streaming, and the three
// small setting classes that only face controllers use.
#include "core/QOZClass.h"
#include "vcl/Classes.h"

class TReader;
class TStream;
class TStringList;
class TWriter;

enum TQOZCFCSettingObjectKind : Byte {
    cfcUnknown, cfcFont, cfcFont3D, cfcFontFX, cfcFillObject, cfcBitmapEffect, cfcBevel, cfcColor, cfcCtlSettings,
    cfcStyle
};
REGISTER_ENUM(TQOZCFCSettingObjectKind, cfcUnknown, cfcFont, cfcFont3D, cfcFontFX, cfcFillObject, cfcBitmapEffect,
              cfcBevel, cfcColor, cfcCtlSettings, cfcStyle)

// The class of each kind; null for cfcUnknown.
TClass QOZCFCGetSettingsClass(TQOZCFCSettingObjectKind Kind);

class TQOZColorObject : public TQOZObject {
    DECLARE_CLASS(TQOZColorObject, TQOZObject)
public:
    explicit TQOZColorObject(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    void Change() override;
    String GetSetStr() override;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

private:
    TColor FColor;
};

class TQOZCtlSettings : public TQOZObject {
    DECLARE_CLASS(TQOZCtlSettings, TQOZObject)
public:
    explicit TQOZCtlSettings(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    void Change() override;
    String GetSetStr() override;
    // Index 0 Transparent, 1 CtlXP; other indexes read false and write nothing.
    bool GetBoolean(int Index) const;
    void SetBoolean(int Index, bool Value);
    bool Transparent() const { return GetBoolean(0); }
    void SetTransparent(bool Value) { SetBoolean(0, Value); }
    bool CtlXP() const { return GetBoolean(1); }
    void SetCtlXP(bool Value) { SetBoolean(1, Value); }

private:
    bool FTransparent = false;
    bool FCtlXP = true;
};

class TQOZStyleObject : public TQOZObject {
    DECLARE_CLASS(TQOZStyleObject, TQOZObject)
public:
    explicit TQOZStyleObject(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    void Change() override;
    String GetSetStr() override;
    String StyleName() const { return FStyleName; }
    void SetStyleName(String Value);

private:
    String FStyleName;
};

// The named setting objects; the list owns them. Names compare without regard to case.
class TQOZCFCSettingObjects : public TComponent {
    DECLARE_CLASS(TQOZCFCSettingObjects, TComponent)
public:
    explicit TQOZCFCSettingObjects(TComponent* AOwner);
    ~TQOZCFCSettingObjects() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    // An empty name becomes a unique one made from the class name; -1 for a null object.
    Integer Add(TPersistent* AObject, const String& AName);
    Integer Add(TQOZCFCSettingObjectKind Kind);
    void Insert(Integer Index, TPersistent* AObject, const String& AName);
    // Frees the object; -1 when it is not in the list.
    Integer Remove(TPersistent* AObject);
    void Clear();
    Integer IndexOf(const String& AName) const;
    Integer IndexOfObject(TPersistent* AObject) const;
    String NameOfObject(TPersistent* AObject) const;
    Integer FindInstanceOf(TClass AClass, bool Exact, Integer StartIndex) const;
    String UniqueName(const String& BaseName) const;
    void SetObjName(Integer Index, const String& Value);
    // A new instance of exactly one of the setting classes, else null.
    static TPersistent* CreateCFCObject(TClass AClass);

    Integer Count() const;
    TPersistent* Items(Integer Index) const;
    // Replaces the reference; the object that was there is not freed.
    void SetItems(Integer Index, TPersistent* Value);
    String Names(Integer Index) const;
    void SetNames(Integer Index, const String& Value) { SetObjName(Index, Value); }

    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

private:
    void ReadSettings(TReader* Reader);
    void WriteSettings(TWriter* Writer);

    TStringList* FList = nullptr;
};
