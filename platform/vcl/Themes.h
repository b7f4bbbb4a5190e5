/*
 * Declares the vocabulary and entry points of the style engine: the element, part and state
 * enumerations, the colour, font, size and text-format enumerations, the style services over a
 * parsed style, the style-hook classes, the hook registry and the style manager. A caller asks
 * StyleServices() or TStyleManager for a TCustomStyleServices, turns a family enumeration member
 * into TThemedElementDetails with GetElementDetails, and hands those details to the drawing and
 * measuring queries. Each services object reads its style through a shared, read-only TStyleData.
 * Control messages go through TStyleEngine::HandleMessage, which uses the hook class FindStyleHook
 * gives for the control's class.
 */
#pragma once
// The style engine: the style manager, the style services every themed paint asks for element
// drawing, measures and colours, and the registry of style hooks. Styles are text files of our
// own format (see ThemesStyleFile.cpp for the grammar) embedded as resources of type "VCLSTYLE";
// the system style "Windows" stands for the classic look, since this platform has no visual
// themes of its own.
#include "rtl/Exceptions.h"
#include "rtl/Resources.h"
#include "rtl/System.h"
#include "rtl/Types.h"
#include "win/WinGdi.h"

#include <memory>
#include <vector>

// Only a forward declaration, because LoadFromStream takes the stream by pointer; a caller that
// builds the stream includes its full declaration.
class TStream;

// Root of the engine's exception types; since ECustomStyleException is declared from it, a handler
// for this type also receives style-parse failures.
DECLARE_EXCEPTION(EStyleEngineException, Exception)
// A style file that cannot be read; the message names the line.
DECLARE_EXCEPTION(ECustomStyleException, EStyleEngineException)

enum TThemedElement {
    // The ordinal of each element is its position here, teButton being 0; inserting a member
    // anywhere but just before teElementCount shifts every later ordinal and teElementCount with
    // it. Several elements, such as teDatePicker and teFlyOut, have no family enumeration and no
    // GetElementDetails overload below.
    teButton, teClock, teComboBox, teDatePicker, teEdit, teExplorerBar, teFlyOut, teHeader, teLink,
    teListView, teMenu, teMenuBand, teMonthCal, teNavigation, tePage, teProgress, teRebar,
    teScrollBar, teSearchIndicators, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar,
    teTaskDialog, teTextStyle, teToolBar, teToolTip, teTrackBar, teTrayNotify, teTreeview, teWindow,
    teCategoryButtons, teCategoryPanelGroup, teCheckListBox, teControlBar, teDataNavButtons, teGrid,
    teHint, tePanel, teTabSet, teTextLabel, teMPlayerButtons, teToggleSwitch,
    // Equals the number of elements before it, 45 here (teButton 0 through teToggleSwitch 44), so
    // it can size an array indexed by TThemedElement; it must stay last.
    teElementCount
};

