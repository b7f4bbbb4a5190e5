/*
 * Lets a process send messages to windows owned by other processes of the same user. Each process
 * claims a tag from 1 to 255 by writing its pid and start time into a per-user tag directory while
 * holding a lock file, and it can take over a tag whose recorded owner is no longer alive. The
 * owner listens on an abstract Unix socket named from its uid, pid and start time. A detached
 * thread serves one request per connection and hands delivery to the user-interface thread through
 * TThread::Synchronize. A sender takes the tag from the handle, looks up that tag's owner and
 * connects. It writes a fixed request plus any copy-data bytes, then polls for the answer while
 * still running its own queued synchronized work.
 */
#include "win/CrossProcess.h"
#include "win/KernelObjects.h"
#include "win/WinBase.h"
#include "win/WinUser.h"
#include "win/Messages.h"
#include "rtl/Threads.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wm {
namespace {

// The tag directory: one file per claimed tag holding "pid starttime".
std::string TagDir() {
    // Uses /tmp when XDG_RUNTIME_DIR is unset or empty. The mkdir result is ignored, so a
    // directory that already exists is reused.
    const char* base = getenv("XDG_RUNTIME_DIR");
    std::string dir = base && *base ? std::string(base) : "/tmp";
    dir += "/qoz-wm-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

struct TOwner {
    pid_t pid = 0;
    std::uint64_t start = 0;
};

bool ReadOwner(const std::string& dir, unsigned tag, TOwner& o) {
    FILE* f = std::fopen((dir + "/tag-" + std::to_string(tag)).c_str(), "r");
    if (!f) return false;
    unsigned long long start = 0;
    int pid = 0;
    bool ok = std::fscanf(f, "%d %llu", &pid, &start) == 2;
    std::fclose(f);
    o.pid = pid;
    o.start = start;
    return ok && pid > 0;
}

// Alive only when ProcessStartTime for the pid equals the recorded, non-zero start time, so a pid
// match alone is not enough.
bool Alive(const TOwner& o) { return o.pid > 0 && ProcessStartTime(long(o.pid)) == o.start && o.start != 0; }

// The listener and the sender derive the same name from uid, pid and start time, so a sender
// reaches only the process recorded in the tag file.
std::string SocketName(const TOwner& o) {
    return "qoz-wm/" + std::to_string(getuid()) + "/" + std::to_string(o.pid) + "/" + std::to_string(o.start);
}

// An abstract address is a leading zero byte followed by the name, truncated to fit sun_path. The
// length counts only the bytes used, because in this namespace the length is part of the name.
sockaddr_un AddressOf(const std::string& name, socklen_t& len) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    a.sun_path[0] = 0; // abstract namespace: nothing left behind in the file system
    std::memcpy(a.sun_path + 1, name.data(), std::min(name.size(), sizeof a.sun_path - 2));
    len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::min(name.size(), sizeof a.sun_path - 2));
    return a;
}

