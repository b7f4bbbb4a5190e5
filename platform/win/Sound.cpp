// PlaySound and friends: the sound's bytes are found here (memory or file) and handed to the
// backend's audio output, which plays one sound at a time.

#include "win/MMSystem.h"
#include "win/Backend.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {
std::uint32_t ReadLE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The size of a RIFF WAVE image from its header, and how long its samples play; 0 when the
// bytes are not such an image. Size is the image's claim, so a caller's buffer is not read
// past what the header declares.
std::size_t WaveImageSize(const unsigned char* p, std::size_t avail, double* seconds) {
    if (!p || avail < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
    std::size_t size = std::size_t(ReadLE32(p + 4)) + 8;
    if (size < 12 || size > avail) return 0;
    std::uint32_t byteRate = 0, dataSize = 0;
    for (std::size_t at = 12; at + 8 <= size;) {
        std::uint32_t len = ReadLE32(p + at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0 && len >= 16 && at + 8 + 16 <= size) byteRate = ReadLE32(p + at + 16);
        if (std::memcmp(p + at, "data", 4) == 0) dataSize = len;
        at += 8 + std::size_t(len) + (len & 1);
    }
    if (!byteRate) return 0;
    if (seconds) *seconds = double(dataSize) / byteRate;
    return size;
}

bool ReadFileBytes(const String& name, std::vector<unsigned char>& out) {
    std::ifstream f(UTF8Encode(name), std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

std::size_t StringLength(LPCWSTR s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

BOOL Stop() {
    const TWinBackend* b = GetWinBackend();
    if (b && b->PlaySoundData) b->PlaySoundData(nullptr, 0, false);
    return TRUE;
}

BOOL Fail(DWORD flags) {
    if (!(flags & SND_NODEFAULT)) {
        const TWinBackend* b = GetWinBackend();
        if (b && b->Beep) b->Beep(0);
    }
    return FALSE;
}
} // namespace

UINT waveOutGetNumDevs() {
    const TWinBackend* b = GetWinBackend();
    return b && b->AudioDeviceCount ? b->AudioDeviceCount() : 0;
}

BOOL PlaySound(LPCWSTR sound, HMODULE, DWORD flags) {
    if (!sound || (flags & SND_PURGE)) return Stop();
    // A looped sound played synchronously would never return.
    if ((flags & SND_LOOP) && !(flags & SND_ASYNC)) return FALSE;
    std::vector<unsigned char> file;
    const unsigned char* data;
    std::size_t avail;
    if (flags & SND_MEMORY) {
        data = reinterpret_cast<const unsigned char*>(sound);
        // The image declares its own size; its header must be readable first.
        avail = 12;
        if (std::memcmp(data, "RIFF", 4) == 0) avail = std::size_t(ReadLE32(data + 4)) + 8;
    } else {
        // Named system sounds (aliases) are not installed here: only files play.
        if ((flags & SND_ALIAS) || !ReadFileBytes(String(sound, StringLength(sound)), file)) return Fail(flags);
        data = file.data();
        avail = file.size();
    }
    double seconds = 0;
    std::size_t size = WaveImageSize(data, avail, &seconds);
    if (!size) return Fail(flags);
    const TWinBackend* b = GetWinBackend();
    if (!b || !b->PlaySoundData || !b->PlaySoundData(data, size, (flags & SND_LOOP) != 0)) return Fail(flags);
    if (!(flags & SND_ASYNC) && waveOutGetNumDevs() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(seconds * 1e6)));
    return TRUE;
}

BOOL sndPlaySound(LPCWSTR sound, UINT flags) { return PlaySound(sound, nullptr, flags & 0xFFFF); }