// Each family enumeration starts with its "don't care" (part 0, state 0) and root (part 0,
// state 1) values; the members after them run part by part, state by state, in the visual-theme
// service's numbering, so a member's ordinal is state + base - 1 for its part.
enum TThemedButton {
    // Ordinals 0 and 1; push-button members take 2..7, radio-button 8..15, check-box 16..35, group
    // box 36..37, tbUserButton 38, command link 39..44 and its glyph 45..50, 51 members in all.
    // Worked example: tbCheckBoxMixedHot is the tenth check-box member, so 10 + 16 - 1 = 25.
    tbButtonDontCare, tbButtonRoot,
    tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted, tbPushButtonDefaultedAnimating,
    tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed, tbRadioButtonUncheckedDisabled,
    tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed, tbRadioButtonCheckedDisabled,
    tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
    tbCheckBoxImplicitNormal, tbCheckBoxImplicitHot, tbCheckBoxImplicitPressed, tbCheckBoxImplicitDisabled,
    tbCheckBoxExcludedNormal, tbCheckBoxExcludedHot, tbCheckBoxExcludedPressed, tbCheckBoxExcludedDisabled,
    // A part with only two members; its base is 36, so tbGroupBoxDisabled is 2 + 36 - 1 = 37.
    tbGroupBoxNormal, tbGroupBoxDisabled,
    // A part with a single member takes a single ordinal, here 38, and the next part's base moves
    // up by one.
    tbUserButton,
    tbCommandLinkNormal, tbCommandLinkHot, tbCommandLinkPressed, tbCommandLinkDisabled, tbCommandLinkDefaulted, tbCommandLinkDefaultedAnimating,
    tbCommandLinkGlyphNormal, tbCommandLinkGlyphHot, tbCommandLinkGlyphPressed, tbCommandLinkGlyphDisabled, tbCommandLinkGlyphDefaulted, tbCommandLinkGlyphDefaultedAnimating
};
// The smallest family: only one drawable member, tcTimeNormal at ordinal 2.
enum TThemedClock { tcClockDontCare, tcClockRoot, tcTimeNormal };
// Parts of four members each: drop-down button 2..5, border 6..9 (whose third member is Focused
// rather than Pressed), read-only 10..13, right button 14..17, left button 18..21.
enum TThemedComboBox {
    tcComboBoxDontCare, tcComboBoxRoot,
    tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled,
    tcBorderNormal, tcBorderHot, tcBorderFocused, tcBorderDisabled,
    tcReadOnlyNormal, tcReadOnlyHot, tcReadOnlyPressed, tcReadOnlyDisabled,
    tcDropDownButtonRightNormal, tcDropDownButtonRightHot, tcDropDownButtonRightPressed, tcDropDownButtonRightDisabled,
    tcDropDownButtonLeftNormal, tcDropDownButtonLeftHot, tcDropDownButtonLeftPressed, tcDropDownButtonLeftDisabled
};
// These enumerations are unscoped, so every member name shares one scope with TThemedElement and
// all other families; that is why this family's names are longer than the element teEdit, and a
// new member must not repeat any existing name. Ordinals: text 2..8, caret 9, background 10..15,
// password 16, bordered background 17..20, no-scroll border 21..24.
enum TThemedEdit {
    teEditDontCare, teEditRoot,
    teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly, teEditTextAssist,
    teEditCaret,
    teBackgroundNormal, teBackgroundHot, teBackgroundDisabled, teBackgroundFocused, teBackgroundReadOnly, teBackgroundAssist,
    tePassword,
    teBackgroundWithBorderNormal, teBackgroundWithBorderHot, teBackgroundWithBorderDisabled, teBackgroundWithBorderFocused,
    teEditBorderNoScrollNormal, teEditBorderNoScrollHot, teEditBorderNoScrollFocused, teEditBorderNoScrollDisabled
};
enum TThemedExplorerBar {
    tebExplorerBarDontCare, tebExplorerBarRoot,
    tebHeaderBackgroundNormal, tebHeaderBackgroundHot, tebHeaderBackgroundPressed,
    tebHeaderCloseNormal, tebHeaderCloseHot, tebHeaderClosePressed,
    tebHeaderPinNormal, tebHeaderPinHot, tebHeaderPinPressed, tebHeaderPinSelectedNormal, tebHeaderPinSelectedHot, tebHeaderPinSelectedPressed,
    tebIEBarMenuNormal, tebIEBarMenuHot, tebIEBarMenuPressed,
    tebNormalGroupBackground,
    tebNormalGroupCollapseNormal, tebNormalGroupCollapseHot, tebNormalGroupCollapsePressed,
    tebNormalGroupExpandNormal, tebNormalGroupExpandHot, tebNormalGroupExpandPressed,
    tebNormalGroupHead,
    tebSpecialGroupBackground,
    tebSpecialGroupCollapseSpecial, tebSpecialGroupCollapseHot, tebSpecialGroupCollapsePressed,
    tebSpecialGroupExpandSpecial, tebSpecialGroupExpandHot, tebSpecialGroupExpandPressed,
    tebSpecialGroupHead
};
// Item parts have three members each (2..4, 5..7, 8..10); the sort arrow has two (11, 12), the
// drop-down buttons three each (13..15, 16..18) and overflow two (19, 20).
enum TThemedHeader {
    thHeaderDontCare, thHeaderRoot,
    thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
    thHeaderItemLeftNormal, thHeaderItemLeftHot, thHeaderItemLeftPressed,
    thHeaderItemRightNormal, thHeaderItemRightHot, thHeaderItemRightPressed,
    thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown,
    thHeaderDropDownNormal, thHeaderDropDownSoftHot, thHeaderDropDownHot,
    thHeaderDropDownFilterNormal, thHeaderDropDownFilterSoftHot, thHeaderDropDownFilterHot,
    thHeaderOverflowNormal, thHeaderOverflowHot
};
// Item members run 2..6; the remaining four (group, detail, sort detail, empty text) are
// one-member parts at 7..10.
enum TThemedListview {
    tlListviewDontCare, tlListviewRoot,
    tlListItemNormal, tlListItemHot, tlListItemSelected, tlListItemDisabled, tlListItemSelectedNotFocus,
    tlListGroup, tlListDetail, tlListSortDetail, tlEmptyText
};
// Mixes one-member parts (drop-down, bar item, chevron, separator at 5..9) with multi-state ones,
// so member ordinals here cannot be found from a fixed stride; count positions in the list.
enum TThemedMenu {
    tmMenuDontCare, tmMenuRoot,
    tmMenuItemNormal, tmMenuItemSelected, tmMenuItemDemoted,
    tmMenuDropDown, tmMenuBarItem, tmMenuBarDropDown, tmChevron, tmSeparator,
    tmMenuBarBackgroundActive, tmMenuBarBackgroundInactive,
    tmMenuBarItemNormal, tmMenuBarItemHot, tmMenuBarItemPushed, tmMenuBarItemDisabled, tmMenuBarItemDisabledHot, tmMenuBarItemDisabledPushed,
    tmPopupBackground, tmPopupBorders,
    tmPopupCheckMarkNormal, tmPopupCheckMarkDisabled, tmPopupBulletNormal, tmPopupBulletDisabled,
    tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundNormal, tmPopupCheckBackgroundBitmap,
    tmPopupGutter,
    tmPopupItemNormal, tmPopupItemHot, tmPopupItemDisabled, tmPopupItemDisabledHot,
    tmPopupSeparator,
    tmPopupSubMenuNormal, tmPopupSubMenuDisabled
};
// Four parts of four states each, 2..17; TThemedSpin below has the same layout, so tpUpHorzHot and
// tsUpHorzHot both have ordinal 11, though the names stay distinct because the enumerations share
// one scope.
enum TThemedPage {
    tpPageDontCare, tpPageRoot,
    tpUpNormal, tpUpHot, tpUpPressed, tpUpDisabled,
    tpDownNormal, tpDownHot, tpDownPressed, tpDownDisabled,
    tpUpHorzNormal, tpUpHorzHot, tpUpHorzPressed, tpUpHorzDisabled,
    tpDownHorzNormal, tpDownHorzHot, tpDownHorzPressed, tpDownHorzDisabled
};
// Every member after the root is its own one-member part, so tpBar is 2 and tpTransparentBarVert
// 13.
enum TThemedProgress {
    tpProgressDontCare, tpProgressRoot, tpBar, tpBarVert, tpChunk, tpChunkVert,
    tpFill, tpFillVert, tpPulseOverlay, tpMoveOverlay, tpPulseOverlayVert, tpMoveOverlayVert, tpTransparentBar, tpTransparentBarVert
};
enum TThemedRebar {
    trRebarDontCare, trRebarRoot, trGripper, trGripperVert,
    trBandNormal, trBandHot, trBandPressed, trBandDisabled, trBandChecked, trBandHotChecked,
    trChevronNormal, trChevronHot, trChevronPressed, trChevronDisabled,
    trChevronVertNormal, trChevronVertHot, trChevronVertPressed, trChevronVertDisabled
};
// The four hover members 18..21 follow all sixteen arrow-direction members (2..17) instead of
// sitting beside their direction, so tsArrowBtnUpHover is 18, not tsArrowBtnUpNormal plus four.
// Thumb parts have four members (22..29), track and gripper parts five each (30..59), and the
// eight size-box members take 60..67.
enum TThemedScrollBar {
    tsScrollBarDontCare, tsScrollBarRoot,
    tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
    tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
    tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
    tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
    tsArrowBtnUpHover, tsArrowBtnDownHover, tsArrowBtnLeftHover, tsArrowBtnRightHover,
    tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed, tsThumbBtnHorzDisabled,
    tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed, tsThumbBtnVertDisabled,
    tsLowerTrackHorzNormal, tsLowerTrackHorzHot, tsLowerTrackHorzPressed, tsLowerTrackHorzDisabled, tsLowerTrackHorzHover,
    tsUpperTrackHorzNormal, tsUpperTrackHorzHot, tsUpperTrackHorzPressed, tsUpperTrackHorzDisabled, tsUpperTrackHorzHover,
    tsLowerTrackVertNormal, tsLowerTrackVertHot, tsLowerTrackVertPressed, tsLowerTrackVertDisabled, tsLowerTrackVertHover,
    tsUpperTrackVertNormal, tsUpperTrackVertHot, tsUpperTrackVertPressed, tsUpperTrackVertDisabled, tsUpperTrackVertHover,
    tsGripperHorzNormal, tsGripperHorzHot, tsGripperHorzPressed, tsGripperHorzDisabled, tsGripperHorzHover,
    tsGripperVertNormal, tsGripperVertHot, tsGripperVertPressed, tsGripperVertDisabled, tsGripperVertHover,
    tsSizeBoxRightAlign, tsSizeBoxLeftAlign, tsSizeBoxTopRightAlign, tsSizeBoxTopLeftAlign,
    tsSizeBoxHalfBottomRightAlign, tsSizeBoxHalfBottomLeftAlign, tsSizeBoxHalfTopRightAlign, tsSizeBoxHalfTopLeftAlign
};
// Same ordinals as TThemedPage member for member: tsUpNormal and tpUpNormal are both 2,
// tsDownHorzDisabled and tpDownHorzDisabled both 17.
enum TThemedSpin {
    tsSpinDontCare, tsSpinRoot,
    tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled,
    tsDownNormal, tsDownHot, tsDownPressed, tsDownDisabled,
    tsUpHorzNormal, tsUpHorzHot, tsUpHorzPressed, tsUpHorzDisabled,
    tsDownHorzNormal, tsDownHorzHot, tsDownHorzPressed, tsDownHorzDisabled
};
enum TThemedStartPanel {
    tspStartPanelDontCare, tspStartPanelRoot, tspUserPane, tspMorePrograms,
    tspMoreProgramsArrowNormal, tspMoreProgramsArrowHot, tspMoreProgramsArrowPressed,
    tspProgList, tspProgListSeparator, tspPlacesList, tspPlacesListSeparator, tspLogOff,
    tspLogOffButtonsNormal, tspLogOffButtonsHot, tspLogOffButtonsPressed,
    tspUserPicture, tspPreview
};
// Three one-member parts, 2..4.
enum TThemedStatus { tsStatusDontCare, tsStatusRoot, tsPane, tsGripperPane, tsGripper };
// Eight parts of five states each: item 2..6, left edge 7..11, right edge 12..16, both edges
// 17..21, then the top-tab forms 22..41; pane, body and the wizard body are single members 42..44.
enum TThemedTab {
    ttTabDontCare, ttTabRoot,
    ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttTabItemFocused,
    ttTabItemLeftEdgeNormal, ttTabItemLeftEdgeHot, ttTabItemLeftEdgeSelected, ttTabItemLeftEdgeDisabled, ttTabItemLeftEdgeFocused,
    ttTabItemRightEdgeNormal, ttTabItemRightEdgeHot, ttTabItemRightEdgeSelected, ttTabItemRightEdgeDisabled, ttTabItemRightEdgeFocused,
    ttTabItemBothEdgeNormal, ttTabItemBothEdgeHot, ttTabItemBothEdgeSelected, ttTabItemBothEdgeDisabled, ttTabItemBothEdgeFocused,
    ttTopTabItemNormal, ttTopTabItemHot, ttTopTabItemSelected, ttTopTabItemDisabled, ttTopTabItemFocused,
    ttTopTabItemLeftEdgeNormal, ttTopTabItemLeftEdgeHot, ttTopTabItemLeftEdgeSelected, ttTopTabItemLeftEdgeDisabled, ttTopTabItemLeftEdgeFocused,
    ttTopTabItemRightEdgeNormal, ttTopTabItemRightEdgeHot, ttTopTabItemRightEdgeSelected, ttTopTabItemRightEdgeDisabled, ttTopTabItemRightEdgeFocused,
    ttTopTabItemBothEdgeNormal, ttTopTabItemBothEdgeHot, ttTopTabItemBothEdgeSelected, ttTopTabItemBothEdgeDisabled, ttTopTabItemBothEdgeFocused,
    ttPane, ttBody, ttAeroWizardBody
};
enum TThemedTaskBand { ttbandTaskBandDontCare, ttbandTaskBandRoot, ttbandGroupCount, ttbandFlashButton, ttbandFlashButtonGroupMenu };
// The root members use the tt prefix and the rest ttb, a prefix shared with the tool-bar and
// track-bar families, so name clashes must be checked across all three.
enum TThemedTaskBar {
    ttTaskBarDontCare, ttTaskBarRoot,
    ttbBackgroundBottom, ttbBackgroundRight, ttbBackgroundTop, ttbBackgroundLeft,
    ttbSizingBarBottom, ttbSizingBarRight, ttbSizingBarTop, ttbSizingBarLeft
};
// Six parts of eight states each (Normal through OtherSideHot): button 2..9, drop-down 10..17,
// split 18..25, split drop-down 26..33, separator 34..41, vertical separator 42..49.
enum TThemedToolBar {
    ttbToolBarDontCare, ttbToolBarRoot,
    ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot, ttbButtonNearHot, ttbButtonOtherSideHot,
    ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed, ttbDropDownButtonDisabled, ttbDropDownButtonChecked, ttbDropDownButtonCheckedHot, ttbDropDownButtonNearHot, ttbDropDownButtonOtherSideHot,
    ttbSplitButtonNormal, ttbSplitButtonHot, ttbSplitButtonPressed, ttbSplitButtonDisabled, ttbSplitButtonChecked, ttbSplitButtonCheckedHot, ttbSplitButtonNearHot, ttbSplitButtonOtherSideHot,
    ttbSplitButtonDropDownNormal, ttbSplitButtonDropDownHot, ttbSplitButtonDropDownPressed, ttbSplitButtonDropDownDisabled, ttbSplitButtonDropDownChecked, ttbSplitButtonDropDownCheckedHot, ttbSplitButtonDropDownNearHot, ttbSplitButtonDropDownOtherSideHot,
    ttbSeparatorNormal, ttbSeparatorHot, ttbSeparatorPressed, ttbSeparatorDisabled, ttbSeparatorChecked, ttbSeparatorCheckedHot, ttbSeparatorNearHot, ttbSeparatorOtherSideHot,
    ttbSeparatorVertNormal, ttbSeparatorVertHot, ttbSeparatorVertPressed, ttbSeparatorVertDisabled, ttbSeparatorVertChecked, ttbSeparatorVertCheckedHot, ttbSeparatorVertNearHot, ttbSeparatorVertOtherSideHot
};
// Standard and balloon parts have four members each (2..5, 6..9); the close button's three states
// take 10..12.
enum TThemedToolTip {
    tttToolTipDontCare, tttToolTipRoot,
    tttStandardNormal, tttStandardLink, tttStandardTitleNormal, tttStandardTitleLink,
    tttBaloonNormal, tttBaloonLink, tttBaloonTitleNormal, tttBaloonTitleLink,
    tttCloseNormal, tttCloseHot, tttClosePressed
};
// Track parts are single members (2, 3); each of the six thumb parts has five states, so
// ttbThumbVertNormal is 4 + 3 * 5 = 19, and the two tick parts end the list at 34 and 35.
enum TThemedTrackBar {
    ttbTrackBarDontCare, ttbTrackBarRoot, ttbTrack, ttbTrackVert,
    ttbThumbNormal, ttbThumbHot, ttbThumbPressed, ttbThumbFocused, ttbThumbDisabled,
    ttbThumbBottomNormal, ttbThumbBottomHot, ttbThumbBottomPressed, ttbThumbBottomFocused, ttbThumbBottomDisabled,
    ttbThumbTopNormal, ttbThumbTopHot, ttbThumbTopPressed, ttbThumbTopFocused, ttbThumbTopDisabled,
    ttbThumbVertNormal, ttbThumbVertHot, ttbThumbVertPressed, ttbThumbVertFocused, ttbThumbVertDisabled,
    ttbThumbLeftNormal, ttbThumbLeftHot, ttbThumbLeftPressed, ttbThumbLeftFocused, ttbThumbLeftDisabled,
    ttbThumbRightNormal, ttbThumbRightHot, ttbThumbRightPressed, ttbThumbRightFocused, ttbThumbRightDisabled,
    ttbThumbTics, ttbThumbTicsVert
};
enum TThemedTrayNotify { ttnTrayNotifyDontCare, ttnTrayNotifyRoot, ttnBackground, ttnAnimBackground };
// Items take 2..7; the glyph, branch and hot-glyph members follow as 8..12.
enum TThemedTreeview {
    ttTreeviewDontCare, ttTreeviewRoot,
    ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttItemSelectedNotFocus, ttItemSelectedAndHot,
    ttGlyphClosed, ttGlyphOpened, ttBranch, ttHotGlyphClosed, ttHotGlyphOpened
};
// Caption parts have three states each (2..19), frame sides two each (20..31), and buttons and
// scroll parts four each starting at 32 with twSysButtonNormal; note the button states end in
// Pushed rather than Pressed.
enum TThemedWindow {
    twWindowDontCare, twWindowRoot,
    twCaptionActive, twCaptionInactive, twCaptionDisabled,
    twSmallCaptionActive, twSmallCaptionInactive, twSmallCaptionDisabled,
    twMinCaptionActive, twMinCaptionInactive, twMinCaptionDisabled,
    twSmallMinCaptionActive, twSmallMinCaptionInactive, twSmallMinCaptionDisabled,
    twMaxCaptionActive, twMaxCaptionInactive, twMaxCaptionDisabled,
    twSmallMaxCaptionActive, twSmallMaxCaptionInactive, twSmallMaxCaptionDisabled,
    twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
    twFrameBottomActive, twFrameBottomInactive,
    twSmallFrameLeftActive, twSmallFrameLeftInactive, twSmallFrameRightActive, twSmallFrameRightInactive,
    twSmallFrameBottomActive, twSmallFrameBottomInactive,
    twSysButtonNormal, twSysButtonHot, twSysButtonPushed, twSysButtonDisabled,
    twMDISysButtonNormal, twMDISysButtonHot, twMDISysButtonPushed, twMDISysButtonDisabled,
    twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonDisabled,
    twMDIMinButtonNormal, twMDIMinButtonHot, twMDIMinButtonPushed, twMDIMinButtonDisabled,
    twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonDisabled,
    twCloseButtonNormal, twCloseButtonHot, twCloseButtonPushed, twCloseButtonDisabled,
    twSmallCloseButtonNormal, twSmallCloseButtonHot, twSmallCloseButtonPushed, twSmallCloseButtonDisabled,
    twMDICloseButtonNormal, twMDICloseButtonHot, twMDICloseButtonPushed, twMDICloseButtonDisabled,
    twRestoreButtonNormal, twRestoreButtonHot, twRestoreButtonPushed, twRestoreButtonDisabled,
    twMDIRestoreButtonNormal, twMDIRestoreButtonHot, twMDIRestoreButtonPushed, twMDIRestoreButtonDisabled,
    twHelpButtonNormal, twHelpButtonHot, twHelpButtonPushed, twHelpButtonDisabled,
    twMDIHelpButtonNormal, twMDIHelpButtonHot, twMDIHelpButtonPushed, twMDIHelpButtonDisabled,
    twHorzScrollNormal, twHorzScrollHot, twHorzScrollPushed, twHorzScrollDisabled,
    twHorzThumbNormal, twHorzThumbHot, twHorzThumbPushed, twHorzThumbDisabled,
    twVertScrollNormal, twVertScrollHot, twVertScrollPushed, twVertScrollDisabled,
    twVertThumbNormal, twVertThumbHot, twVertThumbPushed, twVertThumbDisabled,
    // Single-member parts, one ordinal each, through to twFrame, the last member.
    twDialog, twCaptionSizingTemplate, twSmallCaptionSizingTemplate,
    twFrameLeftSizingTemplate, twSmallFrameLeftSizingTemplate, twFrameRightSizingTemplate,
    twSmallFrameRightSizingTemplate, twFrameBottomSizingTemplate, twSmallFrameBottomSizingTemplate,
    twFrame
};
// Families the style engine adds for the standard controls.
enum TThemedTextLabel { ttlTextLabelDontCare, ttlTextLabelNormal, ttlTextLabelDisabled };
// Unlike the families above, TThemedTextLabel, this one and those that follow have no root member:
// ordinal 1 is already a drawable member (here tpPanelBackground), so the rule of ordinal = state
// + base - 1 with a root at 1 does not describe them.
enum TThemedPanel {
    tpPanelDontCare, tpPanelBackground, tpPanelBevel,
    tpDockPanelHorzNormal, tpDockPanelHorzSelected, tpDockPanelVertNormal, tpDockPanelVertSelected,
    tpDockPanelPinNormal, tpDockPanelCloseNormal
};
enum TThemedHint { thHintDontCare, thHintNormal, thHintBalloon };
// Cell members take 1..5 and fixed-cell members 6..8, with no root in between.
enum TThemedGrid {
    tgGridDontCare,
    tgCellNormal, tgCellSelected, tgCellRowSelectedLeft, tgCellRowSelectedCenter, tgCellRowSelectedRight,
    tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed
};
enum TThemedCheckListBox { tclCheckListBoxDontCare, tclListItemNormal, tclListItemDisabled, tclHeaderItemNormal, tclHeaderItemDisabled };

