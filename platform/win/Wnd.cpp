// Windows: handles, classes, atoms, the tree and z-order, geometry, creation and destruction.

#include "WndInternal.h"
#include "win/CrossProcess.h"
#include "win/WcStdCtrls2.h"
#include "rtl/Exceptions.h"
#include "rtl/Threads.h"

#include <algorithm>
#include <map>
#include <unistd.h>

namespace wm {

// Returns the one shared window-manager state. Every function in this file reaches the desktop,
// slots, classes, focus, capture and backend through it, and all of them run on the UI thread.
TState& G() {
    static TState* s = new TState; // never destroyed: windows may outlive static destructors
    return *s;
}

static DWORD CurrentThreadId() { return GetCurrentThreadId(); }

// Until EnsureInit records the UI thread, UIThread is 0, so any thread passes. After that, only
// the thread that first called EnsureInit passes.
bool OnUIThread() { return G().UIThread == 0 || G().UIThread == CurrentThreadId(); }

// The desktop is the only window without a Parent. A window is top-level exactly when its parent
// is the desktop, so the desktop itself and its descendants below that level are not top-level.
bool TWnd::IsTopLevel() const { return Parent && !Parent->Parent; }

// ---------------------------------------------------------------------------------------------
// Handles: the process tag, a generation and the slot, so that a stale handle never names a new
// window and a handle another process wrote to shared memory names that process's window.
//   bits 24-31 process tag, 15-23 generation, 2-14 slot
static constexpr unsigned kSlotLimit = 1u << 13, kGenMask = 0x1FF;
// Worked example: slot 5 with generation 3 encodes as (tag<<24) | (3<<15) | (5<<2). Shifting right
// by 2 and masking with 8191 gives back 5.
static unsigned SlotOf(std::uintptr_t v) { return unsigned((v >> 2) & (kSlotLimit - 1)); }
// The generation is masked to 9 bits, so it takes values 0 to 511. The slot fits in 13 bits
// because AllocHandle never hands out a slot at or above kSlotLimit.
static HWND MakeHandle(unsigned slot, std::uint16_t gen) {
    return reinterpret_cast<HWND>((std::uintptr_t(ProcessTag()) << 24) | (std::uintptr_t(gen & kGenMask) << 15) |
                                  (std::uintptr_t(slot) << 2));
}

// Reuses the most recently freed slot before growing the table. The generation stored per slot is
// bumped on each reuse, so an old handle to that slot no longer matches the new window's Handle.
static HWND AllocHandle(TWnd* w) {
    TState& g = G();
    unsigned slot;
    if (!g.FreeSlots.empty()) {
        slot = g.FreeSlots.back();
        g.FreeSlots.pop_back();
    } else {
        slot = unsigned(g.Slots.size());
        // When all 8192 slots are live and none is free, this returns null. CreateWindowEx reports
        // that as an allocation failure.
        if (slot >= kSlotLimit) return nullptr;
        g.Slots.push_back(nullptr);
        g.Gens.push_back(0);
    }
    // The generation wraps from 511 to 0, and 0 is skipped. A slot's first window gets generation
    // 1, and after 511 reuses the count restarts at 1.
    std::uint16_t gen = std::uint16_t((g.Gens[slot] + 1) & kGenMask);
    if (gen == 0) gen = 1;
    g.Gens[slot] = gen;
    g.Slots[slot] = w;
    return MakeHandle(slot, gen);
}

// Frees the slot only if it still holds the window this exact handle names. Freeing a stale or
// foreign handle therefore leaves another window's slot untouched.
static void FreeHandle(HWND h) {
    TState& g = G();
    unsigned slot = SlotOf(std::uintptr_t(h));
    if (slot < g.Slots.size() && g.Slots[slot] && g.Slots[slot]->Handle == h) {
        g.Slots[slot] = nullptr;
        g.FreeSlots.push_back(slot);
    }
}

// Turns a handle into a live window without setting the last error. The handle is rejected if it
// is zero, if its low two bits are set, or if it has bits above 32. It is also rejected if its
// slot holds a different generation or a window already marked Dead.
TWnd* FromHandleQuiet(HWND h) {
    std::uintptr_t v = std::uintptr_t(h);
    if (!v || (v & 3) || (v >> 32)) return nullptr;
    TState& g = G();
    unsigned slot = SlotOf(v);
    if (slot >= g.Slots.size()) return nullptr;
    TWnd* w = g.Slots[slot];
    return (w && w->Handle == h && !w->Dead) ? w : nullptr;
}

// Same lookup as FromHandleQuiet, but it first makes sure the desktop exists. On failure it sets
// ERROR_INVALID_WINDOW_HANDLE for callers that report through GetLastError.
TWnd* FromHandle(HWND h) {
    EnsureInit();
    TWnd* w = FromHandleQuiet(h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Atoms: one table for class names, window messages, clipboard formats and property names.
namespace {
// ByName maps the upper-cased name to its atom, so lookups ignore ASCII case. ByAtom keeps the
// name as first registered, with its reference count. Next is the next string atom to hand out; it
// starts at 0xC000, and values below that are integer atoms.
struct TAtomTable {
    std::map<String, ATOM> ByName; // upper-case keys
    std::map<ATOM, std::pair<String, int>> ByAtom;
    ATOM Next = 0xC000;
};
TAtomTable& Atoms() {
    static TAtomTable t;
    return t;
}
// Folds only ASCII a to z. Other characters compare exactly, so names that differ in non-ASCII
// case are different atoms.
String Upper(const String& s) {
    String r = s;
    for (auto& c : r)
        if (c >= u'a' && c <= u'z') c = Char(c - 32);
    return r;
}
} // namespace

// Returns the existing atom for a case-insensitive match, adding a reference only when addRef is
// set. Otherwise it allocates Next with a count of 1. Class names, window messages and properties
// share this one table, so "Foo" and "FOO" yield the same atom whatever registered them first.
static ATOM AtomAdd(const String& name, bool addRef) {
    TAtomTable& t = Atoms();
    String key = Upper(name);
    auto it = t.ByName.find(key);
    if (it != t.ByName.end()) {
        if (addRef) t.ByAtom[it->second].second++;
        return it->second;
    }
    // Once the counter has run past the last 16-bit value and reads 0, no new string atoms are
    // made. Existing names still resolve.
    if (t.Next == 0) return 0; // exhausted
    ATOM a = t.Next++;
    t.ByName[key] = a;
    t.ByAtom[a] = {name, 1};
    return a;
}

} // namespace wm

using namespace wm;

ATOM GlobalAddAtom(LPCWSTR s) {
    if (!s) return 0;
    // Integer atoms given through the resource form are returned as their own value and never
    // enter the table.
    if (IS_INTRESOURCE(s)) return ATOM(std::uintptr_t(s));
    return AtomAdd(s, true);
}

ATOM GlobalFindAtom(LPCWSTR s) {
    if (!s) return 0;
    if (IS_INTRESOURCE(s)) return ATOM(std::uintptr_t(s));
    auto& t = Atoms();
    auto it = t.ByName.find(Upper(s));
    return it == t.ByName.end() ? 0 : it->second;
}

// Each delete drops one reference. At zero, both maps lose the entry, and a later add of the same
// name may get a different atom. The function returns 0 on every path, including for unknown
// atoms.
ATOM GlobalDeleteAtom(ATOM a) {
    auto& t = Atoms();
    auto it = t.ByAtom.find(a);
    if (it == t.ByAtom.end()) return 0;
    if (--it->second.second <= 0) {
        t.ByName.erase(Upper(it->second.first));
        t.ByAtom.erase(it);
    }
    return 0;
}

// Integer atoms below 0xC000 are shown as "#n". For example, atom 42 yields "#42". Text is cut to
// size-1 characters plus a terminator: with size 3, "#42" copies "#4" and returns 2.
UINT GlobalGetAtomName(ATOM a, LPWSTR buf, int size) {
    auto& t = Atoms();
    String name;
    if (a < 0xC000) {
        if (a == 0) return 0;
        name = u"#" + Str(std::to_string(a));
    } else {
        auto it = t.ByAtom.find(a);
        if (it == t.ByAtom.end()) return 0;
        name = it->second.first;
    }
    if (!buf || size <= 0) return 0;
    int n = std::min<int>(int(name.size()), size - 1);
    std::copy_n(name.data(), n, buf);
    buf[n] = 0;
    return UINT(n);
}

// An empty or null name gives 0. Registering does not add a reference, so repeated registrations
// never raise the count above the first one.
UINT RegisterWindowMessage(LPCWSTR s) {
    if (!s || !*s) return 0;
    return AtomAdd(s, false);
}

// ---------------------------------------------------------------------------------------------
// Classes.
namespace wm {
// Linear search over registered classes. An integer name is matched against the class atom. A
// string is upper-cased and matched against Key, so class lookup is case-insensitive.
static TWndClassRec* FindClassRec(LPCWSTR name) {
    if (!name) return nullptr;
    TState& g = G();
    if (IS_INTRESOURCE(name)) {
        ATOM a = ATOM(std::uintptr_t(name));
        for (auto& c : g.Classes)
            if (c->Atom == a) return c.get();
        return nullptr;
    }
    String key = Upper(name);
    for (auto& c : g.Classes)
        if (c->Key == key) return c.get();
    return nullptr;
}

static LRESULT DesktopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Returning nonzero for erase means the desktop's background is never filled by default erase
    // handling.
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProc(h, m, w, l);
}

// Idempotent: the presence of the desktop marks that setup is done. The first caller's thread
// becomes the UI thread, and every OnUIThread check compares against that thread.
void EnsureInit() {
    TState& g = G();
    if (g.Desktop) return;
    g.UIThread = CurrentThreadId();
    // Work that threads queue for the main thread wakes its message loop, which runs it.
    if (!WakeMainThread) WakeMainThread = TNotifyEvent([](TObject*) { WakeMessageQueue(); });
    // Other processes may send to our windows (WM_COPYDATA); their messages arrive as
    // synchronised work on this thread.
    StartCrossProcessListener();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DesktopProc;
    wc.lpszClassName = u"#32769";
    auto rec = std::make_unique<TWndClassRec>();
    rec->Name = wc.lpszClassName;
    rec->Key = rec->Name;
    // The desktop class record is built by hand and never goes through RegisterClassRec. Its atom
    // 32769 is therefore not in the atom table, and UnregisterClass refuses it explicitly.
    rec->Atom = 32769;
    rec->WndProc = wc.lpfnWndProc;
    TWndClassRec* cls = rec.get();
    g.Classes.push_back(std::move(rec));
    TWnd* d = new TWnd;
    d->Class = cls;
    d->Proc = cls->WndProc;
    d->Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // The desktop covers the backend's screen size, or 1920x1080 when no backend reports one. Its
    // client area equals its whole rectangle, so desktop client coordinates are screen
    // coordinates.
    TSize sz = g.Backend && g.Backend->ScreenSize ? g.Backend->ScreenSize() : TSize(1920, 1080);
    d->Rect = Rect(0, 0, sz.cx, sz.cy);
    d->Client = d->Rect;
    // g.Desktop is set before the handle is allocated and the standard controls are registered.
    // Their registration calls back into EnsureInit, which must then return at once instead of
    // building a second desktop.
    g.Desktop = d;
    // This is the first AllocHandle in the process, because CreateWindowEx also runs EnsureInit
    // before allocating. The desktop therefore takes slot 0, which FreeTree's owner sweep skips.
    d->Handle = AllocHandle(d);
    cls->Windows++;
    RegisterStdCtrls2Classes();
}
} // namespace wm

// Shared by RegisterClass and RegisterClassEx. It rejects a missing name or procedure, negative
// extra sizes, and a name already registered under any letter case.
static ATOM RegisterClassRec(const WNDCLASSEXW& wc) {
    EnsureInit();
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
        SetLastError(87);
        return 0;
    }
    if (FindClassRec(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto rec = std::make_unique<TWndClassRec>();
    // An integer class name keeps its value as the atom and gets a "#n" display name. A string
    // name takes a counted reference in the atom table.
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        rec->Atom = ATOM(std::uintptr_t(wc.lpszClassName));
        rec->Name = u"#" + Str(std::to_string(rec->Atom));
    } else {
        rec->Name = wc.lpszClassName;
        rec->Atom = AtomAdd(rec->Name, true);
    }
    rec->Key = Upper(rec->Name);
    rec->Style = wc.style;
    rec->WndProc = wc.lpfnWndProc;
    rec->ClsExtra = wc.cbClsExtra;
    rec->WndExtra = wc.cbWndExtra;
    rec->Instance = wc.hInstance;
    rec->Icon = wc.hIcon;
    rec->IconSm = wc.hIconSm;
    rec->Cursor = wc.hCursor;
    rec->Background = wc.hbrBackground;
    // Only a string menu name is kept. An integer menu resource is dropped, and GetClassInfoEx
    // later reports no menu name.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) rec->MenuName = wc.lpszMenuName;
    // Class extra bytes start zeroed. GetClassLongPtr and SetClassLongPtr address them by byte
    // offset.
    rec->Extra.assign(std::size_t(wc.cbClsExtra), 0);
    ATOM a = rec->Atom;
    G().Classes.push_back(std::move(rec));
    return a;
}

ATOM RegisterClassEx(const WNDCLASSEXW* wc) {
    // The size field must equal this build's WNDCLASSEXW size, or registration is refused.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(87);
        return 0;
    }
    return RegisterClassRec(*wc);
}

