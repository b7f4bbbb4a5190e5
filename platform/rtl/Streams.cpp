/*
 * Implements the stream classes. TStream builds ReadBuffer, WriteBuffer, Size and CopyFrom on the
 * virtual Read, Write and Seek. THandleStream maps those onto a POSIX descriptor, and the memory
 * streams onto a block at FMemory with FSize and FPosition. TFileStream opens the descriptor and
 * imitates share modes with flock. TMemoryStream grows its block through the virtual Realloc,
 * which TBytesStream overrides to keep the bytes in a vector. TStringStream converts between
 * String and those bytes through a TEncoding, and TResourceStream points a read-only memory stream
 * at a registered resource.
 */
#include "rtl/Streams.h"

#include "rtl/FileUtils.h"
#include "rtl/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_CLASS(TStream)
IMPLEMENT_CLASS(THandleStream)
IMPLEMENT_CLASS(TFileStream)
IMPLEMENT_CLASS(TCustomMemoryStream)
IMPLEMENT_CLASS(TMemoryStream)
IMPLEMENT_CLASS(TBytesStream)
IMPLEMENT_CLASS(TStringStream)
IMPLEMENT_CLASS(TResourceStream)

namespace {
[[noreturn]] void SeekError() { throw EStreamError(u"Invalid stream position"); }

// Offset -5 from soEnd with Size 10 gives 5. A result below zero is rejected, and so is a positive
// Offset that leaves pos below base. A position beyond Size is allowed.
Int64 SeekTarget(Int64 Offset, TSeekOrigin Origin, Int64 Current, Int64 Size) {
    Int64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? Current : Size;
    Int64 pos = base + Offset;
    if (pos < 0 || (Offset > 0 && pos < base)) SeekError();
    return pos;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* Buffer, Integer Count) {
    if (Count < 0) throw EReadError(u"Stream read error");
    auto* p = static_cast<Byte*>(Buffer);
    Integer done = 0;
    // A descriptor may deliver less than asked before the end, so keep reading until it stops.
    while (done < Count) {
        Integer n = Read(p + done, Count - done);
        // A zero or negative Read means end of data or failure, and either one throws instead of
        // returning a partial count.
        if (n <= 0) throw EReadError(u"Stream read error");
        done += n;
    }
}

void TStream::WriteBuffer(const void* Buffer, Integer Count) {
    if (Count < 0) throw EWriteError(u"Stream write error");
    auto* p = static_cast<const Byte*>(Buffer);
    Integer done = 0;
    while (done < Count) {
        Integer n = Write(p + done, Count - done);
        if (n <= 0) throw EWriteError(u"Stream write error");
        done += n;
    }
}

Int64 TStream::Size() {
    // Finds the size by seeking to the end and back, which restores the caller's position.
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// THandleStream and TMemoryStream override this.
void TStream::SetSize(Int64) { throw EStreamError(u"Stream size cannot be changed"); }

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
    if (!Source) return 0;
    // A Count of zero or less copies the whole Source from its start. Otherwise copying begins at
    // Source's current position, and a short Source makes ReadBuffer throw.
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    Int64 left = Count;
    // The buffer holds the smaller of Count and 64 KiB, plus one byte, and each pass moves up to
    // that many bytes.
    std::vector<Byte> buf(std::size_t(std::min<Int64>(left, 0x10000)) + 1);
    while (left > 0) {
        Integer n = Integer(std::min<Int64>(left, Int64(buf.size())));
        Source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return Count;
}

namespace {
void CheckBytesRange(const TBytes& Buffer, Integer Offset, Integer Count) {
    // Sums in size_t so that Offset plus Count can't overflow Integer. With a 10-byte Buffer,
    // Offset 8 and Count 3, the sum is 11 and the call throws.
    if (Offset < 0 || Count < 0 || std::size_t(Offset) + std::size_t(Count) > Buffer.size())
        throw ERangeError(u"Range check error");
}
} // namespace

Integer TStream::Read(TBytes& Buffer, Integer Offset, Integer Count) {
    CheckBytesRange(Buffer, Offset, Count);
    // A zero Count never calls Read, so an empty Buffer's data pointer is never offset.
    return Count ? Read(Buffer.data() + Offset, Count) : 0;
}

Integer TStream::Write(const TBytes& Buffer, Integer Offset, Integer Count) {
    CheckBytesRange(Buffer, Offset, Count);
    return Count ? Write(Buffer.data() + Offset, Count) : 0;
}

// ---------------------------------------------------------------------------------------------
// THandleStream, TFileStream

Integer THandleStream::Read(void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(int(FHandle), Buffer, std::size_t(Count));
        // Zero at end of file is returned as it is. EINTR retries, and any other error records the
        // OS code and also returns 0, which ReadBuffer turns into EReadError.
        if (n >= 0) return Integer(n);
        if (errno != EINTR) {
            SetLastError(ErrnoToOSError(errno));
            return 0;
        }
    }
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(int(FHandle), Buffer, std::size_t(Count));
        if (n >= 0) return Integer(n);
        if (errno != EINTR) {
            SetLastError(ErrnoToOSError(errno));
            return 0;
        }
    }
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(int(FHandle), off_t(Offset), whence);
    // Records the OS error before throwing, so callers can read it with GetLastError.
    if (r < 0) {
        SetLastError(ErrnoToOSError(errno));
        SeekError();
    }
    return Int64(r);
}