// The key every drawing and measuring query takes. A default-constructed value is teButton with
// part 0 and state 0, the pair the family comments call don't care.
struct TThemedElementDetails {
    TThemedElement Element = teButton;
    int Part = 0;
    int State = 0;
    // Defaulted comparison: two details are equal only when element, part and state all match.
    bool operator==(const TThemedElementDetails&) const = default;
};

// Details of the member with ordinal Ord of Element's family enumeration; Ord out of range gives
// the family's "don't care" details. MemberCount is 0 for an element with no enumeration.
TThemedElementDetails ElementDetailsOfOrdinal(TThemedElement Element, int Ord);
// With ElementDetailsOfOrdinal, a loop over ordinals 0 up to this count minus one visits each
// member of an element's family; for a count of 0 the loop does nothing.
int ElementMemberCount(TThemedElement Element);

// The 27 element colours, in the order of the visual-theme colour properties 3801..3827.
enum TElementColor {
    // The colour property is 3801 plus the ordinal: ecBorderColor 0 gives 3801, ecTextColor 2
    // gives 3803, ecBodyTextColor 26 gives 3827.
    ecBorderColor, ecFillColor, ecTextColor, ecEdgeLightColor, ecEdgeHighLightColor, ecEdgeShadowColor,
    ecEdgeDkShadowColor, ecEdgeFillColor, ecTransparentColor, ecGradientColor1, ecGradientColor2,
    ecGradientColor3, ecGradientColor4, ecGradientColor5, ecShadowColor, ecGlowColor, ecTextBorderColor,
    ecTextShadowColor, ecGlyphTextColor, ecGlyphTransparentColor, ecFillColorHint, ecBorderColorHint,
    ecAccentColorHint, ecTextColorHint, ecHeading1TextColor, ecHeading2TextColor, ecBodyTextColor
};
// Chooses which size GetElementSize reports for an element.
enum TElementSize { esMinimum, esActual, esStretch };
// Chooses which margins GetElementMargins reports.
enum TElementMargin { emContent, emCaption, emSizing };
// Field names and order match the platform's MARGINS structure; all four are 0 until a query fills
// them.
struct TElementMargins {
    int cxLeftWidth = 0;
    int cxRightWidth = 0;
    int cyTopHeight = 0;
    int cyBottomHeight = 0;
};

