#pragma once
// The face controller: per-state looks for the controls attached to it. A control reports its
// state flags through the interfaces below; the controller picks the first defined state that
// matches and answers the control's paint-time questions with that state's setting objects,
// or with nothing so that the control's own setting applies. With a style manager it also
// restyles its controls as their states change.

#include "core/QOZClass.h"
#include "graphics/QOZCFCSettings.h"
#include "graphics/QOZCFCStates.h"

class TControl;
class TFont;
class TQOZ3DCaption;
class TQOZFillObject;
class TQOZBitmapEffectObject;
class TQOZBevel;
class TQOZStyleManager;
class TQOZFaceController;

class IQOZFaceController : public IInterface {
public:
    INTERFACE_ID("{32BE634B-1A6E-4975-9975-241836293C61}")
    virtual bool fcGetFocused() = 0;
    virtual bool fcGetMouseAbove() = 0;
    virtual bool fcGetTransparent() = 0;
    virtual bool fcGetCtlXP() = 0;
    virtual bool fcGetBorderCtl3D() = 0;
    virtual bool fcGetEnabled() = 0;
    virtual TColor fcGetBackColor() = 0;
    virtual void fcSetFaceController(TQOZFaceController* Value) = 0;

protected:
    ~IQOZFaceController() = default;
};

class IQOZFaceControllerPressable : public IInterface {
public:
    INTERFACE_ID("{DAF1F323-1814-4CF5-97C9-5B82B945D7E6}")
    virtual bool fcGetPressed() = 0;

protected:
    ~IQOZFaceControllerPressable() = default;
};

class IQOZFaceControllerEditable : public IInterface {
public:
    INTERFACE_ID("{4CF92C4B-8694-477D-8E1E-2F6A2EAAE960}")
    virtual bool fcGetModified() = 0;
    virtual bool fcGetReadOnly() = 0;
    virtual bool fcGetInvalidData() = 0;

protected:
    ~IQOZFaceControllerEditable() = default;
};

// Asked before a control of the owner is attached by FillControlList; clearing Assign skips it.
using TQOZSetFaceControllerEvent = TEvent<TObject*, TControl*, bool&>;

class TQOZFaceController : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZFaceController, TQOZCustomComponent)
public:
    explicit TQOZFaceController(TComponent* AOwner);
    ~TQOZFaceController() override;

    void Assign(TPersistent* Source) override;
    void Loaded() override;

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;
    TQOZCFCStateObjects* States() const { return FDefinedStates; }
    void SetStates(TQOZCFCStateObjects* Value);
    TQOZCFCSettingObjects* Settings() const { return FSettingObjects; }
    void SetSettings(TQOZCFCSettingObjects* Value);
    TQOZStyleManager* StyleManager() const { return FStyleManager; }
    void SetStyleManager(TQOZStyleManager* Value);
    const String& StyleName() const { return FStyleName; }
    void SetStyleName(const String& Value);
    TQOZSetFaceControllerEvent OnSetFaceController;

    void LoadSettingsFromStream(TStream* Stream);
    void SaveSettingsToStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

    Integer AddSettingObject(TPersistent* AObject);
    Integer AddSettingObject(TQOZCFCSettingObjectKind Kind);
    void RemoveSettingObject(TPersistent* AObject);
    void RegisterControl(TControl* Control);
    void UnregisterControl(TControl* Control);
    const std::vector<TControl*>& Controls() const { return FControls; }
    void FillControlList();
    void UpdateControls();

    // What the control reports; defaults for a control without the interface.
    static bool controlFocused(TControl* Control);
    static bool controlMouseAbove(TControl* Control);
    static bool controlTransparent(TControl* Control);
    static bool controlBackCtlXP(TControl* Control);
    static bool controlBorderCtlXP(TControl* Control);
    static bool controlBorderCtl3D(TControl* Control);
    static TColor controlBackColor(TControl* Control);
    static bool controlDisabled(TControl* Control);
    static bool controlPressed(TControl* Control);
    static bool controlModified(TControl* Control);
    static bool controlReadOnly(TControl* Control);
    static bool controlWrongData(TControl* Control);
    // The named state the control's flags select.
    static TQOZStateList controlState(TControl* Control);

    // The defined state the control is in now, or null.
    TQOZCFCStateObject* findState(TControl* Control) const;
    TPersistent* GetStateObject(TControl* Control, TClass AClass) const;

    TFont* GetFont(TControl* Control) const;
    TQOZ3DCaption* GetFont3D(TControl* Control) const;
    TQOZFillObject* GetFillObject(TControl* Control) const;
    TQOZBitmapEffectObject* GetBackFX(TControl* Control) const;
    TQOZBevel* GetBevel(TControl* Control) const;
    TColor GetBackColor(TControl* Control) const;
    bool GetTransparent(TControl* Control) const;
    bool GetBorderCtlXP(TControl* Control) const;
    bool GetBackCtlXP(TControl* Control) const;
    bool GetBorderCtl3D(TControl* Control) const;
    bool Paint(TControl* Control) const;

    void UpdateStyle();
    void StyleMgrChange(TObject* Sender);
    void ApplyStateStyle(TControl* Control, const TQOZStateList& Pattern);
    void StateChanged(TControl* Control);

protected:
    void DefineProperties(TFiler* Filer) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TQOZChangeLink* FStyleMgrLink = nullptr;
    TQOZStyleManager* FStyleManager = nullptr;
    String FStyleName;
    bool FUpdatingStyle = false;
    TQOZCFCSettingObjects* FSettingObjects = nullptr;
    std::vector<TControl*> FControls;
    TQOZCFCStateObjects* FDefinedStates = nullptr;
};
