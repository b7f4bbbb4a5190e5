/*
 * Keeps the process resource table: one mutex-guarded list of entries keyed by a parsed type and
 * name. RegisterResource adds entries or replaces them, and FindResource returns an entry's
 * address as the HRSRC. LoadResource, LockResource and SizeofResource read the data straight back
 * from that entry. Nothing is copied or freed, so FreeResource has nothing to do.
 */
#include "rtl/Resources.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <mutex>

namespace {
// A name or type after parsing: a numeric id, or an upper-cased string.
struct ResKey {
    bool IsId = false;
    Word Id = 0;
    String Text;
    bool operator==(const ResKey& o) const { return IsId == o.IsId && (IsId ? Id == o.Id : Text == o.Text); }
};

// "#123" gives id 123. "#12a", "#" and "#70000" fall back to the upper-cased text.
ResKey MakeKey(const Char* P) {
    ResKey k;
    if (IS_INTRESOURCE(P)) {
        k.IsId = true;
        k.Id = Word(std::uintptr_t(P));
        return k;
    }
    String s(P);
    if (s.size() > 1 && s[0] == u'#') {
        unsigned long v = 0;
        bool digits = true;
        for (std::size_t i = 1; i < s.size() && digits; ++i) {
            if (s[i] < u'0' || s[i] > u'9') digits = false;
            else v = v * 10 + (s[i] - u'0');
            // Stops parsing once the value passes 0xFFFF, so "#65536" stays a string name.
            if (v > 0xFFFF) digits = false;
        }
        if (digits) {
            k.IsId = true;
            k.Id = Word(v);
            return k;
        }
    }
    k.Text = AnsiUpperCase(s);
    return k;
}

struct Resource {
    ResKey Name, Type;
    // Empty for numeric names, so that EnumResourceNames rebuilds MAKEINTRESOURCE from Name.Id.
    String DisplayName; // as registered, handed to EnumResourceNames
    const void* Data;
    std::size_t Size;
};

struct Table {
    std::mutex Lock;
    // Pointers stay valid across registrations because each entry is allocated once.
    std::vector<std::unique_ptr<Resource>> Items;
};
Table& TheTable() {
    static Table t; // constructed on first use, so generated registrars may run in any order
    return t;
}

bool ValidInstance(HINSTANCE Instance) { return !Instance || Instance == HInstance; }
} // namespace

void RegisterResource(const Char* Name, const Char* Type, const void* Data, std::size_t Size) {
    auto r = std::make_unique<Resource>();
    r->Name = MakeKey(Name);
    r->Type = MakeKey(Type);
    r->DisplayName = IS_INTRESOURCE(Name) ? String() : String(Name);
    r->Data = Data;
    r->Size = Size;
    Table& t = TheTable();
    std::lock_guard g(t.Lock);
    for (auto& e : t.Items)
        if (e->Name == r->Name && e->Type == r->Type) {
            e->Data = Data;
            e->Size = Size;
            return;
        }
    t.Items.push_back(std::move(r));
}

bool UnregisterResource(const Char* Name, const Char* Type) {
    ResKey n = MakeKey(Name), ty = MakeKey(Type);
    Table& t = TheTable();
    std::lock_guard g(t.Lock);
    for (auto it = t.Items.begin(); it != t.Items.end(); ++it)
        if ((*it)->Name == n && (*it)->Type == ty) {
            t.Items.erase(it);
            return true;
        }
    return false;
}

HRSRC FindResource(HINSTANCE Instance, const Char* Name, const Char* Type) {
    if (!ValidInstance(Instance)) {
        SetLastError(1812);
        return nullptr;
    }
    if (!Name || !Type) {
        SetLastError(87);
        return nullptr;
    }
    ResKey n = MakeKey(Name), ty = MakeKey(Type);
    Table& t = TheTable();
    std::lock_guard g(t.Lock);
    bool typeSeen = false;
    for (auto& e : t.Items) {
        if (!(e->Type == ty)) continue;
        typeSeen = true;
        // The HRSRC is the entry itself. It stays usable after the lock is released because
        // entries are never reallocated, only erased by UnregisterResource.
        if (e->Name == n) return reinterpret_cast<HRSRC>(e.get());
    }
    // typeSeen separates a missing name under a known type from a type with no entries at all.
    SetLastError(typeSeen ? 1814 : 1813);
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE Instance, HRSRC ResInfo) {
    if (!ResInfo) {
        SetLastError(6);
        return nullptr;
    }
    // Ignores Instance and returns the registered Data pointer, so LockResource passes it through
    // unchanged.
    return const_cast<void*>(reinterpret_cast<const Resource*>(ResInfo)->Data);
}

void* LockResource(HGLOBAL ResData) { return ResData; }

DWORD SizeofResource(HINSTANCE Instance, HRSRC ResInfo) {
    if (!ResInfo) {
        SetLastError(6);
        return 0;
    }
    return DWORD(reinterpret_cast<const Resource*>(ResInfo)->Size);
}

int FreeResource(HGLOBAL) { return 0; }

bool EnumResourceNames(HINSTANCE Instance, const Char* Type, ENUMRESNAMEPROC Proc, NativeInt Param) {
    if (!ValidInstance(Instance) || !Type || !Proc) return false;
    ResKey ty = MakeKey(Type);
    // Copy the names first, so that Proc may itself look resources up.
    std::vector<std::pair<String, Word>> names;
    {
        Table& t = TheTable();
        std::lock_guard g(t.Lock);
        for (auto& e : t.Items)
            if (e->Type == ty) names.emplace_back(e->DisplayName, e->Name.Id);
    }
    if (names.empty()) {
        SetLastError(1813);
        return false;
    }
    for (auto& [text, id] : names) {
        const Char* name = text.empty() ? MAKEINTRESOURCE(id) : text.c_str();
        // A null Instance is reported as HInstance. A false return from Proc stops the walk, but
        // the result is still true.
        if (!Proc(Instance ? Instance : HInstance, Type, name, Param)) break;
    }
    return true;
}

String ResourceNameToString(const Char* Name) {
    if (!IS_INTRESOURCE(Name)) return String(Name);
    // MAKEINTRESOURCE(5) is shown as "#5".
    std::string d = "#" + std::to_string(unsigned(std::uintptr_t(Name)));
    return String(d.begin(), d.end());
}
