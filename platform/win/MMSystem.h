#pragma once
// Sounds: PlaySound and friends, played through the backend's audio output.

#include "win/WinTypes.h"

inline constexpr DWORD SND_SYNC = 0x0000;
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_MEMORY = 0x0004;
inline constexpr DWORD SND_LOOP = 0x0008;
inline constexpr DWORD SND_NOSTOP = 0x0010;
inline constexpr DWORD SND_PURGE = 0x0040;
inline constexpr DWORD SND_NOWAIT = 0x00002000;
inline constexpr DWORD SND_ALIAS = 0x00010000;
inline constexpr DWORD SND_FILENAME = 0x00020000;

// Plays a RIFF WAVE sound: from memory (SND_MEMORY: Sound points at the image) or a file.
// A null Sound (or SND_PURGE) stops what is playing. SND_LOOP repeats until stopped and needs
// SND_ASYNC. A sound that cannot be found or read plays the default beep unless
// SND_NODEFAULT is given; the result is FALSE either way.
BOOL PlaySound(LPCWSTR Sound, HMODULE Module, DWORD Flags);
BOOL sndPlaySound(LPCWSTR Sound, UINT Flags);
// The number of audio output devices.
UINT waveOutGetNumDevs();
