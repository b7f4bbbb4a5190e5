/*
 * Keeps named styles as sections of an in-memory INI document, where each key is a property path
 * and a type name, and applies them to objects through run-time type information. Styles inherit
 * along AncestorDelim: CopyStyleInfo merges a section with its parents into a scratch section, and
 * ApplyValues then walks each key's path and sets the property. ApplyStyle picks the section that
 * best fits the component's class before merging. Every write and load calls TriggerChange, which
 * rebuilds the sorted FStyleNames that ApplyStyle searches. ApplyStyle depends on that list, so it
 * needs a TriggerChange after loading.
 */
#include "graphics/QOZStyleMan.h"

#include "core/QOZIniCtrl.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

IMPLEMENT_CLASS(TQOZStyleManager)

void (*QOZStyleControlBeginUpdate)(TPersistent* Control) = nullptr;
void (*QOZStyleControlEndUpdate)(TPersistent* Control) = nullptr;

namespace {

// ApplyValues splits keys at the first TypeNameDelim, so the property path should not contain it.
String MakeKey(const String& PropPath, const String& TypeName) { return PropPath + TypeNameDelim + TypeName; }

// Two uppercase digits per byte, high nibble first; for example, byte 171 gives "AB". HexToStream
// reverses this.
String BytesToHex(const Byte* Data, std::size_t Len) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    String s;
    s.reserve(Len * 2);
    for (std::size_t i = 0; i < Len; ++i) {
        s += digits[Data[i] >> 4];
        s += digits[Data[i] & 15];
    }
    return s;
}

// Accepts either case; -1 is what stops HexToStream at the first character that is not a digit.
int HexDigit(Char c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Decodes pairs of digits up to the first pair that is not one, as the platform's conversion
// does: hand-edited text may end in a stray character.
void HexToStream(const String& Hex, TStream* Stream) {
    // Example: "0A1G" writes only the byte 0A, because "1G" fails. A lone trailing character is
    // never read because of the loop bound, and nothing is written when no pair decodes.
    TBytes bytes;
    bytes.reserve(Hex.size() / 2);
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) {
        int hi = HexDigit(Hex[i]), lo = HexDigit(Hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes.push_back(Byte(hi * 16 + lo));
    }
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
}

bool StartsWith(const String& S, const String& Prefix) {
    return S.size() >= Prefix.size() && S.compare(0, Prefix.size(), Prefix) == 0;
}

bool EndsWith(const String& S, const String& Suffix) {
    return S.size() >= Suffix.size() && S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

// The classes a style may be narrowed to: the component's own and its ancestors, up to the
// platform control class for controls and to the root class otherwise.
std::vector<TClass> StyleClasses(TPersistent* Component) {
    std::vector<TClass> result;
    // For a control the stop class itself is left out; otherwise stop is null and the walk ends
    // after the root class. Index 0 is always the component's own class.
    TClass stop = Component->InheritsFrom(TControl::StaticClass()) ? TControl::StaticClass() : nullptr;
    for (TClass c = Component->ClassType(); c && c != stop; c = c->ClassParent()) result.push_back(c);
    return result;
}

// The kinds that the default branch of ApplyValues writes with SetStrProp.
bool IsStringKind(TTypeKind Kind) {
    return Kind == tkString || Kind == tkLString || Kind == tkWString || Kind == tkUString;
}

} // namespace

TQOZStyleManager::TQOZStyleManager(TComponent* AOwner) : TQOZBaseController(AOwner) {
    FUsesList = new TStringList();
    FValues = new TStringList();
    FStyles = new TQOZIniCtrl(this);
    FStyles->SetIniPrefix(ppProgram);
    FStyles->SetTarget(itMemIniFile);
    // The document never comes from a file of the program's name, only from what we load.
    FStyles->Clear();
    // Sorted without duplicates. ApplyStyle relies on the order, using Find and then scanning
    // forward over names that share a prefix.
    FStyleNames = new TStringList(dupIgnore, true, false);
}

TQOZStyleManager::~TQOZStyleManager() {
    delete FStyleNames;
    delete FUsesList;
    delete FValues;
    FStyles->Clear();
    delete FStyles;
}

void TQOZStyleManager::BeginUpdate() { ++FUpdateCount; }

// Each BeginUpdate needs a matching call; the call that brings the count back to zero runs
// TriggerChange once more.
void TQOZStyleManager::EndUpdate() {
    --FUpdateCount;
    if (FUpdateCount == 0) TriggerChange();
}

// Skipped while the component is still loading, because Loaded calls it afterwards. Section names
// are rebuilt after Change, and state styles are dropped. Deletion runs backwards so that removing
// an entry does not shift the ones still to be checked.
void TQOZStyleManager::TriggerChange() {
    if (ComponentState().Contains(csLoading)) return;
    Change();
    FStyles->ReadSections(FStyleNames);
    for (Integer i = FStyleNames->Count() - 1; i >= 0; --i)
        if (IsStateStyle((*FStyleNames)[i])) FStyleNames->Delete(i);
}

void TQOZStyleManager::Loaded() {
    inherited::Loaded();
    TriggerChange();
}

// The Style binary property is streamed only when at least one section exists.
bool TQOZStyleManager::HasStyleText() {
    TStringList sections;
    FStyles->ReadSections(&sections);
    return sections.Count() > 0;
}

void TQOZStyleManager::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    Filer->DefineBinaryProperty(u"Style", TStreamProc(this, &TQOZStyleManager::ReadStyle),
                                TStreamProc(this, &TQOZStyleManager::WriteStyle), HasStyleText());
}

