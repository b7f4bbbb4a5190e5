/*
 * Keeps per-state looks for the controls registered with it and answers their paint-time
 * questions. Each answer starts from controlState, which asks the control's interfaces for its
 * flags and turns them into one named state through QOZCFCfindState. findState then takes the
 * first defined state of that kind, and GetStateObject returns that state's first setting object
 * of the requested class. Some getters fall back to the control's own value when no such object
 * exists. The states collection is given FSettingObjects at construction and again after Assign,
 * and Synchronize runs after loading or removing a setting. With a style manager attached, manager
 * changes and control state changes reapply its style to the registered controls, skipping any
 * that are being loaded or read.
 */
#include "graphics/QOZFaceController.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZStyleMan.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "vcl/Controls.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "win/Messages.h"
#include "win/Windows.h"

PUBLISHED(TQOZFaceController) {
    // About is marked as not stored, so it is never written to the form stream.
    b.property(u"About", &TQOZFaceController::About, &TQOZFaceController::SetAbout).stored(false);
    b.property(u"States", &TQOZFaceController::States, &TQOZFaceController::SetStates);
    b.property(u"StyleManager", &TQOZFaceController::StyleManager, &TQOZFaceController::SetStyleManager);
    b.property(u"StyleName", &TQOZFaceController::StyleName, &TQOZFaceController::SetStyleName).defaultValue(u"");
    b.property(u"OnSetFaceController", &TQOZFaceController::OnSetFaceController);
}

namespace {

// Returns the control's interface I, or null when the control does not support it; every control
// query below goes through here, so a control without an interface gets that query's default.
template <class I> I* Query(TControl* Control) {
    I* intf = nullptr;
    return QOZSupports<I>(Control, I::IID, intf) ? intf : nullptr;
}

// Style application skips a control in either of these states.
bool LoadingOrReading(TComponent* C) {
    return C->ComponentState().Contains(csLoading) || C->ComponentState().Contains(csReading);
}

} // namespace

TQOZFaceController::TQOZFaceController(TComponent* AOwner) : TQOZCustomComponent(AOwner) {
    // The link routes the style manager's change notifications to StyleMgrChange; the states
    // collection is handed the settings collection it works with.
    FStyleMgrLink = new TQOZChangeLink();
    FStyleMgrLink->SetOnChange(TNotifyEvent(this, &TQOZFaceController::StyleMgrChange));
    FSettingObjects = new TQOZCFCSettingObjects(this);
    FDefinedStates = new TQOZCFCStateObjects(this);
    FDefinedStates->SetSettingsObjects(FSettingObjects);
}

TQOZFaceController::~TQOZFaceController() {
    // The states collection is deleted before the settings collection it was given.
    delete FDefinedStates;
    FDefinedStates = nullptr;
    delete FSettingObjects;
    FSettingObjects = nullptr;
    FControls.clear();
    delete FStyleMgrLink;
    FStyleMgrLink = nullptr;
}

void TQOZFaceController::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Detaching through SetStyleManager also unregisters the change link when it is still
    // registered, so no pointer to the removed manager is kept.
    if (Operation == opRemove && AComponent && AComponent == FStyleManager) SetStyleManager(nullptr);
}

void TQOZFaceController::Loaded() {
    inherited::Loaded();
    // After streaming in, the states are synchronized with the settings read through the binary
    // property.
    FDefinedStates->Synchronize();
}

void TQOZFaceController::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // Settings travel as the binary property "Settings", written only when at least one setting
    // object exists.
    Filer->DefineBinaryProperty(u"Settings", TStreamProc(this, &TQOZFaceController::LoadSettingsFromStream),
                                TStreamProc(this, &TQOZFaceController::SaveSettingsToStream),
                                FSettingObjects->Count() > 0);
}

void TQOZFaceController::Assign(TPersistent* Source) {
    // Settings are copied first and the states are pointed at this controller's own settings
    // before they are copied. Controls, style manager and style name are not copied.
    if (auto* src = dynamic_cast<TQOZFaceController*>(Source)) {
        FSettingObjects->Assign(src->FSettingObjects);
        FDefinedStates->SetSettingsObjects(FSettingObjects);
        FDefinedStates->Assign(src->FDefinedStates);
        return;
    }
    inherited::Assign(Source);
}

