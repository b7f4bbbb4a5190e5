/*
 * Implements the windowed root and the helpers both roots call. The root counts nested updates and
 * repaints through GetChange when the count returns to zero. A static initializer hands the style
 * manager a begin/end pair that wraps each styled write in such an update. The free functions
 * resolve the theme mode, answer interface queries and move an image-list link. They also define
 * the stream-only properties and drop a removed list from an effect's alpha fill.
 */
#include "controls/QOZControl.h"

#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZStyleMan.h"
#include "graphics/QOZThemes.h"
#include "vcl/Filer.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZBaseCustomControl) {
    // Stored false, so the About text is never written to the stream.
    b.property(u"About", &TQOZBaseCustomControl::About, &TQOZBaseCustomControl::SetAbout).stored(false);
    b.property(u"OnMouseEnter", &TQOZBaseCustomControl::OnMouseEnter);
    b.property(u"OnMouseExit", &TQOZBaseCustomControl::OnMouseExit);
}

TQOZBaseCustomControl::TQOZBaseCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {}

namespace {

// A style writes many properties; the windowed control repaints once, when the last is in.
void StyleControlBeginUpdate(TPersistent* Control) {
    // Any other persistent is ignored, so styling a non-windowed target runs without the update
    // pair.
    if (auto* c = dynamic_cast<TQOZBaseCustomControl*>(Control)) c->BeginUpdate();
}

void StyleControlEndUpdate(TPersistent* Control) {
    if (auto* c = dynamic_cast<TQOZBaseCustomControl*>(Control)) c->EndUpdate(true);
}

// This unit is linked wherever a windowed root is built, so the pair is in place before any
// style can reach one.
[[maybe_unused]] const bool StyleHooksInstalled = [] {
    QOZStyleControlBeginUpdate = &StyleControlBeginUpdate;
    QOZStyleControlEndUpdate = &StyleControlEndUpdate;
    return true;
}();

} // namespace

// With FNeedInvalidate false, a settings change repaints nothing here.
void TQOZBaseCustomControl::GetChange(TObject*) {
    if (FNeedInvalidate) Invalidate();
}

void TQOZBaseCustomControl::EndUpdate(bool Repaint) {
    if (FUpdateCount > 0) --FUpdateCount;
    // The repaint comes only when the outermost update ends: after two BeginUpdate calls, the
    // first EndUpdate(true) leaves the count at 1 and paints nothing.
    if (FUpdateCount == 0 && Repaint) GetChange(nullptr);
}

Integer TQOZBaseCustomControl::getQOZPackage() { return QOZPackageCore; }

HRESULT TQOZBaseCustomControl::QueryInterface(const TGUID& IID, void** Obj) {
    return QOZComponentQueryInterface(this, IID, Obj);
}

void TQOZBaseCustomControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TQOZBaseCustomControl::MouseExit() {
    if (OnMouseExit) OnMouseExit(this);
}

// Example: with ParentThemeMode on and a parent whose ThemeMode reads ttmNone, ttmNone is used
// even with GlobalMode set. With no such parent, GlobalMode picks the application's mode.
TQOZThemeMode QOZResolveThemeMode(TControl* Control, TQOZThemeMode Own, bool ParentThemeMode, bool GlobalMode) {
    TQOZThemeMode mode = Own;
    TWinControl* parent = Control ? Control->Parent() : nullptr;
    PPropInfo info = ParentThemeMode && parent ? GetPropInfo(parent, u"ThemeMode") : nullptr;
    // The parent's stored setting, not its effective mode.
    if (info) mode = TQOZThemeMode(GetOrdProp(parent, info));
    else if (GlobalMode) mode = QOZApplication->ThemeGlobalMode();
    return QOZThemeServices()->UseTheme(mode);
}

HRESULT QOZComponentQueryInterface(IQOZComponent* Self, const TGUID& IID, void** Obj) {
    void* p = nullptr;
    if (IID == IInterface::IID) p = static_cast<IInterface*>(Self);
    else if (IID == IQOZComponent::IID) p = Self;
    // Obj gets null and E_NOINTERFACE comes back when the ID matches neither interface.
    if (Obj) *Obj = p;
    return p ? S_OK : E_NOINTERFACE;
}

bool QOZSwapImageList(TComponent* Control, TChangeLink* Link, TCustomImageList*& List, TCustomImageList* Value) {
    if (List == Value) return false;
    // The old list is unhooked before the field moves, so it sends no more changes or removal
    // notices to the control.
    if (List) {
        List->UnRegisterChanges(Link);
        List->RemoveFreeNotification(Control);
    }
    List = Value;
    if (List) {
        List->RegisterChanges(Link);
        List->FreeNotification(Control);
    }
    return true;
}

void QOZDefineRootProperties(TFiler* Filer, TCustomImageList* List, TEvent<TCustomImageList*> SetList,
                             TEvent<bool> SetCtlXP) {
    Filer->DefineProperty(
        u"Internal", TReaderProc([SetList](TReader* r) { SetList(QOZReadGlobalIdent(r)); }),
        TWriterProc([List](TWriter* w) { QOZWriteGlobalIdent(w, List); }), QOZIsGlobalIdent(List));
    Filer->DefineProperty(u"CtlXP", TReaderProc([SetCtlXP](TReader* r) { SetCtlXP(r->ReadBoolean()); }),
                          TWriterProc(), false);
}

bool QOZImageListResolvedOnLoad(TCustomImageList* List) {
    return QOZIsCollectionImageList(List) || QOZIsGlobalIdent(List);
}

void QOZEffectListRemoved(TComponent* Control, TQOZBitmapEffectObject* Effect, TComponent* Removed) {
    TQOZAlphaObject* alpha = Effect ? Effect->AlphaBlend() : nullptr;
    // Skipped while the control is being destroyed.
    if (alpha && !Control->ComponentState().Contains(csDestroying) && alpha->ImageList() == Removed)
        alpha->SetImageList(nullptr);
}
