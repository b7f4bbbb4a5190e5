/*
 * Reports desktop composition as off and keeps only the non-client rendering policy per window, in
 * a map shared by all threads under one mutex. A policy stored by DwmSetWindowAttribute is what
 * DwmGetWindowAttribute returns for that handle. Set accepts other attributes and ignores them;
 * get answers only the policy and NCRENDERING_ENABLED.
 */
#include "win/DwmApi.h"

#include <map>
#include <mutex>

namespace {
constexpr HRESULT kInvalidArg = HRESULT(0x80070057u);
std::mutex GLock;
std::map<HWND, DWORD>& Policies() {
    static std::map<HWND, DWORD> m;
    return m;
}
}

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
    if (!pfEnabled) return kInvalidArg;
    *pfEnabled = false;
    return 0;
}

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD dwAttribute, const void* pvAttribute, DWORD cbAttribute) {
    if (!hwnd || !pvAttribute || cbAttribute < sizeof(DWORD)) return kInvalidArg;
    if (dwAttribute != DWMWA_NCRENDERING_POLICY) return 0;
    DWORD value = *static_cast<const DWORD*>(pvAttribute);
    // Values above DWMNCRP_ENABLED (2) are rejected before anything is stored.
    if (value > DWMNCRP_ENABLED) return kInvalidArg;
    std::lock_guard<std::mutex> lock(GLock);
    Policies()[hwnd] = value;
    return 0;
}

HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) {
    if (!hwnd || !pvAttribute || cbAttribute < sizeof(DWORD)) return kInvalidArg;
    DWORD value = 0;
    if (dwAttribute == DWMWA_NCRENDERING_POLICY) {
        std::lock_guard<std::mutex> lock(GLock);
        auto it = Policies().find(hwnd);
        // A window whose policy was never set reports DWMNCRP_USEWINDOWSTYLE.
        value = it == Policies().end() ? DWORD(DWMNCRP_USEWINDOWSTYLE) : it->second;
    } else if (dwAttribute == DWMWA_NCRENDERING_ENABLED) {
        value = 0; // no composition, so the non-client area is never rendered by a compositor
    } else {
        return kInvalidArg;
    }
    *static_cast<DWORD*>(pvAttribute) = value;
    return 0;
}
