// Drive letters over the mount table: "/" is C:, further disk mounts take D:, E:, ... in mount
// order. Pseudo file systems (proc, sysfs, cgroups, ...) are not drives.

#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <vector>

namespace {

// The file-system type stays empty for C: when / does not appear in the mount table.
struct Drive {
    Char letter;
    std::string folder; // mount point
    std::string fsType;
    UINT type;
};

// Matches exact names only. Every name not listed is DRIVE_UNKNOWN, which Drives drops.
UINT TypeOfFs(const std::string& fs) {
    static const char* const kFixed[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs", "zfs",
                                         "ntfs", "ntfs3", "exfat", "vfat", "fuseblk", "overlay"};
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p"};
    if (fs == "iso9660" || fs == "udf") return DRIVE_CDROM;
    for (auto r : kRemote)
        if (fs == r) return DRIVE_REMOTE;
    for (auto f : kFixed)
        if (fs == f) return DRIVE_FIXED;
    if (fs == "tmpfs" || fs == "ramfs") return DRIVE_RAMDISK;
    return DRIVE_UNKNOWN;
}

// Unescapes the octal escapes (\040 for a space) of the mount table.
std::string Unescape(const std::string& s) {
    std::string r;
    // A backslash followed by three digits becomes one byte, d1*64 + d2*8 + d3; for example \040
    // gives 4*8 = 32, a space.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1])) {
            r.push_back(char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            r.push_back(s[i]);
        }
    }
    return r;
}

// Rebuilt from /proc/self/mounts on every call. C: for / is always entry 0, even when the table
// cannot be read.
std::vector<Drive> Drives() {
    std::vector<Drive> drives;
    drives.push_back({u'C', "/", "", DRIVE_FIXED});
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    Char next = u'D';
    while (std::getline(mounts, line)) {
        std::istringstream in(line);
        std::string device, folder, fs;
        if (!(in >> device >> folder >> fs)) continue;
        folder = Unescape(folder);
        if (folder == "/") {
            drives[0].fsType = fs;
            continue;
        }
        UINT type = TypeOfFs(fs);
        // Only real storage becomes a drive; tmpfs mounts under /dev, /run and /sys are system
        // plumbing, and bind mounts of single files are not folders.
        if (type == DRIVE_UNKNOWN || type == DRIVE_RAMDISK) continue;
        if (folder.rfind("/proc", 0) == 0 || folder.rfind("/sys", 0) == 0 || folder.rfind("/dev", 0) == 0 ||
            folder.rfind("/run", 0) == 0 || folder == "/boot" || folder.rfind("/boot/", 0) == 0 ||
            folder.rfind("/snap/", 0) == 0)
            continue;
        // vfat and exfat mounts under the usual media folders count as removable; other types
        // there keep their type.
        if (folder.rfind("/media/", 0) == 0 || folder.rfind("/mnt/", 0) == 0 || folder.rfind("/run/media/", 0) == 0)
            if (type == DRIVE_FIXED && (fs == "vfat" || fs == "exfat")) type = DRIVE_REMOVABLE;
        // A folder mounted more than once keeps only its first letter.
        if (std::any_of(drives.begin(), drives.end(), [&](const Drive& d) { return d.folder == folder; })) continue;
        // Only D to Z are handed out, 23 letters at most; mounts after that get none.
        if (next > u'Z') break;
        drives.push_back({next++, folder, fs, type});
    }
    return drives;
}

// The drive named by a root path: "C:\", "C:", "c:/" by letter; an absolute path by the
// longest mount folder it lies under. Null when nothing matches.
bool FindDrive(LPCWSTR root, Drive& out) {
    auto drives = Drives();
    // A null or empty root resolves through the current folder, which is then looked up as an
    // absolute path.
    if (!root || !*root) { // the current folder's drive
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        String s = UTF8Decode(cwd);
        return FindDrive(s.c_str(), out);
    }
    String r = root;
    // Lowercase letters are folded by subtracting 32 ('c' becomes 'C'). Anything after the colon
    // is ignored.
    if (r.size() >= 2 && r[1] == u':') {
        Char letter = r[0] >= u'a' && r[0] <= u'z' ? Char(r[0] - 32) : r[0];
        for (auto& d : drives)
            if (d.letter == letter) {
                out = d;
                return true;
            }
        return false;
    }
    if (r[0] != u'/') return false;
    std::string path = UTF8Encode(r);
    std::size_t best = 0;
    bool found = false;
    for (auto& d : drives) {
        const std::string& f = d.folder;
        // A prefix match must end at a '/', so /mnt/data does not match /mnt/database. The longest
        // folder wins: /mnt/usb/x picks /mnt/usb over /.
        bool under = f == "/" || path == f || (path.rfind(f, 0) == 0 && path.size() > f.size() && path[f.size()] == '/');
        if (under && f.size() >= best) {
            best = f.size();
            out = d;
            found = true;
        }
    }
    return found;
}

} // namespace

String DriveRootFolder(Char Letter) {
    if (Letter >= u'a' && Letter <= u'z') Letter = Char(Letter - 32);
    for (auto& d : Drives())
        if (d.letter == Letter) return UTF8Decode(d.folder);
    return u"";
}

