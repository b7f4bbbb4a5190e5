// Wave sounds: the header check, the stored forms and what damaged data leaves behind.

#include "core/QOZStreamUtils.h"
#include "core/QOZWave.h"
#include "backend/Headless.h"
#include "rtl/Streams.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// A 16-bit stereo PCM file at 44100 Hz with four sample frames.
const TBytes kWave = {
    'R', 'I', 'F', 'F', 0x34, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',  // RIFF size 52
    'f', 'm', 't', ' ', 0x10, 0x00, 0x00, 0x00,                      // format chunk of 16
    0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00,                  // PCM, 2 channels, 44100
    0x10, 0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00,                  // 176400 B/s, align 4, 16 bits
    'd', 'a', 't', 'a', 0x10, 0x00, 0x00, 0x00,                      // 16 bytes of samples
    1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0};

// A mono 8-bit one, to tell the two apart.
TBytes OtherWave() {
    // Changes two header bytes of kWave, so byte comparisons tell which of the two waves an object
    // holds.
    TBytes w = kWave;
    w[22] = 1;  // mono
    w[34] = 8;  // 8 bits
    return w;
}

TBytes Contents(TStream& s) {
    TBytes r(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!r.empty()) s.ReadBuffer(r.data(), Integer(r.size()));
    return r;
}

// No memory block gives an empty TBytes, so an empty wave compares equal to TBytes().
TBytes WaveBytes(const TQOZWave& w) { return w.MemoryWave() ? Contents(*w.MemoryWave()) : TBytes(); }

void Load(TQOZWave& w, const TBytes& bytes) {
    TBytesStream s(bytes);
    w.LoadFromStream(&s);
}

TEST(Wave, HeaderValuesOfAPCMFile) {
    TQOZWave w;
    int changes = 0;
    w.SetOnChange([&](TObject*) { ++changes; });
    Load(w, kWave);
    // OnChange fires once for a load that succeeds.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(w.Empty());
    // Size is the whole file, 60 bytes, while Info().Size is the RIFF size field from the header,
    // 52.
    EXPECT_EQ(w.Size(), Integer(kWave.size()));
    EXPECT_EQ(w.Format(), wfPCM);
    EXPECT_EQ(w.ChannelMode(), cmStereo);
    EXPECT_EQ(w.Bits(), 16);
    EXPECT_EQ(w.SampleRate(), 44100);
    EXPECT_EQ(w.Info().Size, 52);
    // After loading, the block is rewound to its start.
    EXPECT_EQ(w.MemoryWave()->Position(), 0);

    TBytes odd = kWave;
    odd[20] = 3; // not PCM
    odd[22] = 6; // six channels
    Load(w, odd);
    EXPECT_EQ(w.Format(), wfUnknown);
    // Format 3 maps to wfUnknown and six channels to cmUnknown; the bytes are still accepted.
    EXPECT_EQ(w.ChannelMode(), cmUnknown);

    TQOZWave empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Info().SampleRate, 0);
    EXPECT_EQ(empty.Format(), wfUnknown);
}

