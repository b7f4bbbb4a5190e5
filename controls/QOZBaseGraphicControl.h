/*
 * Declares the non-windowed counterpart of the windowed root. It answers IQOZBackground so
 * painters can ask it for the picture behind it. It holds an image-list link through an owned
 * change link and an owned bitmap effect for its background. The theme fields mirror the windowed
 * root's: a stored mode plus flags for following the parent or the application. Both image-index
 * setters share one SetIndex with a selector.
 */
#pragma once
// The non-windowed base of the library's graphic controls: theme mode, transparency over the
// parent's background, an update counter, a bounds-change notice and the image-list link.

#include "controls/QOZBaseControl.h"
#include "controls/intfQOZBackGround.h"

#include <memory>

class TChangeLink;
class TQOZBitmapEffectObject;
class TCustomImageList;

using TQOZBoundsChangeEvent = TEvent<TObject*, TQOZBoundsChangeStates>;

class TQOZBaseGraphicControl : public TQOZBaseControl, public IQOZBackground {
    DECLARE_CLASS(TQOZBaseGraphicControl, TQOZBaseControl)
public:
    explicit TQOZBaseGraphicControl(TComponent* AOwner);
    ~TQOZBaseGraphicControl() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    // Both reference-count calls return a constant -1 and count nothing, so interface references
    // taken through QueryInterface do not decide the control's lifetime.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // Unlike the windowed root's, this counter has no floor.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool Repaint);
    // Tests > 0, so a zero count and a negative one both read as not updating.
    bool IsUpdating() const { return FUpdateCount > 0; }
    Integer UpdateCount() const { return FUpdateCount; }

    virtual void GetChange(TObject* Sender);
    void InvalidateControl();

    TQOZThemeMode ThemeMode() const { return FThemeMode; }
    void SetThemeMode(TQOZThemeMode Value);
    bool ThemeGlobalMode() const { return FThemeGlobalMode; }
    void SetThemeGlobalMode(bool Value);
    TQOZThemeMode UseThemeMode();
    // True for any resolved mode but ttmNone; not const because UseThemeMode is not.
    bool IsThemed() { return UseThemeMode() != ttmNone; }
    // Reads the stored FThemeMode only; it does not go through UseThemeMode as IsThemed does.
    bool CtlXP() const { return FThemeMode == ttmPlatform; }
    void SetCtlXP(bool Value);

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Makes the control opaque without telling anyone.
    void DisableTransMode();
    virtual bool CheckOptimized();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TQOZBoundsChangeEvent OnBoundsChange;

    TCustomImageList* ImageList() const { return FImageList; }
    virtual void SetImageList(TCustomImageList* Value);
    Integer ImageIndex() const { return FIndex; }
    // ImageIndex uses SetIndex selector 0 and ListIndex selector 1, so each setter gets its own
    // rule on the lowest value.
    void SetImageIndex(Integer Value) { SetIndex(0, Value); }
    Integer ListIndex() const { return FListIndex; }
    void SetListIndex(Integer Value) { SetIndex(1, Value); }
    virtual bool IsImageListStored() const;
    // Always true: this class never suppresses storing ImageIndex by itself.
    virtual bool IsImageIndexStored() const { return true; }
    bool IMLEmpty();
    virtual void GetIMLChange(TObject* Sender);

    TQOZBitmapEffectObject* BackFX() const { return FBackFX; }
    void SetBackFX(TQOZBitmapEffectObject* Value);

    void GetScreenRect(const TRect& Rect, TRect& Result);
    void Click() override { inherited::Click(); }

    // IQOZBackground.
    TBitmap* BackBitmap() override { return QOZBackBitmap(this); }
    bool BackBitmapCheck() override { return QOZBackBitmapCheck(this); }
    bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) override;
    bool isTransparentSet() override { return FTransparent; }
    TPoint BackMapPoint(const TPoint& Pt) override;
    HPALETTE BackBitmapPalette() override { return nullptr; }
    void BackUpdate() override;
    // The graphic control offers no children to the background chain: no control at any index and
    // a count of 0.
    TControl* BackControl(Integer) override { return nullptr; }
    Integer BackControlCount() override { return 0; }

    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    bool Painting = false; // set by descendants while they paint

protected:
    void DefineProperties(TFiler* Filer) override;
    virtual void DoThemeChanged();
    virtual void BoundsChange(TQOZBoundsChangeStates States);
    // Index 0 ImageIndex (-1 and up), 1 ListIndex (0 and up).
    void SetIndex(int Index, Integer Value);

    Integer FUpdateCount = 0;
    // Starts true: a new graphic control is transparent until made opaque.
    bool FTransparent = true;
    TCustomImageList* FImageList = nullptr;
    Integer FIndex = 0;
    Integer FListIndex = 0;
    bool FThemeGlobalMode = false;
    // Starts true: by default the theme mode follows the parent's.
    bool FParentThemeMode = true;
    TQOZThemeMode FThemeMode = ttmNone;

private:
    // Answers whether the list changed.
    bool SwapImageList(TCustomImageList* Value);
    // Owned through unique_ptr and freed with the control; it is the link the image list is given.
    std::unique_ptr<TChangeLink> FChangeLink;
    TQOZBitmapEffectObject* FBackFX = nullptr; // owned
};