// Per-style colours read through GetStyleColor, separate from the element colours of
// TElementColor.
enum TStyleColor {
    scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
    scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup,
    scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid, scGenericBackground,
    scGenericGradientBase, scGenericGradientEnd, scHintGradientBase, scHintGradientEnd, scListBox,
    scListBoxDisabled, scListView, scPanel, scPanelDisabled, scSplitter, scToolBarGradientBase,
    scToolBarGradientEnd, scTreeView, scWindow,
    // Equals the number of style colours, 30 (scBorder 0 to scWindow 29), so it can size a table
    // of them; it must stay last.
    scStyleColorCount
};
// Text colours per control and state, read through GetStyleFontColor.
enum TStyleFont {
    sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
    sfCaptionTextInactive, sfCaptionTextNormal,
    sfCheckBoxTextDisabled, sfCheckBoxTextFocused, sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed,
    sfComboBoxItemDisabled, sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemNormal, sfComboBoxItemSelected,
    sfEditBoxTextDisabled, sfEditBoxTextFocused, sfEditBoxTextHot, sfEditBoxTextNormal, sfEditBoxTextSelected,
    sfGridItemFixedHot, sfGridItemFixedNormal, sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected,
    sfGroupBoxTextDisabled, sfGroupBoxTextNormal,
    sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal, sfHeaderSectionTextPressed,
    sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot, sfListItemTextNormal, sfListItemTextSelected,
    sfMenuItemTextDisabled, sfMenuItemTextHot, sfMenuItemTextNormal, sfMenuItemTextSelected,
    sfPanelTextDisabled, sfPanelTextNormal,
    sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal, sfPopupMenuItemTextSelected,
    sfRadioButtonTextDisabled, sfRadioButtonTextFocused, sfRadioButtonTextHot, sfRadioButtonTextNormal, sfRadioButtonTextPressed,
    sfSmCaptionTextInactive, sfSmCaptionTextNormal,
    sfStatusPanelTextDisabled, sfStatusPanelTextNormal,
    sfTabTextActiveDisabled, sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled, sfTabTextInactiveHot, sfTabTextInactiveNormal,
    sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal,
    sfToolItemTextDisabled, sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected,
    sfTreeItemTextDisabled, sfTreeItemTextFocused, sfTreeItemTextHot, sfTreeItemTextNormal, sfTreeItemTextSelected,
    sfWindowTextDisabled, sfWindowTextNormal,
    // Equals the number of font entries, 78 (sfButtonTextDisabled 0 to sfWindowTextNormal 77); it
    // must stay last.
    sfStyleFontCount
};