void THandleStream::SetSize(Int64 NewSize) {
    if (NewSize < 0) SeekError();
    // The position is taken before truncating so it can be pulled back inside a shrunk file.
    Int64 pos = Position();
    if (::ftruncate(int(FHandle), off_t(NewSize)) != 0) {
        SetLastError(ErrnoToOSError(errno));
        throw EStreamError(u"Stream size cannot be changed");
    }
    if (pos > NewSize) Seek(NewSize, soBeginning);
}

TFileStream::TFileStream(const String& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(-1), FFileName(AFileName) {
    // fmCreate counts only when all its bits are set. The low two bits select access and bits 0xF0
    // the share mode. Creating always opens read-write.
    bool create = (Mode & fmCreate) == fmCreate;
    int access = Mode & 3;
    int share = Mode & 0xF0;
    int flags = O_CLOEXEC;
    if (create) flags |= O_RDWR | O_CREAT;
    else flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    UTF8String path = UTF8Encode(AFileName);
    // Records the OS code and throws EFCreateError or EFOpenError with its message. Each path that
    // reaches this after a successful open closes fd first.
    auto fail = [&](Cardinal code) {
        SetLastError(code);
        if (create) throw EFCreateError(u"Cannot create file \"%s\". %s", {AFileName, SysErrorMessage(code)});
        throw EFOpenError(u"Cannot open file \"%s\". %s", {AFileName, SysErrorMessage(code)});
    };
    if (AFileName.empty()) fail(3);
    int fd = ::open(path.c_str(), flags, mode_t(Rights));
    if (fd < 0) fail(ErrnoToOSError(errno));
    struct stat st {};
    // POSIX lets a directory open read-only, so it is rejected after fstat.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(5);
    }
    // Share modes: take the lock that this open's share mode asks for, or, with none, probe
    // that no other stream's lock forbids the access wanted, then let go.
    bool writes = create || access != fmOpenRead;
    // fmOpenRead|fmShareDenyWrite holds a shared lock. Another such reader still opens, but a
    // share-nothing writer's exclusive probe fails.
    int lock = share == fmShareExclusive || share == fmShareDenyRead ? LOCK_EX
               : share == fmShareDenyWrite                            ? LOCK_SH
                                                                      : 0;
    int probe = lock ? lock : writes ? LOCK_EX : LOCK_SH;
    // A reader that denies no one still conflicts only with exclusive holders, and a writer with
    // anyone denying writes; a shared probe cannot tell those apart from a reader, so a
    // share-nothing writer probes exclusively.
    if (::flock(fd, probe | LOCK_NB) != 0) {
        ::close(fd);
        fail(32);
    }
    // With no share mode, the probe's lock is released at once.
    if (!lock) ::flock(fd, LOCK_UN);
    // Truncation comes only after the lock check, so a create refused for sharing leaves the other
    // stream's file intact.
    if (create && ::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        fail(ErrnoToOSError(e));
    }
    FHandle = fd;
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(int(FHandle)); // closing releases the lock
}

