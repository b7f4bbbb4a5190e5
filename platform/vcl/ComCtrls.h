/*
 * Declares the common-control wrappers: a progress bar, a page control whose pages are tab sheets,
 * and a header control whose sections live in a collection it owns. TPageControl and
 * THeaderControl each embed a TControlImages, which holds the chosen image list, the handle the
 * window class draws through and a change link; both Images accessors read the list from it.
 * TTabSheet and TPageControl are friends of each other, so a sheet may call the control's private
 * InsertPage and RemovePage, and the control may set the sheet's FPageControl directly. A header
 * section has no pointer to its control; only the THeaderSections collection that owns it does.
 */
#pragma once
// Common controls on the platform's common-control window classes.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <memory>
#include <vector>

// These types are only named here. _IMAGELIST is the structure behind the platform's image list
// handle, and it stays incomplete in this header.
class TCustomImageList;
class TChangeLink;
class TPageControl;
struct _IMAGELIST;

// A control's image list as its window sees it: the list, the handle the window class draws
// it through (sent with the given message), and a link that reports the list's changes.
class TControlImages {
public:
    TControlImages(TWinControl* Control, UINT SetMessage, TNotifyEvent OnChange);
    // Declared here and defined out of line because a std::unique_ptr to the incomplete
    // TChangeLink or _IMAGELIST can only be destroyed where those types are complete.
    ~TControlImages();
    // Returns the stored pointer as it is, which is null until SetList is given a list.
    TCustomImageList* List() const { return FList; }
    void SetList(TCustomImageList* Value);
    // The control's Notification: forgets a list that goes away.
    void Removed(TComponent* AComponent);
    // Hands the handle (or none) to the control's window; after the window is made.
    void SendToWindow();

private:
    TWinControl* FControl;
    // The message that carries the handle to the control's window.
    UINT FMessage;
    TCustomImageList* FList = nullptr;
    // FLink and FHandle are held by unique_ptr, so they are freed together with this object.
    std::unique_ptr<TChangeLink> FLink;
    std::unique_ptr<_IMAGELIST> FHandle;
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };
REGISTER_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)
enum TProgressBarState { pbsNormal, pbsError, pbsPaused };
REGISTER_ENUM(TProgressBarState, pbsNormal, pbsError, pbsPaused)
enum TProgressBarStyle { pbstNormal, pbstMarquee };
REGISTER_ENUM(TProgressBarStyle, pbstNormal, pbstMarquee)
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
REGISTER_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)

class TProgressBar : public TWinControl {
    DECLARE_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const;
    void SetPosition(int Value);
    int Step() const { return FStep; }
    void SetStep(int Value);
    void StepIt();
    void StepBy(int Delta);
    TProgressBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation Value);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarState State() const { return FState; }
    void SetState(TProgressBarState Value);
    // A marquee bar shows activity without a position: a band that runs along the bar, moved
    // every MarqueeInterval milliseconds.
    TProgressBarStyle Style() const { return FStyle; }
    void SetStyle(TProgressBarStyle Value);
    int MarqueeInterval() const { return FMarqueeInterval; }
    void SetMarqueeInterval(int Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // With these defaults the range runs from 0 to 100 with a step of 10, so ten steps of Step
    // cover it.
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    TProgressBarOrientation FOrientation = pbHorizontal;
    bool FSmooth = false;
    TProgressBarState FState = pbsNormal;
    TProgressBarStyle FStyle = pbstNormal;
    // The unit is milliseconds, as the comment at Style says, so by default the band moves every
    // 10 ms.
    int FMarqueeInterval = 10;
};

using TTabChangingEvent = TEvent<TObject*, bool&>;

// One page of a page control; its tab shows the caption.
class TTabSheet : public TWinControl {
    DECLARE_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    void SetParent(TWinControl* AParent) override;
    void Dispatch(TMessage& Message) override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    // Index among the visible tabs, or -1 when its tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // Forwards to the inherited Caption and SetCaption, so the caption gets a getter and setter
    // pair like the other properties here.
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }

private:
    // Lets TPageControl set FPageControl directly, without going through SetPageControl.
    friend class TPageControl;
    // Points back to the owning page control. It is null while the sheet has none.
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    // Starts at -1, the same starting value that THeaderSection uses for its image index.
    int FImageIndex = -1;
};

class TPageControl : public TWinControl {
    DECLARE_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    void Dispatch(TMessage& Message) override;
    void AdjustClientRect(TRect& Rect) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The vector's size, narrowed to int.
    int PageCount() const { return int(FPages.size()); }
    // Uses at(), so any Index outside 0..PageCount()-1 throws std::out_of_range. A negative Index
    // such as -1 converts to a huge size_t and throws as well.
    TTabSheet* Pages(int Index) const { return FPages.at(std::size_t(Index)); }
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    int TabIndex() const;
    void SetTabIndex(int Value);
    // Reads the list held by FImages. SetImages is the matching setter.
    TCustomImageList* Images() const { return FImages.List(); }
    void SetImages(TCustomImageList* Value);
    // Rows of tabs that wrap instead of scrolling; the row of the active page lies against it.
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle Value);
    // How many rows the tabs take now (1 without a window).
    int RowCount() const;
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
    // When a caller passes only the direction, CheckTabVisible defaults to true.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

    TNotifyEvent OnChange;
    // The bool is passed by reference, so a handler can write its answer into it.
    TTabChangingEvent OnChanging;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual bool CanChange();
    virtual void Change();
    void UpdateTabs();
    void ShowActive();