UINT GetDriveType(LPCWSTR RootPathName) {
    Drive d;
    if (!FindDrive(RootPathName, d)) return DRIVE_NO_ROOT_DIR;
    return d.type;
}

DWORD GetLogicalDrives() {
    DWORD mask = 0;
    // Bit n stands for 'A'+n, so C: sets bit 2 and D: sets bit 3.
    for (auto& d : Drives()) mask |= DWORD(1) << (d.letter - u'A');
    return mask;
}

DWORD GetLogicalDriveStrings(DWORD BufferLength, LPWSTR Buffer) {
    String all;
    for (auto& d : Drives()) {
        all.push_back(d.letter);
        all += u":\\";
        all.push_back(0);
    }
    // Each entry is "X:\" plus a NUL, and one more NUL ends the list. Two drives make 8 characters
    // and need 9; that need is returned when the buffer is null or short. Otherwise the count
    // returned excludes the final NUL.
    if (!Buffer || BufferLength < all.size() + 1) return DWORD(all.size() + 1);
    std::copy(all.begin(), all.end(), Buffer);
    Buffer[all.size()] = 0;
    return DWORD(all.size());
}

namespace {
bool StatDrive(LPCWSTR root, Drive& d, struct statvfs& st) {
    if (!FindDrive(root, d)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string folder = d.folder;
    // A directory path names itself (the platform answers for the folder's volume and quota).
    if (root && *root && root[0] == u'/') folder = UTF8Encode(root);
    if (statvfs(folder.c_str(), &st) != 0) {
        // Every statvfs failure other than ENOENT is reported as access denied.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}
} // namespace

BOOL GetDiskFreeSpaceEx(LPCWSTR DirectoryName, UInt64* FreeBytesAvailableToCaller, UInt64* TotalNumberOfBytes,
                        UInt64* TotalNumberOfFreeBytes) {
    Drive d;
    struct statvfs st;
    if (!StatDrive(DirectoryName, d, st)) return FALSE;
    // The block counts are in units of f_frsize, and f_bsize is used only when f_frsize is 0.
    // f_bavail leaves out blocks reserved for privileged users, while f_bfree includes them.
    UInt64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    if (FreeBytesAvailableToCaller) *FreeBytesAvailableToCaller = UInt64(st.f_bavail) * unit;
    if (TotalNumberOfBytes) *TotalNumberOfBytes = UInt64(st.f_blocks) * unit;
    if (TotalNumberOfFreeBytes) *TotalNumberOfFreeBytes = UInt64(st.f_bfree) * unit;
    return TRUE;
}

BOOL GetDiskFreeSpace(LPCWSTR RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                      DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters) {
    Drive d;
    struct statvfs st;
    if (!StatDrive(RootPathName, d, st)) return FALSE;
    UInt64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    // Sectors of 512 bytes; one cluster is one file-system block. Counts are clamped to 32 bits,
    // as the platform does for large disks.
    DWORD sectors = DWORD(std::max<UInt64>(1, unit / 512));
    auto clamp = [](UInt64 v) { return DWORD(std::min<UInt64>(v, 0xFFFFFFFFu)); };
    if (SectorsPerCluster) *SectorsPerCluster = sectors;
    if (BytesPerSector) *BytesPerSector = 512;
    if (NumberOfFreeClusters) *NumberOfFreeClusters = clamp(st.f_bavail);
    if (TotalNumberOfClusters) *TotalNumberOfClusters = clamp(st.f_blocks);
    return TRUE;
}

BOOL GetVolumeInformation(LPCWSTR RootPathName, LPWSTR VolumeNameBuffer, DWORD VolumeNameSize,
                          DWORD* VolumeSerialNumber, DWORD* MaximumComponentLength, DWORD* FileSystemFlags,
                          LPWSTR FileSystemNameBuffer, DWORD FileSystemNameSize) {
    Drive d;
    struct statvfs st;
    if (!StatDrive(RootPathName, d, st)) return FALSE;
    // Writes the text with a terminating NUL and skips a null buffer. size must leave room for the
    // NUL.
    auto put = [](const String& s, LPWSTR buf, DWORD size) {
        if (!buf) return true;
        if (size < s.size() + 1) return false;
        std::copy(s.begin(), s.end(), buf);
        buf[s.size()] = 0;
        return true;
    };
    // The volume label is the mount folder's last name ("" for the root).
    std::string label = d.folder == "/" ? "" : d.folder.substr(d.folder.rfind('/') + 1);
    std::string fs = d.fsType;
    // For example, ext4 is reported as EXT4.
    for (auto& c : fs) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!put(UTF8Decode(label), VolumeNameBuffer, VolumeNameSize) ||
        !put(UTF8Decode(fs), FileSystemNameBuffer, FileSystemNameSize)) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    // Folds the high 32 bits of f_fsid into the low 32 by XOR.
    if (VolumeSerialNumber) *VolumeSerialNumber = DWORD(st.f_fsid ^ (st.f_fsid >> 32));
    if (MaximumComponentLength) *MaximumComponentLength = DWORD(st.f_namemax);
    if (FileSystemFlags) *FileSystemFlags = 0x00000003; // case-sensitive search, case-preserved names
    return TRUE;
}
