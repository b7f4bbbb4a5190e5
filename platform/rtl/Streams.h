#pragma once
// Streams of bytes: the abstract TStream, handle and file streams over POSIX descriptors,
// memory, byte-array and string streams, and read-only streams over embedded resources.

#include "rtl/Exceptions.h"

#include <type_traits>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File open modes: the access in the low two bits, the share mode in the next four; fmCreate
// creates (or truncates) and opens for reading and writing.
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;
constexpr Word fmCreate = 0xFF00;

using THandle = NativeInt; // a POSIX file descriptor; -1 when none

class TStream : public TObject {
    DECLARE_CLASS(TStream, TObject)
public:
    // Read and Write move at most Count bytes and return how many moved; a short count is not
    // an error. ReadBuffer and WriteBuffer move exactly Count bytes or raise.
    virtual Integer Read(void* Buffer, Integer Count) = 0;
    virtual Integer Write(const void* Buffer, Integer Count) = 0;
    // Returns the new position. A resulting position below zero raises EStreamError and leaves
    // the position where it was.
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

    void ReadBuffer(void* Buffer, Integer Count);        // EReadError "Stream read error"
    void WriteBuffer(const void* Buffer, Integer Count); // EWriteError "Stream write error"

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
    virtual Int64 Size();
    virtual void SetSize(Int64 NewSize);

    // Copies Count bytes from Source's current position; Count 0 copies the whole of Source
    // from its beginning. Raises EReadError when Source holds fewer bytes.
    Int64 CopyFrom(TStream* Source, Int64 Count);

    // Scalars in their in-memory (little-endian) form. ReadData returns the bytes read;
    // ReadValue raises EReadError when the stream ends first.
    template <class T>
        requires std::is_trivially_copyable_v<T>
    Integer ReadData(T& Buffer) {
        return Read(&Buffer, Integer(sizeof(T)));
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    Integer WriteData(const T& Buffer) {
        return Write(&Buffer, Integer(sizeof(T)));
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    T ReadValue() {
        T v{};
        ReadBuffer(&v, Integer(sizeof(T)));
        return v;
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void WriteValue(const T& v) {
        WriteBuffer(&v, Integer(sizeof(T)));
    }
    // Byte arrays: Count bytes from Offset within Buffer (bounds-checked: ERangeError).
    Integer Read(TBytes& Buffer, Integer Offset, Integer Count);
    Integer Write(const TBytes& Buffer, Integer Offset, Integer Count);
    void WriteBuffer(const TBytes& Buffer) { WriteBuffer(Buffer.data(), Integer(Buffer.size())); }
};

// A stream over an open POSIX file descriptor; it does not close the descriptor.
class THandleStream : public TStream {
    DECLARE_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}
    THandle Handle() const { return FHandle; }

    using TStream::Read;
    using TStream::Write;
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    void SetSize(Int64 NewSize) override;

protected:
    THandle FHandle;
};

// A file opened by name. Share modes are advisory locks (flock) that other TFileStreams honour:
// fmShareExclusive holds an exclusive lock, fmShareDenyWrite a shared one, and opening fails with
// EFOpenError when another stream's lock forbids the access asked for.
class TFileStream : public THandleStream {
    DECLARE_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const String& AFileName, Word Mode, Cardinal Rights = 0666);
    ~TFileStream() override;
    const String& FileName() const { return FFileName; }

private:
    String FFileName;
};

// A stream over a block of memory that it does not own (read and seek only).
class TCustomMemoryStream : public TStream {
    DECLARE_CLASS(TCustomMemoryStream, TStream)
public:
    using TStream::Read;
    using TStream::Write;
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override { return FSize; }
    void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);
    Pointer Memory() const { return FMemory; }

protected:
    void SetPointer(Pointer Ptr, Int64 ASize) {
        FMemory = Ptr;
        FSize = ASize;
    }
    Pointer FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growable stream in memory.
class TMemoryStream : public TCustomMemoryStream {
    DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    using TCustomMemoryStream::Write;
    Integer Write(const void* Buffer, Integer Count) override;
    void SetSize(Int64 NewSize) override;
    void Clear();
    void LoadFromStream(TStream* Stream); // the whole of Stream, from its beginning
    void LoadFromFile(const String& FileName);
    Int64 Capacity() const { return FCapacity; }
    void SetCapacity(Int64 NewCapacity);

protected:
    // Moves the block to NewCapacity bytes and returns it (null for zero); derived classes
    // keep the bytes elsewhere.
    virtual Pointer Realloc(Int64& NewCapacity);
    // The capacity to ask for when a write runs past it.
    virtual Int64 GrowTarget(Int64 End) const;
    Int64 FCapacity = 0;
};

// A memory stream whose bytes are a TBytes; Bytes() always holds exactly Size() bytes.
class TBytesStream : public TMemoryStream {
    DECLARE_CLASS(TBytesStream, TMemoryStream)
public:
    TBytesStream() = default;
    explicit TBytesStream(const TBytes& ABytes);
    ~TBytesStream() override;
    const TBytes& Bytes() const { return FBytes; }

protected:
    Pointer Realloc(Int64& NewCapacity) override;
    Int64 GrowTarget(Int64 End) const override { return End; } // the vector grows itself

private:
    TBytes FBytes;
};

// How text becomes bytes in string streams and string lists.
class TEncoding {
public:
    enum TKind { ekANSI, ekUTF8, ekUnicode /* UTF-16 LE */, ekBigEndianUnicode };
    constexpr explicit TEncoding(TKind AKind) : FKind(AKind) {}
    TKind Kind() const { return FKind; }
    static const TEncoding* ANSI();
    static const TEncoding* Default() { return ANSI(); }
    static const TEncoding* UTF8();
    static const TEncoding* Unicode();
    static const TEncoding* BigEndianUnicode();