// Members are set positions, not DT_ bit values: tfCenter has ordinal 2, whatever DT_CENTER is, so
// a set and a flags word must always be converted with the two functions below. DT_LEFT and DT_TOP
// are zero on the platform, so a bit test on a flags word cannot detect tfLeft or tfTop.
enum TTextFormats {
    tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
    tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
    tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
    tfPrefixOnly, tfTabStop, tfWordEllipsis, tfComposited
};
using TTextFormat = TSet<TTextFormats>;
// Between the platform's DrawText flags (DT_*) and the text-format set.
TTextFormat TTextFormatFlags(UINT Flags);
// The reverse of TTextFormatFlags, for passing a format set to the platform's DrawText.
UINT TextFormatToFlags(const TTextFormat& Format);

// Incomplete here; a shared_ptr to it can still be stored and copied, but code reading its members
// needs its full definition.
struct TStyleData; // a parsed style (ThemesStyleFile.cpp)

// Answers every drawing, measuring and colour query from one parsed style. The style data is held
// through a shared pointer to const, so services over the same data share it without copying and
// no query changes it.
class TCustomStyleServices : public TObject {
    DECLARE_CLASS(TCustomStyleServices, TObject)
public:
    // Explicit, so a shared pointer to style data never turns into a services object by implicit
    // conversion.
    explicit TCustomStyleServices(std::shared_ptr<const TStyleData> Data);
    // An override of TObject's virtual destructor, so deleting through a TObject pointer runs it.
    ~TCustomStyleServices() override;

