#pragma once
// Files, directories and paths. Paths are Strings with '/' as the delimiter; they become UTF-8
// only at the system call. Failures set GetLastError to the platform's error code.

#include "rtl/System.h"

constexpr Char PathDelim = u'/';
constexpr const Char* DriveDelim = u""; // no drives here
constexpr Char PathSep = u':';

// The platform's error code (GetLastError) for a POSIX errno value.
Cardinal ErrnoToOSError(int Errno);

// File attributes. Hidden means a name that starts with '.'; read-only means not writable by us.
constexpr Integer faReadOnly = 0x0001;
constexpr Integer faHidden = 0x0002;
constexpr Integer faSysFile = 0x0004;
constexpr Integer faVolumeID = 0x0008;
constexpr Integer faDirectory = 0x0010;
constexpr Integer faArchive = 0x0020;
constexpr Integer faNormal = 0x0080;
constexpr Integer faSymLink = 0x0400;
constexpr Integer faAnyFile = 0x01FF;

bool FileExists(const String& FileName, bool FollowLink = true); // a file, not a folder
bool DirectoryExists(const String& Directory, bool FollowLink = true);
bool CreateDir(const String& Dir);
// Creates Dir with every missing parent; true when it exists afterwards. An empty name raises
// EInOutError "Unable to create directory".
bool ForceDirectories(const String& Dir);
bool RemoveDir(const String& Dir);
bool DeleteFile(const String& FileName);
bool RenameFile(const String& OldName, const String& NewName);
Integer FileGetAttr(const String& FileName); // -1 when missing

// Path pieces. ExtractFilePath keeps the trailing delimiter, ExtractFileDir drops it (but keeps
// the root); ExtractFileExt includes the dot; ExtractFileDrive is empty (no drives here).
String ExtractFilePath(const String& FileName);
String ExtractFileDir(const String& FileName);
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);
String ExtractFileDrive(const String& FileName);
String ChangeFileExt(const String& FileName, const String& Extension);
String ChangeFilePath(const String& FileName, const String& Path);
// DestName relative to the folder of BaseName (BaseName is a file name or ends with '/').
String ExtractRelativePath(const String& BaseName, const String& DestName);
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
bool IsPathDelimiter(const String& S, Integer Index); // 1-based
// An absolute path with "." and ".." folded; symbolic links are not resolved.
String ExpandFileName(const String& FileName);
String GetCurrentDir();
bool SetCurrentDir(const String& Dir);

// Directory searches: the pattern's folder part names the folder, its last part may hold
// * and ? (matched case-sensitively; "*.*" matches every name). Attr selects which entries
// beyond plain files are reported (faDirectory, faHidden, faSysFile). Results: 0, or the error
// code (18 no more files, 2 or 3 not found).
struct TSearchRec {
    Integer Time = 0;         // last write, as a file date (seconds since 1970, local clock rules)
    Int64 Size = 0;
    Integer Attr = 0;
    String Name;
    Integer ExcludeAttr = 0;
    TDateTime TimeStamp = 0;  // last write as a TDateTime (local time)
    std::shared_ptr<void> FindHandle;
};
Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

// File dates: the POSIX file date (seconds since 1970 UTC) and local TDateTime.
TDateTime FileDateToDateTime(Integer FileDate);
Integer DateTimeToFileDate(TDateTime DateTime);
bool FileAge(const String& FileName, TDateTime& FileDateTime); // false when missing
Integer FileAge(const String& FileName);                       // -1 when missing
Integer FileGetDate(NativeInt Handle);                        // -1 on failure
Integer FileSetDate(const String& FileName, Integer Age);     // 0 or an error code

// The program's command line: ParamStr(0) is the executable's full path.
Integer ParamCount();
String ParamStr(Integer Index); // "" when out of range
String GetEnvironmentVariable(const String& Name);

// Replaces a file's content in one step: the bytes go to a temporary file beside it, which is then
// renamed over it, so readers see the old or the new content and a crash loses neither. A
// symbolic link is written through to its target; an existing file keeps its permissions, a new
// one gets NewMode. With Sync the data reaches the disk before the rename. Returns 0 or the errno
// of the failure (the temporary file is removed).
int WriteFileAtomically(const std::string& Utf8Path, const void* Data, std::size_t Size, bool Sync = false,
                        unsigned NewMode = 0666);