// ---------------------------------------------------------------------------------------------
// TCustomMemoryStream, TMemoryStream, TBytesStream

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
    // Copies at most FSize - FPosition bytes. A position at or past the end reads nothing.
    if (Count <= 0 || FPosition >= FSize) return 0;
    Int64 n = std::min<Int64>(Count, FSize - FPosition);
    std::memcpy(Buffer, static_cast<Byte*>(FMemory) + FPosition, std::size_t(n));
    FPosition += n;
    return Integer(n);
}

Integer TCustomMemoryStream::Write(const void*, Integer) {
    throw EStreamError(u"Can't write to a read-only memory stream");
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(Offset, Origin, FPosition, FSize);
    return FPosition;
}

namespace {
// WriteBuffer and ReadBuffer take an Integer count; larger blocks go in pieces.
constexpr Int64 kChunk = 0x40000000;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
    // Writes the whole block from offset 0, whatever FPosition is. A 3 GiB stream goes out as
    // three 1 GiB WriteBuffer calls.
    for (Int64 done = 0; done < FSize; done += kChunk)
        Stream->WriteBuffer(static_cast<Byte*>(FMemory) + done, Integer(std::min(kChunk, FSize - done)));
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
    // fmCreate creates the file or empties an existing one.
    TFileStream f(FileName, fmCreate);
    SaveToStream(&f);
}

TMemoryStream::~TMemoryStream() {
    // Derived classes that keep their bytes elsewhere clear FMemory in their own destructors.
    std::free(FMemory);
}

