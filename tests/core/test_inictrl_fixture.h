/*
 * Shared helpers and a gtest fixture for the settings-store tests. SetUp makes a fresh mkdtemp
 * folder and points the Windows directory root into it. Reset wipes the data and windows
 * subfolders and switches the registry store to a new numbered file, so a test that loops over
 * targets calls it before each pass to carry no state across. Configure names the INI, XML and
 * registry locations and picks the target last. The free helpers turn string lists into vectors
 * for gtest comparison and read files or registry values back as text.
 */
#pragma once
// A temporary folder for the settings store's tests: the Windows folder and the registry store
// point into it, and each target is configured to keep its data there.

#include "core/QOZIniCtrl.h"

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "win/WinBase.h"
#include "win/WinReg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace qoz_inictrl_test {

namespace fs = std::filesystem;

// The four targets each per-target test loops over; TargetName labels them in SCOPED_TRACE and
// gives "auto" for any other value.
inline constexpr TQOZIniTarget AllTargets[] = {itIniFile, itRegistry, itMemIniFile, itXml};

inline const char* TargetName(TQOZIniTarget T) {
    switch (T) {
    case itIniFile: return "ini file";
    case itRegistry: return "registry";
    case itMemIniFile: return "memory ini";
    case itXml: return "xml";
    default: return "auto";
    }
}

// Copies the lines in order into a vector, so gtest compares whole lists and prints both sides on
// failure; Sorted is for checks where the store, not the test, decides the order.
inline std::vector<String> Lines(const TStrings& S) {
    std::vector<String> out;
    for (Integer i = 0; i < S.Count(); ++i) out.push_back(S[i]);
    return out;
}

inline std::vector<String> Sorted(const TStrings& S) {
    std::vector<String> out = Lines(S);
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the whole file as raw bytes with no newline translation; a file that cannot be opened
// gives an empty string.
inline std::string ReadBytes(const String& File) {
    std::ifstream in(UTF8Encode(File), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const String& File, const std::string& Bytes) {
    std::ofstream out(UTF8Encode(File), std::ios::binary | std::ios::trunc);
    out << Bytes;
}

// A value of the registry store as text (strings as they are, DWORDs in decimal), or "<none>".
inline String RegValue(HKEY Root, const String& Path, const String& Name) {
    HKEY key;
    if (RegOpenKeyEx(Root, Path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<none>";
    DWORD type = 0, size = 0;
    String result = u"<none>";
    if (RegQueryValueEx(key, Name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // The first query only reports the size; two extra zeroed bytes keep a REG_SZ string
        // terminated even if its stored data lacks the final zero.
        std::vector<BYTE> data(size + 2);
        RegQueryValueEx(key, Name.c_str(), nullptr, &type, data.data(), &size);
        if (type == REG_SZ) result = String(reinterpret_cast<const Char*>(data.data()));
        else if (type == REG_DWORD) result = IntToStr(*reinterpret_cast<const Integer*>(data.data()));
        else result = u"<binary>";
    }
    RegCloseKey(key);
    return result;
}

inline bool RegKeyExists(HKEY Root, const String& Path) {
    HKEY key;
    if (RegOpenKeyEx(Root, Path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class IniCtrlTest : public ::testing::Test {
protected:
    fs::path dir;
    int generation = 0;

    void SetUp() override {
        char tmpl[] = "/tmp/qoz-inictrl-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryRoot(Str((dir / "windows").string()));
        Reset();
    }
    void TearDown() override {
        // The store is moved off the current generation's file before the folder and everything in
        // it is removed.
        SetRegistryStoreFile(Str((dir / "unused.txt").string()));
        fs::remove_all(dir);
    }
    // Empties the folder and starts an empty registry store.
    void Reset() {
        // Each reset names a new file (registry1.txt, registry2.txt, ...), so nothing written in
        // an earlier pass is found in the store.
        ++generation;
        for (const char* sub : {"data", "windows"}) {
            fs::remove_all(dir / sub);
            fs::create_directories(dir / sub);
        }
        SetRegistryStoreFile(Str((dir / ("registry" + std::to_string(generation) + ".txt")).string()));
    }
    String Dir() const { return Str((dir / "data").string()); }
    String Win() const { return Str((dir / "windows").string()); }

    // Naming first, then the target, as a loading form does.
    void Configure(TQOZIniCtrl& Ini, TQOZIniTarget Target) {
        Ini.SetIniPrefix(ppFixed);
        // Plain INI and memory INI get different file names, so the two file-based targets never
        // see each other's data.
        Ini.SetIniFile(Dir() + (Target == itMemIniFile ? u"/mem.ini" : u"/file.ini"));
        Ini.SetXmlFile(Dir() + u"/store.xml");
        Ini.SetRegPath(u"Software\\QOZTest");
        Ini.SetTarget(Target);
    }
};

} // namespace qoz_inictrl_test
