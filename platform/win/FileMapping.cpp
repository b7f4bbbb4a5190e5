// Named shared memory on POSIX shared-memory objects.
//
// Each object starts with a page of our own: a signature, the size of the data that follows and
// the table of processes holding it (pid and process start time, so a recycled pid does not
// count). A process registers when it first opens the name and leaves when its last handle and
// view are gone; the object is removed when the last holder leaves. An object whose holders are
// all dead was left behind by a crash: it is taken over as if new. Bookkeeping happens under
// flock on the object itself.

#include "win/KernelObjects.h"
#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kHeaderSize = 4096;
constexpr std::uint32_t kSignature = 0x4D5A4F51; // "QOZM"
constexpr int kMaxHolders = 250;

struct Holder {
    std::uint64_t pid;
    std::uint64_t startTime;
};
struct Header {
    std::uint32_t signature;
    std::uint32_t holderCount;
    std::uint64_t dataSize;
    Holder holders[kMaxHolders];
};
static_assert(sizeof(Header) <= kHeaderSize);

bool HolderAlive(const Holder& h) {
    if (kill(pid_t(h.pid), 0) != 0 && errno != EPERM) return false;
    return ProcessStartTime(long(h.pid)) == h.startTime;
}

std::string ShmName(const String& name) {
    // Object names are case-sensitive; "/" cannot appear in a POSIX name.
    std::string n = "/qoz-map.";
    for (char c : UTF8Encode(name)) n.push_back(c == '/' ? '|' : c);
    return n;
}

struct FdLock {
    int fd;
    explicit FdLock(int f) : fd(f) { while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {} }
    ~FdLock() { flock(fd, LOCK_UN); }
};

// One named object as this process sees it. Handles and views keep it alive.
class TMapping : public TKernelObject {
public:
    TMapping(std::string n, int f, std::uint64_t size, bool writable)
        : name(std::move(n)), fd(f), dataSize(size), writable(writable) {}
    ~TMapping() override;
    std::string name;
    int fd;
    std::uint64_t dataSize;
    bool writable;
};

struct ViewInfo {
    void* base;
    std::size_t length;
    std::shared_ptr<TMapping> mapping;
};

std::mutex gLock;
std::map<const void*, ViewInfo> gViews;
std::map<std::string, std::weak_ptr<TMapping>> gOpen; // names this process has registered

void Unregister(const std::string& name, int fd) {
    FdLock l(fd);
    void* p = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return;
    auto* h = static_cast<Header*>(p);
    std::uint64_t me = std::uint64_t(getpid());
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < h->holderCount && i < kMaxHolders; ++i)
        if (h->holders[i].pid != me && HolderAlive(h->holders[i])) h->holders[live++] = h->holders[i];
    h->holderCount = live;
    munmap(p, kHeaderSize);
    if (live == 0) shm_unlink(name.c_str());
}

TMapping::~TMapping() {
    Unregister(name, fd);
    close(fd);
}