// The update count is balanced even when the load throws, so a later EndUpdate is not left off by
// one.
void TQOZStyleManager::ReadStyle(TStream* Stream) {
    BeginUpdate();
    try {
        LoadFromStream(Stream);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TQOZStyleManager::WriteStyle(TStream* Stream) { SaveToStream(Stream); }

void TQOZStyleManager::LoadFromStream(TStream* Stream) {
    FStyles->MemIniFile()->LoadFromStream(Stream);
    TriggerChange();
}

// Written as ANSI text with CRLF line breaks and no byte-order mark.
void TQOZStyleManager::SaveToStream(TStream* Stream) {
    TStringList lines;
    FStyles->MemIniFile()->GetStrings(&lines);
    lines.SetLineBreak(u"\r\n");
    lines.SetWriteBOM(false);
    lines.SaveToStream(Stream, TEncoding::ANSI());
}

void TQOZStyleManager::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TQOZStyleManager::SaveToFile(const String& FileName) {
    TFileStream stream(FileName, fmCreate | fmShareDenyWrite);
    SaveToStream(&stream);
}

// Copies through a memory stream; the position is reset because SaveToStream leaves it at the end.
// Destinations that are not style managers fall back to the inherited AssignTo.
void TQOZStyleManager::AssignTo(TPersistent* Dest) {
    auto* dest = dynamic_cast<TQOZStyleManager*>(Dest);
    if (!dest) {
        inherited::AssignTo(Dest);
        return;
    }
    dest->BeginUpdate();
    try {
        TMemoryStream ms;
        SaveToStream(&ms);
        ms.SetPosition(0);
        dest->LoadFromStream(&ms);
    } catch (...) {
        dest->EndUpdate();
        throw;
    }
    dest->EndUpdate();
}

void TQOZStyleManager::Clear() { FStyles->Clear(); }

void TQOZStyleManager::GetStyleNames(TStrings* List) { FStyles->ReadSections(List); }

void TQOZStyleManager::GetProperties(const String& StyleName, TStrings* List) {
    List->Clear();
    FStyles->ReadSection(StyleName, List);
}

// Lowercases Name and looks for any StateStyleNames entry anywhere in it, so a match may be only
// part of a longer name.
bool TQOZStyleManager::IsStateStyle(const String& Name) {
    String lower = LowerCase(Name);
    for (const Char* s : StateStyleNames)
        if (lower.find(s) != String::npos) return true;
    return false;
}

// AncestorDelim is excluded because CopyStyleInfo treats it as the split between a parent style
// and its child.
bool TQOZStyleManager::IsValidStyleName(const String& Name) {
    return !Name.empty() && Name != u"." && Name.find(AncestorDelim) == String::npos;
}

// Renames every section that begins with OldName and keeps the rest of its name, so child styles
// follow their parent. The default style is never renamed, and the loop works on a copy of the
// section list.
void TQOZStyleManager::RenameStyle(const String& OldName, const String& NewName) {
    TStringList sections;
    FStyles->ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
        String name = sections[i];
        if (name == sDefaultStyleName || !StartsWith(name, OldName)) continue;
        FStyles->MemIniFile()->RenameSection(name, NewName + name.substr(OldName.size()));
    }
}

// Erases the style and every section that begins with its name, but never the default style.
void TQOZStyleManager::EraseStyle(const String& StyleName) {
    TStringList sections;
    FStyles->ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
        String name = sections[i];
        if (name != sDefaultStyleName && StartsWith(name, StyleName)) FStyles->EraseSection(name);
    }
}

