#pragma once
// Style hooks of buttons, check boxes, radio buttons, group boxes, panels, static text and progress bars.
#include "vcl/Themes.h"

// The colour the active style shows for a control's Color: system colours become the style's
// (the button face its panel colour), any other colour stands.
TColor StyledControlColor(TColor Color);

// The base of the hooks that show a hot state: the window classes do not track the mouse for
// the style, so the hook follows the control's enter and leave notices itself.
class THotTrackStyleHook : public TStyleHook {
    DECLARE_CLASS(THotTrackStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
    bool Hot() const { return FHot; }

private:
    bool FHot = false;
};

// Push buttons, normal and default, split buttons and command links; owner-drawn buttons keep
// their own painting.
class TButtonStyleHook : public THotTrackStyleHook {
    DECLARE_CLASS(TButtonStyleHook, THotTrackStyleHook)
public:
    using THotTrackStyleHook::THotTrackStyleHook;
    bool HandleMessage(TMessage& Message) override;

private:
    void PaintCommandLink(HDC DC);
};

// Check boxes and radio buttons share the painting; each names its element family and fonts.
class TCheckBoxStyleHook : public THotTrackStyleHook {
    DECLARE_CLASS(TCheckBoxStyleHook, THotTrackStyleHook)
public:
    using THotTrackStyleHook::THotTrackStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

class TRadioButtonStyleHook : public TCheckBoxStyleHook {
    DECLARE_CLASS(TRadioButtonStyleHook, TCheckBoxStyleHook)
public:
    using TCheckBoxStyleHook::TCheckBoxStyleHook;
};

class TGroupBoxStyleHook : public TStyleHook {
    DECLARE_CLASS(TGroupBoxStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

class TPanelStyleHook : public TStyleHook {
    DECLARE_CLASS(TPanelStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

// Any other custom control: the background it erases takes the style's colour when its Color is
// a system colour; what it paints itself stays its own.
class TCustomControlStyleHook : public TStyleHook {
    DECLARE_CLASS(TCustomControlStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

class TStaticTextStyleHook : public TStyleHook {
    DECLARE_CLASS(TStaticTextStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

// Progress bars, also in the marquee mode: the window keeps its band's place to itself, so the
// hook runs a band of its own on the window's ticks.
class TProgressBarStyleHook : public TStyleHook {
    DECLARE_CLASS(TProgressBarStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;

private:
    bool FMarquee = false; // the band runs
    int FMarqueeAt = 0;    // its leading edge, from the low end
};