    TBytes GetBytes(const String& S) const;
    String GetString(const TBytes& Bytes) const { return GetString(Bytes.data(), Bytes.size()); }
    String GetString(const Byte* Data, std::size_t Len) const;
    // The byte-order mark written before text in this encoding (none for ANSI).
    TBytes GetPreamble() const;
    // Finds a byte-order mark at the start of Data: sets Encoding when it finds one (or when
    // Encoding is null, to Default) and returns the mark's length.
    static Integer GetBufferEncoding(const Byte* Data, std::size_t Len, const TEncoding*& Encoding);
    bool operator==(const TEncoding& o) const { return FKind == o.FKind; }

private:
    TKind FKind;
};

// A memory stream holding the bytes of a string in an encoding (default UTF-8).
class TStringStream : public TBytesStream {
    DECLARE_CLASS(TStringStream, TBytesStream)
public:
    TStringStream() : TStringStream(String()) {}
    explicit TStringStream(const String& AString, const TEncoding* AEncoding = nullptr);
    explicit TStringStream(const TBytes& ABytes);
    const TEncoding* Encoding() const { return FEncoding; }
    // The whole content decoded; ReadString/WriteString work at the position.
    String DataString();
    String ReadString(Integer Count); // Count in bytes
    void WriteString(const String& AString);

private:
    const TEncoding* FEncoding;
};

// The bytes of an embedded resource (rtl/Resources.h), read-only.
class TResourceStream : public TCustomMemoryStream {
    DECLARE_CLASS(TResourceStream, TCustomMemoryStream)
public:
    // ResName and ResType as in FindResource: names, "#123", or MAKEINTRESOURCE ids.
    // Raises EResNotFound "Resource %s not found".
    TResourceStream(HINSTANCE Instance, const Char* ResName, const Char* ResType);
    TResourceStream(HINSTANCE Instance, const String& ResName, const Char* ResType)
        : TResourceStream(Instance, ResName.c_str(), ResType) {}
    using TCustomMemoryStream::Write;
    Integer Write(const void* Buffer, Integer Count) override; // EStreamError
};
