// PlaySound's handling of its sources and flags, seen through what reaches the headless
// backend's audio output.

#include "backend/Headless.h"
#include "win/MMSystem.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// A RIFF WAVE image of n 8-bit mono samples at 8000 Hz.
std::vector<unsigned char> Wave(std::uint32_t n) {
    std::vector<unsigned char> v(44 + n, 0x80);
    auto put32 = [&](std::size_t at, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
    };
    std::memcpy(&v[0], "RIFF", 4);
    put32(4, std::uint32_t(v.size() - 8));
    std::memcpy(&v[8], "WAVEfmt ", 8);
    put32(16, 16);
    v[20] = 1, v[21] = 0, v[22] = 1, v[23] = 0; // PCM, mono
    put32(24, 8000);
    put32(28, 8000);
    v[32] = 1, v[33] = 0, v[34] = 8, v[35] = 0;
    std::memcpy(&v[36], "data", 4);
    put32(40, n);
    return v;
}

LPCWSTR Mem(const std::vector<unsigned char>& v) { return reinterpret_cast<LPCWSTR>(v.data()); }
} // namespace

TEST(PlaySound, MemoryImagesPlayAsDeclaredAndLoopOnlyAsynchronously) {
    THeadlessBackend b;
    auto wav = Wave(100);
    auto padded = wav;
    padded.resize(wav.size() + 50, 0xEE); // bytes after the image are not part of it
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_TRUE(PlaySound(Mem(padded), nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_TRUE(PlaySound(Mem(wav), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    // Synchronous play returns at once where there is no output device to wait for.
    EXPECT_TRUE(PlaySound(Mem(wav), nullptr, SND_MEMORY | SND_SYNC));
    // A synchronous loop would never return: refused, nothing played.
    EXPECT_FALSE(PlaySound(Mem(wav), nullptr, SND_MEMORY | SND_LOOP | SND_NODEFAULT));
    ASSERT_EQ(b.Sounds().size(), 3u);
    EXPECT_EQ(b.Sounds()[0].Data, wav);
    EXPECT_FALSE(b.Sounds()[0].Loop);
    EXPECT_TRUE(b.Sounds()[1].Loop);
    EXPECT_FALSE(b.Sounds()[2].Loop);
    EXPECT_TRUE(b.Beeps().empty());

    // A null sound and SND_PURGE both stop.
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_TRUE(PlaySound(Mem(wav), nullptr, SND_PURGE));
    ASSERT_EQ(b.Sounds().size(), 5u);
    EXPECT_TRUE(b.Sounds()[3].Data.empty());
    EXPECT_TRUE(b.Sounds()[4].Data.empty());
}

TEST(PlaySound, FilesAndBadSourcesFallBackToTheDefaultBeepUnlessTold) {
    THeadlessBackend b;
    auto dir = std::filesystem::temp_directory_path() / ("qoz-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::vector<unsigned char>& bytes) {
        auto p = dir / name;
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return Str(p.string());
    };
    auto wav = Wave(64);
    String good = write("good.wav", wav);
    auto cut = wav;
    cut.resize(wav.size() - 10); // the header claims more than the file holds
    String truncated = write("cut.wav", cut);
    String text = write("text.wav", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0, 0});
    String missing = Str((dir / "missing.wav").string());

    EXPECT_TRUE(PlaySound(good.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    ASSERT_EQ(b.Sounds().size(), 1u);
    EXPECT_EQ(b.Sounds()[0].Data, wav);
    EXPECT_TRUE(sndPlaySound(good.c_str(), SND_ASYNC));
    EXPECT_EQ(b.Sounds().size(), 2u);

    struct TCase {
        const String* Name;
        DWORD Flags;
        bool Beeps;
    } cases[] = {
        {&truncated, SND_FILENAME | SND_ASYNC, true},
        {&text, SND_FILENAME | SND_ASYNC, true},
        {&missing, SND_FILENAME | SND_ASYNC, true},
        {&missing, SND_FILENAME | SND_ASYNC | SND_NODEFAULT, false},
        {&text, SND_ASYNC | SND_NODEFAULT, false},
    };
    for (auto& c : cases) {
        std::size_t beeps = b.Beeps().size();
        EXPECT_FALSE(PlaySound(c.Name->c_str(), nullptr, c.Flags)) << UTF8Encode(*c.Name);
        EXPECT_EQ(b.Beeps().size(), beeps + (c.Beeps ? 1 : 0)) << UTF8Encode(*c.Name);
    }
    EXPECT_EQ(b.Sounds().size(), 2u);
    std::filesystem::remove_all(dir);
}