void TQOZFaceController::SetStates(TQOZCFCStateObjects* Value) { FDefinedStates->Assign(Value); }

void TQOZFaceController::SetSettings(TQOZCFCSettingObjects* Value) { FSettingObjects->Assign(Value); }

void TQOZFaceController::LoadSettingsFromStream(TStream* Stream) { FSettingObjects->LoadFromStream(Stream); }

void TQOZFaceController::SaveSettingsToStream(TStream* Stream) { FSettingObjects->SaveToStream(Stream); }

void TQOZFaceController::SaveToFile(const String& FileName) {
    // The file is the settings stream followed by the states as a collection, the order
    // LoadFromFile reads. The writer is declared after the stream, so it is destroyed first.
    TFileStream stream(FileName, fmCreate | fmShareDenyWrite);
    SaveSettingsToStream(&stream);
    TWriter writer(&stream, 4096);
    writer.WriteCollection(FDefinedStates);
}

void TQOZFaceController::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadSettingsFromStream(&stream);
    {
        TReader reader(&stream, 4096);
        reader.CheckValue(vaCollection);
        reader.ReadCollection(FDefinedStates);
    }
    FDefinedStates->Synchronize();
}

// The setting is added with an empty name; the returned index comes from the settings collection.
Integer TQOZFaceController::AddSettingObject(TPersistent* AObject) { return FSettingObjects->Add(AObject, String()); }

Integer TQOZFaceController::AddSettingObject(TQOZCFCSettingObjectKind Kind) { return FSettingObjects->Add(Kind); }

void TQOZFaceController::RemoveSettingObject(TPersistent* AObject) {
    FSettingObjects->Remove(AObject);
    // The states are synchronized so they follow the changed settings.
    FDefinedStates->Synchronize();
}

// There is no duplicate check; a control registered twice appears twice, and UnregisterControl
// removes only the first entry.
void TQOZFaceController::RegisterControl(TControl* Control) { FControls.push_back(Control); }

void TQOZFaceController::UnregisterControl(TControl* Control) {
    // While the controller is being destroyed the list is left alone; the destructor clears it.
    if (ComponentState().Contains(csDestroying)) return;
    auto it = std::find(FControls.begin(), FControls.end(), Control);
    if (it != FControls.end()) FControls.erase(it);
}

// Offers every control among the owner's components that supports IQOZFaceController and attaches
// it through fcSetFaceController unless OnSetFaceController clears assign. This method does not
// add to FControls itself.
void TQOZFaceController::FillControlList() {
    TComponent* owner = Owner();
    if (!owner) return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(owner->Components(i));
        IQOZFaceController* intf = control ? Query<IQOZFaceController>(control) : nullptr;
        if (!intf) continue;
        bool assign = true;
        if (OnSetFaceController) OnSetFaceController(this, control, assign);
        if (assign) intf->fcSetFaceController(this);
    }
}

void TQOZFaceController::UpdateControls() {
    // A control may unregister itself while it repaints.
    std::vector<TControl*> controls = FControls;
    // Null entries are skipped.
    for (TControl* c : controls)
        if (c) c->Invalidate();
}

// Control queries -----------------------------------------------------------------------------

bool TQOZFaceController::controlFocused(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetFocused();
}
bool TQOZFaceController::controlMouseAbove(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetMouseAbove();
}
bool TQOZFaceController::controlTransparent(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetTransparent();
}
// The back and border XP queries both read the control's single fcGetCtlXP flag.
bool TQOZFaceController::controlBackCtlXP(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetCtlXP();
}
bool TQOZFaceController::controlBorderCtlXP(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetCtlXP();
}
bool TQOZFaceController::controlBorderCtl3D(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i && i->fcGetBorderCtl3D();
}
TColor TQOZFaceController::controlBackColor(TControl* Control) {
    auto* i = Query<IQOZFaceController>(Control);
    return i ? i->fcGetBackColor() : clBackground;
}
bool TQOZFaceController::controlDisabled(TControl* Control) {
    // Disabled is the inverse of fcGetEnabled, so a control without the interface counts as
    // enabled.
    auto* i = Query<IQOZFaceController>(Control);
    return i && !i->fcGetEnabled();
}
bool TQOZFaceController::controlPressed(TControl* Control) {
    auto* i = Query<IQOZFaceControllerPressable>(Control);
    return i && i->fcGetPressed();
}
bool TQOZFaceController::controlModified(TControl* Control) {
    auto* i = Query<IQOZFaceControllerEditable>(Control);
    return i && i->fcGetModified();
}
bool TQOZFaceController::controlReadOnly(TControl* Control) {
    auto* i = Query<IQOZFaceControllerEditable>(Control);
    return i && i->fcGetReadOnly();
}
bool TQOZFaceController::controlWrongData(TControl* Control) {
    auto* i = Query<IQOZFaceControllerEditable>(Control);
    return i && i->fcGetInvalidData();
}