// Scans tags 1 to 255 under an exclusive flock, so two processes starting at once cannot pick the
// same free tag. Returns 0 when the lock file cannot be opened, every tag is live, or a tag file
// cannot be written.
unsigned ClaimTag() {
    std::string dir = TagDir();
    int lock = open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return 0;
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
    unsigned claimed = 0;
    TOwner me{getpid(), ProcessStartTime(long(getpid()))};
    for (unsigned tag = 1; tag < 256 && !claimed; ++tag) {
        TOwner o;
        if (ReadOwner(dir, tag, o) && Alive(o)) continue;
        std::string path = dir + "/tag-" + std::to_string(tag);
        // Writing to a side file and then renaming it means a reader never sees a half-written
        // owner line.
        std::string tmp = path + ".new";
        FILE* f = std::fopen(tmp.c_str(), "w");
        if (!f) break;
        std::fprintf(f, "%d %llu\n", int(me.pid), static_cast<unsigned long long>(me.start));
        bool ok = std::fclose(f) == 0 && rename(tmp.c_str(), path.c_str()) == 0;
        if (ok) claimed = tag;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return claimed;
}

// Wire format (native byte order; both ends run on this machine):
//   request: kind u32 (1 send, 2 is-window), hwnd u32, msg u32, pad u32, wparam u64, lparam i64,
//            copy-data id u64, data length u32, pad u32, then the data bytes
//   answer:  ok u32, error u32, result i64
struct TRequest {
    std::uint32_t kind, hwnd, msg, pad;
    std::uint64_t wparam;
    std::int64_t lparam;
    std::uint64_t dataId;
    std::uint32_t dataLen, pad2;
};
struct TAnswer {
    std::uint32_t ok, error;
    std::int64_t result;
};
// 64 << 20 is 64 MiB. The server rejects larger lengths before it allocates, and the sender
// refuses them before it connects.
constexpr std::uint32_t kMaxData = 64u << 20;

// Returns false on an error or on end of stream before n bytes arrive, so a peer that closes early
// fails the read.
bool ReadAll(int fd, void* p, std::size_t n) {
    auto* b = static_cast<char*>(p);
    while (n) {
        ssize_t r = read(fd, b, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        b += r, n -= std::size_t(r);
    }
    return true;
}

bool WriteAll(int fd, const void* p, std::size_t n) {
    auto* b = static_cast<const char*>(p);
    while (n) {
        // With MSG_NOSIGNAL, a peer that has gone away gives an error return instead of SIGPIPE.
        ssize_t r = send(fd, b, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        b += r, n -= std::size_t(r);
    }
    return true;
}

bool Crosses(UINT msg) { return msg == WM_COPYDATA || msg == WM_NULL || msg == WM_CLOSE || msg >= WM_USER; }

// Handles exactly one request and writes at most one answer. Any early return just closes the
// connection, which the sender sees as a failed read.
void Serve(int fd) {
    // Only processes of the same user may talk to our windows.
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the uid of the connecting process.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return;
    TRequest rq;
    if (!ReadAll(fd, &rq, sizeof rq) || rq.dataLen > kMaxData) return;
    std::vector<Byte> data(rq.dataLen);
    if (rq.dataLen && !ReadAll(fd, data.data(), data.size())) return;
    TAnswer an{0, 0, 0};
    HWND h = reinterpret_cast<HWND>(std::uintptr_t(rq.hwnd));
    // The user-interface thread delivers it, between its own messages.
    TThread::Synchronize(nullptr, [&] {
        if (!IsWindow(h)) {
            an.error = ERROR_INVALID_WINDOW_HANDLE;
            return;
        }
        an.ok = 1;
        // Kind 2 (is-window) stops here with ok set, so only kind 1 delivers a message.
        if (rq.kind != 1) return;
        if (rq.msg == WM_COPYDATA) {
            // Rebuilds the block around this process's copy of the bytes. The copy outlives the
            // SendMessage call.
            COPYDATASTRUCT cds{ULONG_PTR(rq.dataId), DWORD(data.size()), data.empty() ? nullptr : data.data()};
            an.result = SendMessage(h, WM_COPYDATA, WPARAM(rq.wparam), reinterpret_cast<LPARAM>(&cds));
        } else if (Crosses(rq.msg)) {
            an.result = SendMessage(h, rq.msg, WPARAM(rq.wparam), LPARAM(rq.lparam));
        } else {
            // The window exists but the message is outside the list, so the sender gets
            // ERROR_ACCESS_DENIED.
            an.ok = 0;
            an.error = ERROR_ACCESS_DENIED;
        }
    });
    WriteAll(fd, &an, sizeof an);
}

std::once_flag gListenerOnce;

// Returns quietly, leaving the process unreachable, when no tag was claimed or the bind fails. The
// detached thread owns s for the rest of the process and serves connections one at a time.
void Listen() {
    unsigned tag = ProcessTag();
    if (!tag) return;
    TOwner me{getpid(), ProcessStartTime(long(getpid()))};
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    socklen_t len;
    sockaddr_un a = AddressOf(SocketName(me), len);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(s, 16) != 0) {
        close(s);
        return;
    }
    std::thread([s] {
        for (;;) {
            int c = accept4(s, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                // Interrupted or aborted accepts are retried; any other error ends the thread.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            try {
                Serve(c);
            } catch (...) {
                // A failing handler on the other side must not end the listener.
            }
            close(c);
        }
    }).detach();
}

// Connects to the owner of h's tag; -1 with the platform error set when it is gone.
int Connect(HWND h) {
    TOwner o;
    // A missing or dead owner is reported as an invalid window rather than as a connection
    // failure.
    if (!ReadOwner(TagDir(), TagOfHandle(h), o) || !Alive(o)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t len;
    sockaddr_un a = AddressOf(SocketName(o), len);
    if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        if (s >= 0) close(s);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return s;
}

// Waits for the answer while still delivering what other processes send to us, so two programs
// sending to each other at once do not wait for ever.
bool AwaitAnswer(int s, TAnswer& an) {
    // Polls in 20 ms slices and runs CheckSynchronize between them. Once data is ready, the whole
    // answer is read in one blocking ReadAll.
    for (;;) {
        pollfd p{s, POLLIN, 0};
        int r = poll(&p, 1, 20);
        if (r > 0) return ReadAll(s, &an, sizeof an);
        if (r < 0 && errno != EINTR) return false;
        CheckSynchronize();
    }
}

// Uses one connection per request. Transport failures become ERROR_INVALID_WINDOW_HANDLE, while a
// refusal passes on the owner's error code.
bool Exchange(HWND h, const TRequest& rq, const void* data, TAnswer& an) {
    int s = Connect(h);
    if (s < 0) return false;
    bool ok = WriteAll(s, &rq, sizeof rq) && (!rq.dataLen || WriteAll(s, data, rq.dataLen)) && AwaitAnswer(s, an);
    close(s);
    if (!ok) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!an.ok) {
        SetLastError(an.error);
        return false;
    }
    return true;
}

} // namespace

unsigned ProcessTag() {
    // The function-local static makes the claim happen once, on the first call; a failed claim
    // stays 0.
    static unsigned tag = ClaimTag();
    return tag;
}

bool IsForeignHandle(HWND h) {
    unsigned t = TagOfHandle(h);
    // The tag is bits 24 to 31. For example, 0x05001230 has tag 5 and zero low bits, so it is
    // foreign in every process whose tag is not 5.
    return t != 0 && t != ProcessTag() && (std::uintptr_t(h) >> 32) == 0 && (std::uintptr_t(h) & 3) == 0;
}

void StartCrossProcessListener() { std::call_once(gListenerOnce, Listen); }

bool CrossProcessSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    if (!Crosses(msg)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    TRequest rq{1, std::uint32_t(std::uintptr_t(h)), msg, 0, std::uint64_t(wp), std::int64_t(lp), 0, 0, 0};
    const void* data = nullptr;
    if (msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // The block is checked before connecting: a null pointer, a length over kMaxData, or data
        // missing for a non-zero length gives ERROR_INVALID_PARAMETER.
        if (!cds || cds->cbData > kMaxData || (cds->cbData && !cds->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        rq.dataId = cds->dwData;
        rq.dataLen = cds->cbData;
        // The lparam address only has meaning in this process; the receiver points lparam at its
        // own copy.
        rq.lparam = 0;
        data = cds->lpData;
    }
    TAnswer an{};
    if (!Exchange(h, rq, data, an)) return false;
    result = LRESULT(an.result);
    return true;
}

bool CrossProcessIsWindow(HWND h) {
    TRequest rq{2, std::uint32_t(std::uintptr_t(h)), 0, 0, 0, 0, 0, 0, 0};
    TAnswer an{};
    // Returns false both when the process is gone and when its window is destroyed.
    return Exchange(h, rq, nullptr, an);
}

} // namespace wm
