/*
 * Reads, stores, plays and streams RIFF wave sound held in a memory block, and wraps it as an item
 * of a list container. TQOZWave owns at most one TMemoryStream. Every load path goes through
 * ReadStream, which installs a new block with NewWave only when QOZGetWaveStreamInfo accepts its
 * header. Every save path goes through WriteStream, with or without a leading byte count. Playback
 * hands the block to sndPlaySound, so playback is stopped before the block is replaced or freed.
 */
#include "core/QOZWave.h"

#include "core/QOZProcsCompress.h"
#include "core/QOZStreamUtils.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"
#include "win/MMSystem.h"

#include <cstring>
#include <memory>

IMPLEMENT_CLASS(EQOZErrorCheckingWave)
IMPLEMENT_CLASS(EQOZInvalidWave)
IMPLEMENT_CLASS(TQOZCustomWave)
IMPLEMENT_CLASS(TQOZWave)

PUBLISHED(TQOZWaveListItem) {
    b.property(u"Wave", &TQOZWaveListItem::Wave, &TQOZWaveListItem::SetWave);
    // Description defaults to empty, and Ident has no default, so Ident is always stored.
    b.property(u"Description", &TQOZWaveListItem::Description, &TQOZWaveListItem::SetDescription)
        .defaultValue(u"");
    b.property(u"Ident", &TQOZWaveListItem::Ident, &TQOZWaveListItem::SetIdent).noDefault();
}

PUBLISHED(TQOZWaveList) {
    b.property(u"DefaultCompressed", &TQOZWaveList::DefaultCompressed, &TQOZWaveList::SetDefaultCompressed)
        .defaultValue(false);
}

namespace {

// The header check has no file name at hand: the platform's file-open text names the memory
// block instead and says what went wrong.
[[noreturn]] void RaiseHeaderCut() {
    throw EQOZErrorCheckingWave(u"GetWaveData: Cannot open file \"%s\". %s",
                                {u"(wave data)", u"The wave header ends early"});
}

void Need(TStream* Stream, void* Buffer, Integer Count) {
    // Any short read of the header raises EQOZErrorCheckingWave instead of returning a partial
    // value.
    if (Stream->Read(Buffer, Count) != Count) RaiseHeaderCut();
}

bool Marker(TStream* Stream, const char* Tag) {
    char got[4];
    Need(Stream, got, 4);
    return std::memcmp(got, Tag, 4) == 0;
}

// Reads sizeof(T) raw bytes in host order, and RIFF fields are little-endian.
template <class T> T Field(TStream* Stream) {
    T v{};
    Need(Stream, &v, Integer(sizeof v));
    return v;
}

} // namespace

bool QOZGetWaveStreamInfo(TStream* Stream, TQOZWaveInfo& Info) {
    if (!Stream || Stream->Size() == 0) return false;
    // The stream is read from its start and rewound when parsing finishes, and Info is changed
    // only on success. The fmt chunk must follow WAVE directly, and a header cut short throws.
    Stream->SetPosition(0);
    TQOZWaveInfo info;
    bool ok = false;
    if (Marker(Stream, "RIFF")) {
        info.Size = Field<Integer>(Stream);
        if (Marker(Stream, "WAVE") && Marker(Stream, "fmt ")) {
            Field<Integer>(Stream); // the format chunk's size
            // Format tag 1 is PCM; channel counts other than 1 or 2 map to cmUnknown.
            info.Format = Field<Word>(Stream) == 1 ? wfPCM : wfUnknown;
            const Word channels = Field<Word>(Stream);
            info.Channels = channels == 1 ? cmMono : channels == 2 ? cmStereo : cmUnknown;
            info.SampleRate = Field<Integer>(Stream);
            Field<Integer>(Stream); // average bytes per second
            Field<Word>(Stream);    // block alignment
            info.BitsCount = Field<Word>(Stream);
            ok = true;
        }
    }
    Stream->SetPosition(0);
    if (ok) Info = info;
    return ok;
}

// ---------------------------------------------------------------------------------------------

TQOZWave::TQOZWave(TPersistent* AOwner) : TQOZCustomWave(nullptr) {}

TQOZWave::~TQOZWave() {
    // Stops any sound that may still be reading the block before freeing it.
    if (FMemoryWave) Stop();
    delete FMemoryWave;
}

TQOZWave* TQOZWave::CreateFromFile(const String& FileName) {
    // The unique_ptr frees the wave if loading throws; the caller owns the returned object.
    auto wave = std::make_unique<TQOZWave>();
    wave->LoadFromFile(FileName);
    return wave.release();
}

