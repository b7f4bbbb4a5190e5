#pragma once
// Graphics: named colours and their conversions, the drawing objects (font, pen, brush), the
// canvas over a device context, and the graphic classes (bitmap with real pixel formats, icon,
// picture). Bitmaps keep their pixels in a DIB section of their declared format; the GDI draws
// on formats other than top-down 32-bit through a working copy that it keeps in step.

#include "vcl/Classes.h"
#include "win/Windows.h"

#include <memory>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Colours
inline constexpr TColor SysColorBase = TColor(0xFF000000u);
inline constexpr TColor clScrollBar = SysColorBase | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = SysColorBase | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = SysColorBase | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = SysColorBase | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = SysColorBase | COLOR_MENU;
inline constexpr TColor clWindow = SysColorBase | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = SysColorBase | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = SysColorBase | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = SysColorBase | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = SysColorBase | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = SysColorBase | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = SysColorBase | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = SysColorBase | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = SysColorBase | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = SysColorBase | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = SysColorBase | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = SysColorBase | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = SysColorBase | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = SysColorBase | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = SysColorBase | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = SysColorBase | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = SysColorBase | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = SysColorBase | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = SysColorBase | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = SysColorBase | COLOR_INFOBK;
inline constexpr TColor clHotLight = SysColorBase | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = SysColorBase | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = SysColorBase | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = SysColorBase | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = SysColorBase | COLOR_MENUBAR;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// System colours resolve through the system colour table; everything else is returned as is
// (clNone and clDefault included, as on the platform).
TColorRef ColorToRGB(TColor Color);
String ColorToString(TColor Color);        // the colour's name, else "$" and eight hex digits
TColor StringToColor(const String& S);     // a name or a number; EConvertError otherwise
using TGetStrProc = TEvent<const String&>;
void GetColorValues(TGetStrProc Proc);     // every colour name, in the platform's order
// Kept out of the global namespace so that private helpers of the same name elsewhere do not
// collide with them at link time.
namespace qoz_graphics {
bool ColorToIdent(Integer Color, String& Ident);
bool IdentToColor(const String& Ident, Integer& Color);
} // namespace qoz_graphics
using qoz_graphics::ColorToIdent;
using qoz_graphics::IdentToColor;
// Registers the colour names with the property text conversions (done at start-up; tests that
// install their own tables call it to restore the real one).
void RegisterColorIdents();

inline constexpr Byte GetRedValue(TColorRef C) { return Byte(C & 0xFF); }
inline constexpr Byte GetGreenValue(TColorRef C) { return Byte((C >> 8) & 0xFF); }
inline constexpr Byte GetBlueValue(TColorRef C) { return Byte((C >> 16) & 0xFF); }

// ---------------------------------------------------------------------------------------------
// Drawing objects
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
REGISTER_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
REGISTER_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
REGISTER_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural)
using TFontCharset = Byte;
using TFontName = String;
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
REGISTER_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate)
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen,
    pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
REGISTER_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
REGISTER_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

class TBitmap;
class TCanvas;

class TGraphicsObject : public TPersistent {
    DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;
    // The persistent that owns this object (a control's font), for name paths.
    TPersistent* GetOwner() override { return FOwner; }
    void SetOwnerObject(TPersistent* AOwner) { FOwner = AOwner; }

protected:
    virtual void Changed();

private:
    TPersistent* FOwner = nullptr;
};

class TFont : public TGraphicsObject {
    DECLARE_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    void Assign(TPersistent* Source) override;

    HFONT Handle();
    void SetHandle(HFONT Value); // adopts the description of the font (the handle stays the caller's)
    const TFontName& Name() const { return FName; }
    void SetName(const TFontName& Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { if (Value > 0) FPixelsPerInch = Value; }

protected:
    void Changed() override;

private:
    void FreeHandle();
    TFontName FName = u"Tahoma";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;
    TFontQuality FQuality = fqDefault;
    int FPixelsPerInch = 96;
    HFONT FHandle = nullptr;
};

class TPen : public TGraphicsObject {
    DECLARE_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;
    void Assign(TPersistent* Source) override;

    HPEN Handle();
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

protected:
    void Changed() override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
    DECLARE_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(TPersistent* Source) override;

