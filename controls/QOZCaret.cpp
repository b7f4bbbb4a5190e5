/*
 * Drives the Win32 caret of a TQOZCustomControl from stored settings. Enable builds the caret once
 * in the owner's window, sets the blink rate and shows it. Disable hides the caret and puts back
 * the system blink time captured at construction, which the destructor restores as well. Setters
 * only store values, so a new shape takes effect when BuildCaret runs again. For the bitmap style,
 * the image comes from FBitmap, filled by SetBitmap or from the image list by GetIMLChange.
 */
#include "controls/QOZCaret.h"

#include "controls/QOZCustomControl.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZGraph.h"
#include "graphics/QOZGraphBitmaps.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZCaret) {
    b.property(u"Width", &TQOZCaret::Width, &TQOZCaret::SetWidth).defaultValue(Word(2));
    b.property(u"Height", &TQOZCaret::Height, &TQOZCaret::SetHeight).defaultValue(Word(10));
    b.property(u"ImageIndex", &TQOZCaret::ImageIndex, &TQOZCaret::SetImageIndex).defaultValue(Word(0));
    b.property(u"ListIndex", &TQOZCaret::ListIndex, &TQOZCaret::SetListIndex).defaultValue(Word(0));
    // Always stored: its starting value is the system blink time read at construction, not a fixed
    // default.
    b.property(u"BlinkRate", &TQOZCaret::BlinkRate, &TQOZCaret::SetBlinkRate).stored(true);
    b.property(u"Style", &TQOZCaret::Style, &TQOZCaret::SetStyle).defaultValue(csDefault);
    b.property(u"ImageList", &TQOZCaret::ImageList, &TQOZCaret::SetImageList);
    b.property(u"Bitmap", &TQOZCaret::Bitmap, &TQOZCaret::SetBitmap);
    b.property(u"CanEnable", &TQOZCaret::CanEnable, &TQOZCaret::SetCanEnable).defaultValue(true);
    b.property(u"CaretBmpMode", &TQOZCaret::CaretBmpMode, &TQOZCaret::SetCaretBmpMode).defaultValue(cbBmpSize);
}

// The system blink time is saved here so Disable and the destructor can give it back.
TQOZCaret::TQOZCaret(TQOZCustomControl* AOwner) : TQOZObject(nullptr), FOwner(AOwner) {
    FOldBlinkRate = Word(GetCaretBlinkTime());
    FBlinkRate = FOldBlinkRate;
    FBitmap = new TBitmap();
}

TQOZCaret::~TQOZCaret() {
    DestroyCaret();
    SetCaretBlinkTime(FOldBlinkRate);
    delete FHBmp;
    delete FBitmap;
}

// Copies only blink rate, size and style; bitmap, image list, indexes and bitmap mode stay as they
// were.
void TQOZCaret::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZCaret*>(Source);
    if (!src || src == this) return;
    FBlinkRate = src->FBlinkRate;
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    FStyle = src->FStyle;
}

Integer TQOZCaret::GetPos(int Index) const {
    switch (Index) {
    case 0: return FPos.Y;
    case 1: return FPos.X;
    default: return 0;
    }
}

void TQOZCaret::SetPos(int Index, Integer Value) {
    if (Index == 0) FPos.Y = Value;
    else if (Index == 1) FPos.X = Value;
}

// Only stores the value; an existing caret keeps its shape until BuildCaret runs.
void TQOZCaret::SetWord(int Index, Word Value) {
    switch (Index) {
    case 0:
        if (FWidth != Value) FWidth = Value;
        break;
    case 1:
        if (FHeight != Value) FHeight = Value;
        break;
    case 2: FImageIndex = Value; break;
    case 3: FListIndex = Value; break;
    case 4: FFontHeight = Value; break;
    default: break;
    }
}

void TQOZCaret::SetBitmap(TBitmap* Value) {
    if (!FBitmap) FBitmap = new TBitmap();
    FBitmap->Assign(Value);
}

void TQOZCaret::GetIMLChange(TObject*) {
    if (!FBitmap) FBitmap = new TBitmap();
    QOZIMLItemBitmap(FImageList, FListIndex, FImageIndex, FBitmap, clNone);
}

bool TQOZCaret::OwnerHasWindow() const { return FOwner && FOwner->HandleAllocated(); }

// Does nothing at design time, without an owner, or when CanEnable is false. The caret is built
// only on the first call; FCreated stays set, so later calls only set the blink rate and show it.
void TQOZCaret::Enable() {
    if (!FOwner || FOwner->ComponentState().Contains(csDesigning) || !FCanEnable) return;
    FEnabled = true;
    if (!FCreated) {
        FCreated = true;
        BuildCaret();
    }
    SetCaretBlinkTime(FBlinkRate);
    if (OwnerHasWindow()) ShowCaret(FOwner->Handle());
}

void TQOZCaret::Disable() {
    FEnabled = false;
    if (OwnerHasWindow()) HideCaret(FOwner->Handle());
    SetCaretBlinkTime(FOldBlinkRate);
}

// Moves the caret only while the owner, the window it was created in, has focus.
void TQOZCaret::SetCaretPos(int X, int Y) {
    if (FOwner && FOwner->Focused()) ::SetCaretPos(X, Y);
}

void TQOZCaret::BuildCaret() {
    if (!OwnerHasWindow()) return;
    HWND wnd = FOwner->Handle();
    switch (FStyle) {
    // A one-pixel line as tall as the font height.
    case csDefault: CreateCaret(wnd, nullptr, 1, FFontHeight); break;
    case csBlock:
    case csUnderBlock: CreateCaret(wnd, nullptr, FWidth, FHeight); break;
    case csUnder:
    case csOver: CreateCaret(wnd, nullptr, FWidth, 1); break;
    case csBitmap:
        // The bitmap at its own size: when CreateCaret gets a bitmap handle, it ignores the width
        // and height.
        if (FCaretBmp == cbBmpSize) {
            CreateCaret(wnd, FBitmap->Handle(), 0, 0);
        } else {
            ::DestroyCaret();
            // For tile or stretch, the old caret goes first. FBitmap is then drawn into a new
            // FWidth by FHeight bitmap, 2 by 10 with the defaults, which becomes the caret.
            delete FHBmp;
            FHBmp = new TBitmap(FWidth, FHeight);
            QOZBmpDraw(FHBmp->Canvas(), TRect(0, 0, FWidth, FHeight), FBitmap,
                       FCaretBmp == cbTile ? DSF_TILE : DSF_STRETCH, TColor(0));
            CreateCaret(wnd, FHBmp->Handle(), 0, 0);
        }
        break;
    }
    SetCaretBlinkTime(FBlinkRate);
}

// Gives back the system blink time before destroying; with no window, nothing is destroyed and the
// time is left as is.
void TQOZCaret::DestroyCaret() {
    if (!OwnerHasWindow()) return;
    SetCaretBlinkTime(FOldBlinkRate);
    ::DestroyCaret();
}