TQOZStateList TQOZFaceController::controlState(TControl* Control) {
    // The seven flags are passed in this fixed order to QOZCFCfindState, which maps them to one
    // named state.
    return QOZCFCfindState(controlDisabled(Control), controlWrongData(Control), controlFocused(Control),
                           controlReadOnly(Control), controlMouseAbove(Control), controlPressed(Control),
                           controlModified(Control));
}

// Answers ---------------------------------------------------------------------------------------

TQOZCFCStateObject* TQOZFaceController::findState(TControl* Control) const {
    // Matching is by exact kind; when two defined states share a kind, the first in collection
    // order wins.
    TQOZStateList state = controlState(Control);
    for (Integer i = 0; i < FDefinedStates->Count(); ++i) {
        TQOZCFCStateObject* item = FDefinedStates->Items(i);
        if (item->Kind() == state) return item;
    }
    return nullptr;
}

// Scans the state's settings in list order and returns the first object whose class is AClass or
// derives from it. The result is null when no state matches or no such setting exists, and the
// control then keeps its own look.
TPersistent* TQOZFaceController::GetStateObject(TControl* Control, TClass AClass) const {
    TQOZCFCStateObject* state = findState(Control);
    if (!state) return nullptr;
    TStringList* settings = state->Settings();
    for (Integer i = 0; i < settings->Count(); ++i) {
        TObject* o = settings->Objects(i);
        if (o && o->InheritsFrom(AClass)) return dynamic_cast<TPersistent*>(o);
    }
    return nullptr;
}

TFont* TQOZFaceController::GetFont(TControl* Control) const {
    // The casts hold because GetStateObject has already checked InheritsFrom for the same class.
    return static_cast<TFont*>(GetStateObject(Control, TFont::StaticClass()));
}
TQOZ3DCaption* TQOZFaceController::GetFont3D(TControl* Control) const {
    return static_cast<TQOZ3DCaption*>(GetStateObject(Control, TQOZ3DCaption::StaticClass()));
}
TQOZFillObject* TQOZFaceController::GetFillObject(TControl* Control) const {
    return static_cast<TQOZFillObject*>(GetStateObject(Control, TQOZFillObject::StaticClass()));
}
TQOZBitmapEffectObject* TQOZFaceController::GetBackFX(TControl* Control) const {
    return static_cast<TQOZBitmapEffectObject*>(GetStateObject(Control, TQOZBitmapEffectObject::StaticClass()));
}
TQOZBevel* TQOZFaceController::GetBevel(TControl* Control) const {
    return static_cast<TQOZBevel*>(GetStateObject(Control, TQOZBevel::StaticClass()));
}
TColor TQOZFaceController::GetBackColor(TControl* Control) const {
    // Without a colour object in the current state, the control's reported colour is used; the
    // next two getters fall back the same way.
    if (auto* c = static_cast<TQOZColorObject*>(GetStateObject(Control, TQOZColorObject::StaticClass())))
        return c->Color();
    return controlBackColor(Control);
}
bool TQOZFaceController::GetTransparent(TControl* Control) const {
    if (auto* s = static_cast<TQOZCtlSettings*>(GetStateObject(Control, TQOZCtlSettings::StaticClass())))
        return s->Transparent();
    return controlTransparent(Control);
}
bool TQOZFaceController::GetBorderCtlXP(TControl* Control) const {
    if (auto* s = static_cast<TQOZCtlSettings*>(GetStateObject(Control, TQOZCtlSettings::StaticClass())))
        return s->CtlXP();
    return controlBorderCtlXP(Control);
}
// Back XP and 3D border never come from state settings, only from the control.
bool TQOZFaceController::GetBackCtlXP(TControl* Control) const { return controlBackCtlXP(Control); }
bool TQOZFaceController::GetBorderCtl3D(TControl* Control) const { return controlBorderCtl3D(Control); }
bool TQOZFaceController::Paint(TControl* Control) const {
    TQOZCFCStateObject* state = findState(Control);
    // False when no defined state matches, so the control paints itself.
    return state && state->Paint(Control);
}

