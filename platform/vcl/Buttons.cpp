/*
 * Draws a button with an optional glyph strip and a caption, and tracks the mouse so the face
 * shows pressed while the left button is held over it. FDown is the latched state and FState the
 * drawn state; Paint derives the face from both, plus hover and style. A nonzero GroupIndex makes
 * the button latch. Going down broadcasts CM_BUTTONPRESSED through the parent, and each sibling's
 * Dispatch with the same index releases itself and copies the sender's AllowAllUp. The published
 * properties and the class registration at the end expose the button to the property system.
 */
#include "vcl/Buttons.h"

#include "vcl/Themes.h"
#include "vcl/TypInfo.h"

#include <algorithm>

// A speed button has no window for a style hook to watch, so it asks the active style itself.
static bool SpeedButtonStyled(const TControl* Button, TStyleElement Element) {
    // True only while a custom style is active, the element is switched on in StyleElements and
    // the control is not in design mode, so the designer always shows the classic drawing.
    return TStyleManager::IsCustomStyleActive() && Button->StyleElements().Contains(Element) &&
           !Button->ComponentState().Contains(csDesigning);
}

// Each default given here matches the field initializer in the header.
PUBLISHED(TSpeedButton) {
    b.property(u"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).defaultValue(false);
    b.property(u"Caption", &TSpeedButton::CaptionProp, &TSpeedButton::SetCaptionProp);
    b.property(u"Down", &TSpeedButton::Down, &TSpeedButton::SetDown).defaultValue(false);
    b.property(u"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).defaultValue(false);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    b.property(u"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).defaultValue(0);
    b.property(u"Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).defaultValue(blGlyphLeft);
    b.property(u"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).defaultValue(-1);
    b.property(u"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).defaultValue(1);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).defaultValue(4);
    b.property(u"Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).defaultValue(true);
}

// Because the glyph's OnChange repaints, edits made straight to the returned bitmap show without
// calling SetGlyph. csCaptureMouse is set together with the MouseUp check for a release outside
// the client rectangle. The default size is 23 by 22.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    FGlyph = std::make_unique<TBitmap>();
    FGlyph->OnChange = TNotifyEvent([this](TObject*) { Invalidate(); });
    FControlStyle = {csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* Value) {
    // The bitmap is copied into the owned FGlyph, so the caller keeps its own bitmap. The cell
    // count is detected from the shape: 64x16 gives 4 cells. 80x16 gives 5, which is out of range,
    // and 20x16 does not divide evenly; both leave FNumGlyphs as it was.
    FGlyph->Assign(Value);
    // A strip of equal squares holds that many glyphs.
    if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
        int n = Value->Width() / Value->Height();
        if (n >= 1 && n <= 4) FNumGlyphs = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // Out-of-range counts are clamped rather than rejected: 0 becomes 1 and 7 becomes 4.
    Value = std::clamp(Value, 1, 4);
    if (FNumGlyphs == Value) return;
    FNumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // The broadcast makes the new group's members adopt this button's AllowAllUp, and release if
    // both they and this button are down.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    // An ungrouped button can never latch, so a request to go down is turned into a no-op or a
    // release.
    if (FGroupIndex == 0) Value = false;
    if (FDown == Value) return;
    // The last one down in a group without AllowAllUp stays down.
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    FState = Value ? bsExclusive : bsUp;
    Invalidate();
    // Only going down is announced, since a release never changes a peer.
    if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    // Dispatch copies the sender's flag, so the whole group ends up sharing one AllowAllUp value.
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}
void TSpeedButton::SetMargin(int Value) {
    // -1 means centre the content (see Paint). Any value below -1 is ignored.
    if (FMargin == Value || Value < -1) return;
    FMargin = Value;
    Invalidate();
}
void TSpeedButton::SetSpacing(int Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // Paint fills the background whenever the button is opaque or not flat, so a transparent flag
    // matters only for flat buttons.
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}

// Tells the group (the buttons of the same parent and group index) about this one.
void TSpeedButton::UpdateExclusive() {
    // Does nothing for an ungrouped button or one without a parent. A button set down before it is
    // parented therefore tells no peer.
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage m;
    m.Msg = CM_BUTTONPRESSED;
    m.WParam = WPARAM(FGroupIndex);
    // Each receiver compares WParam with its own index and ignores the message when LParam is
    // itself.
    m.LParam = LPARAM(this);
    Parent()->Broadcast(m);
}

void TSpeedButton::Click() { inherited::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    inherited::MouseDown(Button, Shift, X, Y);
    // Only the left button on an enabled control starts tracking. A latched button keeps its
    // bsExclusive face while held.
    if (Button != mbLeft || !Enabled()) return;
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    inherited::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // The face follows the pointer during a drag. For example, an unlatched button shows bsDown
    // inside and bsUp outside, and repaints only when that changes.
    TButtonState news = FDown ? bsExclusive : bsUp;
    if (ClientRect().Contains(TPoint(X, Y))) news = FDown ? bsExclusive : bsDown;
    if (news != FState) {
        FState = news;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    bool inside = ClientRect().Contains(TPoint(X, Y));
    // An ungrouped button always pops back up. A grouped one toggles only when released inside;
    // releasing outside just restores the face of its current latch.
    if (FGroupIndex == 0) {
        FState = bsUp;
        Invalidate();
    } else if (inside) {
        // SetDown may refuse (the last one down without AllowAllUp), so the face is recomputed
        // from FDown afterwards rather than from the request.
        SetDown(!FDown);
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    } else {
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    // Click fires after the latch is updated, so a click handler reads the new Down value. A
    // release outside the button never clicks.
    if (inside) Click();
}

void TSpeedButton::MouseEnter() {
    FMouseInControl = true;
    // A styled button has a hot face even when it is not flat.
    if ((FFlat || SpeedButtonStyled(this, seClient)) && Enabled()) Invalidate();
}

void TSpeedButton::MouseLeave() {
    FMouseInControl = false;
    // The repaint happens even when the button is disabled, so a hot face drawn earlier is
    // cleared.
    if (FFlat || SpeedButtonStyled(this, seClient)) Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    bool enabled = Enabled();
    // Disabled wins over everything. After that, a latched button always draws as bsExclusive,
    // whatever the mouse is doing.
    TButtonState st = enabled ? FState : bsDisabled;
    if (FDown && enabled) st = bsExclusive;
    bool pressed = st == bsDown || st == bsExclusive;
    bool hot = FMouseInControl && enabled;
    bool styledFace = SpeedButtonStyled(this, seClient), styledFont = SpeedButtonStyled(this, seFont);
    TCustomStyleServices* style = StyleServices();
    // The face colour comes from the style when the client element is styled. A flat transparent
    // button paints nothing here, leaving the parent's background.
    if (!FTransparent || !FFlat) {
        c->Brush()->SetColor(styledFace ? StyledControlColor(clBtnFace) : TColor(clBtnFace));
        c->FillRect(r);
    }
    HDC dc = c->Handle();
    if (styledFace) {
        // Flat buttons are tool-bar buttons that show only while hot or down; the others push buttons.
        if (!FFlat) {
            // The priority is disabled, then pressed, then hot, then normal.
            TThemedButton e = !enabled ? tbPushButtonDisabled : pressed ? tbPushButtonPressed
                              : hot ? tbPushButtonHot : tbPushButtonNormal;
            style->DrawElement(dc, style->GetElementDetails(e), r);
        } else if (enabled && (pressed || hot)) {
            // A latched flat button uses the checked element, hot or not. A held one uses pressed,
            // and one only hovered uses hot.
            TThemedToolBar e = st == bsExclusive ? (hot ? ttbButtonCheckedHot : ttbButtonChecked)
                               : st == bsDown ? ttbButtonPressed : ttbButtonHot;
            style->DrawElement(dc, style->GetElementDetails(e), r);
        }
    } else if (!FFlat) {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? UINT(DFCS_PUSHED) : 0u));
    } else if (pressed || (FMouseInControl && enabled)) {
        TRect fr = r;
        DrawEdge(dc, &fr, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    if (st == bsExclusive && FFlat && !styledFace) {
        // A down flat button shows a lighter face like the classic toolbar.
        TRect in = r;
        // This fills over the edge drawn above, one pixel in, and then draws the sunken edge again
        // on top.
        in.Inflate(-1, -1);
        c->Brush()->SetColor(clBtnHighlight);
        c->FillRect(in);
        TRect fr = r;
        DrawEdge(dc, &fr, BDR_SUNKENOUTER, BF_RECT);
    }
    // Lay out glyph and caption.
    int gw = FGlyph->Empty() ? 0 : FGlyph->Width() / FNumGlyphs, gh = FGlyph->Empty() ? 0 : FGlyph->Height();
    String text = Caption();
    SelectObject(dc, Font()->Handle());
    TRect tr(0, 0, 0, 0);
    // DT_CALCRECT only measures: tr grows from the origin to the text's size, and nothing is
    // drawn.
    if (!text.empty()) DrawText(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_CALCRECT);
    int tw = tr.Width(), th = tr.Height();
    // The spacing applies only when both a glyph and text are present, so a lone glyph or lone
    // caption centres exactly.
    int space = (gw && tw) ? FSpacing : 0;
    bool horz = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    int total = horz ? gw + space + tw : gh + space + th;
    int avail = horz ? r.Width() : r.Height();
    // Example, glyph left: width 75, gw 16, spacing 4 and tw 30 give total 50 and start 12, so the
    // glyph is at x 12 and the text at x 32. A negative result, from content wider than the
    // button, pushes the start left.
    int start = FMargin >= 0 ? FMargin : (avail - total) / 2;
    TPoint gp, tp;
    switch (FLayout) {
    case blGlyphLeft: gp = {start, (r.Height() - gh) / 2}; tp = {start + gw + space, (r.Height() - th) / 2}; break;
    case blGlyphRight: tp = {start, (r.Height() - th) / 2}; gp = {start + tw + space, (r.Height() - gh) / 2}; break;
    case blGlyphTop: gp = {(r.Width() - gw) / 2, start}; tp = {(r.Width() - tw) / 2, start + gh + space}; break;
    case blGlyphBottom: tp = {(r.Width() - tw) / 2, start}; gp = {(r.Width() - gw) / 2, start + th + space}; break;
    }
    // The pressed look shifts the content by one pixel down and right.
    if (pressed) {
        gp.Offset(1, 1);
        tp.Offset(1, 1);
    }
    if (gw > 0) {
        int index = 0;
        // The cells are read as 0 up, 1 disabled, 2 down and 3 latched. With three cells the
        // latched state uses cell 2, and any state whose cell is missing falls back to cell 0.
        // Example: NumGlyphs 2 while held draws cell 0.
        if (st == bsDisabled && FNumGlyphs > 1) index = 1;
        else if (st == bsDown && FNumGlyphs > 2) index = 2;
        else if (st == bsExclusive && FNumGlyphs > 3) index = 3;
        else if (st == bsExclusive && FNumGlyphs > 2) index = 2;
        TBitmap part;
        part.SetSize(gw, gh);
        // The chosen cell is copied into its own bitmap so the transparent draw covers only that
        // cell.
        part.Canvas()->CopyRect(TRect(0, 0, gw, gh), FGlyph->Canvas(), TRect(index * gw, 0, index * gw + gw, gh));
        part.SetTransparent(true);
        c->Draw(gp.X, gp.Y, &part);
        // The handle is read again after drawing through the canvas, and the font is selected
        // again before the text.
        dc = c->Handle();
    }
    if (!text.empty()) {
        SelectObject(dc, Font()->Handle());
        SetBkMode(dc, TRANSPARENT);
        TRect at(tp.X, tp.Y, tp.X + tw, tp.Y + th);
        // A styled font takes its colour from the tool-item set for flat buttons and from the
        // button set otherwise, with the same priority as the face.
        if (styledFont) {
            TStyleFont f = FFlat ? (!enabled ? sfToolItemTextDisabled : pressed ? sfToolItemTextSelected
                                    : hot ? sfToolItemTextHot : sfToolItemTextNormal)
                                 : (!enabled ? sfButtonTextDisabled : pressed ? sfButtonTextPressed
                                    : hot ? sfButtonTextHot : sfButtonTextNormal);
            SetTextColor(dc, ColorToRGB(style->GetStyleFontColor(f)));
        } else if (!enabled) {
            // Classic disabled text is embossed: first a highlight copy offset one pixel, then the
            // shadow-coloured text at the normal place.
            TRect sh = at;
            sh.Offset(1, 1);
            SetTextColor(dc, ColorToRGB(clBtnHighlight));
            DrawText(dc, text.c_str(), int(text.size()), &sh, DT_SINGLELINE | DT_NOCLIP);
            SetTextColor(dc, ColorToRGB(clBtnShadow));
        } else {
            SetTextColor(dc, ColorToRGB(Font()->Color()));
        }
        DrawText(dc, text.c_str(), int(text.size()), &at, DT_SINGLELINE | DT_NOCLIP);
    }
}

void TSpeedButton::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_BUTTONPRESSED: {
        // LParam carries the sender's pointer, as UpdateExclusive packs it.
        auto* sender = reinterpret_cast<TSpeedButton*>(M.LParam);
        if (int(M.WParam) == FGroupIndex && sender != this && sender) {
            // A peer releases only when both it and the sender are down. AllowAllUp is copied even
            // when nothing is released.
            if (sender->FDown && FDown) {
                FDown = false;
                FState = bsUp;
                Invalidate();
            }
            FAllowAllUp = sender->FAllowAllUp;
        }
        // The group message is consumed here and not passed to the inherited handler.
        return;
    }
    case CM_DIALOGCHAR:
        // A matching accelerator fires Click only; Down is left as it is. Result 1 marks the
        // character as used.
        if (IsAccel(Word(M.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
            Click();
            M.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The inherited handler runs first, so the repaint sees the new enabled state, caption or
        // font.
        inherited::Dispatch(M);
        Invalidate();
        return;
    default: break;
    }
    inherited::Dispatch(M);
}

// Registers the class during static initialization. The bool exists only so the call runs at load
// time.
static const bool gButtonsRegistered = (RegisterClass(TSpeedButton::StaticClass()), true);