// Data that fails the RIFF, WAVE or format-chunk-first check is ignored without an exception: the
// earlier bytes stay and OnChange does not fire.
TEST(Wave, DataThatIsNoWaveLeavesThePreviousOne) {
    struct Case {
        const char* name;
        std::function<void(TBytes&)> change;
    } cases[] = {
        {"not RIFF", [](TBytes& b) { b[3] = 'X'; }},
        {"not WAVE", [](TBytes& b) { b[8] = 'A'; }},
        {"format chunk not first", [](TBytes& b) { std::memcpy(b.data() + 12, "LIST", 4); }},
        {"only a wrong marker", [](TBytes& b) { b = {'R', 'I', 'F', 'X'}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQOZWave w;
        Load(w, kWave);
        TBytes bad = kWave;
        c.change(bad);
        int changes = 0;
        w.SetOnChange([&](TObject*) { ++changes; });
        EXPECT_NO_THROW(Load(w, bad));
        EXPECT_EQ(WaveBytes(w), kWave);
        EXPECT_EQ(changes, 0);
    }
}

TEST(Wave, HeaderCutOffRaisesAndKeepsTheWave) {
    // Every cut ends inside the 44-byte header. Unlike the four-byte "RIFX" case above, which is
    // silently ignored, a header that runs short raises, and the wave loaded before stays.
    for (std::size_t cut : {2, 3, 6, 10, 14, 20, 22, 30, 35}) {
        SCOPED_TRACE(cut);
        TQOZWave w;
        Load(w, OtherWave());
        TBytes bad(kWave.begin(), kWave.begin() + cut);
        try {
            Load(w, bad);
            ADD_FAILURE() << "no exception";
        } catch (const EQOZErrorCheckingWave& e) {
            // rfind at position 0 returning 0 means the message begins with this text.
            EXPECT_EQ(UTF8Encode(e.Message()).rfind("GetWaveData: Cannot open file", 0), 0u);
        }
        EXPECT_EQ(WaveBytes(w), OtherWave());
    }
}

TEST(Wave, StoredFormsRoundTrip) {
    TQOZWave w;
    Load(w, kWave);

    TBytesStream plain, sized, packed;
    w.SaveToStream(&plain);
    w.SaveToStreamEx(&sized);
    w.SaveCompressedToStream(&packed);
    EXPECT_EQ(Contents(plain), kWave);
    TBytes s = Contents(sized);
    ASSERT_EQ(s.size(), kWave.size() + 4);
    // Only the low byte of the count is checked; 60 fits in it and the next three bytes are zero.
    EXPECT_EQ(s[0], kWave.size());
    EXPECT_TRUE(std::equal(kWave.begin(), kWave.end(), s.begin() + 4));

    TQOZWave a, b, c;
    plain.SetPosition(0);
    a.LoadFromStream(&plain);
    sized.SetPosition(0);
    b.LoadFromStreamEx(&sized);
    packed.SetPosition(0);
    c.LoadCompressedFromStream(&packed);
    EXPECT_EQ(WaveBytes(a), kWave);
    EXPECT_EQ(WaveBytes(b), kWave);
    EXPECT_EQ(WaveBytes(c), kWave);
    // Loading the compressed form consumes exactly what saving wrote.
    EXPECT_EQ(packed.Position(), packed.Size());

    // Through the item payload routines, both ways.
    for (bool compressed : {false, true}) {
        TBytesStream item;
        stWriteWave(&item, &w, compressed);
        item.SetPosition(0);
        TQOZWave d;
        stReadWave(&item, &d, compressed);
        EXPECT_EQ(WaveBytes(d), kWave);
        // The item payload routines also leave the stream exactly at its end, so the next item's
        // data can follow.
        EXPECT_EQ(item.Position(), item.Size());
    }

    auto path = std::filesystem::temp_directory_path() / ("qozwave-" + std::to_string(::getpid()) + ".wav");
    const String name = Str(path.string());
    w.SaveToFile(name);
    std::unique_ptr<TQOZWave> e(TQOZWave::CreateFromFile(name));
    EXPECT_EQ(WaveBytes(*e), kWave);
    std::filesystem::remove(path);
    // Once the file is gone, CreateFromFile raises EFOpenError.
    EXPECT_THROW(TQOZWave::CreateFromFile(name), EFOpenError);
}

TEST(Wave, EmptyWavesAndClearing) {
    TQOZWave empty;
    TBytesStream sized;
    empty.SaveToStreamEx(&sized);
    // An empty wave in the sized form is just a count of 0 in four bytes.
    EXPECT_EQ(Contents(sized), TBytes(4, 0));

    TQOZWave w;
    Load(w, kWave);
    sized.SetPosition(0);
    w.LoadFromStreamEx(&sized); // a count of 0 is no wave: nothing changes
    EXPECT_EQ(WaveBytes(w), kWave);

    TBytesStream nothing;
    w.LoadFromStream(&nothing); // only an entirely empty stream clears
    EXPECT_TRUE(w.Empty());

    // The compressed form of no wave restores to nothing, which clears.
    Load(w, kWave);
    TBytesStream packed;
    empty.SaveCompressedToStream(&packed);
    // The compressed form of an empty wave is likewise four zero bytes.
    EXPECT_EQ(Contents(packed), TBytes(4, 0));
    packed.SetPosition(0);
    w.LoadCompressedFromStream(&packed);
    EXPECT_TRUE(w.Empty());
}

TEST(Wave, DamagedCountsRaiseAndKeepTheWave) {
    // A negative count, one larger than the 60 bytes that follow, and the largest Integer all
    // raise EReadError and leave the loaded wave in place.
    for (Integer count : {-1, 1000, INT32_MAX}) {
        SCOPED_TRACE(count);
        TQOZWave w;
        Load(w, kWave);
        TBytesStream s;
        s.WriteValue<Integer>(count);
        s.WriteBuffer(kWave.data(), Integer(kWave.size()));
        s.SetPosition(0);
        EXPECT_THROW(w.LoadFromStreamEx(&s), EReadError);
        EXPECT_EQ(WaveBytes(w), kWave);
    }
}

TEST(Wave, AssignCopiesClearsOrRefuses) {
    TQOZWave src, dst;
    Load(src, kWave);
    int changes = 0;
    dst.SetOnChange([&](TObject*) { ++changes; });
    dst.Assign(&src);
    // Assigning a wave fires OnChange once and copies the bytes into a block of its own.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(WaveBytes(dst), kWave);
    EXPECT_NE(dst.MemoryWave(), src.MemoryWave());

    // Assigning null clears and fires OnChange again.
    dst.Assign(nullptr);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(dst.Empty());

    TQOZWave none;
    Load(dst, kWave);
    dst.Assign(&none); // a source without wave gives an empty block
    EXPECT_TRUE(dst.Empty());
    // An empty source still leaves a memory block, only an empty one.
    ASSERT_NE(dst.MemoryWave(), nullptr);

    TQOZMargins other;
    EXPECT_THROW(dst.Assign(&other), EConvertError);
}

} // namespace

// A component that publishes a wave, as a form's component would.
class TWaveHolder : public TComponent {
    DECLARE_CLASS(TWaveHolder, TComponent)
public:
    explicit TWaveHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TQOZWave* Wave() const { return FWave.get(); }
    // The setter copies through Assign, so the holder keeps its own wave and never takes the
    // caller's pointer.
    void SetWave(TQOZWave* Value) { FWave->Assign(Value); }

private:
    // Created with the holder, so Wave() is never null.
    std::unique_ptr<TQOZWave> FWave = std::make_unique<TQOZWave>();
};
PUBLISHED(TWaveHolder) { b.property(u"Wave", &TWaveHolder::Wave, &TWaveHolder::SetWave); }

namespace {

TEST(Wave, FormStreamDataPropertyInTheSizedForm) {
    TWaveHolder src(nullptr), empty(nullptr);
    Load(*src.Wave(), kWave);
    TBytesStream form, none;
    WriteComponent(&form, &src);
    WriteComponent(&none, &empty);
    // The sized form sits in the stream as it is: count, then the file.
    TBytes bytes = Contents(form);
    TBytes sized(4);
    // The count is 60, so only its first byte is nonzero and the other three stay 0 from the
    // constructor.
    sized[0] = Byte(kWave.size());
    sized.insert(sized.end(), kWave.begin(), kWave.end());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), sized.begin(), sized.end()), bytes.end());
    // No block, no "Data".
    const std::string data = "Wave.Data";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), data.begin(), data.end()), bytes.end());
    TBytes nb = Contents(none);
    // An empty wave writes no Wave.Data property at all.
    EXPECT_EQ(std::search(nb.begin(), nb.end(), data.begin(), data.end()), nb.end());

    TWaveHolder dst(nullptr);
    form.SetPosition(0);
    ReadComponent(&form, &dst);
    EXPECT_EQ(WaveBytes(*dst.Wave()), kWave);
}

} // namespace

