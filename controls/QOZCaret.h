#pragma once
// The shape and blink rate of a windowed control's system caret, and its driver: it builds,
// shows, hides, moves and destroys the caret in the owner's window.

#include "core/QOZClass.h"

class TBitmap;
class TCustomImageList;
class TQOZCustomControl;

enum TQOZCaretStyles : Byte { csDefault, csBlock, csUnder, csOver, csBitmap, csUnderBlock };
REGISTER_ENUM(TQOZCaretStyles, csDefault, csBlock, csUnder, csOver, csBitmap, csUnderBlock)
enum TQOZCaretBitmap : Byte { cbBmpSize, cbTile, cbStretch };
REGISTER_ENUM(TQOZCaretBitmap, cbBmpSize, cbTile, cbStretch)

class TQOZCaret : public TQOZObject {
    DECLARE_CLASS(TQOZCaret, TQOZObject)
public:
    // The settings object has no owner of its own; AOwner is the control that gets the caret.
    explicit TQOZCaret(TQOZCustomControl* AOwner);
    ~TQOZCaret() override;
    void Assign(TPersistent* Source) override;

    void Enable();
    void Disable();
    void SetCaretPos(int X, int Y);
    void BuildCaret();
    void DestroyCaret();
    void GetIMLChange(TObject* Sender);

    // Index 0 the stored y, 1 the stored x.
    Integer GetPos(int Index) const;
    void SetPos(int Index, Integer Value);
    // Index 0 Width, 1 Height, 2 ImageIndex, 3 ListIndex, 4 the font height.
    void SetWord(int Index, Word Value);

    Word Width() const { return FWidth; }
    void SetWidth(Word Value) { SetWord(0, Value); }
    Word Height() const { return FHeight; }
    void SetHeight(Word Value) { SetWord(1, Value); }
    Word ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Word Value) { SetWord(2, Value); }
    Word ListIndex() const { return FListIndex; }
    void SetListIndex(Word Value) { SetWord(3, Value); }
    Word FontHeight() const { return FFontHeight; }
    void SetFontHeight(Word Value) { SetWord(4, Value); }
    Word BlinkRate() const { return FBlinkRate; }
    void SetBlinkRate(Word Value) { FBlinkRate = Value; }
    TQOZCaretStyles Style() const { return FStyle; }
    void SetStyle(TQOZCaretStyles Value) { FStyle = Value; }
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value) { FImageList = Value; }
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);
    bool CanEnable() const { return FCanEnable; }
    void SetCanEnable(bool Value) { FCanEnable = Value; }
    TQOZCaretBitmap CaretBmpMode() const { return FCaretBmp; }
    void SetCaretBmpMode(TQOZCaretBitmap Value) { FCaretBmp = Value; }
    bool Created() const { return FCreated; }
    bool Enabled() const { return FEnabled; }
    // The bitmap built for a tiled or stretched caret, none otherwise.
    TBitmap* BuiltBitmap() const { return FHBmp; }

private:
    bool OwnerHasWindow() const;

    TPoint FPos{0, 0};
    TBitmap* FHBmp = nullptr;   // owned
    TBitmap* FBitmap = nullptr; // owned
    TCustomImageList* FImageList = nullptr;
    Word FFontHeight = 0;
    Word FOldBlinkRate = 0;
    Word FWidth = 2;
    Word FHeight = 10;
    Word FImageIndex = 0;
    Word FListIndex = 0;
    Word FBlinkRate = 0;
    TQOZCaretStyles FStyle = csDefault;
    TQOZCustomControl* FOwner = nullptr;
    bool FCanEnable = true;
    bool FCreated = false;
    bool FEnabled = false;
    TQOZCaretBitmap FCaretBmp = cbBmpSize;
};
