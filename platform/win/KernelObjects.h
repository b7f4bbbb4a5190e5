#pragma once
// Kernel-object handles of the platform layer (file mappings and the like): small numbers
// handed out as HANDLE values and released through CloseHandle. Internal to platform/win.

#include "win/WinTypes.h"

#include <memory>

class TKernelObject {
public:
    virtual ~TKernelObject() = default;
};

HANDLE RegisterKernelObject(std::shared_ptr<TKernelObject> Object);
std::shared_ptr<TKernelObject> LookupKernelObject(HANDLE Handle);
template <class T> std::shared_ptr<T> LookupKernelObjectAs(HANDLE Handle) {
    return std::dynamic_pointer_cast<T>(LookupKernelObject(Handle));
}

// When a process started (clock ticks since boot), 0 when it is gone: with the pid it names one
// process even after the pid is reused.
std::uint64_t ProcessStartTime(long Pid);