Pointer TMemoryStream::Realloc(Int64& NewCapacity) {
    // Grow in 8 KiB steps so that many small writes stay cheap.
    if (NewCapacity > 0) NewCapacity = (NewCapacity + 0x1FFF) & ~Int64(0x1FFF);
    if (NewCapacity == FCapacity) return FMemory;
    if (NewCapacity == 0) {
        std::free(FMemory);
        return nullptr;
    }
    void* p = std::realloc(FMemory, std::size_t(NewCapacity));
    // On failure FMemory is untouched, because realloc leaves the old block in place.
    if (!p) throw EOutOfMemory(u"Out of memory while expanding memory stream");
    return p;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    // Capacity never drops below FSize.
    if (NewCapacity < FSize) NewCapacity = FSize;
    FMemory = Realloc(NewCapacity);
    FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
    if (NewSize < 0) SeekError();
    Int64 old = FSize;
    // Reallocates only to grow past capacity or when shrinking below half of it. With capacity
    // 16384, SetSize(9000) keeps the block, while SetSize(4000) goes to 8192.
    if (NewSize > FCapacity || NewSize < FCapacity / 2) {
        Int64 cap = NewSize;
        FMemory = Realloc(cap);
        FCapacity = cap;
    }
    FSize = NewSize;
    // Newly exposed bytes are zeroed, and the position is clamped to the new size.
    if (NewSize > old) std::memset(static_cast<Byte*>(FMemory) + old, 0, std::size_t(NewSize - old));
    if (FPosition > NewSize) FPosition = NewSize;
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    Int64 end = FPosition + Count;
    if (end > FSize) {
        if (end > FCapacity) {
            // With capacity 8192, a write ending at 8200 asks for max(8200, 12288) = 12288, which
            // Realloc rounds up to 16384.
            Int64 cap = GrowTarget(end);
            FMemory = Realloc(cap);
            FCapacity = cap;
        }
        // A position past the end leaves a gap; it reads back as zeros.
        if (FPosition > FSize) std::memset(static_cast<Byte*>(FMemory) + FSize, 0, std::size_t(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(static_cast<Byte*>(FMemory) + FPosition, Buffer, std::size_t(Count));
    FPosition = end;
    return Count;
}

void TMemoryStream::Clear() {
    Int64 cap = 0;
    // Requesting capacity 0 drops the storage through whichever Realloc the object has.
    FMemory = Realloc(cap);
    FCapacity = 0;
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
    // Rewinds the source and reads exactly its Size bytes, then leaves this stream at position 0.
    Stream->SetPosition(0);
    Int64 count = Stream->Size();
    SetSize(count);
    for (Int64 done = 0; done < count; done += kChunk)
        Stream->ReadBuffer(static_cast<Byte*>(FMemory) + done, Integer(std::min(kChunk, count - done)));
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    // Holds a shared lock while loading, so writers that deny nothing can't open the file
    // meanwhile.
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

TBytesStream::TBytesStream(const TBytes& ABytes) : FBytes(ABytes) {
    FCapacity = Int64(FBytes.size());
    // Points the stream at the vector's own storage, or at null when it is empty, with Size and
    // capacity equal to its length.
    SetPointer(FBytes.empty() ? nullptr : FBytes.data(), FCapacity);
}

TBytesStream::~TBytesStream() { FMemory = nullptr; }

// Grow by half again at least, so a stream written in small pieces stays linear.
Int64 TMemoryStream::GrowTarget(Int64 End) const { return std::max(End, FCapacity + FCapacity / 2); }

Pointer TBytesStream::Realloc(Int64& NewCapacity) {
    // The vector's own growth keeps appends amortised, and its length stays equal to Size.
    FBytes.resize(std::size_t(NewCapacity));
    // Leaves NewCapacity as asked, so FCapacity keeps matching the vector's length. The vector's
    // data may move, which is why callers store the returned pointer.
    return FBytes.empty() ? nullptr : FBytes.data();
}

// ---------------------------------------------------------------------------------------------
// TEncoding, TStringStream

namespace {
const TEncoding kAnsi(TEncoding::ekANSI);
const TEncoding kUtf8(TEncoding::ekUTF8);
const TEncoding kUnicode(TEncoding::ekUnicode);
const TEncoding kBigEndian(TEncoding::ekBigEndianUnicode);
} // namespace

const TEncoding* TEncoding::ANSI() { return &kAnsi; }
const TEncoding* TEncoding::UTF8() { return &kUtf8; }
const TEncoding* TEncoding::Unicode() { return &kUnicode; }
const TEncoding* TEncoding::BigEndianUnicode() { return &kBigEndian; }

TBytes TEncoding::GetBytes(const String& S) const {
    TBytes out;
    switch (FKind) {
    case ekANSI: {
        AnsiString a = StringToAnsi(S);
        out.assign(a.begin(), a.end());
        break;
    }
    case ekUTF8: {
        UTF8String u = UTF8Encode(S);
        out.assign(u.begin(), u.end());
        break;
    }
    case ekUnicode:
    case ekBigEndianUnicode:
        out.reserve(S.size() * 2);
        for (Char c : S) {
            Byte lo = Byte(c & 0xFF), hi = Byte(c >> 8);
            // Unicode emits each code unit low byte first and BigEndianUnicode high byte first, so
            // 'A' becomes 41 00 or 00 41. No preamble is added.
            if (FKind == ekUnicode) out.insert(out.end(), {lo, hi});
            else out.insert(out.end(), {hi, lo});
        }
        break;
    }
    return out;
}

String TEncoding::GetString(const Byte* Data, std::size_t Len) const {
    switch (FKind) {
    case ekANSI: return AnsiToString(AnsiString(reinterpret_cast<const char*>(Data), Len));
    case ekUTF8: return UTF8ToString(reinterpret_cast<const char*>(Data), Len);
    case ekUnicode:
    case ekBigEndianUnicode: {
        String s;
        s.reserve(Len / 2);
        // Reads whole byte pairs only. A five-byte UTF-16 input gives two characters plus U+FFFD.
        for (std::size_t i = 0; i + 1 < Len; i += 2)
            s.push_back(FKind == ekUnicode ? Char(Data[i] | (Data[i + 1] << 8)) : Char((Data[i] << 8) | Data[i + 1]));
        if (Len % 2) s.push_back(u'\xFFFD'); // a dangling half character
        return s;
    }
    }
    return String();
}

TBytes TEncoding::GetPreamble() const {
    switch (FKind) {
    case ekUTF8: return {0xEF, 0xBB, 0xBF};
    case ekUnicode: return {0xFF, 0xFE};
    case ekBigEndianUnicode: return {0xFE, 0xFF};
    default: return {};
    }
}

// Checks for a UTF-8, UTF-16 LE or UTF-16 BE preamble and returns its length after setting
// Encoding. Without one, a caller-supplied Encoding is kept, or Default() is used when it is null,
// and the result is 0.
Integer TEncoding::GetBufferEncoding(const Byte* Data, std::size_t Len, const TEncoding*& Encoding) {
    if (Len >= 3 && Data[0] == 0xEF && Data[1] == 0xBB && Data[2] == 0xBF) {
        Encoding = UTF8();
        return 3;
    }
    if (Len >= 2 && Data[0] == 0xFF && Data[1] == 0xFE) {
        Encoding = Unicode();
        return 2;
    }
    if (Len >= 2 && Data[0] == 0xFE && Data[1] == 0xFF) {
        Encoding = BigEndianUnicode();
        return 2;
    }
    if (!Encoding) Encoding = Default();
    return 0;
}

// A null encoding means UTF-8, and the text is stored without a preamble.
TStringStream::TStringStream(const String& AString, const TEncoding* AEncoding)
    : TBytesStream((AEncoding ? AEncoding : TEncoding::UTF8())->GetBytes(AString)),
      FEncoding(AEncoding ? AEncoding : TEncoding::UTF8()) {}

TStringStream::TStringStream(const TBytes& ABytes) : TBytesStream(ABytes), FEncoding(TEncoding::UTF8()) {}

// Decodes the whole content, whatever the current position.
String TStringStream::DataString() { return FEncoding->GetString(static_cast<const Byte*>(FMemory), std::size_t(FSize)); }

String TStringStream::ReadString(Integer Count) {
    // Count is in bytes, clamped to what remains after FPosition. With 5 bytes left,
    // ReadString(10) decodes 5, and a negative Count decodes none.
    Int64 n = std::max<Int64>(0, std::min<Int64>(Count, FSize - FPosition));
    String s = FEncoding->GetString(static_cast<const Byte*>(FMemory) + FPosition, std::size_t(n));
    FPosition += n;
    return s;
}

void TStringStream::WriteString(const String& AString) {
    TBytes b = FEncoding->GetBytes(AString);
    // Writes at the current position through WriteBuffer, overwriting or extending the bytes.
    if (!b.empty()) WriteBuffer(b.data(), Integer(b.size()));
}

// ---------------------------------------------------------------------------------------------
// TResourceStream

TResourceStream::TResourceStream(HINSTANCE Instance, const Char* ResName, const Char* ResType) {
    // The stream reads the registered data in place, without a copy. A missing resource throws
    // EResNotFound naming it, with "#<id>" for numeric ids.
    HRSRC res = FindResource(Instance, ResName, ResType);
    if (!res) throw EResNotFound(u"Resource %s not found", {ResourceNameToString(ResName)});
    HGLOBAL data = LoadResource(Instance, res);
    SetPointer(LockResource(data), SizeofResource(Instance, res));
}

Integer TResourceStream::Write(const void*, Integer) {
    // Resource data is read-only, so writes always throw.
    throw EStreamError(u"Can't write to a read-only resource stream");
}
