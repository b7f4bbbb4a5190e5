// TCanvas: drawing through a device context with the canvas's font, pen and brush.

#include "vcl/GraphicsInternal.h"

// TCanvas draws through a device context and selects its font, pen and brush into it only when a
// call needs them. Each drawing method calls RequiredState, which makes a handle through
// CreateHandle if there is none and selects each tool whose flag is missing from FState. When a
// font, pen or brush property changes, the matching flag is cleared and a stock object takes its
// place, so the next drawing call selects the updated tool. Most drawing methods call Changing
// before their work and Changed after it, which fire OnChanging and OnChange. Lock, Unlock and
// TryLock hold FLock and keep a count of holds in FLockCount.
IMPLEMENT_CLASS(TCanvas)

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
    // The three OnChange hooks drop a tool from the DC as soon as one of its properties changes
    // (see FontChanged and the two handlers after it).
    FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
    FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
    FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

// Detaching through SetHandle puts stock objects back into the DC, so the DC no longer holds the
// canvas's own tool objects.
TCanvas::~TCanvas() { SetHandle(nullptr); }

// As on the platform, asking for the handle readies it for raw GDI calls: the canvas's font,
// pen and brush are selected into it.
HDC TCanvas::Handle() {
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
    // Setting the same handle again does nothing, so the tools already selected and their flags
    // stay in place.
    if (FHandle == Value) return;
    if (FHandle) {
        // The old DC gets stock objects back before it is dropped, and its tool flags are cleared,
        // so a new DC has its tools selected from scratch on first use.
        DeselectHandles();
        FState.Exclude(csHandleValid);
    }
    FHandle = Value;
    if (FHandle) FState.Include(csHandleValid);
}

void TCanvas::DeselectHandles() {
    if (!FHandle) return;
    // Stock objects go in only if at least one tool was selected, and then all three are swapped
    // together; the flags are cleared either way.
    if (FState.Contains(csPenValid) || FState.Contains(csBrushValid) || FState.Contains(csFontValid)) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
    FState.Exclude(csPenValid);
    FState.Exclude(csBrushValid);
    FState.Exclude(csFontValid);
}

// Every call makes sure a handle exists, whether or not csHandleValid is asked for; the other
// three flags are checked one at a time, so only tools not already in place are selected.
void TCanvas::RequiredState(TSet<TStateItem> ReqState) {
    if (!FHandle) {
        CreateHandle();
        // If CreateHandle leaves FHandle null, the exception is thrown before any tool is
        // selected.
        if (!FHandle) throw EInvalidOperation(u"Canvas does not allow drawing");
    }
    if (ReqState.Contains(csFontValid) && !FState.Contains(csFontValid)) SelectFont();
    if (ReqState.Contains(csPenValid) && !FState.Contains(csPenValid)) SelectPen();
    if (ReqState.Contains(csBrushValid) && !FState.Contains(csBrushValid)) SelectBrush();
}

void TCanvas::SelectFont() {
    HDC dc = FHandle;
    SelectObject(dc, FFont->Handle());
    // The text colour is taken from the font when the font is selected, so a change to the font's
    // colour also takes effect on the next selection.
    SetTextColor(dc, ColorToRGB(FFont->Color()));
    FState.Include(csFontValid);
}

void TCanvas::SelectPen() {
    HDC dc = FHandle;
    SelectObject(dc, FPen->Handle());
    // Entries are looked up by the pen's Mode value, so the position of each entry is the raster
    // operation used for the mode with that ordinal.
    static const int rop2[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
        R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN,
        R2_XORPEN, R2_NOTXORPEN};
    SetROP2(dc, rop2[FPen->Mode()]);
    FState.Include(csPenValid);
}

