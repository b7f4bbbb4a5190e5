// Settings from outside: the first byte picks INI text (read by the store's memory INI) or an
// XML file (opened by the store's XML target); the store then reads it every way it can.

#include "core/QOZIniCtrl.h"
#include "rtl/Persistent.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Three values give the enumeration and set properties below something to read and write.
enum TFuzzKind { fkA, fkB, fkC };
REGISTER_ENUM(TFuzzKind, fkA, fkB, fkC)

class TFuzzObj : public TPersistent {
    DECLARE_CLASS(TFuzzObj, TPersistent)
public:
    Integer Width = 0;
    TFuzzKind Kind = fkA;
    bool Flag = false;
    TSet<TFuzzKind> Kinds;
    Double Ratio = 0;
    String Caption;
    Integer GetWidth() const { return Width; }
    void SetWidth(Integer V) { Width = V; }
    TFuzzKind GetKind() const { return Kind; }
    void SetKind(TFuzzKind V) { Kind = V; }
    bool GetFlag() const { return Flag; }
    void SetFlag(bool V) { Flag = V; }
    TSet<TFuzzKind> GetKinds() const { return Kinds; }
    void SetKinds(TSet<TFuzzKind> V) { Kinds = V; }
    Double GetRatio() const { return Ratio; }
    void SetRatio(Double V) { Ratio = V; }
    const String& GetCaption() const { return Caption; }
    void SetCaption(const String& V) { Caption = V; }
};

// Publishes one property of each kind (integer, enumeration, bool, set, float and string) so the
// object reader and writer meet every kind; three carry default values.
PUBLISHED(TFuzzObj) {
    b.property(u"Width", &TFuzzObj::GetWidth, &TFuzzObj::SetWidth).defaultValue(0);
    b.property(u"Kind", &TFuzzObj::GetKind, &TFuzzObj::SetKind).defaultValue(fkA);
    b.property(u"Flag", &TFuzzObj::GetFlag, &TFuzzObj::SetFlag).defaultValue(false);
    b.property(u"Kinds", &TFuzzObj::GetKinds, &TFuzzObj::SetKinds);
    b.property(u"Ratio", &TFuzzObj::GetRatio, &TFuzzObj::SetRatio);
    b.property(u"Caption", &TFuzzObj::GetCaption, &TFuzzObj::SetCaption);
}

// Swallows Exception from Action so one refused read does not end the run; anything not derived
// from Exception still escapes.
template <class F> void Try(F&& Action) {
    try {
        Action();
    } catch (const Exception&) {
    }
}

// Everything a program may ask of a store whose data came from outside.
void ReadAll(TQOZIniCtrl& Ini) {
    TStringList sections, values, list;
    Try([&] { Ini.ReadSections(&sections); });
    // At most 32 sections and 32 identifiers per section are read, which bounds the run time on
    // inputs with many entries.
    for (Integer i = 0; i < sections.Count() && i < 32; ++i) {
        const String sec = sections[i];
        Try([&] { Ini.ReadSectionValues(sec, &values); });
        Try([&] { Ini.ReadSection(sec, &list); });
        for (Integer v = 0; v < list.Count() && v < 32; ++v) {
            const String ident = list[v];
            // Every typed read is tried on each identifier, so a value stored as one type is also
            // parsed as each of the others.
            Try([&] { (void)Ini.ReadString(sec, ident, u""); });
            Try([&] { (void)Ini.ReadInteger(sec, ident, 0); });
            Try([&] { (void)Ini.ReadBool(sec, ident, false); });
            Try([&] { (void)Ini.ReadFloat(sec, ident, 0); });
            Try([&] { (void)Ini.ReadDateTime(sec, ident, 0); });
            Try([&] { (void)Ini.ReadRect(sec, ident, TRect{}); });
            Try([&] {
                TFont font;
                (void)Ini.ReadFont(sec, ident, &font);
            });
        }
        Try([&] { Ini.ReadStrings(sec, u"Item", &list); });
        Try([&] { Ini.ReadColorList(sec, &list); });
        // A fresh object for each section; WriteObject after ReadObject writes back into the store
        // what was just read.
        TFuzzObj obj;
        Try([&] { Ini.ReadObject(sec, &obj); });
        Try([&] { Ini.WriteObject(sec, &obj); });
        Try([&] { (void)Ini.SectionExists(sec); });
    }
}

String TempName() {
    // Never destroyed: the file is removed by a static destructor.
    static const String& name = *new String(u"/tmp/qoz-fuzz-inictrl-" + IntToStr(Integer(::getpid())) + u".xml");
    return name;
}

// The XML target reads a file: one per process, removed at exit.
struct TTempFile {
    ~TTempFile() { std::remove(UTF8Encode(TempName()).c_str()); }
} TempFile;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Byte mode = data[0];
    // The mode byte picks the variant: bit 0 XML or INI, bit 1 encoding, bit 2 the crypt mode, bit
    // 3 the alpha counter, bit 4 the Normalize flag; for example, 0x0B selects XML, encoded,
    // icmKey and the alpha counter.
    TQOZIniCtrl ini(nullptr);
    ini.SetIniPrefix(ppFixed);
    ini.SetEncoded((mode & 2) != 0);
    ini.SetCryptMode((mode & 4) ? icmTextKey : icmKey);
    ini.SetAlphaCounter((mode & 8) != 0);
    if (mode & 1) {
        {
            std::ofstream out(UTF8Encode(TempName()), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
        }
        ini.SetXmlFile(TempName());
        // SetTarget may raise on a malformed file; reading follows only when an XML document was
        // opened.
        Try([&] { ini.SetTarget(itXml); });
        if (ini.Xml()) ReadAll(ini);
    } else {
        // With no INI file name, the memory INI holds only what the stream loads.
        ini.SetIniFile(u"");
        ini.SetTarget(itMemIniFile);
        TBytesStream s(TBytes(data + 1, data + size));
        Try([&] { ini.MemIniFile()->LoadFromStream(&s); });
        ReadAll(ini);
        TStringList sections;
        // Not wrapped in Try, so an Exception here reaches the fuzzer.
        ini.ReadSections(&sections);
        // Normalize and RenameSection run after the reads and work on the first section found.
        Try([&] { ini.MemIniFile()->Normalize(u";", (mode & 16) != 0); });
        if (sections.Count() > 0) Try([&] { ini.MemIniFile()->RenameSection(sections[0], u"Renamed"); });
    }
    return 0;
}