private:
    // Gives TTabSheet access to InsertPage, RemovePage and the page list.
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void ImageListChange(TObject* Sender);
    // Plain pointers to the sheets. PageCount and Pages read this vector directly, with no other
    // bookkeeping.
    std::vector<TTabSheet*> FPages;
    // Null until a page is made active.
    TTabSheet* FActivePage = nullptr;
    // Held by value, so the list pointer, the handle and the change link live exactly as long as
    // the control.
    TControlImages FImages;
    bool FMultiLine = false;
    TTabStyle FStyle = tsTabs;
};

enum THeaderSectionStyle { hsText, hsOwnerDraw };
REGISTER_ENUM(THeaderSectionStyle, hsText, hsOwnerDraw)
enum THeaderStyle { hsButtons, hsFlat };
REGISTER_ENUM(THeaderStyle, hsButtons, hsFlat)
enum TSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };
class THeaderControl;

class THeaderSection : public TCollectionItem {
    DECLARE_CLASS(THeaderSection, TCollectionItem)
public:
    explicit THeaderSection(TCollection* Collection);
    void Assign(TPersistent* Source) override;

    const String& Text() const { return FText; }
    void SetText(const String& Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    THeaderSectionStyle Style() const { return FStyle; }
    void SetStyle(THeaderSectionStyle Value);
    bool AllowClick() const { return FAllowClick; }
    void SetAllowClick(bool Value) { FAllowClick = Value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Left edge in the control, from the sections before it.
    int Left() const;
    // Calls Left() on every use, so it pays the same walk over the earlier sections. For example,
    // a section at Left 100 with Width 50 gives 150.
    int Right() const { return Left() + FWidth; }

protected:
    // Uses the inherited display name only when the text is empty; otherwise the text itself is
    // the name.
    String GetDisplayName() override { return FText.empty() ? inherited::GetDisplayName() : FText; }

private:
    String FText;
    // By default a section is 50 wide, with limits of 0 and 10000.
    int FWidth = 50;
    int FMinWidth = 0;
    int FMaxWidth = 10000;
    TAlignment FAlignment = taLeftJustify;
    int FImageIndex = -1;
    THeaderSectionStyle FStyle = hsText;
    bool FAllowClick = true;
    bool FAutoSize = false;
};

class THeaderSections : public TOwnedCollection {
    DECLARE_CLASS(THeaderSections, TOwnedCollection)
public:
    explicit THeaderSections(THeaderControl* HeaderControl);
    // The static_cast depends on every item this collection creates being a THeaderSection.
    THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
    // Returns the item at Index through ItemAs, typed as a THeaderSection.
    THeaderSection* Items(int Index) const { return ItemAs<THeaderSection>(Index); }

protected:
    void Update(TCollectionItem* Item) override;

private:
    // Points back to the control whose sections these are.
    THeaderControl* FHeaderControl;
};

using TSectionNotifyEvent = TEvent<THeaderControl*, THeaderSection*>;
using TSectionTrackEvent = TEvent<THeaderControl*, THeaderSection*, int, TSectionTrackState>;
using TSectionDragEvent = TEvent<TObject*, THeaderSection*, THeaderSection*, bool&>;
using TDrawSectionEvent = TEvent<THeaderControl*, THeaderSection*, const TRect&, bool>;

class THeaderControl : public TWinControl {
    DECLARE_CLASS(THeaderControl, TWinControl)
public:
    explicit THeaderControl(TComponent* AOwner);
    ~THeaderControl() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    THeaderSections* Sections() const { return FSections.get(); }
    // Copies Value's items into the owned collection through Assign. The pointer that Sections
    // returns does not change, and Value still belongs to the caller.
    void SetSections(THeaderSections* Value) { FSections->Assign(Value); }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);
    THeaderStyle Style() const { return FStyle; }
    void SetStyle(THeaderStyle Value);
    bool DragReorder() const { return FDragReorder; }
    void SetDragReorder(bool Value);
    bool FullDrag() const { return FFullDrag; }
    void SetFullDrag(bool Value);
    TCustomImageList* Images() const { return FImages.List(); }
    void SetImages(TCustomImageList* Value);
    // The canvas is owned through FCanvas, so the pointer stays valid only while the control
    // exists.
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Rebuilds the window's items from the sections.
    void UpdateSections();

    TSectionNotifyEvent OnSectionClick;
    TSectionNotifyEvent OnSectionResize;
    // The int carries a width, and the state tells whether the tracking is beginning, moving or
    // ending.
    TSectionTrackEvent OnSectionTrack;
    // The bool is passed by reference, so a handler can answer whether the drag may happen.
    TSectionDragEvent OnSectionDrag;
    TDrawSectionEvent OnDrawSection;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed);
    virtual void SectionClick(THeaderSection* Section);
    virtual void SectionResize(THeaderSection* Section);
    virtual void SectionTrack(THeaderSection* Section, int Width, TSectionTrackState State);
    virtual bool SectionDrag(THeaderSection* FromSection, THeaderSection* ToSection);

private:
    std::unique_ptr<THeaderSections> FSections;
    std::unique_ptr<TCanvas> FCanvas;
    bool FHotTrack = false;
    THeaderStyle FStyle = hsButtons;
    bool FDragReorder = false;
    // Full drag defaults to on. Hot tracking and drag reordering default to off.
    bool FFullDrag = true;
    void ImageListChange(TObject* Sender);
    TControlImages FImages;
};
