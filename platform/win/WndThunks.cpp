// Window procedures for bound methods: a fixed table of thunks, each bound at run time to one
// method, and the utility windows built on them.

#include "WndInternal.h"

#include <array>
#include <mutex>
#include <unordered_map>

using namespace wm;

// ---------------------------------------------------------------------------------------------
// Thunks: a fixed table of window procedures, each bound at run time to one method.
namespace {
constexpr std::size_t kThunkCount = 4096;
struct TThunkSlot {
    TWndMethod Method;
    bool Used = false;
};
TThunkSlot gThunks[kThunkCount];
std::vector<std::size_t> gFreeThunks;
std::size_t gNextThunk = 0;
std::mutex gThunkLock;

LRESULT InvokeThunk(std::size_t i, UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wp;
    m.LParam = lp;
    m.Result = 0;
    TWndMethod method = gThunks[i].Method; // the instance may be freed by the call
    method(m);
    return m.Result;
}

template <std::size_t I> LRESULT Thunk(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    return InvokeThunk(I, msg, wp, lp);
}

template <std::size_t... I> std::array<WNDPROC, sizeof...(I)> MakeThunkTable(std::index_sequence<I...>) {
    return {&Thunk<I>...};
}

const std::array<WNDPROC, kThunkCount>& ThunkTable() {
    static const auto table = MakeThunkTable(std::make_index_sequence<kThunkCount>());
    return table;
}

const std::unordered_map<WNDPROC, std::size_t>& ThunkIndex() {
    static const auto index = [] {
        std::unordered_map<WNDPROC, std::size_t> m;
        for (std::size_t i = 0; i < kThunkCount; ++i) m[ThunkTable()[i]] = i;
        return m;
    }();
    return index;
}
} // namespace

WNDPROC MakeObjectInstance(TWndMethod method) {
    std::lock_guard<std::mutex> lk(gThunkLock);
    std::size_t i;
    if (!gFreeThunks.empty()) {
        i = gFreeThunks.back();
        gFreeThunks.pop_back();
    } else if (gNextThunk < kThunkCount) {
        i = gNextThunk++;
    } else {
        throw EOutOfResources(u"Out of window procedure instances");
    }
    gThunks[i].Method = std::move(method);
    gThunks[i].Used = true;
    return ThunkTable()[i];
}

void FreeObjectInstance(WNDPROC p) {
    if (!p) return;
    std::lock_guard<std::mutex> lk(gThunkLock);
    auto& idx = ThunkIndex();
    auto it = idx.find(p);
    if (it == idx.end() || !gThunks[it->second].Used) return;
    gThunks[it->second].Method = TWndMethod();
    gThunks[it->second].Used = false;
    gFreeThunks.push_back(it->second);
}

namespace {
// The procedure each utility window was given, so that DeallocateHWnd frees it even when the
// window went first (destroyed with everything else at shutdown).
std::unordered_map<HWND, WNDPROC>& UtilityProcs() {
    static std::unordered_map<HWND, WNDPROC> m;
    return m;
}
} // namespace

HWND AllocateHWnd(TWndMethod method) {
    static const Char* kClass = u"TPUtilWindow";
    WNDCLASSEXW wc;
    if (!GetClassInfoEx(nullptr, kClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = kClass;
        RegisterClassEx(&wc);
    }
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, kClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
    if (h && method) {
        WNDPROC proc = MakeObjectInstance(method);
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        UtilityProcs()[h] = proc;
    }
    return h;
}

void DeallocateHWnd(HWND h) {
    WNDPROC proc = nullptr;
    auto it = UtilityProcs().find(h);
    if (it != UtilityProcs().end()) {
        proc = it->second;
        UtilityProcs().erase(it);
    }
    if (IsWindow(h)) DestroyWindow(h);
    FreeObjectInstance(proc);
}