    HBRUSH Handle();
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap the brush refers to (not owned); null for a colour brush.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);

protected:
    void Changed() override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    HBRUSH FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Canvas
enum TFillStyle { fsSurface, fsBorder };
REGISTER_ENUM(TFillStyle, fsSurface, fsBorder)
using TCopyMode = Integer;
inline constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE, cmPatCopy = PATCOPY,
    cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND, cmSrcCopy = SRCCOPY,
    cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT, cmWhiteness = WHITENESS;

class TGraphic;

class TCanvas : public TPersistent {
    DECLARE_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    // The device context; created on demand by CreateHandle. EInvalidOperation "Canvas does not
    // allow drawing" when there is none.
    HDC Handle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint PenPos();
    void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }
    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Value);
    TRect ClipRect();
    int TextFlags() const { return FTextFlags; }
    void SetTextFlags(int Value) { FTextFlags = Value; }
    int LockCount() const { return FLockCount; }

    void Lock();
    void Unlock();
    bool TryLock();

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void Polygon(const TPoint* Points, int Count);
    void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), int(Points.size())); }
    void Polyline(const TPoint* Points, int Count);
    void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), int(Points.size())); }
    void PolyBezier(const std::vector<TPoint>& Points);
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    // fsSurface fills the area of Color around (X, Y); fsBorder fills up to a border of Color.
    void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);
    void TextOut(int X, int Y, const String& Text);
    void TextRect(const TRect& Rect, int X, int Y, const String& Text);
    TSize TextExtent(const String& Text);
    int TextWidth(const String& Text) { return TextExtent(Text).cx; }
    int TextHeight(const String& Text) { return TextExtent(Text).cy; }
    void Draw(int X, int Y, TGraphic* Graphic);
    void Draw(int X, int Y, TGraphic* Graphic, Byte Opacity);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Copies Source of Bitmap to Dest, painting the pixels of Color with the brush.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
    void DrawFocusRect(const TRect& Rect);
    // Deselects the drawing objects so that changed ones are selected afresh.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Supplies a device context when Handle is first needed: a bitmap's memory DC, a control's
    // window DC.
    virtual void CreateHandle() {}
    // A canvas that reaches its pixels without the device context (a bitmap's, while nothing
    // maps or clips it) answers these and returns true.
    virtual bool ReadPixelDirect(int X, int Y, TColor& Color) { return false; }
    virtual bool WritePixelDirect(int X, int Y, TColor Color) { return false; }
    virtual void Changing();
    virtual void Changed();
    enum TStateItem { csHandleValid, csFontValid, csPenValid, csBrushValid };
    void RequiredState(TSet<TStateItem> ReqState);
    void DeselectHandles();

private:
    void FontChanged(TObject*);
    void PenChanged(TObject*);
    void BrushChanged(TObject*);
    void SelectFont();
    void SelectPen();
    void SelectBrush();

    HDC FHandle = nullptr;
    TSet<TStateItem> FState;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TCopyMode FCopyMode = cmSrcCopy;
    int FTextFlags = 0;
    int FLockCount = 0;
    std::recursive_mutex FLock;
};

// ---------------------------------------------------------------------------------------------
// Graphics
class TGraphic : public TPersistent {
    DECLARE_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual void SetSize(int AWidth, int AHeight);
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    virtual HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(HPALETTE Value) {}
    virtual bool SupportsPartialTransparency() const { return false; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    virtual void LoadFromFile(const String& FileName);
    virtual void SaveToFile(const String& FileName);
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;

    void DefineProperties(TFiler* Filer) override;
    // The graphic's data inside a component stream.
    virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
    virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    friend class TPicture;
    virtual void Changed(TObject* Sender);
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    virtual void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity);
    virtual bool Equals(TGraphic* Graphic);

private:
    bool FTransparent = false;
    bool FModified = false;
};
using TGraphicClass = TClass;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
REGISTER_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
enum TBitmapHandleType { bmDIB, bmDDB };
REGISTER_ENUM(TBitmapHandleType, bmDIB, bmDDB)
enum TTransparentMode { tmAuto, tmFixed };
REGISTER_ENUM(TTransparentMode, tmAuto, tmFixed)
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
REGISTER_ENUM(TAlphaFormat, afIgnored, afDefined, afPremultiplied)

// Largest bitmap accepted from a file or a size change: bigger requests fail before memory is
// taken.
inline constexpr Int64 MaxBitmapPixels = Int64(1) << 26;