    // False under the system style: there are no visual themes, so callers draw the classic way.
    bool Enabled() const { return !IsSystemStyle(); }
    // Gives the same answer as Enabled.
    bool Available() const { return !IsSystemStyle(); }
    bool IsSystemStyle() const;
    String Name() const;
    bool IsDark() const;

    // One overload per family; the argument's enumeration type picks the overload at compile time,
    // and a plain int matches none of them without a cast.
    TThemedElementDetails GetElementDetails(TThemedButton Detail) const;
    TThemedElementDetails GetElementDetails(TThemedClock Detail) const;
    TThemedElementDetails GetElementDetails(TThemedComboBox Detail) const;
    TThemedElementDetails GetElementDetails(TThemedEdit Detail) const;
    TThemedElementDetails GetElementDetails(TThemedExplorerBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedHeader Detail) const;
    TThemedElementDetails GetElementDetails(TThemedListview Detail) const;
    TThemedElementDetails GetElementDetails(TThemedMenu Detail) const;
    TThemedElementDetails GetElementDetails(TThemedPage Detail) const;
    TThemedElementDetails GetElementDetails(TThemedProgress Detail) const;
    TThemedElementDetails GetElementDetails(TThemedRebar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedScrollBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedSpin Detail) const;
    TThemedElementDetails GetElementDetails(TThemedStartPanel Detail) const;
    TThemedElementDetails GetElementDetails(TThemedStatus Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTab Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTaskBand Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTaskBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedToolBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedToolTip Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTrackBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTrayNotify Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTreeview Detail) const;
    TThemedElementDetails GetElementDetails(TThemedWindow Detail) const;
    // Overloads for the engine's own families, whose ordinals start without a root member.
    TThemedElementDetails GetElementDetails(TThemedTextLabel Detail) const;
    TThemedElementDetails GetElementDetails(TThemedPanel Detail) const;
    TThemedElementDetails GetElementDetails(TThemedHint Detail) const;
    TThemedElementDetails GetElementDetails(TThemedGrid Detail) const;
    TThemedElementDetails GetElementDetails(TThemedCheckListBox Detail) const;