void TQOZWave::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The Data property is written only while a block exists; it holds a byte count followed by
    // the bytes.
    Filer->DefineBinaryProperty(u"Data", TStreamProc(this, &TQOZWave::ReadData),
                                TStreamProc(this, &TQOZWave::WriteData), FMemoryWave != nullptr);
}

void TQOZWave::Assign(TPersistent* Source) {
    if (!Source) {
        FreeWave();
        return;
    }
    // Another TQOZWave's bytes are copied into a new block, so the two waves never share memory; a
    // null source frees the wave.
    if (auto* src = dynamic_cast<TQOZWave*>(Source)) {
        auto copy = std::make_unique<TMemoryStream>();
        if (src->FMemoryWave && src->FMemoryWave->Size() > 0)
            copy->WriteBuffer(src->FMemoryWave->Memory(), Integer(src->FMemoryWave->Size()));
        copy->SetPosition(0);
        NewWave(copy.release());
        return;
    }
    inherited::Assign(Source);
}

bool QOZMMWavePossible() { return waveOutGetNumDevs() != 0; }

bool TQOZWave::SendToSound(Cardinal Flags) {
    // The sound routine takes the size the header claims; a block shorter than that claim
    // would be read past its end, so it is refused here.
    const Byte* p = static_cast<const Byte*>(FMemoryWave->Memory());
    const Int64 size = FMemoryWave->Size();
    // Bytes 4 to 7 hold the RIFF size, which counts everything after the first 8 bytes, so a claim
    // of 36 needs a block of at least 44 bytes.
    if (size < 8) return false;
    std::uint32_t riff;
    std::memcpy(&riff, p + 4, 4);
    if (Int64(riff) + 8 > size) return false;
    return sndPlaySound(reinterpret_cast<LPCWSTR>(p), Flags | SND_MEMORY | SND_NODEFAULT) != FALSE;
}

bool TQOZWave::PlaySoundExt(TQOZSndPlayMode Mode) {
    if (Empty() || !QOZMMWavePossible()) return false;
    // sdAsync and sdLoop return at once, and any other mode plays synchronously; a failure gives
    // false rather than an exception.
    UINT flags = SND_SYNC;
    if (Mode == sdAsync) flags = SND_ASYNC;
    else if (Mode == sdLoop) flags = SND_ASYNC | SND_LOOP;
    return SendToSound(flags);
}

bool TQOZWave::Play() {
    if (Empty() || !QOZMMWavePossible()) return false;
    if (!SendToSound(SND_ASYNC)) RaiseLastOSError();
    return true;
}

// A null sound stops whatever sound is playing, not only this wave's.
void TQOZWave::Stop() { sndPlaySound(nullptr, 0); }

void TQOZWave::NewWave(TMemoryStream* Block) {
    // Takes ownership of Block; passing the current block only signals a change.
    if (Block == FMemoryWave) {
        Change();
        return;
    }
    // The sound routine may still be reading the old block.
    if (FMemoryWave) Stop();
    delete FMemoryWave;
    FMemoryWave = Block;
    if (FMemoryWave) FMemoryWave->SetPosition(0);
    Change();
}

void TQOZWave::ReadStream(Integer Count, TStream* Stream) {
    if (Stream->Size() == 0) {
        FreeWave();
        return;
    }
    // The count comes from outside: it must fit in what the stream still holds.
    if (Count < 0 || Count > Stream->Size() - Stream->Position()) throw EReadError(u"Stream read error");
    auto block = std::make_unique<TMemoryStream>();
    if (Count > 0) block->CopyFrom(Stream, Count);
    TQOZWaveInfo info;
    // A block whose header does not parse is freed here and the current wave stays as it was; a
    // block of zero bytes fails the parse too, and a header cut short throws from the check.
    if (QOZGetWaveStreamInfo(block.get(), info)) NewWave(block.release());
}

void TQOZWave::WriteStream(TStream* Stream, bool WithCount) {
    const Integer count = FMemoryWave ? Integer(FMemoryWave->Size()) : 0;
    // The leading count is what ReadData reads back before the bytes; an empty wave writes a count
    // of 0 and nothing else.
    if (WithCount) Stream->WriteValue<Integer>(count);
    if (count > 0) Stream->WriteBuffer(FMemoryWave->Memory(), count);
}

void TQOZWave::ReadData(TStream* Stream) { ReadStream(Stream->ReadValue<Integer>(), Stream); }

