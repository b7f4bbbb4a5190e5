#pragma once
// The root of the library's windowed controls: an update counter and mouse enter/exit events.

#include "core/QOZClass.h"
#include "vcl/Controls.h"

class TChangeLink;
class TCustomImageList;
class TFiler;
class TQOZBitmapEffectObject;

class TQOZBaseCustomControl : public TCustomControl, public IQOZComponent {
    DECLARE_CLASS(TQOZBaseCustomControl, TCustomControl)
public:
    explicit TQOZBaseCustomControl(TComponent* AOwner);

    // The change sink of the control's settings objects.
    virtual void GetChange(TObject* Sender);
    void BeginUpdate() { ++FUpdateCount; }
    // Never lets the counter fall below 0: an unmatched call still repaints when asked.
    virtual void EndUpdate(bool Repaint);
    bool IsUpdating() const { return FUpdateCount > 0; }
    Word UpdateCount() const { return FUpdateCount; }

    Integer getQOZPackage() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    const String& About() const { return FAbout; }
    void SetAbout(const String& Value) { FAbout = Value; }

    // Ours, not the platform's: they fire also for disabled controls and at design time.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

protected:
    // The platform calls these after its own CM_MOUSEENTER / CM_MOUSELEAVE handling.
    void MouseEnter() override;
    void MouseLeave() override { MouseExit(); }
    virtual void MouseExit();

    bool FNeedInvalidate = true;

private:
    String FAbout;
    Word FUpdateCount = 0;
};

// The theme mode a control of the library paints in: the parent's stored ThemeMode when it
// follows a parent that publishes one, else the application's when it follows the global mode,
// else its own; then what the theme services can use now.
TQOZThemeMode QOZResolveThemeMode(TControl* Control, TQOZThemeMode Own, bool ParentThemeMode, bool GlobalMode);

// What the windowed and the graphic root share.

// The IQOZComponent answer of both roots.
HRESULT QOZComponentQueryInterface(IQOZComponent* Self, const TGUID& IID, void** Obj);
// Moves the change link and the removal notice from the control's list to Value; answers
// whether the list changed.
bool QOZSwapImageList(TComponent* Control, TChangeLink* Link, TCustomImageList*& List, TCustomImageList* Value);
// The stream-only properties: "Internal", a list of the global container written by its
// identifier, and the legacy "CtlXP", read and never written.
void QOZDefineRootProperties(TFiler* Filer, TCustomImageList* List, TEvent<TCustomImageList*> SetList,
                             TEvent<bool> SetCtlXP);
// A list the stream could not resolve by itself; the control must look at it once loaded.
bool QOZImageListResolvedOnLoad(TCustomImageList* List);
// A removed list must not stay behind in the alpha fill of the control's effect.
void QOZEffectListRemoved(TComponent* Control, TQOZBitmapEffectObject* Effect, TComponent* Removed);
