#pragma once
// The button vocabulary shared by the face routines and every button-like control: states, face
// styles, glyph kinds, arrow positions and face flags, and the glyph-and-text layouts buttons
// publish.
//
// TQOZButtonState shares bsUp and bsDown with the platform's TButtonState, so it keeps a scope of
// its own (QOZButtonBase::bsDown, or TQOZButtonState::bsDown); the names the platform does not
// use are brought out.
#include "core/QOZClass.h"
#include "graphics/QOZGraph.h"

class TReader;

namespace QOZButtonBase {
enum TQOZButtonState : Byte {
    bsUp, bsDisabledUp, bsMouseOver, bsOptionSet, bsDown, bsDragOver, bsDropDownOpen, bsDisabledDown, bsDefaultEd
};
REGISTER_ENUM(TQOZButtonState, bsUp, bsDisabledUp, bsMouseOver, bsOptionSet, bsDown, bsDragOver, bsDropDownOpen,
    bsDisabledDown, bsDefaultEd)
} // namespace QOZButtonBase
using QOZButtonBase::TQOZButtonState;
using QOZButtonBase::bsDisabledUp;
using QOZButtonBase::bsMouseOver;
using QOZButtonBase::bsOptionSet;
using QOZButtonBase::bsDragOver;
using QOZButtonBase::bsDropDownOpen;
using QOZButtonBase::bsDisabledDown;
using QOZButtonBase::bsDefaultEd;

enum TQOZUserButtonStyle : Byte {
    ubsWin31, ubsWin40, ubsOrvane, ubsOrvaneFlat, ubsFlat, ubsFlatUnColored, ubsNavigator, ubsExplorer,
    ubsExplorerColored, ubsIntegrated, ubsCombo, ubsOffice, ubsOfficeTransp, ubsWin40Ext
};
enum TQOZGlyphKind : Byte { gkCustom, gkEllipsis, gkFile, gkFolder, gkCalculator, gkCalender, gkSearch, gkColor, gkFont };
enum TQOZArrowPosition : Byte { apRightText, apLeftText, apRightGlyph, apLeftGlyph };
enum TQOZNormalButtonStyle : Byte { nbsAutoDetect, nbsWin31, nbsWin40 };
REGISTER_ENUM(TQOZUserButtonStyle, ubsWin31, ubsWin40, ubsOrvane, ubsOrvaneFlat, ubsFlat, ubsFlatUnColored,
    ubsNavigator, ubsExplorer, ubsExplorerColored, ubsIntegrated, ubsCombo, ubsOffice, ubsOfficeTransp, ubsWin40Ext)
REGISTER_ENUM(TQOZGlyphKind, gkCustom, gkEllipsis, gkFile, gkFolder, gkCalculator, gkCalender, gkSearch, gkColor, gkFont)
REGISTER_ENUM(TQOZArrowPosition, apRightText, apLeftText, apRightGlyph, apLeftGlyph)
REGISTER_ENUM(TQOZNormalButtonStyle, nbsAutoDetect, nbsWin31, nbsWin40)

using TQOZDDArrowSize = Byte; // 2..10

// Face drawing flags.
inline constexpr Word BDF_ROUNDED = 1;
inline constexpr Word BDF_FOCUSED = 2;
inline constexpr Word BDF_SPEEDBUTTON = 4;
inline constexpr Word BDF_EXTDOWNSTYLE = 8;
inline constexpr Word BDF_MIDDLE = 16;
inline constexpr Word BDF_DEFAULT = 32;
inline constexpr Word BDF_MOUSEOVER = 64;
inline constexpr Word BDF_SPLIT = 128;
inline constexpr Word BDF_SPLITPARTTWO = 256;
inline constexpr Word BDF_CTLXP = 512;

inline constexpr int QOZBTNTIMERBORDER = 0;
inline constexpr int QOZBTNTIMERREPEATED = 1;

extern const Char* const TQOZNormalBtnStyleString[3];

// Reads a face style from a stream, mapping the legacy themed names (which also set aXP).
void QOZButtonReadExtStyle(TReader* Reader, TQOZUserButtonStyle& aExtStyle, bool& aXP);
bool QOZIsXPToolButton(TQOZUserButtonStyle Style);
int QOZGetButtonBevel(TQOZUserButtonStyle Style, TQOZButtonState State);

// Where a button's glyph and caption go.
class TQOZGlyphTextLayout : public TQOZObject {
    DECLARE_CLASS(TQOZGlyphTextLayout, TQOZObject)
public:
    explicit TQOZGlyphTextLayout(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    String GetSetStr() override;

    TQOZAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TQOZAlignment Value);
    TQOZTextArrange AlignText2Glyph() const { return FAlignText2Glyph; }
    void SetAlignText2Glyph(TQOZTextArrange Value);
    Integer OffsetX() const { return FOffsetX; }
    void SetOffsetX(Integer Value) { SetOffset(0, Value); }
    Integer OffsetY() const { return FOffsetY; }
    void SetOffsetY(Integer Value) { SetOffset(1, Value); }
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    void SetOffset(int Index, Integer Value);

private:
    TQOZTextArrange FAlignText2Glyph = taRight;
    Integer FOffsetX = 0;
    Integer FOffsetY = 0;
    Integer FSpacing = 2;
    TQOZAlignment FAlignment = agTopLeft;
};

// A layout with an optional drop-down arrow.
class TQOZButtonLayout : public TQOZGlyphTextLayout {
    DECLARE_CLASS(TQOZButtonLayout, TQOZGlyphTextLayout)
public:
    explicit TQOZButtonLayout(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;

    bool Arrow() const { return FArrow; }
    void SetArrow(bool Value);
    TColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(TColor Value);
    Integer ArrowIndent() const { return FArrowIndent; }
    void SetArrowIndent(Integer Value) { SetInteger(0, Value); }
    void SetInteger(int Index, Integer Value);
    TQOZArrowPosition ArrowPosition() const { return FArrowPosition; }
    void SetArrowPosition(TQOZArrowPosition Value);
    TQOZDDArrowSize ArrowSize() const { return FArrowSize; }
    void SetArrowSize(TQOZDDArrowSize Value);

private:
    bool FArrow = false;
    TColor FArrowColor = clBlack;
    Integer FArrowIndent = 3;
    TQOZArrowPosition FArrowPosition = apRightText;
    TQOZDDArrowSize FArrowSize = 3;
};