ATOM RegisterClass(const WNDCLASSW* wc) {
    if (!wc) return 0;
    // Widens the short form into WNDCLASSEXW with no small icon, then reuses the common path.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                   wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                   wc->lpszClassName, nullptr};
    return RegisterClassRec(ex);
}

// A class cannot be removed while its Windows counter is above 0. CreateWindowEx and EnsureInit
// raise that counter, and FreeTree lowers it. Removing the record destroys it, so pointers
// returned by GetClassInfoEx for it become invalid.
BOOL UnregisterClass(LPCWSTR name, HINSTANCE) {
    EnsureInit();
    TWndClassRec* c = FindClassRec(name);
    if (!c || c == G().Desktop->Class) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->Windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& v = G().Classes;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
    return TRUE;
}

// The name strings handed back point into the class record. They stay valid only while the class
// stays registered.
BOOL GetClassInfoEx(HINSTANCE, LPCWSTR name, WNDCLASSEXW* out) {
    EnsureInit();
    TWndClassRec* c = FindClassRec(name);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->cbSize = sizeof(WNDCLASSEXW);
    out->style = c->Style;
    out->lpfnWndProc = c->WndProc;
    out->cbClsExtra = c->ClsExtra;
    out->cbWndExtra = c->WndExtra;
    out->hInstance = c->Instance;
    out->hIcon = c->Icon;
    out->hCursor = c->Cursor;
    out->hbrBackground = c->Background;
    out->lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
    out->lpszClassName = c->Name.c_str();
    out->hIconSm = c->IconSm;
    // Returns the class atom as the success value, falling back to TRUE when the atom is 0, so
    // success is never reported as 0.
    return c->Atom ? c->Atom : TRUE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCWSTR name, WNDCLASSW* out) {
    WNDCLASSEXW ex;
    if (!out || !GetClassInfoEx(inst, name, &ex)) return FALSE;
    *out = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon,
                     ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

// Copies at most n-1 characters and terminates the buffer. The count returned excludes the
// terminator.
int GetClassName(HWND h, LPWSTR buf, int n) {
    TWnd* w = FromHandle(h);
    if (!w || !buf || n <= 0) return 0;
    const String& s = w->Class->Name;
    int k = std::min<int>(int(s.size()), n - 1);
    std::copy_n(s.data(), k, buf);
    buf[k] = 0;
    return k;
}

// A non-negative index is a byte offset into the class extra bytes. The whole LONG_PTR must fit:
// with ClsExtra 16 and an 8-byte LONG_PTR, offsets 0 to 8 work and 9 fails. memcpy allows
// unaligned offsets.
ULONG_PTR GetClassLongPtr(HWND h, int i) {
    TWnd* w = FromHandle(h);
    if (!w) return 0;
    TWndClassRec* c = w->Class;
    if (i >= 0) {
        if (i + int(sizeof(LONG_PTR)) > c->ClsExtra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v;
        std::memcpy(&v, c->Extra.data() + i, sizeof v);
        return v;
    }
    switch (i) {
    case GCLP_HBRBACKGROUND: return ULONG_PTR(c->Background);
    case GCLP_HCURSOR: return ULONG_PTR(c->Cursor);
    case GCLP_HICON: return ULONG_PTR(c->Icon);
    case GCLP_HICONSM: return ULONG_PTR(c->IconSm);
    case GCLP_HMODULE: return ULONG_PTR(c->Instance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(c->WndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(c->ClsExtra);
    case GCLP_WNDPROC: return ULONG_PTR(c->WndProc);
    case GCL_STYLE: return c->Style;
    case GCW_ATOM: return c->Atom;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

ULONG_PTR SetClassLongPtr(HWND h, int i, LONG_PTR v) {
    TWnd* w = FromHandle(h);
    if (!w) return 0;
    TWndClassRec* c = w->Class;
    // The old value is read first through the getter. For a bad index, that read already sets
    // ERROR_INVALID_INDEX.
    ULONG_PTR old = GetClassLongPtr(h, i);
    if (i >= 0) {
        if (i + int(sizeof(LONG_PTR)) > c->ClsExtra) return 0;
        std::memcpy(c->Extra.data() + i, &v, sizeof v);
        return old;
    }
    switch (i) {
    case GCLP_HBRBACKGROUND: c->Background = reinterpret_cast<HBRUSH>(v); break;
    case GCLP_HCURSOR: c->Cursor = reinterpret_cast<HCURSOR>(v); break;
    case GCLP_HICON: c->Icon = reinterpret_cast<HICON>(v); break;
    case GCLP_HICONSM: c->IconSm = reinterpret_cast<HICON>(v); break;
    // This changes only the class record. Existing windows keep the procedure CreateWindowEx
    // copied into them, so only windows created later use the new one.
    case GCLP_WNDPROC: c->WndProc = reinterpret_cast<WNDPROC>(v); break;
    case GCL_STYLE: c->Style = UINT(v); break;
    // Indices that can be read but not written here fall into this case, including the module,
    // extra-size and atom indices.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

// Both 32-bit forms truncate the pointer-sized value to its low 32 bits.
DWORD GetClassLong(HWND h, int i) { return DWORD(GetClassLongPtr(h, i)); }
DWORD SetClassLong(HWND h, int i, LONG v) { return DWORD(SetClassLongPtr(h, i, v)); }

HINSTANCE GetModuleHandle(LPCWSTR name) {
    // Only the null name, meaning this program, resolves. Any named module gives null.
    return name ? nullptr : HInstance;
}

// ---------------------------------------------------------------------------------------------
// Calling window procedures.
namespace wm {
namespace {
// Counts calls on the stack that touch a window. When the last guard leaves and FreeTree has
// marked the window Dead, the object is deleted. Code holding a TWnd* therefore only has to test
// Dead after a call that might destroy it.
struct TBusyGuard {
    TWnd* W;
    explicit TBusyGuard(TWnd* w) : W(w) { ++W->Busy; }
    ~TBusyGuard() {
        if (--W->Busy == 0 && W->Dead) delete W;
    }
};
} // namespace

// The procedure is read once under the guard. If a handler replaces it during the call, the new
// procedure applies from the next message.
LRESULT CallProc(TWnd* w, UINT msg, WPARAM wp, LPARAM lp) {
    TBusyGuard guard(w);
    WNDPROC p = w->Proc;
    return p ? p(w->Handle, msg, wp, lp) : 0;
}

// Climbs until the window's parent is the desktop. A top-level window returns itself, and the
// desktop also returns itself.
TWnd* TopLevelOf(TWnd* w) {
    while (w && w->Parent && w->Parent->Parent) w = w->Parent;
    return w;
}

// Includes every ancestor up to the desktop. A window hidden anywhere above it counts as not
// visible.
bool IsVisibleChain(TWnd* w) {
    for (; w; w = w->Parent)
        if (!(w->Style & WS_VISIBLE)) return false;
    return true;
}

// Strict test: it starts from w's parent, so w == a is false. Callers that also mean the window
// itself check equality separately.
bool IsDescendant(TWnd* a, TWnd* w) {
    for (w = w ? w->Parent : nullptr; w; w = w->Parent)
        if (w == a) return true;
    return false;
}

// A window's Rect is in its parent's client coordinates. Example: a top-level at (100,50) with
// client offset (8,30) has its client origin at (108,80). Its child at (10,10) then has its outer
// origin at (118,90) on screen.
TPoint ScreenOrigin(TWnd* w) {
    if (!w->Parent) return {0, 0};
    TPoint p = ClientScreenOrigin(w->Parent);
    return {p.X + w->Rect.Left, p.Y + w->Rect.Top};
}

TPoint ClientScreenOrigin(TWnd* w) {
    TPoint p = ScreenOrigin(w);
    return {p.X + w->Client.Left, p.Y + w->Client.Top};
}

// Origin relative to the outer rectangle of the window's top-level window, which is the coordinate
// space of that window's back buffer. Using the example above, the child's origin there is (8+10,
// 30+10) = (18,40).
TPoint WindowOriginInTop(TWnd* w) {
    if (!w->Parent || w->IsTopLevel()) return {0, 0};
    TPoint p = WindowOriginInTop(w->Parent);
    return {p.X + w->Parent->Client.Left + w->Rect.Left, p.Y + w->Parent->Client.Top + w->Rect.Top};
}

TRect WindowRectInTop(TWnd* w) {
    TPoint o = WindowOriginInTop(w);
    return Bounds(o.X, o.Y, w->Rect.Width(), w->Rect.Height());
}

TRect ClientRectInTop(TWnd* w) {
    TRect r = w->Client;
    TPoint o = WindowOriginInTop(w);
    r.Offset(o.X, o.Y);
    return r;
}

// Computes the part of a window that can show, in top-level buffer coordinates. It is empty for
// the desktop, for a hidden chain, or inside the locked window.
TRegion VisibleRegion(TWnd* w, bool clientOnly, bool clipChildren, bool clipSiblings) {
    TRegion rgn;
    if (!w->Parent || !IsVisibleChain(w)) return rgn;
    if (G().LockedWindow && (G().LockedWindow == w || IsDescendant(G().LockedWindow, w))) return rgn;
    rgn.Add(clientOnly ? ClientRectInTop(w) : WindowRectInTop(w));
    // Walks up to the top-level window, cutting the region to each parent's client area. Siblings
    // in front of a window sit before it in Children (index 0 is top), so only those are removed.
    for (TWnd* p = w; !p->IsTopLevel(); p = p->Parent) {
        rgn.Intersect(ClientRectInTop(p->Parent));
        // The window itself follows the clipSiblings argument. Its ancestors follow their own
        // WS_CLIPSIBLINGS style.
        if (p == w ? clipSiblings : (p->Style & WS_CLIPSIBLINGS) != 0) {
            for (TWnd* s : p->Parent->Children) {
                if (s == p) break;
                if (s->Style & WS_VISIBLE) rgn.Subtract(WindowRectInTop(s));
            }
        }
    }
    if (clipChildren)
        for (TWnd* c : w->Children)
            if (c->Style & WS_VISIBLE) rgn.Subtract(WindowRectInTop(c));
    return rgn;
}
} // namespace wm

// ---------------------------------------------------------------------------------------------
// Non-client geometry used by creation and SetWindowPos (the painter lives in WndNonClient.cpp).
namespace wm {
// Returns per-side thicknesses, not a rectangle. The border comes from the first matching frame
// style, plus any edge styles. Only the top side gains a caption height, and tool windows use the
// small caption height.
TRect NCBorders(DWORD style, DWORD ex) {
    int b = 0;
    if (style & WS_THICKFRAME)
        b = Metric(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        b = Metric(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        b = Metric(SM_CXBORDER);
    if (ex & WS_EX_CLIENTEDGE) b += Metric(SM_CXEDGE);
    if (ex & WS_EX_STATICEDGE) b += Metric(SM_CXBORDER);
    TRect r(b, b, b, b);
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.Top += (ex & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION);
    return r;
}
} // namespace wm

// Grows the client rectangle outward by NCBorders. The menu argument is not used, so no menu bar
// height is added.
BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL, DWORD ex) {
    if (!r) return FALSE;
    TRect b = NCBorders(style, ex);
    r->Left -= b.Left;
    r->Top -= b.Top;
    r->Right += b.Right;
    r->Bottom += b.Bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* r, DWORD style, BOOL menu) { return AdjustWindowRectEx(r, style, menu, 0); }

// ---------------------------------------------------------------------------------------------
// The tree.
namespace wm {
static void Unlink(TWnd* w) {
    // Does nothing for the desktop. Every other window is removed from its parent's z-order list,
    // and its own Parent pointer is left as it is.
    if (!w->Parent) return;
    auto& v = w->Parent->Children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Places w among its siblings after `after` (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling). Topmost top-level windows stay above the others.
static void LinkAt(TWnd* w, HWND after) {
    // w is removed first, so every position below is computed on the list without it.
    auto& v = w->Parent->Children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    bool top = w->IsTopLevel();
    if (top && after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
    if (top && after == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
    // Only top-level windows use the topmost band. For children, the TOPMOST and NOTOPMOST values
    // just mean top, and firstNormal stays 0.
    bool topmost = top && (w->ExStyle & WS_EX_TOPMOST);
    // First index where a non-topmost window may go.
    std::size_t firstNormal = 0;
    if (top)
        while (firstNormal < v.size() && (v[firstNormal]->ExStyle & WS_EX_TOPMOST)) ++firstNormal;
    std::size_t pos;
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        pos = topmost ? 0 : firstNormal;
    else if (after == HWND_BOTTOM)
        pos = topmost ? firstNormal : v.size();
    else {
        TWnd* a = FromHandleQuiet(after);
        auto it = a ? std::find(v.begin(), v.end(), a) : v.end();
        // An unknown or non-sibling handle in after puts the window at the top of its band.
        pos = it == v.end() ? (topmost ? 0 : firstNormal) : std::size_t(it - v.begin()) + 1;
        // Keeps top-level windows inside their band. Example: v = [T1*, T2*, N1, N2] with the
        // starred windows topmost, so firstNormal is 2. A topmost window placed after N1 gets pos
        // 3, which is cut to 2. A normal window placed after T1 gets pos 1, which is raised to 2.
        if (top) pos = topmost ? std::min(pos, firstNormal) : std::max(pos, firstNormal);
    }
    v.insert(v.begin() + std::ptrdiff_t(pos), w);
}

// Owned top-level windows stay above their owner (dialogs above their form).
static void RaiseOwned(TWnd* w) {
    // Gathers the windows owned by w directly or through an owner chain, in their current z-order.
    // It removes them, then reinserts them just in front of w, keeping their relative order.
    if (!w->IsTopLevel()) return;
    auto& v = w->Parent->Children;
    std::vector<TWnd*> owned;
    for (TWnd* o : v)
        for (TWnd* x = o->Owner; x; x = x->Owner)
            if (x == w) {
                owned.push_back(o);
                break;
            }
    if (owned.empty()) return;
    for (TWnd* o : owned) v.erase(std::remove(v.begin(), v.end(), o), v.end());
    auto at = std::find(v.begin(), v.end(), w);
    bool topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
    for (TWnd* o : owned) {
        // A topmost window owned by a normal window goes to the bottom of the topmost band, not in
        // front of its owner.
        if (!topmost && (o->ExStyle & WS_EX_TOPMOST)) {
            // A topmost window owned by a normal one keeps its band.
            auto band = v.begin();
            while (band != v.end() && ((*band)->ExStyle & WS_EX_TOPMOST)) ++band;
            v.insert(band, o);
            at = std::find(v.begin(), v.end(), w);
            continue;
        }
        // insert returns the new element. Adding 1 points back at w, so the next owned window
        // lands after this one, still in front of w. Example: [A, W, B, C] with W owning B and C
        // becomes [A, B, C, W].
        at = v.insert(at, o) + 1;
    }
}

// Only top-level windows own a back buffer, and it covers the outer rectangle including the frame.
// Children draw into their top-level window's buffer, so any buffer a child holds is dropped.
static void EnsureBuffer(TWnd* w) {
    if (!w->IsTopLevel()) {
        w->Buffer.reset();
        return;
    }
    if (!w->Buffer) w->Buffer = std::make_unique<TBackBuffer>();
    if (w->Buffer->Width != w->Rect.Width() || w->Buffer->Height != w->Rect.Height())
        w->Buffer->Resize(std::max(0, w->Rect.Width()), std::max(0, w->Rect.Height()));
}

// The backend surface is created the first time the window is visible. From then on, each call
// moves it to the window's Rect and shows or hides it. A top-level Rect is already in screen
// coordinates because the desktop client starts at 0,0.
static void SyncBackendSurface(TWnd* w) {
    const TWinBackend* b = G().Backend;
    if (!w->Buffer || !b) return;
    bool visible = (w->Style & WS_VISIBLE) != 0;
    if (!w->Buffer->Backend && visible && b->CreateSurface)
        w->Buffer->Backend = b->CreateSurface(w->Handle, Bounds(w->Rect.Left, w->Rect.Top, w->Rect.Width(),
                                                                w->Rect.Height()),
                                              w->Style, w->ExStyle);
    if (!w->Buffer->Backend) return;
    if (b->MoveSurface) b->MoveSurface(w->Buffer->Backend, w->Rect);
    if (b->ShowSurface) b->ShowSurface(w->Buffer->Backend, visible);
}
} // namespace wm

TBackBuffer::~TBackBuffer() {
    // Backend surfaces are released through the backend that made them. This runs whenever a
    // top-level buffer is reset, for example in FreeTree or when SetParent makes a window a child.
    if (Backend && G().Backend && G().Backend->DestroySurface) G().Backend->DestroySurface(Backend);
#if QOZ_WM_GDI
    if (Surface) GdiDestroySurface(Surface);
#endif
}

void TBackBuffer::Resize(int W, int H) {
#if QOZ_WM_GDI
    if (!Surface)
        Surface = GdiCreateSurface(W, H);
    else
        GdiResizeSurface(Surface, W, H);
#else
    // New pixels start as 0xFFFFFF. The overlapping top-left part of the old image is kept: going
    // from 100x50 to 120x40 copies 100x40 pixels.
    std::vector<std::uint32_t> p(std::size_t(W) * std::size_t(H), 0xFFFFFFu);
    for (int y = 0; y < std::min(H, Height); ++y)
        for (int x = 0; x < std::min(W, Width); ++x) p[std::size_t(y) * W + x] = Pixels[std::size_t(y) * Width + x];
    Pixels.swap(p);
#endif
    Width = W;
    Height = H;
    TRect all(0, 0, W, H);
    // A resize marks the whole new area dirty. Dirty grows by union, so earlier dirty areas are
    // kept.
    UnionRect(Dirty, Dirty, all);
}

std::uint32_t* TBackBuffer::Bits() {
#if QOZ_WM_GDI
    return Surface ? GdiSurfaceBits(Surface) : nullptr;
#else
    // Null when the buffer has no pixels, for example at size 0x0.
    return Pixels.empty() ? nullptr : Pixels.data();
#endif
}

int TBackBuffer::Stride() const {
#if QOZ_WM_GDI
    return Surface ? GdiSurfaceStride(Surface) : 0;
#else
    // Rows are tightly packed 32-bit pixels, so the stride is four bytes per pixel of width.
    return Width * 4;
#endif
}

// ---------------------------------------------------------------------------------------------
// Creation.
HWND CreateWindowEx(DWORD ex, LPCWSTR className, LPCWSTR name, DWORD style, int x, int y, int cx, int cy,
                    HWND parentH, HMENU menu, HINSTANCE inst, LPVOID param) {
    EnsureInit();
    TState& g = G();
    // EnsureInit runs first, so the first creator's thread becomes the UI thread and passes this
    // check.
    if (!OnUIThread()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
    }
    TWndClassRec* cls = FindClassRec(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    TWnd* parent = nullptr;
    TWnd* owner = nullptr;
    // A message-only parent is treated as no parent. Without WS_CHILD, that yields an ordinary
    // top-level window with no owner.
    if (parentH && parentH != HWND_MESSAGE) {
        parent = FromHandle(parentH);
        if (!parent) return nullptr;
    }
    if (style & WS_CHILD) {
        if (!parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else {
        // A top-level window's "parent" argument is its owner (the owner's top-level window).
        owner = parent ? TopLevelOf(parent) : nullptr;
        if (owner == g.Desktop) owner = nullptr;
        parent = g.Desktop;
    }
    bool top = parent == g.Desktop;
    // A top-level window that is not a popup gets the full caption. Every top-level window clips
    // its siblings.
    if (top && !(style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) style |= WS_CAPTION;
    if (top) style |= WS_CLIPSIBLINGS;
    if (top && (style & WS_CAPTION) == WS_CAPTION && !(ex & WS_EX_TOOLWINDOW)) ex |= WS_EX_WINDOWEDGE;
    if (ex & WS_EX_DLGMODALFRAME) ex |= WS_EX_WINDOWEDGE;
    if (top) {
        TRect wa = WorkArea();
        // CW_USEDEFAULT in x sets both x and y, and in cx sets both cx and cy. Example: a
        // 1920x1040 work area at 0,0 gives the window position (26,26) and size 1440x780. Children
        // get zeros instead.
        if (x == CW_USEDEFAULT) {
            x = wa.Left + 26;
            y = wa.Top + 26;
        }
        if (cx == CW_USEDEFAULT) {
            cx = wa.Width() * 3 / 4;
            cy = wa.Height() * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (cx == CW_USEDEFAULT) cx = cy = 0;
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);

    TWnd* w = new TWnd;
    w->Handle = AllocHandle(w);
    if (!w->Handle) {
        delete w;
        SetLastError(8);
        return nullptr;
    }
    w->Class = cls;
    cls->Windows++;
    w->Proc = cls->WndProc;
    // WS_VISIBLE is held back. The window becomes visible only through ShowWindow at the end,
    // after creation messages have run.
    w->Style = style & ~WS_VISIBLE;
    w->ExStyle = ex;
    w->Parent = parent;
    w->Owner = owner;
    w->Instance = inst;
    // The menu argument is the control ID for children. For top-level windows it only reaches the
    // procedure through CREATESTRUCT.
    w->Id = (style & WS_CHILD) ? LONG_PTR(menu) : 0;
    w->Extra.assign(std::size_t(cls->WndExtra), 0);
    w->Rect = Bounds(x, y, cx, cy);
    // Until WM_NCCALCSIZE answers, the client area covers the whole window.
    w->Client = Rect(0, 0, cx, cy);
    // A new top-level window goes to the top of its band. A new child goes below its existing
    // siblings.
    LinkAt(w, top ? HWND_TOP : HWND_BOTTOM);
    HWND h = w->Handle;
    // Keeps the object alive while its own handlers run. A handler that calls DestroyWindow leaves
    // w marked Dead instead of freed, so the Dead checks after each message stay valid.
    TBusyGuard keep(w);

    if (top || (style & WS_THICKFRAME)) {
        MINMAXINFO mmi{};
        TSize scr = g.Desktop->Rect.Size();
        mmi.ptMaxSize = {scr.cx, scr.cy};
        mmi.ptMaxTrackSize = {Metric(SM_CXMAXTRACK), Metric(SM_CYMAXTRACK)};
        mmi.ptMinTrackSize = {Metric(SM_CXMINTRACK), Metric(SM_CYMINTRACK)};
        CallProc(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
        if (w->Dead) return nullptr;
        if (top && (style & WS_THICKFRAME)) {
            // std::clamp needs its upper bound to be at least its lower bound. The max()
            // guarantees that even if a handler sets a minimum larger than the maximum.
            cx = std::clamp(cx, int(mmi.ptMinTrackSize.X), std::max(int(mmi.ptMinTrackSize.X), int(mmi.ptMaxTrackSize.X)));
            cy = std::clamp(cy, int(mmi.ptMinTrackSize.Y), std::max(int(mmi.ptMinTrackSize.Y), int(mmi.ptMaxTrackSize.Y)));
            w->Rect = Bounds(x, y, cx, cy);
            w->Client = Rect(0, 0, cx, cy);
        }
    }
    EnsureBuffer(w);

    CREATESTRUCTW cs{param, inst, menu, parentH, cy, cx, y, x, LONG(style), name, className, ex};
    // A zero result from WM_NCCREATE aborts creation and destroys the half-built window, unless
    // the handler already did.
    if (!CallProc(w, WM_NCCREATE, 0, LPARAM(&cs))) {
        if (!w->Dead) DestroyWindow(h);
        return nullptr;
    }
    if (w->Dead) return nullptr;
    RECT rc = w->Rect;
    // The proposed client rectangle is passed in parent coordinates and converted back to
    // window-relative. Example: Rect (26,26)-(1466,806), trimmed by the procedure to
    // (34,56)-(1458,798), gives Client (8,30)-(1432,772).
    CallProc(w, WM_NCCALCSIZE, FALSE, LPARAM(&rc));
    if (w->Dead) return nullptr;
    w->Client = Rect(rc.Left - w->Rect.Left, rc.Top - w->Rect.Top, rc.Right - w->Rect.Left,
                     rc.Bottom - w->Rect.Top);
    // A frame wider than the window leaves a zero-sized client area, never a negative one.
    if (w->Client.Right < w->Client.Left) w->Client.Right = w->Client.Left;
    if (w->Client.Bottom < w->Client.Top) w->Client.Bottom = w->Client.Top;
    // Only -1 from WM_CREATE counts as failure. Other return values continue creation.
    if (CallProc(w, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        if (!w->Dead) DestroyWindow(h);
        return nullptr;
    }
    if (w->Dead) return nullptr;
    CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(w->Client.Width()), WORD(w->Client.Height())));
    if (w->Dead) return nullptr;
    // WM_MOVE reports the client origin in the parent's client coordinates, packed as 16-bit
    // words.
    CallProc(w, WM_MOVE, 0,
             MAKELPARAM(WORD(w->Rect.Left + w->Client.Left), WORD(w->Rect.Top + w->Client.Top)));
    if (w->Dead) return nullptr;
    if ((style & WS_CHILD) && !(ex & WS_EX_NOPARENTNOTIFY)) {
        // The notification goes up the ancestors, stopping at the first that is not a child or
        // that opts out of notifications; that ancestor still receives it. The desktop never
        // receives it.
        for (TWnd* p = w->Parent; p && p->Parent; p = p->Parent) {
            SendMessage(p->Handle, WM_PARENTNOTIFY, MAKEWPARAM(WORD(WM_CREATE), WORD(w->Id)), LPARAM(h));
            if (!(p->Style & WS_CHILD) || (p->ExStyle & WS_EX_NOPARENTNOTIFY)) break;
        }
        if (w->Dead) return nullptr;
    }
    if (style & WS_VISIBLE) {
        // Maximize takes precedence over minimize when both style bits are given.
        if (style & WS_MAXIMIZE)
            ShowWindow(h, SW_SHOWMAXIMIZED);
        else if (style & WS_MINIMIZE)
            ShowWindow(h, SW_SHOWMINIMIZED);
        else
            ShowWindow(h, SW_SHOW);
    }
    return w->Dead ? nullptr : h;
}

// ---------------------------------------------------------------------------------------------
// Destruction.
static void SendDestroyTree(TWnd* w) {
    // Sends WM_DESTROY parent first, then down through the children. The children are listed as
    // handles before any handler runs, and each is rechecked because a handler may destroy or
    // re-parent one.
    HWND h = w->Handle;
    CallProc(w, WM_DESTROY, 0, 0);
    if (w->Dead) return;
    std::vector<HWND> kids;
    for (TWnd* c : w->Children) kids.push_back(c->Handle);
    for (HWND k : kids)
        if (TWnd* c = FromHandleQuiet(k); c && c->Parent == w) {
            // Marking children as being destroyed makes any DestroyWindow call on them inside a
            // handler return without starting a second teardown.
            c->Destroying = true;
            SendDestroyTree(c);
        }
    (void)h;
}

// Frees children before their parent, so WM_NCDESTROY reaches the deepest windows first. Then it
// drops every reference the window manager keeps to the window.
static void FreeTree(TWnd* w) {
    TBusyGuard keep(w);
    std::vector<HWND> kids;
    for (TWnd* c : w->Children) kids.push_back(c->Handle);
    for (HWND k : kids)
        if (TWnd* c = FromHandleQuiet(k); c && c->Parent == w) FreeTree(c);
    if (w->Dead) return;
    CallProc(w, WM_NCDESTROY, 0, 0);
    if (w->Dead) return;
    TState& g = G();
    ForgetWindowInput(w);
    ForgetWindowTimers(w);
    ForgetWindowPaint(w);
    ForgetWindowCaret(w);
    ForgetWindowClipboard(w);
    if (g.LockedWindow == w) g.LockedWindow = nullptr;
    // Children freed above have already unlinked themselves. The only ones left are those found
    // already Dead, and their parent pointer is cleared so it cannot point at this window once
    // freed.
    for (TWnd* c : std::vector<TWnd*>(w->Children)) c->Parent = nullptr; // only dead ones remain
    Unlink(w);
    // Slot 0 holds the desktop and is skipped. Every other live window loses owner and last-popup
    // links to the dying window.
    for (std::size_t i = 1; i < g.Slots.size(); ++i)
        if (TWnd* o = g.Slots[i]) {
            if (o->Owner == w) o->Owner = nullptr;
            if (o->LastActivePopup == w) o->LastActivePopup = nullptr;
        }
    w->Class->Windows--;
    w->Buffer.reset();
    w->Props.clear();
    // The handle is freed before the window is marked Dead. From here on the handle resolves to
    // nothing, while the memory lasts until the last busy guard leaves.
    FreeHandle(w->Handle);
    w->Dead = true; // freed by the busy guard once no call is on the stack
}

BOOL DestroyWindow(HWND h) {
    TWnd* w = FromHandle(h);
    if (!w || w == G().Desktop) return FALSE;
    if (!OnUIThread()) {
        SetLastError(5);
        return FALSE;
    }
    // A window already in teardown reports success, so nested or repeated calls do nothing.
    if (w->Destroying) return TRUE;
    w->Destroying = true;
    TBusyGuard keep(w);
    TState& g = G();
    // Hiding comes first. The parent repaints what the window covered while its geometry is still
    // known, and activation moves away from it.
    if (w->Style & WS_VISIBLE) {
        if (w->Style & WS_CHILD) {
            SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        } else {
            SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        }
        if (w->Dead) return TRUE;
    }
    if (g.Active == w) ActivateOtherWindow(w);
    if (w->Dead) return TRUE;
    if ((w->Style & WS_CHILD) && !(w->ExStyle & WS_EX_NOPARENTNOTIFY)) {
        for (TWnd* p = w->Parent; p && p->Parent; p = p->Parent) {
            SendMessage(p->Handle, WM_PARENTNOTIFY, MAKEWPARAM(WORD(WM_DESTROY), WORD(w->Id)), LPARAM(h));
            if (!(p->Style & WS_CHILD) || (p->ExStyle & WS_EX_NOPARENTNOTIFY)) break;
        }
        if (w->Dead) return TRUE;
    }
    // Windows owned by a top-level window are destroyed before it, each through a full
    // DestroyWindow of its own.
    if (w->IsTopLevel()) {
        std::vector<HWND> owned;
        for (TWnd* o : g.Desktop->Children)
            if (o->Owner == w) owned.push_back(o->Handle);
        for (HWND o : owned) DestroyWindow(o);
        if (w->Dead) return TRUE;
    }
    // Focus and capture inside the dying tree are dropped without messages to the dying windows.
    if (g.Focus && (g.Focus == w || IsDescendant(w, g.Focus))) g.Focus = nullptr;
    SendDestroyTree(w);
    // FreeTree runs only if no handler during WM_DESTROY already finished the job.
    if (!w->Dead) FreeTree(w);
    return TRUE;
}

BOOL IsWindow(HWND h) {
    if (FromHandleQuiet(h)) return TRUE;
    // A handle from another process is valid if the cross-process layer says its window still
    // exists.
    return IsForeignHandle(h) && CrossProcessIsWindow(h);
}

BOOL IsWindowVisible(HWND h) {
    TWnd* w = FromHandleQuiet(h);
    return w && IsVisibleChain(w);
}

BOOL IsWindowEnabled(HWND h) {
    TWnd* w = FromHandleQuiet(h);
    return w && !(w->Style & WS_DISABLED);
}

// Returns the previous disabled state, not whether the call succeeded. Disabling first sends
// WM_CANCELMODE and returns FALSE if that destroyed the window. It then takes focus and capture
// away from the window's subtree before sending WM_ENABLE.
BOOL EnableWindow(HWND h, BOOL enable) {
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    bool wasDisabled = (w->Style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->Style &= ~WS_DISABLED;
        SendMessage(h, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        SendMessage(h, WM_CANCELMODE, 0, 0);
        if (!IsWindow(h)) return FALSE;
        w->Style |= WS_DISABLED;
        TState& g = G();
        if (g.Focus && (g.Focus == w || IsDescendant(w, g.Focus))) SetFocus(nullptr);
        if (g.Capture == w) ReleaseCapture();
        if (IsWindow(h)) SendMessage(h, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND child) {
    TWnd* p = FromHandleQuiet(parent);
    TWnd* c = FromHandleQuiet(child);
    if (!p || !c) return FALSE;
    // Walks up only while windows are children. An owned popup is therefore never a child of its
    // owner, even through ownership.
    for (TWnd* w = c; w && (w->Style & WS_CHILD); w = w->Parent)
        if (w->Parent == p) return TRUE;
    return FALSE;
}

BOOL IsIconic(HWND h) {
    TWnd* w = FromHandleQuiet(h);
    return w && (w->Style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND h) {
    TWnd* w = FromHandleQuiet(h);
    return w && (w->Style & WS_MAXIMIZE);
}

HWND GetDesktopWindow() {
    EnsureInit();
    return G().Desktop->Handle;
}

HWND GetParent(HWND h) {
    TWnd* w = FromHandle(h);
    if (!w) return nullptr;
    // A child reports its parent and a popup reports its owner. An overlapped window reports no
    // parent even when it has an owner.
    if (w->Style & WS_CHILD) return w->Parent ? w->Parent->Handle : nullptr;
    if (w->Style & WS_POPUP) return w->Owner ? w->Owner->Handle : nullptr;
    return nullptr;
}

HWND GetAncestor(HWND h, UINT flags) {
    TWnd* w = FromHandle(h);
    if (!w || w == G().Desktop) return nullptr;
    switch (flags) {
    case GA_PARENT: return w->Parent ? w->Parent->Handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->Handle;
    // The root owner starts at the top-level window and follows the owner chain to its end.
    case GA_ROOTOWNER: {
        TWnd* r = TopLevelOf(w);
        while (r->Owner) r = r->Owner;
        return r->Handle;
    }
    }
    return nullptr;
}

HWND GetWindow(HWND h, UINT cmd) {
    TWnd* w = FromHandle(h);
    if (!w) return nullptr;
    switch (cmd) {
    // The first child in the list is the top of the children's z-order.
    case GW_CHILD: return w->Children.empty() ? nullptr : w->Children.front()->Handle;
    case GW_OWNER: return w->Owner ? w->Owner->Handle : nullptr;
    case GW_ENABLEDPOPUP: {
        // Looks only at windows owned directly by w, and returns the first visible, enabled one in
        // z-order.
        for (TWnd* o : G().Desktop->Children)
            if (o->Owner == w && (o->Style & WS_VISIBLE) && !(o->Style & WS_DISABLED)) return o->Handle;
        return nullptr;
    }
    }
    // The desktop has no siblings, so the sibling queries give null for it.
    if (!w->Parent) return nullptr;
    auto& v = w->Parent->Children;
    auto it = std::find(v.begin(), v.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST: return v.front()->Handle;
    case GW_HWNDLAST: return v.back()->Handle;
    case GW_HWNDNEXT: return (it + 1) < v.end() ? (*(it + 1))->Handle : nullptr;
    case GW_HWNDPREV: return it > v.begin() ? (*(it - 1))->Handle : nullptr;
    }
    return nullptr;
}

HWND GetNextWindow(HWND h, UINT cmd) { return GetWindow(h, cmd); }

HWND GetTopWindow(HWND h) {
    EnsureInit();
    TWnd* w = h ? FromHandle(h) : G().Desktop;
    if (!w || w->Children.empty()) return nullptr;
    return w->Children.front()->Handle;
}

HWND GetLastActivePopup(HWND h) {
    TWnd* w = FromHandle(h);
    if (!w) return nullptr;
    TWnd* p = w->LastActivePopup;
    // Falls back to the window itself when there is no last active popup, or when that popup is
    // hidden or disabled.
    return (p && (p->Style & WS_VISIBLE) && !(p->Style & WS_DISABLED)) ? p->Handle : h;
}

// Depth-first, each child before its own children. Handles are gathered first and looked up again
// after the callback, so a callback that destroys windows is skipped past. A false return stops
// the whole walk.
static bool EnumChildren(TWnd* w, WNDENUMPROC fn, LPARAM lp) {
    std::vector<HWND> kids;
    for (TWnd* c : w->Children) kids.push_back(c->Handle);
    for (HWND k : kids) {
        TWnd* c = FromHandleQuiet(k);
        if (!c) continue;
        if (!fn(k, lp)) return false;
        if ((c = FromHandleQuiet(k)) && !EnumChildren(c, fn, lp)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
    EnsureInit();
    TWnd* w = parent ? FromHandle(parent) : G().Desktop;
    if (!w || !fn) return FALSE;
    return EnumChildren(w, fn, lp) ? TRUE : FALSE;
}

// Covers top-level windows only, in z-order. Windows destroyed by earlier callbacks are skipped.
BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp) {
    EnsureInit();
    std::vector<HWND> tops;
    for (TWnd* c : G().Desktop->Children) tops.push_back(c->Handle);
    for (HWND h : tops)
        if (IsWindow(h) && !fn(h, lp)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC fn, LPARAM lp) {
    EnsureInit();
    // Every window belongs to the single UI thread, so any other thread ID enumerates nothing.
    if (tid != G().UIThread) return FALSE;
    return EnumWindows(fn, lp);
}

// Searches only top-level windows and returns the first match in z-order. The class matches
// without regard to case, but the title must match exactly. An unknown class name finds nothing.
HWND FindWindow(LPCWSTR cls, LPCWSTR name) {
    EnsureInit();
    TWndClassRec* c = cls ? FindClassRec(cls) : nullptr;
    if (cls && !c) return nullptr;
    for (TWnd* w : G().Desktop->Children)
        if ((!c || w->Class == c) && (!name || w->Text == name)) return w->Handle;
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND h, DWORD* pid) {
    if (!FromHandle(h)) return 0;
    // Every local window reports this process and the UI thread.
    if (pid) *pid = DWORD(::getpid());
    return G().UIThread;
}

DWORD GetWindowManagerThreadId() {
    EnsureInit();
    return G().UIThread;
}

// The deepest visible window at a screen point, as mouse input sees it (hit testing with
// HTTRANSPARENT happens in the input code).
static TWnd* ChildAt(TWnd* w, TPoint screen, UINT flags, bool recurse) {
    // The screen point is turned into w's client coordinates, where its children's Rects live.
    // Children are tried from the top of the z-order, so the first hit wins.
    TPoint org = ClientScreenOrigin(w);
    TPoint p{screen.X - org.X, screen.Y - org.Y};
    for (TWnd* c : w->Children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->Style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->Style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!c->Rect.Contains(p)) continue;
        if (!recurse) return c;
        // A disabled child receives the point itself and its own children are not searched.
        if (c->Style & WS_DISABLED) return c;
        TPoint co = ClientScreenOrigin(c);
        TRect cr(0, 0, c->Client.Width(), c->Client.Height());
        // A point on the child's frame rather than its client area stops the search at that child.
        if (!cr.Contains({screen.X - co.X, screen.Y - co.Y})) return c;
        TWnd* d = ChildAt(c, screen, flags, true);
        // Once a child is hit, its siblings below are not tried. If none of its children takes the
        // point, the child itself is the answer.
        return d ? d : c;
    }
    return nullptr;
}

HWND WindowFromPoint(POINT pt) {
    EnsureInit();
    // Only hidden windows are skipped. Disabled and transparent windows can still be returned.
    TWnd* w = ChildAt(G().Desktop, pt, CWP_SKIPINVISIBLE, true);
    return w ? w->Handle : nullptr;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    TWnd* w = FromHandle(parent);
    if (!w) return nullptr;
    TRect cr(0, 0, w->Client.Width(), w->Client.Height());
    // The point is in the parent's client coordinates. Outside the parent's client area the result
    // is null, inside with no child hit it is the parent itself, and only direct children are
    // tested.
    if (!cr.Contains(pt)) return nullptr;
    TPoint org = ClientScreenOrigin(w);
    TWnd* c = ChildAt(w, {pt.X + org.X, pt.Y + org.Y}, flags, false);
    return c ? c->Handle : parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND SetParent(HWND child, HWND newParent) {
    TWnd* w = FromHandle(child);
    if (!w || w == G().Desktop) return nullptr;
    TWnd* p = newParent ? FromHandle(newParent) : G().Desktop;
    // Refuses to make a window its own parent or to put it inside its own subtree.
    if (!p || p == w || IsDescendant(w, p)) {
        SetLastError(87);
        return nullptr;
    }
    TWnd* old = w->Parent;
    HWND oldH = old ? old->Handle : nullptr;
    bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    // The window is hidden before moving, so the old parent repaints the vacated area, and it is
    // shown again at the end if it was visible.
    if (wasVisible) ShowWindow(child, SW_HIDE);
    if (!IsWindow(child)) return nullptr;
    // Keep the screen position: the rectangle is re-expressed in the new parent's client area.
    TPoint so = ScreenOrigin(w);
    TPoint po = ClientScreenOrigin(p);
    Unlink(w);
    w->Parent = p;
    // Example: a window at screen (118,90) moving under a parent whose client area starts at
    // (200,100) gets the Rect origin (-82,-10).
    w->Rect = Bounds(so.X - po.X, so.Y - po.Y, w->Rect.Width(), w->Rect.Height());
    if (p == G().Desktop) {
        // A child that moves to the desktop becomes a top-level popup.
        if (w->Style & WS_CHILD) w->Style = (w->Style & ~WS_CHILD) | WS_POPUP;
        w->Owner = nullptr;
    } else if (!(w->Style & WS_CHILD)) {
        w->Style = (w->Style & ~WS_POPUP) | WS_CHILD;
    }
    LinkAt(w, HWND_TOP);
    if (!w->IsTopLevel() && w->Buffer) {
        w->Buffer.reset();
    }
    // A window that became top-level gets a fresh buffer. One that became a child had its buffer
    // dropped just above.
    EnsureBuffer(w);
    // Focus that moved with the subtree is cleared unless the window now sits inside the active
    // top-level window.
    if (G().Focus && (G().Focus == w || IsDescendant(w, G().Focus)) && TopLevelOf(w) != G().Active)
        G().Focus = nullptr;
    SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | (wasVisible ? SWP_SHOWWINDOW : 0) |
                             ((w->Style & WS_CHILD) ? SWP_NOACTIVATE : 0));
    return oldH == G().Desktop->Handle ? GetDesktopWindow() : oldH;
}

// ---------------------------------------------------------------------------------------------
// Geometry queries.
BOOL GetWindowRect(HWND h, RECT* r) {
    TWnd* w = FromHandle(h);
    if (!w || !r) return FALSE;
    TPoint o = ScreenOrigin(w);
    *r = Bounds(o.X, o.Y, w->Rect.Width(), w->Rect.Height());
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* r) {
    TWnd* w = FromHandle(h);
    if (!w || !r) return FALSE;
    *r = Rect(0, 0, w->Client.Width(), w->Client.Height());
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
    TWnd* w = FromHandle(h);
    if (!w || !p) return FALSE;
    TPoint o = ClientScreenOrigin(w);
    p->X += o.X;
    p->Y += o.Y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
    TWnd* w = FromHandle(h);
    if (!w || !p) return FALSE;
    TPoint o = ClientScreenOrigin(w);
    p->X -= o.X;
    p->Y -= o.Y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT n) {
    EnsureInit();
    TWnd* f = from ? FromHandle(from) : G().Desktop;
    TWnd* t = to ? FromHandle(to) : G().Desktop;
    if (!f || !t) return 0;
    TPoint a = ClientScreenOrigin(f), b = ClientScreenOrigin(t);
    int dx = a.X - b.X, dy = a.Y - b.Y;
    for (UINT i = 0; i < n && pts; ++i) {
        pts[i].X += dx;
        pts[i].Y += dy;
    }
    return MakeLong(WORD(dx), WORD(dy));
}

// ---------------------------------------------------------------------------------------------
// Text, longs and properties.
int GetWindowText(HWND h, LPWSTR buf, int n) {
    TWnd* w = FromHandle(h);
    if (!w || !buf || n <= 0) return 0;
    return int(SendMessage(h, WM_GETTEXT, WPARAM(n), LPARAM(buf)));
}

int GetWindowTextLength(HWND h) {
    TWnd* w = FromHandle(h);
    return w ? int(SendMessage(h, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowText(HWND h, LPCWSTR s) {
    TWnd* w = FromHandle(h);
    return w ? BOOL(SendMessage(h, WM_SETTEXT, 0, LPARAM(s))) : FALSE;
}

LONG_PTR GetWindowLongPtr(HWND h, int i) {
    TWnd* w = FromHandle(h);
    if (!w) return 0;
    if (i >= 0) {
        if (i + int(sizeof(LONG_PTR)) > int(w->Extra.size())) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, w->Extra.data() + i, sizeof v);
        return v;
    }
    switch (i) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->Proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWLP_HWNDPARENT: {
        HWND p = GetParent(h);
        return reinterpret_cast<LONG_PTR>(p);
    }
    case GWLP_ID: return w->Id;
    case GWL_STYLE: return LONG_PTR(LONG(w->Style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->ExStyle));
    case GWLP_USERDATA: return w->UserData;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// WM_STYLECHANGING may rewrite styleNew before it is stored. The window is rechecked afterwards
// because the handler may destroy it. This function itself does not recompute the client area.
static void ChangeStyle(TWnd* w, int which, DWORD value) {
    STYLESTRUCT ss{which == GWL_STYLE ? w->Style : w->ExStyle, value};
    HWND h = w->Handle;
    SendMessage(h, WM_STYLECHANGING, WPARAM(which), LPARAM(&ss));
    if (!IsWindow(h)) return;
    DWORD& field = which == GWL_STYLE ? w->Style : w->ExStyle;
    if (which == GWL_STYLE) {
        // Visibility changes through ShowWindow; WS_CHILD never changes through a style write.
        ss.styleNew = (ss.styleNew & ~(WS_VISIBLE | WS_CHILD)) | (field & (WS_VISIBLE | WS_CHILD));
    }
    field = ss.styleNew;
    if (which == GWL_EXSTYLE && w->IsTopLevel()) {
        // Moving into or out of the topmost band re-sorts the window.
        LinkAt(w, (ss.styleNew & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST);
    }
    SendMessage(h, WM_STYLECHANGED, WPARAM(which), LPARAM(&ss));
}

LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v) {
    TWnd* w = FromHandle(h);
    if (!w) return 0;
    // The old value is read first. For a bad index, that read already sets ERROR_INVALID_INDEX.
    LONG_PTR old = GetWindowLongPtr(h, i);
    if (i >= 0) {
        if (i + int(sizeof(LONG_PTR)) > int(w->Extra.size())) return 0;
        std::memcpy(w->Extra.data() + i, &v, sizeof v);
        return old;
    }
    switch (i) {
    case GWLP_WNDPROC: w->Proc = reinterpret_cast<WNDPROC>(v); break;
    case GWLP_HINSTANCE: w->Instance = reinterpret_cast<HINSTANCE>(v); break;
    case GWLP_HWNDPARENT:
        if (w->IsTopLevel()) {
            // Changing the owner of a top-level window normalizes the new owner to its top-level
            // window. Naming itself or the desktop clears the owner.
            TWnd* o = v ? FromHandleQuiet(reinterpret_cast<HWND>(v)) : nullptr;
            if (o) o = TopLevelOf(o);
            if (o == w || o == G().Desktop) o = nullptr;
            old = reinterpret_cast<LONG_PTR>(w->Owner ? w->Owner->Handle : nullptr);
            w->Owner = o;
        } else {
            old = reinterpret_cast<LONG_PTR>(GetParent(h));
            // For children, setting this index re-parents through SetParent and returns the old
            // parent.
            SetParent(h, reinterpret_cast<HWND>(v));
        }
        break;
    case GWLP_ID: w->Id = v; break;
    case GWL_STYLE: ChangeStyle(w, GWL_STYLE, DWORD(v)); break;
    case GWL_EXSTYLE: ChangeStyle(w, GWL_EXSTYLE, DWORD(v)); break;
    case GWLP_USERDATA: w->UserData = v; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

LONG GetWindowLong(HWND h, int i) { return LONG(GetWindowLongPtr(h, i)); }

LONG SetWindowLong(HWND h, int i, LONG v) {
    TWnd* w = FromHandle(h);
    if (!w) return 0;
    if (i >= 0) {
        if (i + int(sizeof(LONG)) > int(w->Extra.size())) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->Extra.data() + i, sizeof old);
        std::memcpy(w->Extra.data() + i, &v, sizeof v);
        return old;
    }
    // Setting the procedure through the 32-bit form changes nothing and only returns the current
    // value cut to 32 bits.
    if (i == GWLP_WNDPROC) return LONG(GetWindowLongPtr(h, i)); // a procedure does not fit 32 bits
    return LONG(SetWindowLongPtr(h, i, LONG_PTR(v)));
}

// Property names compare without regard to ASCII case. Integer atoms become "#n" keys, so atom 5
// and the string "#5" share a key.
static String PropKey(LPCWSTR s) {
    if (IS_INTRESOURCE(s)) return u"#" + Str(std::to_string(std::uintptr_t(s)));
    return Upper(s);
}

HANDLE GetProp(HWND h, LPCWSTR s) {
    // Uses the quiet lookup, so a bad handle gives null without setting the last error.
    TWnd* w = FromHandleQuiet(h);
    if (!w || !s) return nullptr;
    String k = PropKey(s);
    for (auto& p : w->Props)
        if (p.first == k) return p.second;
    return nullptr;
}

BOOL SetProp(HWND h, LPCWSTR s, HANDLE data) {
    TWnd* w = FromHandle(h);
    if (!w || !s) return FALSE;
    String k = PropKey(s);
    for (auto& p : w->Props)
        if (p.first == k) {
            p.second = data;
            return TRUE;
        }
    // Properties live in a list searched in order. Setting an existing name replaces its data
    // instead of adding a second entry.
    w->Props.emplace_back(k, data);
    return TRUE;
}

HANDLE RemoveProp(HWND h, LPCWSTR s) {
    TWnd* w = FromHandle(h);
    if (!w || !s) return nullptr;
    String k = PropKey(s);
    for (auto it = w->Props.begin(); it != w->Props.end(); ++it)
        if (it->first == k) {
            HANDLE d = it->second;
            w->Props.erase(it);
            return d;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// SetWindowPos and friends.
namespace wm {
// Fills the defaults before the procedure may change them. The maximized position puts the frame's
// left and top borders off-screen.
static void GetMinMax(TWnd* w, MINMAXINFO& mmi) {
    TSize scr = G().Desktop->Rect.Size();
    TRect b = NCBorders(w->Style, w->ExStyle);
    mmi.ptMaxSize = {scr.cx + b.Left + b.Right, scr.cy + b.Left + b.Right};
    mmi.ptMaxPosition = {-b.Left, -b.Left};
    mmi.ptMaxTrackSize = {Metric(SM_CXMAXTRACK), Metric(SM_CYMAXTRACK)};
    mmi.ptMinTrackSize = {Metric(SM_CXMINTRACK), Metric(SM_CYMINTRACK)};
    CallProc(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
}

BOOL SetWindowPosInternal(TWnd* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    TState& g = G();
    if (w == g.Desktop || !w->Parent) return FALSE;
    HWND h = w->Handle;
    TBusyGuard keep(w);
    bool visible = (w->Style & WS_VISIBLE) != 0;
    // Show and hide requests that would not change visibility are dropped. Sizes and positions
    // equal to the current ones turn into NOSIZE and NOMOVE.
    if ((flags & SWP_SHOWWINDOW) && visible) flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !visible) flags &= ~SWP_HIDEWINDOW;
    if (!(flags & SWP_NOSIZE)) {
        cx = std::max(cx, 0);
        cy = std::max(cy, 0);
        if (cx == w->Rect.Width() && cy == w->Rect.Height()) flags |= SWP_NOSIZE;
    }
    if (!(flags & SWP_NOMOVE) && x == w->Rect.Left && y == w->Rect.Top) flags |= SWP_NOMOVE;
    // Topmost and not-topmost apply only to top-level windows. A child treats them as a plain move
    // to the top.
    if (!w->IsTopLevel() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) after = HWND_TOP;
    if (!(flags & SWP_NOZORDER)) {
        auto& v = w->Parent->Children;
        TWnd* a = FromHandleQuiet(after);
        // Placing a window after itself, or at a top or bottom it already holds, means no z-order
        // change.
        if (a == w) flags |= SWP_NOZORDER;
        else if ((after == HWND_TOP && !v.empty() && v.front() == w) ||
                 (after == HWND_BOTTOM && !v.empty() && v.back() == w))
            flags |= SWP_NOZORDER;
    }
    if (flags & SWP_NOSIZE) {
        cx = w->Rect.Width();
        cy = w->Rect.Height();
    }
    if (flags & SWP_NOMOVE) {
        x = w->Rect.Left;
        y = w->Rect.Top;
    }
    // Minimum and maximum sizes are asked for only when resizing a normal top-level or
    // thick-framed window. They are enforced only on thick frames.
    if (!(flags & SWP_NOSIZE) && (w->IsTopLevel() || (w->Style & WS_THICKFRAME)) &&
        !(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        MINMAXINFO mmi{};
        GetMinMax(w, mmi);
        if (w->Dead) return FALSE;
        if (w->Style & WS_THICKFRAME) {
            cx = std::clamp(cx, int(mmi.ptMinTrackSize.X), std::max(int(mmi.ptMinTrackSize.X), int(mmi.ptMaxTrackSize.X)));
            cy = std::clamp(cy, int(mmi.ptMinTrackSize.Y), std::max(int(mmi.ptMinTrackSize.Y), int(mmi.ptMaxTrackSize.Y)));
        }
    }
    WINDOWPOS wp{h, after, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler may change flags, insert-after and geometry in place. Only the fields its
        // flags still allow are taken back.
        CallProc(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
        if (w->Dead) return FALSE;
        flags = wp.flags;
        after = wp.hwndInsertAfter;
        if (!(flags & SWP_NOMOVE)) x = wp.x, y = wp.y;
        if (!(flags & SWP_NOSIZE)) cx = std::max(wp.cx, 0), cy = std::max(wp.cy, 0);
    }
    TRect oldRect = w->Rect;
    TRect oldClient = w->Client;
    TRect newRect = Bounds(x, y, cx, cy);
    bool sized = newRect.Size() != oldRect.Size();
    bool moved = newRect.TopLeft() != oldRect.TopLeft();
    TRect newClient = oldClient;
    // The client area is recomputed only on a size change or a forced frame change. A pure move
    // keeps it because Client is relative to the window.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        // Slot 0 carries the new window rectangle and slot 1 the old one, both in parent
        // coordinates. Slot 2 carries the old client area moved into parent coordinates. The
        // handler returns the new client area in slot 0.
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClient;
        p.rgrc[2].Offset(oldRect.Left, oldRect.Top);
        p.lppos = &wp;
        CallProc(w, WM_NCCALCSIZE, TRUE, LPARAM(&p));
        if (w->Dead) return FALSE;
        newClient = p.rgrc[0];
        newClient.Offset(-newRect.Left, -newRect.Top);
        if (newClient.Right < newClient.Left) newClient.Right = newClient.Left;
        if (newClient.Bottom < newClient.Top) newClient.Bottom = newClient.Top;
    }
    bool clientChanged = newClient != oldClient;
    bool redraw = !(flags & SWP_NOREDRAW);
    bool top = w->IsTopLevel();

    // What the window uncovers in its parent (children share the top-level's buffer).
    if (!top && visible && redraw && (sized || moved || (flags & SWP_HIDEWINDOW))) {
        TRegion r(oldRect); // the parent's client coordinates
        InvalidateInternal(w->Parent, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    w->Rect = newRect;
    w->Client = newClient;
    if (!(flags & SWP_NOZORDER)) {
        LinkAt(w, after);
        if (!(flags & SWP_NOOWNERZORDER)) RaiseOwned(w);
        // An owned window never goes below its owner.
        if (w->IsTopLevel() && w->Owner && w->Owner->Parent == w->Parent) RaiseOwned(w->Owner);
    }
    if (flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    // The buffer and backend surface are synced after visibility is updated, so a first show
    // creates the surface.
    if (top) {
        EnsureBuffer(w);
        SyncBackendSurface(w);
    }
    bool nowVisible = (w->Style & WS_VISIBLE) != 0;

    if (nowVisible && redraw) {
        UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
        // A child that moved or changed places among its siblings has no bits to keep.
        if ((flags & SWP_SHOWWINDOW) || (flags & SWP_FRAMECHANGED) || (!top && (moved || !(flags & SWP_NOZORDER)))) {
            InvalidateInternal(w, nullptr, all);
        } else if (sized || clientChanged) {
            UINT cs = w->Class->Style;
            bool whole = ((cs & CS_HREDRAW) && newRect.Width() != oldRect.Width()) ||
                         ((cs & CS_VREDRAW) && newRect.Height() != oldRect.Height()) ||
                         newClient.TopLeft() != oldClient.TopLeft();
            if (whole) {
                InvalidateInternal(w, nullptr, all);
            } else {
                // Without redraw class styles, only the newly exposed part of the client area is
                // invalidated. Example: 100x80 growing to 120x80 leaves the strip from x=100 to
                // 120. Shrinking leaves nothing to invalidate.
                TRegion r(Rect(0, 0, newClient.Width(), newClient.Height()));
                r.Subtract(Rect(0, 0, oldClient.Width(), oldClient.Height()));
                if (!r.Empty()) InvalidateInternal(w, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                // The frame moved with the new size.
                if (newClient != Rect(0, 0, newRect.Width(), newRect.Height())) {
                    w->NCPaint = true;
                    g.MaybePaint = true;
                }
            }
        }
    }

    if (flags & SWP_HIDEWINDOW) {
        if (g.Focus && (g.Focus == w || IsDescendant(w, g.Focus))) {
            // Focus inside a hidden child moves to its parent, or is cleared when the parent is
            // the desktop. A hidden top-level window keeps focus bookkeeping to the activation
            // change below.
            if (!top) {
                TWnd* p = w->Parent;
                SetFocus(p && p != g.Desktop ? p->Handle : nullptr);
            }
        }
        if (g.Capture && (g.Capture == w || IsDescendant(w, g.Capture))) ReleaseCapture();
        if (top && g.Active == w && !(flags & SWP_NOACTIVATE)) ActivateOtherWindow(w);
        if (w->Dead) return TRUE;
    }

    bool changed = sized || moved || !(flags & SWP_NOZORDER) ||
                   (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
    // Showing, raising or a state change activates a visible top-level window, unless no-activate
    // is asked for by flags or style, or the window is already active.
    if (top && nowVisible && !(flags & SWP_NOACTIVATE) && !(w->ExStyle & WS_EX_NOACTIVATE) &&
        (!(flags & SWP_NOZORDER) || (flags & (SWP_SHOWWINDOW | SWP_STATECHANGED))) && g.Active != w) {
        SetActiveWindow(h);
        if (w->Dead) return TRUE;
    }
    if (changed) {
        // The notification carries the geometry actually stored. NOSIZE and NOMOVE are added
        // whenever nothing changed, whatever the caller passed.
        wp.x = w->Rect.Left;
        wp.y = w->Rect.Top;
        wp.cx = w->Rect.Width();
        wp.cy = w->Rect.Height();
        wp.flags = flags;
        if (!sized) wp.flags |= SWP_NOSIZE;
        if (!moved) wp.flags |= SWP_NOMOVE;
        CallProc(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    }
    return TRUE;
}

// Activation passes first to the owner, if it is visible and enabled. Otherwise it goes to the
// first eligible top-level window in z-order, skipping tool windows, non-activating windows and
// windows being destroyed.
void ActivateOtherWindow(TWnd* w) {
    TState& g = G();
    TWnd* next = nullptr;
    if (w->Owner && IsVisibleChain(w->Owner) && !(w->Owner->Style & WS_DISABLED)) next = w->Owner;
    if (!next)
        for (TWnd* c : g.Desktop->Children)
            if (c != w && (c->Style & WS_VISIBLE) && !(c->Style & WS_DISABLED) &&
                !(c->ExStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !c->Destroying) {
                next = c;
                break;
            }
    SetActiveWindow(next ? next->Handle : nullptr);
    // If activation could not leave w, no window stays active rather than the one being hidden or
    // destroyed.
    if (g.Active == w) g.Active = nullptr; // nothing else could take it
}
} // namespace wm

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    TWnd* w = FromHandle(h);
    if (!w || !OnUIThread()) return FALSE;
    return SetWindowPosInternal(w, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    // Moves and resizes without touching z-order or activation. repaint=FALSE suppresses all
    // invalidation.
    return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// No activation flag is given, so a visible top-level window brought to the top also becomes
// active.
BOOL BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before the call. Each command sets the target geometry
// and flags, then one SetWindowPosInternal call applies them. WM_SHOWWINDOW goes out only when
// visibility actually changes.
BOOL ShowWindow(HWND h, int cmd) {
    TWnd* w = FromHandle(h);
    if (!w || w == G().Desktop) return FALSE;
    TBusyGuard keep(w);
    bool wasVisible = (w->Style & WS_VISIBLE) != 0;
    bool child = (w->Style & WS_CHILD) != 0;
    UINT swp = 0;
    bool show = cmd != SW_HIDE;
    int x = 0, y = 0, cx = 0, cy = 0;
    // Leaving a minimized or maximized state puts back NormalRect and marks a frame and state
    // change. A normal window keeps its position and size.
    auto restore = [&] {
        if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            x = w->NormalRect.Left, y = w->NormalRect.Top;
            cx = w->NormalRect.Width(), cy = w->NormalRect.Height();
            swp |= SWP_FRAMECHANGED | SWP_STATECHANGED;
        } else
            swp |= SWP_NOMOVE | SWP_NOSIZE;
    };
    switch (cmd) {
    case SW_HIDE:
        // Hiding a hidden window sends nothing and reports it was hidden.
        if (!wasVisible) return FALSE;
        swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
        if (child) swp |= SWP_NOACTIVATE;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        // NormalRect is saved only from the normal state, so minimizing a maximized window still
        // restores to its earlier size.
        if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->NormalRect = w->Rect;
        swp = SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_STATECHANGED;
        // An already minimized window is only shown, without moving or a frame recalculation.
        if (w->Style & WS_MINIMIZE) swp = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        w->Style = (w->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        // Minimized windows are parked at (-32000,-32000) at the minimized metric size.
        x = -32000, y = -32000, cx = Metric(SM_CXMINIMIZED), cy = Metric(SM_CYMINIMIZED);
        break;
    case SW_SHOWMAXIMIZED: {
        if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) w->NormalRect = w->Rect;
        swp = SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_STATECHANGED;
        w->Style = (w->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        // Children maximize into their parent's client area and top-level windows into the work
        // area.
        TRect area = child ? Rect(0, 0, w->Parent->Client.Width(), w->Parent->Client.Height()) : WorkArea();
        TRect b = NCBorders(w->Style, w->ExStyle);
        int f = b.Left; // the side border goes off-screen
        // Example: a 1920x1040 work area with a 4-pixel border gives (-4,-4) and 1928x1048, so the
        // side borders fall outside the area.
        x = area.Left - f, y = area.Top - f, cx = area.Width() + 2 * f, cy = area.Height() + 2 * f;
        break;
    }
    case SW_SHOWNA:
        swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
        swp = SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        restore();
        break;
    case SW_SHOW:
        // Showing an already visible window changes nothing and reports it was visible.
        if (wasVisible) return TRUE;
        swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    default:
        swp = SWP_SHOWWINDOW;
        restore();
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    }
    if (show != wasVisible) {
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (w->Dead) return wasVisible;
    }
    SetWindowPosInternal(w, HWND_TOP, x, y, cx, cy, swp);
    if (w->Dead) return wasVisible;
    // Hiding or minimizing the active top-level window hands activation on, if
    // SetWindowPosInternal has not already done so.
    if (cmd == SW_HIDE && !child && G().Active == w) ActivateOtherWindow(w);
    if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE || cmd == SW_SHOWMINIMIZED) && G().Active == w)
        ActivateOtherWindow(w);
    return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
    TWnd* w = FromHandle(h);
    if (!w || !wp) return FALSE;
    wp->flags = 0;
    wp->showCmd = !(w->Style & WS_VISIBLE)        ? SW_HIDE
                  : (w->Style & WS_MINIMIZE)      ? SW_SHOWMINIMIZED
                  : (w->Style & WS_MAXIMIZE)      ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    wp->ptMinPosition = {-1, -1};
    wp->ptMaxPosition = {-1, -1};
    // The normal rectangle is in the parent's client coordinates. While minimized or maximized, it
    // is the saved NormalRect.
    wp->rcNormalPosition = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->NormalRect : w->Rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
    TWnd* w = FromHandle(h);
    if (!w || !wp) return FALSE;
    const TRect& r = wp->rcNormalPosition;
    // While minimized or maximized, only the saved restore rectangle changes. A normal window
    // moves there now. showCmd is then applied through ShowWindow.
    if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE))
        w->NormalRect = r;
    else
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(h, int(wp->showCmd));
    return TRUE;
}