void TQOZWave::WriteData(TStream* Stream) { WriteStream(Stream, true); }

void TQOZWave::LoadFromFile(const String& FileName) {
    // Reads the whole file; fmShareDenyRead keeps others from reading it meanwhile.
    TFileStream file(FileName, fmOpenRead | fmShareDenyRead);
    ReadStream(Integer(file.Size()), &file);
}

void TQOZWave::LoadFromStream(TStream* Stream) {
    ReadStream(Integer(Stream->Size() - Stream->Position()), Stream);
}

void TQOZWave::SaveToFile(const String& FileName) {
    TFileStream file(FileName, fmCreate);
    WriteStream(&file, false);
}

void TQOZWave::SaveToStream(TStream* Stream) { WriteStream(Stream, false); }

void TQOZWave::LoadFromStreamEx(TStream* Stream) { ReadData(Stream); }

void TQOZWave::SaveToStreamEx(TStream* Stream) { WriteStream(Stream, true); }

void TQOZWave::LoadCompressedFromStream(TStream* Stream) {
    TMemoryStream plain;
    QOZLoadCompressedStream(Stream, &plain, ctLZRW);
    plain.SetPosition(0);
    ReadStream(Integer(plain.Size()), &plain);
}

void TQOZWave::SaveCompressedToStream(TStream* Stream) {
    if (!FMemoryWave) {
        TMemoryStream none;
        // With no wave, an empty stream is compressed, so a compressed record is written even
        // then.
        QOZSaveCompressedStream(&none, Stream, 0, ctLZRW);
        return;
    }
    FMemoryWave->SetPosition(0);
    QOZSaveCompressedStream(FMemoryWave, Stream, Integer(FMemoryWave->Size()), ctLZRW);
    FMemoryWave->SetPosition(0);
}

bool TQOZWave::Empty() const { return !FMemoryWave || FMemoryWave->Size() == 0; }

Integer TQOZWave::Size() const { return Empty() ? 0 : Integer(FMemoryWave->Size()); }

TQOZWaveInfo TQOZWave::Info() const {
    TQOZWaveInfo info;
    if (!Empty()) QOZGetWaveStreamInfo(FMemoryWave, info);
    return info;
}

// ---------------------------------------------------------------------------------------------

TQOZWaveListItem::TQOZWaveListItem(TComponent* AOwner) : TQOZListItem(AOwner), FWave(new TQOZWave()) {}

TQOZWaveListItem::~TQOZWaveListItem() { delete FWave; }

void TQOZWaveListItem::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The whole record, always: read last, it is what the item ends up with.
    Filer->DefineBinaryProperty(u"Internal", TStreamProc(this, &TQOZWaveListItem::ReadData),
                                TStreamProc(this, &TQOZWaveListItem::WriteData), true);
}

void TQOZWaveListItem::Assign(TPersistent* Source) {
    if (auto* item = dynamic_cast<TQOZWaveListItem*>(Source)) {
        AssignStd(item);
        FWave->Assign(item->FWave);
        return;
    }
    inherited::Assign(Source);
}

bool TQOZWaveListItem::GetEmpty() { return FWave->Empty(); }

Byte TQOZWaveListItem::WriteFlag() {
    Byte flags = inherited::WriteFlag();
    // ITF_DATA marks that wave bytes follow the standard fields, which WriteData writes under the
    // same test.
    if (!GetEmpty()) flags |= ITF_DATA;
    return flags;
}

void TQOZWaveListItem::WriteData(TStream* Stream) {
    WriteStd(Stream);
    if (!GetEmpty()) stWriteWave(Stream, FWave, Compressed());
}

void TQOZWaveListItem::ReadData(TStream* Stream) {
    const Byte flags = ReadStd(Stream);
    // Without ITF_DATA the wave is freed, so reading always replaces what the item held.
    if (flags & ITF_DATA)
        stReadWave(Stream, FWave, Compressed());
    else
        FWave->FreeWave();
}

void TQOZWaveListItem::FreeData() { FWave->FreeWave(); }

TQOZWaveList::TQOZWaveList(TComponent* AOwner) : TQOZCustomContainer(AOwner) {
    FListClass = TQOZWaveListItem::StaticClass();
    FListType = icWave;
    // Registers the item class once per process, the first time any such list is created, so
    // streamed items can be found by class.
    if (!QOZ_ICRegistered[icWave]) {
        QOZ_ICRegistered[icWave] = true;
        RegisterClass(TQOZWaveListItem::StaticClass());
    }
}
