// TIcon (icon files) and TPicture (any registered graphic, chosen by extension or signature).

#include "vcl/GraphicsInternal.h"
#include "vcl/PngImage.h"

#include "rtl/FileUtils.h"

#include <cstring>

using namespace qoz_gfx;

// ---------------------------------------------------------------------------------------------
// TIcon

IMPLEMENT_CLASS(TIcon)

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source) {
    // A null source empties the icon: the raw file data, the decoded pixels and all sizes are
    // reset before notifying.
    if (!Source) {
        FData.clear();
        FPixels.clear();
        FWidth = FHeight = FImageCount = 0;
        Changed(this);
        return;
    }
    if (auto* i = dynamic_cast<TIcon*>(Source)) {
        if (i == this) return;
        // Both the file bytes and the decoded pixels are copied, so the copy can be saved and
        // drawn without decoding again.
        FData = i->FData;
        FPixels = i->FPixels;
        FWidth = i->FWidth;
        FHeight = i->FHeight;
        FImageCount = i->FImageCount;
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

void TIcon::SetWidth(int Value) {
    // Icons cannot be resized; setting the current value is accepted and does nothing.
    if (Value != FWidth) throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}
void TIcon::SetHeight(int Value) {
    if (Value != FHeight) throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

void TIcon::LoadFromStream(TStream* Stream) {
    // The whole rest of the stream is read into memory. Less than the 6-byte header, or more than
    // an Integer count can read, is rejected.
    Int64 avail = Stream->Size() - Stream->Position();
    if (avail < 6 || avail > (Int64(1) << 31) - 1) InvalidIcon();
    std::vector<uint8_t> data(static_cast<size_t>(avail));
    if (Stream->Read(data.data(), Integer(avail)) != Integer(avail)) InvalidIcon();
    const uint8_t* d = data.data();
    auto rd16 = [&](size_t p) { return unsigned(d[p] | (d[p + 1] << 8)); };
    auto rd32 = [&](size_t p) { return uint32_t(d[p]) | (uint32_t(d[p + 1]) << 8) | (uint32_t(d[p + 2]) << 16) | (uint32_t(d[p + 3]) << 24); };
    // The header is a zero reserved word, type 1 or 2, and the image count, followed by one
    // 16-byte directory entry per image.
    unsigned type = rd16(2), count = rd16(4);
    if (rd16(0) != 0 || (type != 1 && type != 2) || count == 0) InvalidIcon();
    if (data.size() < 6 + size_t(count) * 16) InvalidIcon();
    // The largest image, and of equal sizes the deepest, is the one shown.
    int best = -1;
    long bestArea = -1;
    unsigned bestBpp = 0;
    size_t end = 6 + size_t(count) * 16;
    for (unsigned i = 0; i < count; ++i) {
        size_t e = 6 + size_t(i) * 16;
        uint32_t bytes = rd32(e + 8), offset = rd32(e + 12);
        // Each image must start after the directory, lie wholly within the data and be non-empty.
        // Checking bytes against data.size() - offset keeps the sum from overflowing.
        if (offset < 6 + size_t(count) * 16 || offset > data.size() || bytes > data.size() - offset || bytes == 0) InvalidIcon();
        // end tracks the furthest byte any image uses, so stream data past the icon is left
        // unread.
        end = std::max<size_t>(end, size_t(offset) + bytes);
        // A width or height byte of 0 means 256.
        long w = d[e] ? d[e] : 256, h = d[e + 1] ? d[e + 1] : 256;
        unsigned bpp = rd16(e + 6);
        // Example: entries of 32x32 at 32 bpp and 48x48 at 8 bpp give areas 1024 and 2304, so the
        // 48x48 entry wins. Between two 32x32 entries the 32 bpp one wins. bestArea starts at -1,
        // so the first entry always qualifies.
        if (w * h > bestArea || (w * h == bestArea && bpp > bestBpp)) best = int(i), bestArea = w * h, bestBpp = bpp;
    }
    size_t e = 6 + size_t(best) * 16;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    try {
        DecodeIconImage(d + rd32(e + 12), rd32(e + 8), w, h, px);
    } catch (const EInvalidGraphic&) {
        InvalidIcon();
    }
    // The stored data keeps every image, not just the decoded one, so SaveToStream writes the file
    // back as read.
    data.resize(end);
    FData = std::move(data);
    FPixels = std::move(px);
    FWidth = w;
    FHeight = h;
    FImageCount = int(count);
    // Position() - avail is the starting position; adding end leaves the stream just past the last
    // image byte.
    Stream->SetPosition(Stream->Position() - avail + Int64(end));
    Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
    if (!FData.empty()) Stream->WriteBuffer(FData.data(), Integer(FData.size()));
}

void TIcon::AssignTo(TPersistent* Dest) {
    // The bitmap becomes a 32-bit copy of the decoded image, with straight alpha copied row by
    // row. Other targets go to the inherited handling.
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        b->Assign(nullptr);
        b->SetPixelFormat(pf32bit);
        b->SetSize(FWidth, FHeight);
        for (int y = 0; y < FHeight; ++y)
            std::memcpy(b->ScanLine(y), FPixels.data() + size_t(y) * FWidth, size_t(FWidth) * 4);
        b->SetAlphaFormat(afDefined);
        return;
    }
    inherited::AssignTo(Dest);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (Empty()) return;
    // AlphaDraw needs premultiplied pixels while FPixels holds straight ones, so each draw
    // premultiplies a copy. For example, 0x80FF0000 becomes 0x80800000, since (255 * 128 + 127) /
    // 255 = 128.
    std::vector<uint32_t> pm(FPixels.size());
    for (size_t i = 0; i < pm.size(); ++i) pm[i] = Premultiply(FPixels[i]);
    AlphaDraw(ACanvas, Rect, pm.data(), FWidth, FHeight);
}

// ---------------------------------------------------------------------------------------------
// TPicture

IMPLEMENT_CLASS(TPicture)

namespace {
struct TFileFormat {
    String Ext, Description;
    TGraphicClass Class;
};
// The registry starts with bitmaps, PNG and icons. As a function-local static it exists before its
// first use, even from a static initialiser.
std::vector<TFileFormat>& Formats() {
    static std::vector<TFileFormat> f = {
        {u"bmp", u"Bitmaps", TBitmap::StaticClass()},
        {u"png", u"Portable network graphics", TPngImage::StaticClass()},
        {u"ico", u"Icons", TIcon::StaticClass()},
    };
    return f;
}
// Guards registration and lookup by extension.
std::mutex& FormatsLock() {
    static std::mutex m;
    return m;
}
} // namespace

TGraphic* CreateGraphic(TGraphicClass GraphicClass) {
    // A null class, or one not derived from TGraphic, is refused before anything is created.
    if (!GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass())) throw EInvalidGraphic(u"Invalid graphic class");
    return static_cast<TGraphic*>(GraphicClass->Create());
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
    std::lock_guard g(FormatsLock());
    // Extensions are compared in lower case without the leading dot, so ".PNG" and "png" are the
    // same key. Registering an existing key replaces its entry.
    String ext = LowerCase(Extension);
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    for (auto& f : Formats())
        if (f.Ext == ext) {
            f = {ext, Description, GraphicClass};
            return;
        }
    Formats().push_back({ext, Description, GraphicClass});
}

TGraphicClass TPicture::FileFormatClass(const String& Extension) {
    std::lock_guard g(FormatsLock());
    String ext = LowerCase(Extension);
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    for (auto& f : Formats())
        if (f.Ext == ext) return f.Class;
    return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::TakeGraphic(TGraphic* NewGraphic) {
    // The picture takes ownership and deletes the previous graphic. Hooking OnChange forwards
    // later changes in the graphic to the picture's own OnChange.
    FGraphic.reset(NewGraphic);
    if (FGraphic) FGraphic->OnChange = TNotifyEvent(this, &TPicture::Changed);
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == FGraphic.get()) return;
    if (!Value) {
        TakeGraphic(nullptr);
        return;
    }
    // The picture never adopts the caller's object; a fresh instance of the same class receives a
    // copy through Assign.
    std::unique_ptr<TGraphic> g(CreateGraphic(Value->ClassType()));
    g->Assign(Value);
    TakeGraphic(g.release());
}

TBitmap* TPicture::Bitmap() {
    // Asking for a bitmap while the picture holds another kind of graphic replaces that graphic
    // with an empty bitmap.
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) TakeGraphic(new TBitmap);
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon() {
    if (!dynamic_cast<TIcon*>(FGraphic.get())) TakeGraphic(new TIcon);
    return static_cast<TIcon*>(FGraphic.get());
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    inherited::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
    if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
        Dest->Assign(FGraphic.get());
        return;
    }
    inherited::AssignTo(Dest);
}

