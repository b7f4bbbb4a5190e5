#pragma once
// Wave sounds: one RIFF WAVE file held in memory, with its header values and its stored forms
// (plain, sized, compressed, and the "Data" property of form streams).

#include "core/QOZCustomContainer.h"

class TStream;
class TMemoryStream;

enum TQOZWaveFormat : Byte { wfUnknown, wfPCM };
enum TQOZChannelMode : Byte { cmUnknown, cmMono, cmStereo };
enum TQOZSndPlayMode : Byte { sdSync, sdAsync, sdLoop };

struct TQOZWaveInfo {
    Integer Size = 0;       // the RIFF chunk size of the header
    Integer SampleRate = 0; // samples per second
    TQOZChannelMode Channels = cmUnknown;
    TQOZWaveFormat Format = wfUnknown;
    Word BitsCount = 0; // bits per sample
};

// Raised when a wave header ends before a field that the check has to read.
DECLARE_EXCEPTION(EQOZErrorCheckingWave, Exception)
DECLARE_EXCEPTION(EQOZInvalidWave, Exception)

// Checks the header of the wave file in Stream (from its start): "RIFF", the size, "WAVE",
// then "fmt " as the first chunk and its fields. True and Info filled when the three markers
// are in place; false for an empty block or at the first marker that does not match. A block
// that ends before a field the check reaches raises EQOZErrorCheckingWave. Unless it raises,
// the stream is left at its start.
bool QOZGetWaveStreamInfo(TStream* Stream, TQOZWaveInfo& Info);
// True when the system has a wave-output device.
bool QOZMMWavePossible();

class TQOZCustomWave : public TQOZObject {
    DECLARE_CLASS(TQOZCustomWave, TQOZObject)
public:
    explicit TQOZCustomWave(TPersistent* AOwner) : TQOZObject(AOwner) {}
    virtual bool PlaySoundExt(TQOZSndPlayMode Mode) = 0;
    bool PlaySound(TQOZSndPlayMode Mode) { return PlaySoundExt(Mode); }
};

class TQOZWave : public TQOZCustomWave {
    DECLARE_CLASS(TQOZWave, TQOZCustomWave)
public:
    // The owner is not kept: a wave belongs to whoever created it.
    explicit TQOZWave(TPersistent* AOwner = nullptr);
    ~TQOZWave() override;
    static TQOZWave* CreateFromFile(const String& FileName);

    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    // False when empty or without an output device; else the sound routine's result.
    // sdSync waits for the end, sdAsync returns at once, sdLoop repeats until stopped.
    bool PlaySoundExt(TQOZSndPlayMode Mode) override;
    // Plays asynchronously: false when empty or without an output device; raises EOSError
    // when the sound is refused.
    bool Play();
    // Stops whatever sound this process is playing.
    static void Stop();

    // The "Data" property of form streams, in the sized form.
    virtual void ReadData(TStream* Stream);
    virtual void WriteData(TStream* Stream);
    virtual void LoadFromFile(const String& FileName);
    virtual void LoadFromStream(TStream* Stream); // from the position to the end
    virtual void SaveToFile(const String& FileName);
    virtual void SaveToStream(TStream* Stream); // plain

    void LoadFromStreamEx(TStream* Stream); // a 32-bit count, then that many bytes
    void SaveToStreamEx(TStream* Stream);
    void LoadCompressedFromStream(TStream* Stream);
    void SaveCompressedToStream(TStream* Stream);

    // Takes Block (positioned at its start) as the wave, frees the old one, and notifies.
    void NewWave(TMemoryStream* Block);
    void FreeWave() { NewWave(nullptr); }
    // Reads Count bytes from Stream's position; they become the wave when their header checks,
    // else the wave stays as it was. An empty Stream clears the wave.
    void ReadStream(Integer Count, TStream* Stream);
    void WriteStream(TStream* Stream, bool WithCount);

    bool Empty() const;
    Integer Size() const;
    TQOZWaveInfo Info() const;
    Word Bits() const { return Info().BitsCount; }
    TQOZChannelMode ChannelMode() const { return Info().Channels; }
    TQOZWaveFormat Format() const { return Info().Format; }
    Integer SampleRate() const { return Info().SampleRate; }
    TMemoryStream* MemoryWave() const { return FMemoryWave; }

private:
    bool SendToSound(Cardinal Flags);
    TMemoryStream* FMemoryWave = nullptr;
};

// An item of a wave list: one wave with a description and an identifier.
class TQOZWaveListItem : public TQOZListItem {
    DECLARE_CLASS(TQOZWaveListItem, TQOZListItem)
public:
    explicit TQOZWaveListItem(TComponent* AOwner);
    ~TQOZWaveListItem() override;

    TQOZWave* Wave() const { return FWave; }
    void SetWave(TQOZWave* Value) { FWave->Assign(Value); } // copies

    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() override;
    Byte WriteFlag() override;
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    void FreeData() override;

private:
    TQOZWave* FWave;
};

class TQOZWaveList : public TQOZCustomContainer {
    DECLARE_CLASS(TQOZWaveList, TQOZCustomContainer)
public:
    explicit TQOZWaveList(TComponent* AOwner);

    TQOZWaveListItem* Items(Integer Index) { return dynamic_cast<TQOZWaveListItem*>(GetItem(Index)); }
    TQOZWaveListItem* ItemByName(const String& Name) {
        return dynamic_cast<TQOZWaveListItem*>(GetItemByName(Name));
    }
};
