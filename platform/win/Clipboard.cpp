// The clipboard (process-local, with text bridged to the desktop's clipboard by a backend that
// has one) and the global memory blocks it carries.

#include "WndInternal.h"

#include <algorithm>
#include <map>
#include <unordered_set>

using namespace wm;

namespace {
// The handle is the block's own address. Blocks() records every live one, so Block() accepts only
// registered pointers and returns null for any other handle.
struct TGlobalBlock {
    std::uint32_t Magic = 0x474C4F42;
    int Locks = 0;
    std::vector<BYTE> Data;
};
std::unordered_set<void*>& Blocks() {
    static std::unordered_set<void*> s;
    return s;
}
TGlobalBlock* Block(HGLOBAL h) {
    return (h && Blocks().count(h)) ? static_cast<TGlobalBlock*>(h) : nullptr;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    auto* b = new TGlobalBlock;
    // At least one byte is allocated: a request for 0 bytes gives GlobalSize 1 and a non-null lock
    // pointer.
    b->Data.assign(std::max<std::size_t>(bytes, 1), 0); // zeroed whatever the flags say
    (void)flags;
    Blocks().insert(b);
    return b;
}

LPVOID GlobalLock(HGLOBAL h) {
    TGlobalBlock* b = Block(h);
    if (!b) return nullptr;
    b->Locks++;
    return b->Data.data();
}

BOOL GlobalUnlock(HGLOBAL h) {
    TGlobalBlock* b = Block(h);
    if (!b || b->Locks == 0) return FALSE;
    // TRUE while locks remain; FALSE once the count reaches 0, or when it was 0 already.
    return --b->Locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    TGlobalBlock* b = Block(h);
    // An unknown handle comes back unchanged; null means it was freed.
    if (!b) return h;
    Blocks().erase(h);
    delete b;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL h) {
    TGlobalBlock* b = Block(h);
    return b ? b->Data.size() : 0;
}

namespace {
// Changed is set by every change in a session and consumed by CloseClipboard, which then passes
// the text to the desktop.
struct TClipboard {
    bool Open = false;
    HWND OpenedBy = nullptr;
    HWND Owner = nullptr;
    bool Emptied = false; // EmptyClipboard called in this open session
    bool Changed = false;
    std::vector<std::pair<UINT, HANDLE>> Data; // in order of setting
};
TClipboard& CB() {
    static TClipboard c;
    return c;
}

bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

HANDLE Find(UINT f) {
    for (auto& d : CB().Data)
        if (d.first == f) return d.second;
    return nullptr;
}

void FreeData(UINT f, HANDLE h) {
    if (!h) return;
    // Bitmaps, palettes and metafiles are GDI objects, not global blocks, and are deleted only in
    // builds with GDI.
    if (f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE) {
#if QOZ_WM_GDI
        DeleteObject(static_cast<HGDIOBJ>(h));
#endif
        return;
    }
    GlobalFree(h);
}

HGLOBAL MakeUnicode(const String& s) {
    // The size counts the terminating zero: "ab" needs 3 Chars.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(Char));
    auto* p = static_cast<Char*>(GlobalLock(h));
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = 0;
    GlobalUnlock(h);
    return h;
}

bool ReadUnicode(HANDLE h, String& out) {
    TGlobalBlock* b = Block(h);
    if (!b) return false;
    const Char* p = reinterpret_cast<const Char*>(b->Data.data());
    // The length stops at the first zero or at the end of the block, so an unterminated block is
    // still read within its bounds.
    std::size_t n = b->Data.size() / sizeof(Char), len = 0;
    while (len < n && p[len]) ++len;
    out.assign(p, len);
    return true;
}

bool ReadAnsi(HANDLE h, String& out) {
    TGlobalBlock* b = Block(h);
    if (!b) return false;
    const char* p = reinterpret_cast<const char*>(b->Data.data());
    std::size_t len = 0;
    while (len < b->Data.size() && p[len]) ++len;
    out = AnsiToString(AnsiString(p, len));
    return true;
}

// The text on the clipboard, in whichever text format it was put.
bool CurrentText(String& out) {
    // Unicode text is preferred, then CF_TEXT, then CF_OEMTEXT.
    if (HANDLE h = Find(CF_UNICODETEXT)) return ReadUnicode(h, out);
    if (HANDLE h = Find(CF_TEXT)) return ReadAnsi(h, out);
    if (HANDLE h = Find(CF_OEMTEXT)) return ReadAnsi(h, out);
    return false;
}

bool DesktopText(String& out) {
    const TWinBackend* b = G().Backend;
    // Only when this process does not own the clipboard: its own data is authoritative.
    if (CB().Owner || !CB().Data.empty() || !b || !b->GetClipboardText) return false;
    return b->GetClipboardText(out);
}
} // namespace

BOOL OpenClipboard(HWND h) {
    TClipboard& c = CB();
    // The window that already holds the clipboard open may open it again.
    if (c.Open && c.OpenedBy != h) return FALSE;
    c.Open = true;
    c.OpenedBy = h;
    c.Emptied = false;
    // Another program may have taken the desktop's clipboard since: what we hold is stale.
    const TWinBackend* b = G().Backend;
    String desk, ours;
    if (b && b->GetClipboardText && b->GetClipboardText(desk)) {
        bool haveOurs = CurrentText(ours);
        // Our data is dropped when its text differs from the desktop's, or when data remains
        // without an owner. This happens only if the backend reported desktop text.
        if ((haveOurs && ours != desk) || (!c.Owner && !c.Data.empty())) {
            for (auto& d : c.Data) FreeData(d.first, d.second);
            c.Data.clear();
            c.Owner = nullptr;
        }
    }
    return TRUE;
}

BOOL CloseClipboard() {
    TClipboard& c = CB();
    if (!c.Open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    c.Open = false;
    c.OpenedBy = nullptr;
    // The desktop receives the text once per session, at close, and only after a change.
    if (c.Changed) {
        c.Changed = false;
        String text;
        const TWinBackend* b = G().Backend;
        if (b && b->SetClipboardText && CurrentText(text)) b->SetClipboardText(text);
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    TClipboard& c = CB();
    if (!c.Open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    HWND old = c.Owner;
    // The previous owner hears WM_DESTROYCLIPBOARD unless it is the window now emptying the
    // clipboard.
    if (old && IsWindow(old) && old != c.OpenedBy) SendMessage(old, WM_DESTROYCLIPBOARD, 0, 0);
    for (auto& d : c.Data) FreeData(d.first, d.second);
    c.Data.clear();
    c.Owner = c.OpenedBy;
    c.Emptied = true;
    c.Changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT f, HANDLE h) {
    TClipboard& c = CB();
    if (!c.Open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    for (auto& d : c.Data)
        if (d.first == f) {
            // Setting the same handle again keeps it; a different handle frees the old one.
            if (d.second != h) FreeData(f, d.second);
            d.second = h;
            c.Changed = true;
            return h;
        }
    c.Data.emplace_back(f, h);
    // A new text replaces the others' synthesized forms.
    if (IsTextFormat(f))
        c.Data.erase(std::remove_if(c.Data.begin(), c.Data.end(),
                                    [&](auto& d) {
                                        bool drop = IsTextFormat(d.first) && d.first != f;
                                        if (drop) FreeData(d.first, d.second);
                                        return drop;
                                    }),
                     c.Data.end());
    c.Changed = true;
    return h;
}

HANDLE GetClipboardData(UINT f) {
    TClipboard& c = CB();
    if (!c.Open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (HANDLE h = Find(f)) return h;
    if (!IsTextFormat(f)) return nullptr;
    String text;
    // Text is built from our own text first, and from the desktop's only when this process holds
    // nothing.
    bool have = CurrentText(text) || DesktopText(text);
    if (!have) return nullptr;
    HGLOBAL h;
    if (f == CF_UNICODETEXT) {
        h = MakeUnicode(text);
    } else {
        AnsiString a = StringToAnsi(text);
        h = GlobalAlloc(GMEM_MOVEABLE, a.size() + 1);
        char* p = static_cast<char*>(GlobalLock(h));
        std::copy(a.begin(), a.end(), p);
        p[a.size()] = 0;
        GlobalUnlock(h);
    }
    // Changed stays unset, so a text built here is not pushed back to the desktop at close.
    c.Data.emplace_back(f, h); // kept (and freed) with the clipboard, as synthesized data is
    return h;
}

BOOL IsClipboardFormatAvailable(UINT f) {
    if (Find(f)) return TRUE;
    if (IsTextFormat(f)) {
        String t;
        return (CurrentText(t) || DesktopText(t)) ? TRUE : FALSE;
    }
    return FALSE;
}

UINT RegisterClipboardFormat(LPCWSTR name) { return RegisterWindowMessage(name); }

int GetClipboardFormatName(UINT f, LPWSTR buf, int n) {
    // Only registered formats, 0xC000 and up, have names; they are atoms made by
    // RegisterWindowMessage.
    if (f < 0xC000) return 0;
    return int(GlobalGetAtomName(ATOM(f), buf, n));
}

UINT EnumClipboardFormats(UINT f) {
    TClipboard& c = CB();
    if (!c.Open) return 0;
    // 0 starts the walk. Each call returns the format after f in the order of setting, and 0 at
    // the end or for an unknown f.
    bool next = f == 0;
    for (auto& d : c.Data) {
        if (next) return d.first;
        if (d.first == f) next = true;
    }
    return 0;
}

// The count includes formats built on request by GetClipboardData.
int CountClipboardFormats() { return int(CB().Data.size()); }
HWND GetClipboardOwner() { return CB().Owner; }
HWND GetOpenClipboardWindow() { return CB().Open ? CB().OpenedBy : nullptr; }

namespace wm {
// The data stays. Only the window's references go, and an open session it held ends without
// passing text to the desktop.
void ForgetWindowClipboard(TWnd* w) {
    TClipboard& c = CB();
    if (c.Owner == w->Handle) c.Owner = nullptr;
    if (c.Open && c.OpenedBy == w->Handle) {
        c.OpenedBy = nullptr;
        c.Open = false;
    }
}

void ClipboardReset() {
    TClipboard& c = CB();
    for (auto& d : c.Data) FreeData(d.first, d.second);
    // All data is freed and every field is reset, Changed included.
    c = TClipboard();
}
} // namespace wm