void TPicture::LoadFromFile(const String& FileName) {
    String ext = ExtractFileExt(FileName);
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    // The class is picked by extension alone; the file contents are not checked against it.
    TGraphicClass c = FileFormatClass(ext);
    if (!c) throw EInvalidGraphic(u"Unknown picture file extension (.%s)", {ext});
    std::unique_ptr<TGraphic> g(CreateGraphic(c));
    g->LoadFromFile(FileName);
    // The new graphic replaces the old one only after loading succeeds. On an exception the
    // unique_ptr deletes it and the picture is unchanged.
    TakeGraphic(g.release());
}

void TPicture::SaveToFile(const String& FileName) {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream* Stream) {
    // Here the format comes from the first four bytes. The position is restored so the chosen
    // graphic reads from the same start.
    uint8_t sig[4] = {0, 0, 0, 0};
    Int64 start = Stream->Position();
    Integer n = Stream->Read(sig, 4);
    Stream->SetPosition(start);
    TGraphicClass c = nullptr;
    if (n >= 2 && sig[0] == 'B' && sig[1] == 'M') c = TBitmap::StaticClass();
    else if (n >= 4 && sig[0] == 0x89 && sig[1] == 'P' && sig[2] == 'N' && sig[3] == 'G') c = TPngImage::StaticClass();
    else if (n >= 4 && sig[0] == 0 && sig[1] == 0 && (sig[2] == 1 || sig[2] == 2) && sig[3] == 0) c = TIcon::StaticClass();
    if (!c) throw EInvalidGraphic(u"Unsupported image format");
    std::unique_ptr<TGraphic> g(CreateGraphic(c));
    g->LoadFromStream(Stream);
    TakeGraphic(g.release());
}