void TQOZStyleManager::EraseProperty(const String& StyleName, const String& PropPath, const String& TypeName) {
    FStyles->DeleteKey(StyleName, MakeKey(PropPath, TypeName));
}

// Colors are stored as color strings and other ordinals as integers. Each write calls
// TriggerChange, which rebuilds the style names.
void TQOZStyleManager::WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                      Integer Value) {
    String key = MakeKey(PropPath, TypeName);
    if (TypeName == u"TColor") FStyles->WriteString(StyleName, key, ColorToString(TColor(Value)));
    else FStyles->WriteInteger(StyleName, key, Value);
    TriggerChange();
}

void TQOZStyleManager::WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                      Extended Value) {
    String key = MakeKey(PropPath, TypeName);
    if (TypeName == u"TDateTime") FStyles->WriteDateTime(StyleName, key, TDateTime(Value));
    else FStyles->WriteFloat(StyleName, key, Double(Value));
    TriggerChange();
}

void TQOZStyleManager::WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                      const String& Value) {
    FStyles->WriteString(StyleName, MakeKey(PropPath, TypeName), Value);
    TriggerChange();
}

// Reads the whole stream from position 0 and leaves the position at its end. A null stream stores
// an empty string, which reads back as no bytes.
void TQOZStyleManager::WritePropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                      TStream* Value) {
    TBytes bytes;
    if (Value) {
        Int64 size = Value->Size();
        Value->SetPosition(0);
        bytes.resize(std::size_t(size));
        if (size > 0) Value->ReadBuffer(bytes.data(), Integer(size));
    }
    FStyles->WriteString(StyleName, MakeKey(PropPath, TypeName), BytesToHex(bytes.data(), bytes.size()));
    TriggerChange();
}

// A missing key reads as 0.
void TQOZStyleManager::ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                     Integer& Value) {
    String key = MakeKey(PropPath, TypeName);
    if (TypeName == u"TColor") Value = Integer(FStyles->ReadColor(StyleName, key, TColor(0)));
    else Value = FStyles->ReadInteger(StyleName, key, 0);
}

void TQOZStyleManager::ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                     Extended& Value) {
    String key = MakeKey(PropPath, TypeName);
    if (TypeName == u"TDateTime") Value = FStyles->ReadDateTime(StyleName, key, TDateTime(0));
    else Value = FStyles->ReadFloat(StyleName, key, 0);
}

void TQOZStyleManager::ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                     String& Value) {
    Value = FStyles->ReadString(StyleName, MakeKey(PropPath, TypeName), String());
}

// Decoded bytes are written at Value's current position; Value is neither cleared nor rewound.
void TQOZStyleManager::ReadPropValue(const String& StyleName, const String& PropPath, const String& TypeName,
                                     TMemoryStream* Value) {
    HexToStream(FStyles->ReadString(StyleName, MakeKey(PropPath, TypeName), String()), Value);
}

bool TQOZStyleManager::PropValueExists(const String& StyleName, const String& PropPath, const String& TypeName) {
    return FStyles->ValueExists(StyleName, MakeKey(PropPath, TypeName));
}

// Parents are copied before the section's own keys, so a child's values overwrite inherited ones.
// A name without AncestorDelim inherits from the default style, and the default style inherits
// from nothing. FUsesList stops a parent from being merged twice, which also ends cycles.
void TQOZStyleManager::CopyStyleInfo(const String& Name, const String& Target) {
    std::size_t bar = Name.rfind(AncestorDelim);
    String parent = bar == String::npos ? Name : Name.substr(0, bar);
    if (parent == Name) parent = sDefaultStyleName;
    if (parent != Name && FUsesList->IndexOf(parent) < 0) {
        FUsesList->Add(parent);
        CopyStyleInfo(parent, Target);
    }
    TStringList values;
    FStyles->ReadSectionValues(Name, &values);
    for (Integer i = 0; i < values.Count(); ++i) {
        const String& line = values[i];
        std::size_t eq = line.find(u'=');
        // A hand-edited stray "[name" inside a section is no key and cannot be written as one;
        // it must not keep the rest of the style from applying.
        if (eq == String::npos && !line.empty() && line[0] == u'[') continue;
        // A line without '=' is kept as a key with an empty value.
        if (eq == String::npos) FStyles->WriteString(Target, line, String());
        else FStyles->WriteString(Target, line.substr(0, eq), line.substr(eq + 1));
    }
}