// Styles ----------------------------------------------------------------------------------------

void TQOZFaceController::SetStyleManager(TQOZStyleManager* Value) {
    if (Value == FStyleManager) return;
    if (FStyleManager) {
        // A manager that is itself being destroyed is not asked to drop its free notification.
        if (!FStyleManager->ComponentState().Contains(csDestroying)) FStyleManager->RemoveFreeNotification(this);
        // A manager deleted outright tells us only after its own part is gone, and its
        // destructor has already let the link go.
        if (FStyleMgrLink->Sender() == FStyleManager) FStyleManager->UnRegisterChanges(FStyleMgrLink);
    }
    // The new manager gets a free notification so Notification can clear it, its changes reach
    // StyleMgrChange, and its style is applied at once.
    FStyleManager = Value;
    if (FStyleManager) {
        FStyleManager->FreeNotification(this);
        FStyleManager->RegisterChanges(FStyleMgrLink);
        UpdateStyle();
    }
}

void TQOZFaceController::SetStyleName(const String& Value) {
    // An unchanged name does nothing; otherwise the style is reapplied to every registered
    // control.
    if (Value == FStyleName) return;
    FStyleName = Value;
    UpdateStyle();
}

void TQOZFaceController::UpdateStyle() {
    if (FControls.empty()) return;
    // FUpdatingStyle is set for the whole pass and the guard resets it on every exit, exceptions
    // included, so ApplyStateStyle calls triggered while restyling are ignored. The flag is set
    // even when there is no manager and is reset immediately.
    FUpdatingStyle = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FUpdatingStyle};
    if (!FStyleManager) return;
    // Iterates over a copy because applying a style may make controls register or unregister.
    std::vector<TControl*> controls = FControls;
    for (TControl* c : controls)
        if (c && !LoadingOrReading(c)) FStyleManager->ApplyStyle(c, FStyleName, true, String());
}

// Unlike UpdateStyle, this turns redraw off on windowed controls with an allocated handle while
// the style is applied, then turns it back on and invalidates them, so each control repaints once.
void TQOZFaceController::StyleMgrChange(TObject*) {
    if (!FStyleManager || FControls.empty()) return;
    std::vector<TControl*> controls = FControls;
    for (TControl* c : controls) {
        if (!c || LoadingOrReading(c)) continue;
        auto* w = dynamic_cast<TWinControl*>(c);
        bool windowed = w && w->HandleAllocated();
        if (windowed) SendMessage(w->Handle(), WM_SETREDRAW, 0, 0);
        FStyleManager->ApplyStyle(c, FStyleName, true, String());
        if (windowed) {
            SendMessage(w->Handle(), WM_SETREDRAW, 1, 0);
            w->Invalidate();
        }
    }
}

void TQOZFaceController::ApplyStateStyle(TControl* Control, const TQOZStateList& Pattern) {
    // Ignored during an UpdateStyle pass. The normal state gets the base style with an empty
    // fourth argument. A defined state with a style setting passes that setting's style name. A
    // defined state without one leaves the control untouched, and an undefined state falls back to
    // the base style.
    if (FUpdatingStyle || !FStyleManager || !Control) return;
    if (Pattern == stateNormal) {
        FStyleManager->ApplyStyle(Control, FStyleName, true, String());
        return;
    }
    Integer index = FDefinedStates->ItemByKind(Pattern);
    if (index >= 0) {
        TQOZCFCStateObject* state = FDefinedStates->Items(index);
        Integer s = state->IndexOfSetting(cfcStyle);
        if (s < 0) return;
        auto* style = dynamic_cast<TQOZStyleObject*>(state->Settings()->Objects(s));
        if (style) FStyleManager->ApplyStyle(Control, FStyleName, true, style->StyleName());
        return;
    }
    FStyleManager->ApplyStyle(Control, FStyleName, true, String());
}

void TQOZFaceController::StateChanged(TControl* Control) {
    if (!FStyleManager) return;
    // Recomputes the control's state from its flags and applies the matching style.
    ApplyStateStyle(Control, controlState(Control));
}
