#pragma once
// The style manager: named property styles kept as sections of an in-memory INI document and
// applied to components through their published properties.
//
// A key is "Path:TypeName" (for example "Font.Color:TColor"); a style "A|B" descends from "A",
// and every style descends from "(Default)". A section whose name holds a state suffix
// (".hot", ".pressed", ...) is a state style: it is laid over its base when a face controller
// restyles a control for that state, and never shows in StyleNames.

#include "core/QOZClass.h"

class TQOZIniCtrl;
class TStringList;
class TStrings;
class TStream;
class TMemoryStream;

inline constexpr const Char* sDefaultStyleName = u"(Default)";
inline constexpr const Char* sTempStyleName = u"...Temp";
inline constexpr Char AncestorDelim = u'|';
inline constexpr Char TypeNameDelim = u':';
inline constexpr Char StylePrefix = u'.';
inline constexpr const Char* StyleKindStringID = u"_StyleKind:Integer";
inline constexpr const Char* StateStyleNames[] = {u".focused", u".hot",       u".pressed", u".modified",
                                                  u".readonly", u".wrongdata", u".disabled"};

// Windowed control roots live above this library; they install the pair that batches a
// control's repaint while a style is applied. Both null until then.
extern void (*QOZStyleControlBeginUpdate)(TPersistent* Control);
extern void (*QOZStyleControlEndUpdate)(TPersistent* Control);

class TQOZStyleManager : public TQOZBaseController {
    DECLARE_CLASS(TQOZStyleManager, TQOZBaseController)
public:
    explicit TQOZStyleManager(TComponent* AOwner);
    ~TQOZStyleManager() override;

    void AssignTo(TPersistent* Dest) override;
    void Loaded() override;

    // Batches the broadcast of a load; single writes still broadcast at once.
    void BeginUpdate();
    void EndUpdate();
    virtual void TriggerChange();

    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

    void Clear();
    void GetStyleNames(TStrings* List);
    void GetProperties(const String& StyleName, TStrings* List);
    static bool IsStateStyle(const String& Name);
    static bool IsValidStyleName(const String& Name);
    void RenameStyle(const String& OldName, const String& NewName);
    void EraseStyle(const String& StyleName);
    void EraseProperty(const String& StyleName, const String& PropPath, const String& TypeName);

    void WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName, Integer Value);
    void WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName, Extended Value);
    void WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName, const String& Value);
    void WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName, TStream* Value);
    void ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName, Integer& Value);
    void ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName, Extended& Value);
    void ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName, String& Value);
    void ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName, TMemoryStream* Value);
    bool PropValueExists(const String& StyleName, const String& PropPath, const String& TypeName);

    // With Cascade the style is resolved for the component's class, merged with its ancestors
    // and, when given, the state style; without it the one section is applied as it is.
    void ApplyStyle(TPersistent* Component, const String& StyleName, bool Cascade, const String& StateStyleName);
    void DoApplyStyle(TPersistent* Component, const String& Section);

    // The style names that are not state styles, sorted, case-insensitive.
    TStringList* StyleNames() const { return FStyleNames; }
    TQOZIniCtrl* Styles() const { return FStyles; }

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    TStringList* FStyleNames = nullptr;
    TQOZIniCtrl* FStyles = nullptr;
    Integer FUpdateCount = 0;
    TStringList* FUsesList = nullptr;
    TStringList* FValues = nullptr;

    void CopyStyleInfo(const String& Name, const String& Target);
    void ApplyValues(TPersistent* Component, const String& Section);
    void ReadStyle(TStream* Stream);
    void WriteStyle(TStream* Stream);
    bool HasStyleText();
};