namespace {

TEST(WaveList, ItemRecordsWithAndWithoutWave) {
    TQOZWaveListItem none(nullptr), back(nullptr);
    none.SetIdent(3);
    TBytesStream s;
    none.SaveToStream(&s);
    // An item without a wave writes only the ident flag and its four-byte value, and loading that
    // record empties the wave already held.
    EXPECT_EQ(Contents(s), (TBytes{ITF_IDENT, 3, 0, 0, 0}));
    Load(*back.Wave(), kWave);
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_TRUE(back.Wave()->Empty());
    EXPECT_EQ(back.Ident(), 3);

    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        TQOZWaveListItem item(nullptr), read(nullptr);
        Load(*item.Wave(), kWave);
        item.SetCompressed(compressed);
        TBytesStream r;
        item.SaveToStream(&r);
        TBytes b = Contents(r);
        // The ident is left unset here, so the flag byte holds only the data bit and, when packed,
        // the compressed bit.
        EXPECT_EQ(b[0], ITF_DATA | (compressed ? ITF_COMPRESSED : 0));
        if (!compressed) {
            // Flag byte plus the sized form: four-byte count, then the file.
            EXPECT_EQ(b.size(), 1 + 4 + kWave.size()); // the sized form
        }
        r.SetPosition(0);
        read.LoadFromStream(&r);
        EXPECT_EQ(WaveBytes(*read.Wave()), kWave);
        EXPECT_EQ(read.Compressed(), compressed);
    }
}

TEST(WaveList, FileRoundTripAndCopies) {
    TQOZWaveList list(nullptr), back(nullptr);
    EXPECT_EQ(list.ListType(), icWave);
    auto* a = list.Items(list.Add(nullptr));
    Load(*a->Wave(), kWave);
    a->SetDescription(u"ding");
    auto* b = list.Items(list.Add(nullptr));
    Load(*b->Wave(), OtherWave());
    b->SetCompressed(true);
    // The third item has no wave, to check that an empty entry survives the file.
    list.Add(nullptr); // no wave

    auto path = std::filesystem::temp_directory_path() / ("qozwavelist-" + std::to_string(::getpid()) + ".wvl");
    list.SaveToFile(Str(path.string()));
    back.LoadFromFile(Str(path.string()));
    std::filesystem::remove(path);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(WaveBytes(*back.ItemByName(u"ding")->Wave()), kWave);
    EXPECT_EQ(WaveBytes(*back.Items(1)->Wave()), OtherWave());
    EXPECT_TRUE(back.Items(1)->Compressed());
    EXPECT_TRUE(back.Items(2)->Empty());

    TQOZWaveListItem copy(nullptr);
    copy.Assign(b);
    EXPECT_EQ(WaveBytes(*copy.Wave()), OtherWave());
    EXPECT_TRUE(copy.Compressed());
    TQOZWave loose;
    // A bare wave is not a list item, so Assign refuses it with EConvertError.
    EXPECT_THROW(copy.Assign(&loose), EConvertError);
}

