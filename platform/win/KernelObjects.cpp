/*
 * Keeps a process-wide, mutex-guarded table that maps handle numbers to shared kernel objects.
 * Registering stores an object under a fresh number, and lookup returns a shared reference or
 * null. CloseHandle removes the entry and drops the table's reference after unlocking. The file
 * also reads a process's start time from /proc.
 */
#include "win/KernelObjects.h"
#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {
struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<TKernelObject>> objects;
    std::uintptr_t next = 0x100;
};
HandleTable& Table() {
    static HandleTable t;
    return t;
}
} // namespace

HANDLE RegisterKernelObject(std::shared_ptr<TKernelObject> Object) {
    auto& t = Table();
    std::lock_guard g(t.lock);
    // The first handle is 0x104, and numbers are not handed out twice, so a closed handle stays
    // invalid.
    t.next += 4; // handles are multiples of four, as on the platform
    t.objects.emplace(t.next, std::move(Object));
    return reinterpret_cast<HANDLE>(t.next);
}

std::shared_ptr<TKernelObject> LookupKernelObject(HANDLE Handle) {
    auto& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(Handle));
    return it == t.objects.end() ? nullptr : it->second;
}

BOOL CloseHandle(HANDLE Object) {
    std::shared_ptr<TKernelObject> victim; // released outside the lock
    {
        auto& t = Table();
        std::lock_guard g(t.lock);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(Object));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        victim = std::move(it->second);
        t.objects.erase(it);
    }
    // If this was the last reference, the object's destructor runs here, outside the lock, so it
    // may re-enter the table.
    victim.reset();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::uint64_t ProcessStartTime(long Pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", Pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Field 22 counts from the field after the command name, which may hold spaces.
    char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    // Each space after ')' advances the count, which leaves p at the first character of field 22.
    int field = 2;
    for (++p; *p && field < 22; ++p)
        if (*p == ' ') ++field;
    return std::strtoull(p, nullptr, 10);
}
