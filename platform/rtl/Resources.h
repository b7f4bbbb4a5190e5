#pragma once
// The process resource table: named blobs (styles, forms, images) embedded in the program by
// the resource compiler (tools/rescomp) and registered before main runs.
//
// Names and types are strings, compared without regard to case, or 16-bit numeric ids passed
// as MAKEINTRESOURCE(id); the string "#123" names id 123.

#include "rtl/System.h"

inline const Char* MAKEINTRESOURCE(Word Id) { return reinterpret_cast<const Char*>(std::uintptr_t(Id)); }
inline bool IS_INTRESOURCE(const Char* P) { return (std::uintptr_t(P) >> 16) == 0; }

inline const Char* const RT_CURSOR = MAKEINTRESOURCE(1);
inline const Char* const RT_BITMAP = MAKEINTRESOURCE(2);
inline const Char* const RT_ICON = MAKEINTRESOURCE(3);
inline const Char* const RT_MENU = MAKEINTRESOURCE(4);
inline const Char* const RT_DIALOG = MAKEINTRESOURCE(5);
inline const Char* const RT_STRING = MAKEINTRESOURCE(6);
inline const Char* const RT_FONTDIR = MAKEINTRESOURCE(7);
inline const Char* const RT_FONT = MAKEINTRESOURCE(8);
inline const Char* const RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const Char* const RT_RCDATA = MAKEINTRESOURCE(10);
inline const Char* const RT_MESSAGETABLE = MAKEINTRESOURCE(11);
inline const Char* const RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const Char* const RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline const Char* const RT_VERSION = MAKEINTRESOURCE(16);
inline const Char* const RT_HTML = MAKEINTRESOURCE(23);
inline const Char* const RT_MANIFEST = MAKEINTRESOURCE(24);

// The program's module handle. There is one module; a null instance means it too.
inline const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t(0x00400000));
inline HINSTANCE MainInstance() { return HInstance; }
inline HINSTANCE FindResourceHInstance(HINSTANCE Instance) { return Instance ? Instance : HInstance; }

// Adds a resource; Data must stay valid for the life of the process (generated tables are
// static arrays). A later registration under the same type and name replaces the earlier one.
void RegisterResource(const Char* Name, const Char* Type, const void* Data, std::size_t Size);
// Removes it again (tests); returns whether it was there.
bool UnregisterResource(const Char* Name, const Char* Type);

// Null when missing, with GetLastError 1813 (no such type) or 1814 (no such name).
HRSRC FindResource(HINSTANCE Instance, const Char* Name, const Char* Type);
HGLOBAL LoadResource(HINSTANCE Instance, HRSRC ResInfo);
void* LockResource(HGLOBAL ResData);
DWORD SizeofResource(HINSTANCE Instance, HRSRC ResInfo);
int FreeResource(HGLOBAL ResData); // nothing to free: returns false, as on the platform

// Calls Proc for each resource of Type, in registration order, while it returns true.
using ENUMRESNAMEPROC = bool (*)(HINSTANCE Module, const Char* Type, const Char* Name, NativeInt Param);
bool EnumResourceNames(HINSTANCE Instance, const Char* Type, ENUMRESNAMEPROC Proc, NativeInt Param);

// A name or type for messages: the string itself, or "#<id>" for a numeric id.
String ResourceNameToString(const Char* Name);

// Registers a table of resources when constructed: the generated sources hold one of these.
struct TResourceEntry {
    const Char* Name;
    const Char* Type;
    const void* Data;
    std::size_t Size;
};
struct TResourceRegistrar {
    TResourceRegistrar(const TResourceEntry* Entries, std::size_t Count) {
        for (std::size_t i = 0; i < Count; ++i)
            RegisterResource(Entries[i].Name, Entries[i].Type, Entries[i].Data, Entries[i].Size);
    }
};