// The headless backend records sounds but has no output device; this gives it one, so that
// playing reaches the record.
class WithDevice {
public:
    // FOld is declared before FTable and so is set first, which lets FTable start as a copy of the
    // current backend with only the device count replaced; the destructor puts the old table back.
    WithDevice() : FOld(GetWinBackend()), FTable(*FOld) {
        FTable.AudioDeviceCount = [] { return 1u; };
        SetWinBackend(&FTable);
    }
    ~WithDevice() { SetWinBackend(FOld); }

private:
    const TWinBackend* FOld;
    TWinBackend FTable;
};

TEST(WavePlay, NothingPlaysWhenEmptyOrWithoutDevice) {
    THeadlessBackend b;
    TQOZWave w;
    Load(w, kWave);
    // The headless backend alone reports no device, so no mode plays.
    EXPECT_FALSE(QOZMMWavePossible());
    EXPECT_FALSE(w.PlaySound(sdAsync));
    EXPECT_FALSE(w.Play());
    {
        WithDevice device;
        TQOZWave empty;
        // With a device, an empty wave still plays nothing, and nothing reaches the record.
        EXPECT_FALSE(empty.PlaySoundExt(sdSync));
        EXPECT_FALSE(empty.Play());
    }
    EXPECT_TRUE(b.Sounds().empty());
}

TEST(WavePlay, ModesReachTheSoundOutput) {
    THeadlessBackend b;
    WithDevice device;
    TQOZWave w;
    Load(w, kWave);
    EXPECT_TRUE(w.PlaySoundExt(sdSync));
    EXPECT_TRUE(w.PlaySoundExt(sdAsync));
    EXPECT_TRUE(w.PlaySound(sdLoop));
    EXPECT_TRUE(w.Play());
    w.Stop();
    const auto& played = b.Sounds();
    ASSERT_EQ(played.size(), 5u);
    // Only sdLoop sets Loop; each of the four plays carries the full file bytes.
    const bool loops[] = {false, false, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(played[i].Data, kWave) << i;
        EXPECT_EQ(played[i].Loop, loops[i]) << i;
    }
    EXPECT_TRUE(played[4].Data.empty()); // the stop request
    // A successful play falls back to no beep.
    EXPECT_TRUE(b.Beeps().empty());
}

TEST(WavePlay, ReplacingOrDestroyingAWaveStopsTheSound) {
    THeadlessBackend b;
    WithDevice device;
    // A stop shows up in the record as an entry with no data.
    auto stops = [&] {
        return std::count_if(b.Sounds().begin(), b.Sounds().end(), [](const auto& s) { return s.Data.empty(); });
    };
    {
        TQOZWave empty; // nothing held: nothing to stop
    }
    EXPECT_EQ(stops(), 0);
    auto* w = new TQOZWave;
    Load(*w, kWave);
    // Loading into an empty wave sends no stop.
    EXPECT_EQ(stops(), 0);
    ASSERT_TRUE(w->Play());
    Load(*w, OtherWave());
    // Replacing a wave that is playing sends one stop.
    EXPECT_EQ(stops(), 1);
    w->FreeWave();
    EXPECT_EQ(stops(), 2);
    Load(*w, kWave);
    delete w;
    // The wave was not played after this last load, yet the load and the delete together add one
    // stop: destroying a wave that holds data stops the sound whether it was playing or not.
    EXPECT_EQ(stops(), 3);
}

TEST(WavePlay, HeaderClaimingMoreThanTheBlockIsRefused) {
    THeadlessBackend b;
    WithDevice device;
    TBytes lying = kWave;
    lying[4] = 0xFF; // RIFF size 0x000000FF + 8 > 60 bytes held
    TQOZWave w;
    // Loading does not compare the RIFF size with the bytes held, so the wave is accepted.
    Load(w, lying);
    ASSERT_FALSE(w.Empty());
    EXPECT_FALSE(w.PlaySoundExt(sdAsync));
    // Play reports the refusal with EOSError, while PlaySoundExt only returns false; neither call
    // reaches the backend.
    EXPECT_THROW(w.Play(), EOSError);
    EXPECT_TRUE(b.Sounds().empty());
}

} // namespace