void TPicture::SaveToStream(TStream* Stream) {
    if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
    // With no ancestor, or an ancestor without a graphic, Data is written whenever this picture
    // has a graphic. With an ancestor graphic it is written when this one lacks a graphic or
    // differs from it.
    bool hasData = FGraphic != nullptr;
    if (auto* a = dynamic_cast<TPicture*>(Filer->Ancestor())) {
        if (!a->FGraphic) hasData = FGraphic != nullptr;
        else hasData = !FGraphic || !FGraphic->Equals(a->FGraphic.get());
    }
    Filer->DefineBinaryProperty(u"Data", TStreamProc(this, &TPicture::ReadData), TStreamProc(this, &TPicture::WriteData),
        hasData);
}

// The graphic's class name (length byte and ASCII) and then its own data.
void TPicture::ReadData(TStream* Stream) {
    uint8_t len = 0;
    // An empty stream or a zero-length name clears the picture.
    if (Stream->Read(&len, 1) != 1) {
        SetGraphic(nullptr);
        return;
    }
    std::string name(len, '\0');
    Stream->ReadBuffer(name.data(), len);
    String cls(name.begin(), name.end());
    if (cls.empty()) {
        SetGraphic(nullptr);
        return;
    }
    // A name GetClass does not know falls back to the classes in the file-format table, matched by
    // class name.
    TClass c = GetClass(cls);
    if (!c) {
        for (auto& f : Formats())
            if (f.Class->ClassName() == cls) c = f.Class;
    }
    if (!c || !c->InheritsFrom(TGraphic::StaticClass())) throw EInvalidGraphic(u"Unknown graphic class %s", {cls});
    std::unique_ptr<TGraphic> g(CreateGraphic(c));
    g->ReadData(Stream);
    TakeGraphic(g.release());
}

void TPicture::WriteData(TStream* Stream) {
    std::string name;
    if (FGraphic)
        for (Char ch : FGraphic->ClassName()) name.push_back(char(ch));
    uint8_t len = uint8_t(name.size());
    Stream->WriteBuffer(&len, 1);
    if (len) Stream->WriteBuffer(name.data(), len);
    if (FGraphic) FGraphic->WriteData(Stream);
}