class TBitmap : public TGraphic {
    DECLARE_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;
    void Assign(TPersistent* Source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    // Keeps the pixels of the overlapping area; new pixels are black. EOutOfResources when the
    // size is negative or too large.
    void SetSize(int AWidth, int AHeight) override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels into the new format (indexed formats take the nearest palette colour).
    void SetPixelFormat(TPixelFormat Value);
    // Row Row in the format's layout (bits per pixel, padded to 32 bits); ERangeError when out of
    // range. A device bitmap becomes a 32-bit DIB first.
    void* ScanLine(int Row);
    int RowBytes() const { return FStride; }
    TCanvas* Canvas();
    bool HasCanvas() const { return FCanvas != nullptr; }
    HBITMAP Handle();
    void SetHandle(HBITMAP Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    HBITMAP ReleaseHandle();
    TBitmapHandleType HandleType() const { return FPixelFormat == pfDevice ? bmDDB : bmDIB; }
    void SetHandleType(TBitmapHandleType Value);
    bool Monochrome() const;
    void SetMonochrome(bool Value);
    // Turns the bitmap into a monochrome mask: white where the pixel was TransparentColor,
    // black elsewhere.
    void Mask(TColor TransparentColor);
    TColor TransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    // Switching between afDefined and afPremultiplied multiplies or divides the colour bytes.
    void SetAlphaFormat(TAlphaFormat Value);
    bool SupportsPartialTransparency() const override { return FPixelFormat == pf32bit && FAlphaFormat != afIgnored; }
    HPALETTE Palette() override;
    void SetPalette(HPALETTE Value) override;
    void Dormant();
    void FreeImage() {}

    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
    void LoadFromResourceID(HINSTANCE Instance, int ResID);
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;

    // The colour table of an indexed bitmap (empty for the others).
    const std::vector<RGBQUAD>& Colors() const { return FColors; }
    void SetColors(const std::vector<RGBQUAD>& Value);
    // The bit masks of a 16- or 32-bit bitmap with bit fields (red, green, blue).
    const DWORD* BitMasks() const { return FMasks; }
    int BitsPerPixel() const { return FBpp; }

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) override;
    void Changed(TObject* Sender) override;

private:
    friend struct TBitmapAccess;
    // Replaces the image by a new DIB section; the pixels start zeroed.
    void NewImage(int W, int H, TPixelFormat PF, int Bpp, const DWORD* Masks, const std::vector<RGBQUAD>& Colors);
    void FreeContext();
    void DestroyImage();
    void CanvasChanging(TObject*);

    HBITMAP FHandle = nullptr;
    uint8_t* FBits = nullptr;
    int FWidth = 0, FHeight = 0, FStride = 0, FBpp = 32;
    DWORD FMasks[3] = {0, 0, 0};
    std::vector<RGBQUAD> FColors;
    TPixelFormat FPixelFormat = pfDevice;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    TAlphaFormat FAlphaFormat = afIgnored;
    HPALETTE FPalette = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

// An icon file (several images of different sizes); the largest, deepest image is the one
// shown. Entries may hold a DIB (with its AND mask) or a PNG stream.
class TIcon : public TGraphic {
    DECLARE_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;
    void Assign(TPersistent* Source) override;
    bool Empty() const override { return FWidth == 0; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool SupportsPartialTransparency() const override { return true; }
    int ImageCount() const { return FImageCount; }
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // The shown image as non-premultiplied 32-bit pixels, top-down rows, 0xAARRGGBB.
    const std::vector<uint32_t>& Pixels() const { return FPixels; }
    // A 32-bit bitmap with defined alpha of the shown image.
    void AssignTo(TPersistent* Dest) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    std::vector<uint8_t> FData; // the file as read, written back unchanged
    std::vector<uint32_t> FPixels;
    int FWidth = 0, FHeight = 0, FImageCount = 0;
};

class TPicture : public TPersistent {
    DECLARE_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    void Assign(TPersistent* Source) override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Stores a copy of Value (of the same class), or clears the picture for null.
    void SetGraphic(TGraphic* Value);
    // The graphic as a bitmap: a picture holding something else is replaced by an empty bitmap.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* Icon();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The graphic class comes from the extension (".bmp", ".png", ".ico"); EInvalidGraphic
    // "Unknown picture file extension (.%s)" otherwise.
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    // The graphic class comes from the stream's signature.
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void DefineProperties(TFiler* Filer) override;

    static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
    static TGraphicClass FileFormatClass(const String& Extension); // null when unknown

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual void Changed(TObject* Sender);

private:
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    void TakeGraphic(TGraphic* NewGraphic);
    std::unique_ptr<TGraphic> FGraphic;
};

// Creates an empty graphic of a registered graphic class.
TGraphic* CreateGraphic(TGraphicClass GraphicClass);