    // ClipRect may be null and DPI defaults to 0, so simple callers pass only the context, details
    // and rectangle; the result reports whether drawing took place.
    bool DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect = nullptr, int DPI = 0) const;
    // R is taken by non-const reference, so the call may write to it; a caller that still needs
    // the original rectangle passes a copy. Color defaults to clNone.
    bool DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R, const TTextFormat& Flags, TColor Color = clNone, int DPI = 0) const;
    // ContentRect is an optional output and may be null when the caller has no use for it.
    bool DrawEdge(HDC DC, const TThemedElementDetails& Details, const TRect& R, UINT Edges, UINT Flags, TRect* ContentRect = nullptr) const;
    bool DrawParentBackground(HWND Window, HDC Target, const TRect* ARect) const;
    // Color is written through the reference; read it only when the call returns true.
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor, TColor& Color) const;
    // Result is an output parameter, valid only when the call returns true.
    bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Result, int DPI = 0) const;
    // ContentRect is filled from BoundingRect; use it only after a true result.
    bool GetElementContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect, TRect& ContentRect) const;
    // Margins is an output; its zero defaults remain if the call leaves it untouched.
    bool GetElementMargins(HDC DC, const TThemedElementDetails& Details, TElementMargin ElementMargin, TElementMargins& Margins) const;
    // Returns the colour directly, with no success flag.
    TColor GetStyleColor(TStyleColor Color) const;
    TColor GetStyleFontColor(TStyleFont Font) const;
    // A system colour (clBtnFace, ...) as the style maps it; other colours pass unchanged.
    TColor GetSystemColor(TColor Color) const;
    // The same query as the overload below but without a bounding rectangle.
    bool GetTextExtent(HDC DC, const TThemedElementDetails& Details, const String& Text, const TTextFormat& Flags, TRect& ExtentRect) const;
    bool GetTextExtent(HDC DC, const TThemedElementDetails& Details, const String& Text, const TTextFormat& Flags, const TRect& BoundingRect, TRect& ExtentRect) const;
    // Tells whether an element's image has transparent parts, so a caller can paint the parent
    // background first with DrawParentBackground.
    bool HasTransparentParts(const TThemedElementDetails& Details) const;
    // The visual-theme handle for an element: always 0 here (no visual themes).
    HTHEME Theme(TThemedElement Element) const;
    // Takes no argument; call it after the active style or system settings change.
    void ApplyThemeChange();

    // Metrics of the style's non-client area.
    int CaptionHeight() const;
    // Width of the style's window frame, one of the non-client metrics.
    int FrameWidth() const;
    int ScrollBarSize() const;

    // Dereferences FData with no check, so it requires the services object to hold style data.
    const TStyleData& Data() const { return *FData; }

private:
    // Shared with every other holder of the same parsed style.
    std::shared_ptr<const TStyleData> FData;
};

// The active style's services; never null.
TCustomStyleServices* StyleServices();

// Style hooks paint a control under a custom style; the manager picks the one registered for the
// nearest ancestor of the control's class.
class TWinControl;
// Forward declaration only; hooks take messages by reference, which needs no full definition.
struct TMessage;

// Base of every style hook; it is built for one control, which is fixed at construction, since
// there is no setter.
class TStyleHook : public TObject {
    DECLARE_CLASS(TStyleHook, TObject)
public:
    using TOwnerType = TWinControl; // class references build a hook for its control
    // Explicit, so a control pointer never turns into a hook by implicit conversion.
    explicit TStyleHook(TWinControl* AControl) : FControl(AControl) {}
    TWinControl* Control() const { return FControl; }
    // True when the hook handled the message; the control then does not see it.
    virtual bool HandleMessage(TMessage& Message);

protected:
    // The control's StyleElements: which of font, client and border the style may paint.
    bool StyleFont() const;
    // Whether the style may paint the control's client area.
    bool StyleClient() const;
    // Whether the style may paint the control's border.
    bool StyleBorder() const;

private:
    // Set only by the constructor.
    TWinControl* FControl;
};