// Without Cascade the named section is applied as it stands, with no inheritance and no class
// matching.
void TQOZStyleManager::ApplyStyle(TPersistent* Component, const String& StyleName, bool Cascade,
                                  const String& StateStyleName) {
    if (!Component) return;
    if (!Cascade) {
        DoApplyStyle(Component, StyleName);
        return;
    }
    // Cleared first so that keys left over from an earlier apply cannot leak in.
    FStyles->EraseSection(sTempStyleName);
    const String& n = StyleName;
    String r = n;
    std::size_t dots = std::size_t(std::count(n.begin(), n.end(), StylePrefix));
    std::size_t len = n.size();
    std::vector<TClass> classes = StyleClasses(Component);
    Integer index = -1;
    // When StyleName is itself a section, later sections that begin with it are narrowings by
    // class. A tail holding the component's own class name wins at once. Otherwise the last tail,
    // in sorted order, that holds an ancestor's name wins. Tails that contain StylePrefix are
    // ignored, and the exact section is the fallback.
    if (FStyleNames->Find(n, index)) {
        Integer best = index;
        String className = Component->ClassName();
        for (Integer k = index; k < FStyleNames->Count() && StartsWith((*FStyleNames)[k], n); ++k) {
            const String& name = (*FStyleNames)[k];
            String tail = name.size() > len + 1 ? name.substr(len + 1) : String();
            if (tail.empty() || tail.find(StylePrefix) != String::npos) continue;
            if (tail.find(className) != String::npos) {
                best = k;
                break;
            }
            for (std::size_t c = 1; c < classes.size(); ++c)
                if (tail.find(classes[c]->ClassName()) != String::npos) best = k;
        }
        r = (*FStyleNames)[best];
    } else {
        // When StyleName is not a section, each class is tried from the component's own upwards,
        // looking for the last section that ends with the class name. From there the first
        // following section that ends with StyleName and has as many StylePrefix characters as
        // StyleName is chosen; if none is found, the search moves to the next ancestor. An empty
        // StyleName takes the class section itself.
        bool found = false;
        for (TClass c : classes) {
            String cn = c->ClassName();
            Integer at = -1;
            for (Integer j = FStyleNames->Count() - 1; j >= 0; --j) {
                const String& name = (*FStyleNames)[j];
                // A section named exactly like the class is not a narrowing of anything.
                if (name.size() > cn.size() && EndsWith(name, cn)) {
                    at = j;
                    break;
                }
            }
            if (at < 0) continue;
            if (n.empty()) {
                r = (*FStyleNames)[at];
                break;
            }
            String p = (*FStyleNames)[at];
            for (Integer k = at; k < FStyleNames->Count() && StartsWith((*FStyleNames)[k], p); ++k) {
                const String& name = (*FStyleNames)[k];
                if (EndsWith(name, n) && std::size_t(std::count(name.begin(), name.end(), StylePrefix)) == dots) {
                    r = name;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }
    // Cleared for each apply, so parents merged by an earlier call are merged again.
    FUsesList->Clear();
    // Appending the state name makes the merged style inherit from r, and the state's own keys
    // override r's.
    if (!StateStyleName.empty()) r = r + AncestorDelim + StateStyleName;
    try {
        CopyStyleInfo(r, sTempStyleName);
        DoApplyStyle(Component, sTempStyleName);
    } catch (...) {
        FStyles->EraseSection(sTempStyleName);
        throw;
    }
    // The scratch section is erased on success and on failure alike.
    FStyles->EraseSection(sTempStyleName);
}

void TQOZStyleManager::DoApplyStyle(TPersistent* Component, const String& Section) {
    if (!Component) return;
    auto* settings = dynamic_cast<TQOZObject*>(Component);
    // Updates end in the reverse order in which they began; either hook may be unset.
    if (settings) settings->BeginUpdate();
    if (QOZStyleControlBeginUpdate) QOZStyleControlBeginUpdate(Component);
    auto endUpdate = [&] {
        if (QOZStyleControlEndUpdate) QOZStyleControlEndUpdate(Component);
        if (settings) settings->EndUpdate(true);
    };
    try {
        ApplyValues(Component, Section);
    } catch (...) {
        // The object must not stay in an update after a value failed to convert; what it
        // says when told of the change matters less than the error that is on its way.
        try {
            endUpdate();
        } catch (...) {
        }
        throw;
    }
    endUpdate();
}

void TQOZStyleManager::ApplyValues(TPersistent* Component, const String& Section) {
    FValues->Clear();
    FStyles->ReadSectionValues(Section, FValues);
    // The lines are copied: a property setter may apply another style through this manager.
    std::vector<String> lines;
    for (Integer i = 0; i < FValues->Count(); ++i) lines.push_back((*FValues)[i]);

    for (const String& line : lines) {
        std::size_t eq = line.find(u'=');
        String key = eq == String::npos ? line : line.substr(0, eq);
        String value = eq == String::npos ? String() : line.substr(eq + 1);
        // Entries keyed StyleKindStringID are not applied.
        if (key == StyleKindStringID) continue;
        std::size_t colon = key.find(TypeNameDelim);
        String path = colon == String::npos ? key : key.substr(0, colon);
        String typeName = colon == String::npos ? key : key.substr(colon + 1);

        TObject* obj = Component;
        std::size_t start = 0;
        bool walkable = true;
        // Each segment before StylePrefix must be an object property whose class and current value
        // are not components. This way a style changes owned sub-objects, never referenced
        // components. A path that cannot be walked skips the entry.
        for (std::size_t dot; (dot = path.find(StylePrefix, start)) != String::npos; start = dot + 1) {
            PPropInfo p = GetPropList(obj).Find(path.substr(start, dot - start));
            if (!p || p->Kind != tkClass || !p->ClassRef || p->ClassRef->InheritsFrom(TComponent::StaticClass())) {
                walkable = false;
                break;
            }
            obj = GetObjectProp(obj, p);
            if (!obj || obj->InheritsFrom(TComponent::StaticClass())) {
                walkable = false;
                break;
            }
        }
        if (!walkable) continue;
        PPropInfo prop = GetPropList(obj).Find(path.substr(start));
        if (!prop) continue;
        // The type name is compared without regard to case, and entries whose type does not match
        // are skipped.
        if (!typeName.empty() && UpperCase(typeName) != UpperCase(prop->TypeName)) continue;

        switch (prop->Kind) {
        case tkInteger:
        case tkEnumeration:
            // Read-only properties are skipped without error. Non-color ordinals are read again
            // from the section, so they are parsed as integers rather than from the raw text.
            if (!prop->IsWritable()) break;
            if (prop->TypeName == u"TColor") SetOrdProp(obj, prop, Int64(StringToColor(value)));
            else SetOrdProp(obj, prop, FStyles->ReadInteger(Section, key, 0));
            break;
        case tkFloat:
            if (!prop->IsWritable()) break;
            if (prop->TypeName == u"TDateTime") SetFloatProp(obj, prop, FStyles->ReadDateTime(Section, key, 0));
            else SetFloatProp(obj, prop, FStyles->ReadFloat(Section, key, 0));
            break;
        case tkSet:
            if (!prop->IsWritable()) break;
            // An empty value is treated as the empty set.
            SetOrdProp(obj, prop, StringToSet(prop, value.empty() ? String(u"[]") : value));
            break;
        case tkClass: {
            // Only bitmap and icon properties are loaded, into the object the property already
            // holds, so writability is not checked. The hex value is decoded and loaded from the
            // start of the stream.
            if (!prop->ClassRef) break;
            bool bitmap = prop->ClassRef->InheritsFrom(TBitmap::StaticClass());
            bool icon = prop->ClassRef->InheritsFrom(TIcon::StaticClass());
            if (!bitmap && !icon) break;
            auto* graphic = dynamic_cast<TGraphic*>(GetObjectProp(obj, prop));
            if (!graphic) break;
            TMemoryStream ms;
            HexToStream(value, &ms);
            ms.SetPosition(0);
            graphic->LoadFromStream(&ms);
            break;
        }
        default:
            if (IsStringKind(prop->Kind) && prop->IsWritable()) SetStrProp(obj, prop, value);
            break;
        }
    }
}
