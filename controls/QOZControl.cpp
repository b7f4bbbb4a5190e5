#include "controls/QOZControl.h"

#include "graphics/QOZStyleMan.h"
#include "graphics/QOZThemes.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZBaseCustomControl) {
    b.property(u"About", &TQOZBaseCustomControl::About, &TQOZBaseCustomControl::SetAbout).stored(false);
    b.property(u"OnMouseEnter", &TQOZBaseCustomControl::OnMouseEnter);
    b.property(u"OnMouseExit", &TQOZBaseCustomControl::OnMouseExit);
}

TQOZBaseCustomControl::TQOZBaseCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {}

namespace {

// A style writes many properties; the windowed control repaints once, when the last is in.
void StyleControlBeginUpdate(TPersistent* Control) {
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

void TQOZBaseCustomControl::GetChange(TObject*) {
    if (FNeedInvalidate) Invalidate();
}

void TQOZBaseCustomControl::EndUpdate(bool Repaint) {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && Repaint) GetChange(nullptr);
}

Integer TQOZBaseCustomControl::getQOZPackage() { return QOZPackageCore; }

HRESULT TQOZBaseCustomControl::QueryInterface(const TGUID& IID, void** Obj) {
    void* p = nullptr;
    if (IID == IInterface::IID) p = static_cast<IInterface*>(static_cast<IQOZComponent*>(this));
    else if (IID == IQOZComponent::IID) p = static_cast<IQOZComponent*>(this);
    if (Obj) *Obj = p;
    return p ? S_OK : E_NOINTERFACE;
}

void TQOZBaseCustomControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TQOZBaseCustomControl::MouseExit() {
    if (OnMouseExit) OnMouseExit(this);
}

TQOZThemeMode QOZResolveThemeMode(TControl* Control, TQOZThemeMode Own, bool ParentThemeMode, bool GlobalMode) {
    TQOZThemeMode mode = Own;
    TWinControl* parent = Control ? Control->Parent() : nullptr;
    PPropInfo info = ParentThemeMode && parent ? GetPropInfo(parent, u"ThemeMode") : nullptr;
    // The parent's stored setting, not its effective mode.
    if (info) mode = TQOZThemeMode(GetOrdProp(parent, info));
    else if (GlobalMode) mode = QOZApplication->ThemeGlobalMode();
    return QOZThemeServices()->UseTheme(mode);
}