// Forms: the non-client area (caption bar with its text and buttons, borders) and the client
// background, in the active style.
class TFormStyleHook : public TStyleHook {
    // The form hook; it keeps hover and press state for the caption buttons between messages.
    DECLARE_CLASS(TFormStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    // Overrides the base handler for forms.
    bool HandleMessage(TMessage& Message) override;
    // Paints the frame of a window whose bounds are WindowRect and whose client area is
    // ClientRect, both relative to the window's top-left; the client area is left alone.
    // HotButton and PressedButton are caption buttons by hit-test code (HTCLOSE, HTMAXBUTTON,
    // HTMINBUTTON), 0 for none.
    static void PaintNonClient(HDC DC, const TRect& WindowRect, const TRect& ClientRect, const String& Caption,
        bool Active, DWORD Style, LRESULT HotButton = 0, LRESULT PressedButton = 0);
    // The hit-test code of the caption button under the mouse, 0 for none.
    LRESULT HotButton() const { return FHotButton; }
    // FPressedButton keeps its value while FPressedInside is false, so this reports 0 without
    // losing which button the press began on.
    LRESULT PressedButton() const { return FPressedInside ? FPressedButton : 0; }

private:
    // Paints the frame for the given active state.
    void PaintFrame(bool Active);
    // Handles a mouse message for caption-button tracking; its bool result follows the same
    // handled rule as HandleMessage.
    bool TrackButton(TMessage& Message);
    // Hit-test code of the hovered caption button; 0 for none.
    LRESULT FHotButton = 0;
    LRESULT FPressedButton = 0; // the caption button the left button went down on
    // Only while this is true does PressedButton report FPressedButton.
    bool FPressedInside = false;
};

// Hint windows: the style's hint background and text.
class THintWindowStyleHook : public TStyleHook {
    // The hint-window hook; it adds no state to the base.
    DECLARE_CLASS(THintWindowStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    // Overrides the base handler for hint windows.
    bool HandleMessage(TMessage& Message) override;
};

// Has only static members and no data members, so its hook registry is not part of any instance.
class TStyleEngine {
public:
    // Pairs a control class with the hook class to build for it and for descendants that have no
    // closer registration.
    static void RegisterStyleHook(TClass ControlClass, TClass StyleHookClass);
    // Takes both classes, so the pair names the entry to remove.
    static void UnRegisterStyleHook(TClass ControlClass, TClass StyleHookClass);
    // The hook class for ControlClass or its nearest registered ancestor; null when none.
    static TClass FindStyleHook(TClass ControlClass);
    // Routes a control's message to its hook under a custom style; false when none handled it.
    static bool HandleMessage(TWinControl* Control, TMessage& Message);
};

// Descriptive fields of a style, filled by the IsValidStyle overload that takes one.
struct TStyleInfo {
    String Name;
    String Author;
    String AuthorEMail;
    String AuthorURL;
    String Version;
};

// Has only static members; every style loaded, registered or activated goes through these calls.
class TStyleManager {
public:
    using TStyleServicesHandle = void*;
    using TErrorHook = void (*)(const String& Message);

    // "Windows" first, then the registered styles in registration order.
    static std::vector<String> StyleNames();
    // The services used for painting; StyleServices returns the same kind of object.
    static TCustomStyleServices* ActiveStyle();
    // True when the active style is not the system style.
    static bool IsCustomStyleActive();
    // The services for the "Windows" style, whose Enabled is false.
    static TCustomStyleServices* SystemStyle();
    static TCustomStyleServices* Style(const String& Name); // null when unknown
    // Returns nothing, so failure cannot be reported through the result; use TrySetStyle for a
    // checked switch.
    static void SetStyle(const String& Name);
    // The checked form of SetStyle; its message goes to the hook set with SetErrorHook, or to a
    // dialog when no hook is set.
    static bool TrySetStyle(const String& Name, bool ShowErrorDialog = true);
    // Register a style from a file or stream; the style is not activated. Returns its handle.
    static TStyleServicesHandle LoadFromFile(const String& FileName);
    // Takes the stream by pointer; the style read from it is registered but not activated.
    static TStyleServicesHandle LoadFromStream(TStream* Stream);
    // Resource form without an explicit type.
    static TStyleServicesHandle LoadFromResource(HINSTANCE Instance, const String& ResourceName);
    // Resource form with an explicit type, given as a character pointer.
    static TStyleServicesHandle LoadFromResource(HINSTANCE Instance, const String& ResourceName, const Char* ResourceType);
    // Checks a style file without registering or activating it.
    static bool IsValidStyle(const String& FileName);
    // As above, also filling Info with the style's descriptive fields.
    static bool IsValidStyle(const String& FileName, TStyleInfo& Info);
    // Takes a handle returned by a Load call; since the handle is void*, the compiler does not
    // stop any other pointer from being passed.
    static void SetStyle(TStyleServicesHandle Handle);
    // The engine whose static calls manage style hooks.
    static TStyleEngine* Engine();
    // Where the error message of TrySetStyle(..., true) goes; null restores the message dialog.
    static void SetErrorHook(TErrorHook Hook);
    // Registers every resource of type "VCLSTYLE"; runs at first use and again on demand.
    static void RegisterResourceStyles();
    // Forgets every style loaded at run time and activates the system style (tests).
    static void ResetForTesting();
};

// Parses style text; raises ECustomStyleException naming the line of the first error.
std::shared_ptr<const TStyleData> ParseStyleText(const AnsiString& Text);

// The style hooks of the standard controls.
#include "vcl/ThemesHooksButtons.h"
#include "vcl/ThemesHooksEdits.h"
#include "vcl/ThemesHooksTabs.h"