// Opens (and with Create, creates) the object and registers this process as a holder.
// Returns null with the platform's error in LastError.
std::shared_ptr<TMapping> Acquire(const String& name, bool create, std::uint64_t size, bool writable,
                                  bool& existed) {
    existed = false;
    std::string shm = ShmName(name);
    std::lock_guard g(gLock);
    if (auto open = gOpen[shm].lock()) { // another handle of this process
        existed = true;
        return open;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        int fd = create ? shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600) : -1;
        bool fresh = fd >= 0;
        if (!fresh) {
            if (create && errno != EEXIST) break;
            fd = shm_open(shm.c_str(), O_RDWR, 0600);
            if (fd < 0) {
                if (errno == ENOENT && create) continue; // removed meanwhile: create it
                SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        FdLock l(fd);
        struct stat st;
        if (fstat(fd, &st) != 0) {
            close(fd);
            break;
        }
        if (!fresh && std::size_t(st.st_size) < kHeaderSize) {
            // Its creator has not set it up yet (or died doing so): wait a little, then take over.
            if (attempt < 50) {
                flock(fd, LOCK_UN);
                close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
        }
        Header hdr{};
        bool valid = std::size_t(st.st_size) >= kHeaderSize && pread(fd, &hdr, sizeof hdr, 0) == ssize_t(sizeof hdr) &&
                     hdr.signature == kSignature && hdr.holderCount <= kMaxHolders;
        std::uint32_t live = 0;
        if (valid)
            for (std::uint32_t i = 0; i < hdr.holderCount; ++i)
                if (HolderAlive(hdr.holders[i])) hdr.holders[live++] = hdr.holders[i];
        hdr.holderCount = live;
        if (live == 0) { // new, or left behind by dead processes
            if (!create) {
                shm_unlink(shm.c_str());
                close(fd);
                SetLastError(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            if (ftruncate(fd, 0) != 0 || ftruncate(fd, off_t(kHeaderSize + size)) != 0) {
                close(fd);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            hdr = Header{};
            hdr.signature = kSignature;
            hdr.dataSize = size;
        } else {
            existed = true;
        }
        if (hdr.holderCount >= kMaxHolders) {
            close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        hdr.holders[hdr.holderCount++] = {std::uint64_t(getpid()), ProcessStartTime(long(getpid()))};
        if (pwrite(fd, &hdr, sizeof hdr, 0) != ssize_t(sizeof hdr)) {
            close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        auto m = std::make_shared<TMapping>(shm, fd, hdr.dataSize, writable);
        gOpen[shm] = m;
        return m;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

} // namespace

HANDLE CreateFileMapping(HANDLE File, SECURITY_ATTRIBUTES*, DWORD Protect, DWORD MaximumSizeHigh,
                         DWORD MaximumSizeLow, LPCWSTR Name) {
    std::uint64_t size = (std::uint64_t(MaximumSizeHigh) << 32) | MaximumSizeLow;
    if (File != INVALID_HANDLE_VALUE || size == 0 || (Protect != PAGE_READWRITE && Protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!Name || !*Name) {
        // An unnamed mapping is private to this process.
        static std::atomic<unsigned> counter{0};
        String anon = u"anon." + Str(std::to_string(getpid()) + "." + std::to_string(++counter));
        bool existed;
        auto m = Acquire(anon, true, size, true, existed);
        if (!m) return nullptr;
        SetLastError(ERROR_SUCCESS);
        return RegisterKernelObject(m);
    }
    bool existed;
    auto m = Acquire(Name, true, size, Protect == PAGE_READWRITE, existed);
    if (!m) return nullptr;
    HANDLE h = RegisterKernelObject(m);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMapping(DWORD DesiredAccess, BOOL, LPCWSTR Name) {
    if (!Name || !*Name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed;
    auto m = Acquire(Name, false, 0, (DesiredAccess & FILE_MAP_WRITE) != 0, existed);
    if (!m) return nullptr;
    SetLastError(ERROR_SUCCESS);
    return RegisterKernelObject(m);
}

LPVOID MapViewOfFile(HANDLE FileMappingObject, DWORD DesiredAccess, DWORD FileOffsetHigh, DWORD FileOffsetLow,
                     std::size_t NumberOfBytesToMap) {
    auto m = LookupKernelObjectAs<TMapping>(FileMappingObject);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::uint64_t offset = (std::uint64_t(FileOffsetHigh) << 32) | FileOffsetLow;
    bool copy = DesiredAccess == FILE_MAP_COPY; // alone: a private copy-on-write view
    bool write = (DesiredAccess & FILE_MAP_WRITE) != 0;
    if (offset > m->dataSize || (NumberOfBytesToMap && NumberOfBytesToMap > m->dataSize - offset) ||
        (write && !m->writable)) {
        SetLastError(write && !m->writable ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t length = kHeaderSize + std::size_t(m->dataSize);
    int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
    void* base = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd, 0);
    if (base == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* view = static_cast<char*>(base) + kHeaderSize + offset;
    std::lock_guard g(gLock);
    gViews[view] = {base, length, m};
    SetLastError(ERROR_SUCCESS);
    return view;
}

BOOL UnmapViewOfFile(LPCVOID BaseAddress) {
    ViewInfo v;
    {
        std::lock_guard g(gLock);
        auto it = gViews.find(BaseAddress);
        if (it == gViews.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        v = std::move(it->second);
        gViews.erase(it);
    }
    munmap(v.base, v.length);
    SetLastError(ERROR_SUCCESS);
    return TRUE; // the mapping itself goes when its last handle or view does
}