void TCanvas::SelectBrush() {
    HDC dc = FHandle;
    SelectObject(dc, FBrush->Handle());
    // Hatched and clear brushes leave the background between their lines alone, text included.
    if (FBrush->Style() == bsSolid) {
        SetBkColor(dc, ColorToRGB(FBrush->Color()));
        SetBkMode(dc, OPAQUE);
    } else {
        // For non-solid styles the background colour is the complement of the brush colour, cut to
        // 24 bits: brush 0x00FF0000 gives 0x0000FFFF.
        SetBkColor(dc, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
        SetBkMode(dc, TRANSPARENT);
    }
    FState.Include(csBrushValid);
}

void TCanvas::FontChanged(TObject*) {
    // Selecting the stock font takes the old font out of the DC; the next call that needs the font
    // selects the changed one.
    if (FState.Contains(csFontValid)) {
        FState.Exclude(csFontValid);
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
}
void TCanvas::PenChanged(TObject*) {
    if (FState.Contains(csPenValid)) {
        FState.Exclude(csPenValid);
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
    }
}
void TCanvas::BrushChanged(TObject*) {
    if (FState.Contains(csBrushValid)) {
        FState.Exclude(csBrushValid);
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    }
}

// Clears all three tool flags, so the next call that needs a tool selects it again.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// Lock blocks until FLock is free, while TryLock returns false instead of waiting; the count
// changes only while the lock is held.
void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}
void TCanvas::Unlock() {
    --FLockCount;
    FLock.unlock();
}
bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

// Reads the DC's current position, which LineTo, MoveTo and TextOut move.
TPoint TCanvas::PenPos() {
    RequiredState({csHandleValid});
    POINT p;
    GetCurrentPositionEx(FHandle, &p);
    return p;
}

// ReadPixelDirect is tried first; if it does not handle the pixel, GetPixel is used, and
// CLR_INVALID (for a point outside the clipping region, for example) comes back as TColor(-1).
TColor TCanvas::Pixels(int X, int Y) {
    TColor direct;
    if (ReadPixelDirect(X, Y, direct)) return direct;
    RequiredState({csHandleValid});
    COLORREF c = GetPixel(FHandle, X, Y);
    return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
    Changing();
    // SetPixel is used only when WritePixelDirect returns false.
    if (!WritePixelDirect(X, Y, Value)) {
        RequiredState({csHandleValid, csPenValid});
        SetPixel(FHandle, X, Y, ColorToRGB(Value));
    }
    Changed();
}

// GetClipBox gives the bounding rectangle of the DC's clipping region.
TRect TCanvas::ClipRect() {
    RequiredState({csHandleValid});
    RECT r;
    GetClipBox(FHandle, &r);
    return r;
}

void TCanvas::MoveTo(int X, int Y) {
    // Only the position moves and nothing is drawn, so no change events fire.
    RequiredState({csHandleValid});
    MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(FHandle, X, Y);
    Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    RECT r = Rect;
    ::FillRect(FHandle, &r, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    RECT r = Rect;
    ::FrameRect(FHandle, &r, FBrush->Handle());
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

// A negative Count gives an empty vector, and the loop does not run.
static std::vector<POINT> ToPoints(const TPoint* Points, int Count) {
    std::vector<POINT> pts(size_t(std::max(Count, 0)));
    for (int i = 0; i < Count; ++i) pts[size_t(i)] = Points[i];
    return pts;
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
    // An empty list returns before Changing, so no events fire.
    if (Count <= 0) return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    auto pts = ToPoints(Points, Count);
    ::Polygon(FHandle, pts.data(), Count);
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    if (Count <= 0) return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    auto pts = ToPoints(Points, Count);
    ::Polyline(FHandle, pts.data(), Count);
    Changed();
}

void TCanvas::PolyBezier(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    auto pts = ToPoints(Points.data(), int(Points.size()));
    ::PolyBezier(FHandle, pts.data(), DWORD(pts.size()));
    Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
    // A scan-line fill over the pixels: the GDI layer has no flood fill of its own.
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // The fill is limited to the clip box, and a seed point outside it draws nothing.
    TRect clip = ClipRect();
    int w = clip.Width(), h = clip.Height();
    if (w <= 0 || h <= 0 || !clip.Contains({X, Y})) return;
    COLORREF target = ColorToRGB(Color) & 0xFFFFFF;
    std::vector<uint8_t> inside(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each pixel is read through Pixels, so every one may fall back to GetPixel.
            COLORREF c = COLORREF(Pixels(clip.Left + x, clip.Top + y)) & 0xFFFFFF;
            // With fsSurface, the filled area is the connected pixels equal to Color; otherwise it
            // is the connected pixels that are not Color, so Color works as the border.
            inside[size_t(y) * w + x] = FillStyle == fsSurface ? (c == target) : (c != target);
        }
    std::vector<uint8_t> fill(size_t(w) * h, 0);
    // Coordinates are relative to the clip box: seed (15,20) with clip Left 10 and Top 5 becomes
    // (5,15).
    std::vector<TPoint> stack{{X - clip.Left, Y - clip.Top}};
    while (!stack.empty()) {
        TPoint p = stack.back();
        stack.pop_back();
        // Neighbours are pushed without checks, and points off the grid are dropped here when
        // popped; only the four direct neighbours count as connected.
        if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h) continue;
        size_t i = size_t(p.Y) * w + p.X;
        // fill also marks the cells already visited, so each cell is expanded only once.
        if (!inside[i] || fill[i]) continue;
        fill[i] = 1;
        stack.push_back({p.X + 1, p.Y});
        stack.push_back({p.X - 1, p.Y});
        stack.push_back({p.X, p.Y + 1});
        stack.push_back({p.X, p.Y - 1});
    }
    HBRUSH br = FBrush->Handle();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            if (!fill[size_t(y) * w + x]) {
                ++x;
                continue;
            }
            int x0 = x;
            while (x < w && fill[size_t(y) * w + x]) ++x;
            RECT r{clip.Left + x0, clip.Top + y, clip.Left + x, clip.Top + y + 1};
            ::FillRect(FHandle, &r, br);
        }
    Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOut(FHandle, X, Y, UINT(FTextFlags), nullptr, Text.c_str(), UINT(Text.size()), nullptr);
    // The current position ends at X plus TextWidth(Text), on the same baseline Y.
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // The text is always clipped to Rect, and Rect is filled with the background colour unless the
    // brush is clear.
    UINT options = ETO_CLIPPED | UINT(FTextFlags);
    if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
    RECT r = Rect;
    ExtTextOut(FHandle, X, Y, options, &r, Text.c_str(), UINT(Text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const String& Text) {
    // The text is measured with the canvas font, which is selected first.
    RequiredState({csHandleValid, csFontValid});
    SIZE s{0, 0};
    GetTextExtentPoint32(FHandle, Text.c_str(), int(Text.size()), &s);
    return {s.cx, s.cy};
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    // Colours are set straight into the DC for the graphic's own drawing. Afterwards the brush and
    // font flags are cleared, so the next call that needs them selects them again instead of
    // trusting the DC's state.
    SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
    SetTextColor(FHandle, ColorToRGB(FFont->Color()));
    Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
    FState.Exclude(csBrushValid);
    FState.Exclude(csFontValid);
    Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic, Byte Opacity) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    // This version sets no colours and leaves the tool flags as they were.
    Graphic->DrawTransparent(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()), Opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
    SetTextColor(FHandle, ColorToRGB(FFont->Color()));
    Graphic->Draw(this, Rect);
    FState.Exclude(csBrushValid);
    FState.Exclude(csFontValid);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (!Canvas) return;
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // Reading the source's Handle readies that canvas too. FCopyMode is the raster operation, and
    // StretchBlt scales when Source and Dest differ in size.
    HDC src = Canvas->Handle();
    Canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, Source.Left, Source.Top,
        Source.Width(), Source.Height(), DWORD(FCopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->Empty()) return;
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    int w = Source.Width(), h = Source.Height();
    if (w <= 0 || h <= 0) return;
    // The source area as a mask (white where Color is), then: the destination keeps the brush
    // where the mask is white and takes the bitmap elsewhere.
    TBitmap mask;
    // Both the mask and the image are copies of the Source area in 32-bit bitmaps of size w by h.
    mask.SetPixelFormat(pf32bit);
    mask.SetSize(w, h);
    mask.Canvas()->CopyRect(Rect(0, 0, w, h), Bitmap->Canvas(), Source);
    mask.Mask(Color);
    TBitmap img;
    img.SetPixelFormat(pf32bit);
    img.SetSize(w, h);
    img.Canvas()->CopyRect(Rect(0, 0, w, h), Bitmap->Canvas(), Source);
    // A monochrome source gives the DC's background colour for its white pixels and the text
    // colour for its black ones: the copy turns black where masked, the fill keeps the brush
    // only there, and OR joins them.
    HDC idc = img.Canvas()->Handle();
    HDC mdc = mask.Canvas()->Handle();
    // With black background and white text colour, white mask pixels become black and black ones
    // white; AND then blacks out the image only where the mask is white.
    SetBkColor(idc, RGB(0, 0, 0));
    SetTextColor(idc, RGB(255, 255, 255));
    BitBlt(idc, 0, 0, w, h, mdc, 0, 0, SRCAND);
    TBitmap fill;
    fill.SetPixelFormat(pf32bit);
    fill.SetSize(w, h);
    fill.Canvas()->Brush()->Assign(FBrush.get());
    fill.Canvas()->FillRect(Rect(0, 0, w, h));
    HDC fdc = fill.Canvas()->Handle();
    // With white background and black text colour, the mask stays as it is; AND keeps the brush
    // only where the mask is white.
    SetBkColor(fdc, RGB(255, 255, 255));
    SetTextColor(fdc, RGB(0, 0, 0));
    BitBlt(fdc, 0, 0, w, h, mdc, 0, 0, SRCAND);
    // OR joins them: where masked, black OR brush gives the brush; elsewhere, image OR black gives
    // the image.
    BitBlt(idc, 0, 0, w, h, fdc, 0, 0, SRCPAINT);
    // The joined w by h result is scaled to Dest.
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), idc, 0, 0, w, h, SRCCOPY);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    RECT r = Rect;
    ::DrawFocusRect(FHandle, &r);
    Changed();
}
