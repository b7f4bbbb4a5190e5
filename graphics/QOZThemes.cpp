// Theme services: mode resolution, the hidden window that hears about system theme changes,
// renderer registration and the controller base.
#include "graphics/QOZThemes.h"

#include "rtl/StringList.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/WinUser.h"

IMPLEMENT_CLASS(TQOZThemeRenderer)
IMPLEMENT_CLASS(TQOZThemeServices)
PUBLISHED(TQOZThemesControllerBase) {
    // About is never streamed, being stored(false), unlike Enabled below.
    b.property(u"About", &TQOZThemesControllerBase::About, &TQOZThemesControllerBase::SetAbout).stored(false);
    // No default is declared, so the value is always written.
    b.property(u"Enabled", &TQOZThemesControllerBase::Enabled, &TQOZThemesControllerBase::SetEnabled);
}

namespace {
// The one services object, built by QOZThemeServices on first use.
TQOZThemeServices* GThemeServices = nullptr;

// The visual-theme library is looked up once, when the module starts.
const bool GThemeLibraryLoaded = InitThemeLibrary();

// Shared body of the renderer's unimplemented operations; because it is [[noreturn]], the stubs
// below that return a value can end without a return statement.
[[noreturn]] void Abstract() { throw EAbstractError(u"Abstract Error"); }
} // namespace

TQOZThemeServices* QOZThemeServices() {
    if (!GThemeServices) GThemeServices = new TQOZThemeServices();
    return GThemeServices;
}

// Deleting null does nothing, so a second call is harmless; the destructor releases the hidden
// window.
void QOZFreeThemeServices() {
    delete GThemeServices;
    GThemeServices = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The renderer base.

bool TQOZThemeRenderer::GetEnabled() { Abstract(); }
void TQOZThemeRenderer::SetEnabled(bool) { Abstract(); }
String TQOZThemeRenderer::GetActiveThemeName() { Abstract(); }
String TQOZThemeRenderer::GetActiveColorSchemeName() { Abstract(); }
// Unlike the theme operations, the form-provider members have working defaults (empty options,
// disabled, writes ignored), so a renderer without form providers need not override them.
TQOZFormThemeProviderOptions TQOZThemeRenderer::GetFormThemeProviderOptions() { return {}; }
bool TQOZThemeRenderer::GetFormThemeProvidersEnabled() { return false; }
void TQOZThemeRenderer::SetFormThemeProviderOptions(TQOZFormThemeProviderOptions) {}
void TQOZThemeRenderer::SetFormThemeProvidersEnabled(bool) {}
TQOZThemesControllerBase* TQOZThemeRenderer::Controller() {
    throw Exception(u"TQOZThemesRenderer.Controller method is not implemented!");
}
void TQOZThemeRenderer::Init() { throw Exception(u"TQOZThemesRenderer.Init method is not implemented!"); }
String TQOZThemeRenderer::GetThemeRendererName() { return String(); }
bool TQOZThemeRenderer::ActivateColorScheme(const String&, bool) { Abstract(); }
bool TQOZThemeRenderer::ActivateTheme(const String&, const String&) { Abstract(); }
bool TQOZThemeRenderer::ActivateDefaultTheme(const String&, bool) { Abstract(); }
void TQOZThemeRenderer::DeactivateTheme() { Abstract(); }
TQOZThemeRenderer* TQOZThemeRenderer::Create() { Abstract(); }
TRect TQOZThemeRenderer::ContentRect(HDC, const TThemedElementDetails&, const TRect&) { Abstract(); }
bool TQOZThemeRenderer::GetThemeBackgroundExtent(HDC, TThemedElement, int, int, const TRect&, TRect&) { Abstract(); }
Cardinal TQOZThemeRenderer::GetThemeColor(TThemedElement, int, int, int) { Abstract(); }
bool TQOZThemeRenderer::GetThemeFont(HDC, TThemedElement, int, int, int, LOGFONTW&) { Abstract(); }
bool TQOZThemeRenderer::GetThemePartSize(HDC, TThemedElement, int, int, TSize&) { Abstract(); }
Cardinal TQOZThemeRenderer::GetThemeSysColor(TThemedElement, int) { Abstract(); }
Integer TQOZThemeRenderer::GetThemeSysSize(TThemedElement, int) { Abstract(); }
bool TQOZThemeRenderer::GetThemeTextExtent(HDC, TThemedElement, int, int, const String&, int, DWORD, const TRect*,
    TRect&) {
    Abstract();
}
// Not a real theme handle: 1 while the renderer reports itself enabled, 0 otherwise, so it raises
// EAbstractError on a renderer that leaves GetEnabled out.
std::uintptr_t TQOZThemeRenderer::GetCurrentThemeHandle() { return GetEnabled() ? 1 : 0; }
void TQOZThemeRenderer::RegisterFormThemeProvider(TObject*) {}
void TQOZThemeRenderer::UnregisterFormThemeProvider(TObject*) {}
// Expands to two DrawElement stubs for each of the sixteen families, thirty-two in all, matching
// the header's declarations.
#define QOZ_RENDERER_DRAW(F)                                                                      \
    void TQOZThemeRenderer::DrawElement(HDC, F, const TRect&) { Abstract(); }                      \
    void TQOZThemeRenderer::DrawElement(HDC, F, const TRect&, const TRect*) { Abstract(); }
QOZ_THEMED_FAMILIES(QOZ_RENDERER_DRAW)
#undef QOZ_RENDERER_DRAW
void TQOZThemeRenderer::DrawElement(HDC, const TThemedElementDetails&, const TRect&, const TRect*) { Abstract(); }
void TQOZThemeRenderer::DrawThemeParentBackground(HWND, HDC, const TRect*) { Abstract(); }
bool TQOZThemeRenderer::DrawThemeEdge(HDC, TThemedElement, int, int, const TRect&, UINT, UINT, TRect*) { Abstract(); }
bool TQOZThemeRenderer::DrawThemeText(HDC, TThemedElement, int, int, const String&, int, DWORD, DWORD, const TRect&) {
    Abstract();
}

// ---------------------------------------------------------------------------------------------
// The services: life, mode resolution, renderers.

TQOZThemeServices::TQOZThemeServices() {
    // Read once here; ThemesEnabled(ttmPlatform) reports this snapshot, while UseTheme asks the
    // application afresh on each call.
    FUseThemes = UseThemes();
    FAvailableRenderers = std::make_unique<TStringList>();
    // The hidden window routes its messages to WndProc, which is how a system WM_THEMECHANGED
    // reaches the services.
    FHWND = AllocateHWnd(TWndMethod(this, &TQOZThemeServices::WndProc));
    FSubstToolBarToButton = true;
}

TQOZThemeServices::~TQOZThemeServices() {
    if (FHWND) DeallocateHWnd(FHWND);
    FAvailableRenderers->Clear(); // the renderers are the program's
}

TQOZThemeMode TQOZThemeServices::UseTheme(TQOZThemeMode Mode) const {
    // A renderer mode is kept only while a current renderer reports itself enabled; otherwise it
    // falls back as ttmPlatform does. For example, a mode after ttmPlatform asked with no renderer
    // registered, while the application uses XP themes, resolves to ttmPlatform, and with neither
    // XP themes nor a custom style it resolves to ttmNone.
    if (Mode > ttmPlatform && FCurrentRenderer && FCurrentRenderer->GetEnabled()) return Mode;
    if (Mode == ttmNone) return ttmNone;
    return (QOZApplication->UseXPThemes() || VclIsCustomStyleActive()) ? ttmPlatform : ttmNone;
}

bool TQOZThemeServices::ThemesEnabled(TQOZThemeMode Mode) const {
    switch (Mode) {
    case ttmNone: return true;
    case ttmPlatform: return FUseThemes;
    default: return FCurrentRenderer && FCurrentRenderer->GetEnabled();
    }
}

void TQOZThemeServices::WndProc(TMessage& Message) {
    // WM_THEMECHANGED is consumed here in every case and never reaches DefWindowProc; it is passed
    // on only when the application uses XP themes.
    if (Message.Msg == WM_THEMECHANGED) {
        if (!QOZApplication->UseXPThemes()) return;
        FSystemThemeIsChanging = true;
        // The local guard clears the flag when the scope ends, even if a handler below raises, so
        // SystemThemeIsChanging is true only while the change is being broadcast.
        struct TClearFlag {
            bool& Flag;
            ~TClearFlag() { Flag = false; }
        } clear{FSystemThemeIsChanging};
        VclStyleServices()->ApplyThemeChange();
        QOZApplication->DoThemeChange();
        return;
    }
    Message.Result = DefWindowProc(FHWND, Message.Msg, Message.WParam, Message.LParam);
}

void TQOZThemeServices::RegisterThemeRenderer(TQOZThemeRenderer* Renderer) {
    FAvailableRenderers->AddObject(Renderer->GetThemeRendererName(), Renderer);
    // Only the first renderer registered becomes current, activating its default theme at once;
    // later ones are only listed until selected.
    if (!FCurrentRenderer) SelectThemeRenderer(Renderer->GetThemeRendererName());
}

void TQOZThemeServices::SelectThemeRenderer(const String& aRendererName) {
    // An unknown name gives IndexOf -1, which the index overload ignores; with duplicate names the
    // first listed wins.
    SelectThemeRenderer(FAvailableRenderers->IndexOf(aRendererName));
}

void TQOZThemeServices::SelectThemeRenderer(int aRendererIndex) {
    // An out-of-range index or an empty slot leaves the current renderer as it was and broadcasts
    // nothing.
    if (aRendererIndex < 0 || aRendererIndex >= FAvailableRenderers->Count()) return;
    auto* renderer = static_cast<TQOZThemeRenderer*>(FAvailableRenderers->Objects(aRendererIndex));
    if (!renderer) return;
    FCurrentRenderer = renderer;
    // The result of activation is not checked: the renderer becomes current and the change is
    // broadcast either way.
    FCurrentRenderer->ActivateDefaultTheme(String(), true);
    ApplyThemeChange();
}

bool TQOZThemeServices::ActivateColorScheme(const String& AColorScheme) {
    return FCurrentRenderer && FCurrentRenderer->ActivateColorScheme(AColorScheme, true);
}

bool TQOZThemeServices::ActivateTheme(const String& AFileName, const String& AColorScheme) {
    return FCurrentRenderer && FCurrentRenderer->ActivateTheme(AFileName, AColorScheme);
}

void TQOZThemeServices::DeactivateTheme() {
    if (!FCurrentRenderer) return;
    FCurrentRenderer->DeactivateTheme();
    ApplyThemeChange();
}

void TQOZThemeServices::ApplyThemeChange() { DoOnThemeChange(); }

void TQOZThemeServices::DoOnThemeChange() { QOZApplication->DoThemeChange(); }

void TQOZThemeServices::SetSubstToolBarToButton(bool Value) {
    if (FSubstToolBarToButton == Value) return;
    FSubstToolBarToButton = Value;
    ApplyThemeChange();
}

void QOZSetThemeMode(TCustomForm* AForm, TQOZThemeMode AThemeMode) {
    if (!AForm) return;
    for (int i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* c = AForm->Components(i);
        // Only components that publish ThemeMode are touched; the mode is written as its ordinal
        // through SetOrdProp, and a null form is ignored.
        if (PPropInfo p = GetPropInfo(c, u"ThemeMode")) SetOrdProp(c, p, Int64(AThemeMode));
    }
}

// ---------------------------------------------------------------------------------------------
// The controller base.

TQOZThemesControllerBase::TQOZThemesControllerBase(TComponent* AOwner) : TQOZCustomComponent(AOwner) {
    FEnabled = true;
}

void TQOZThemesControllerBase::SetEnabled(bool Value) {
    // The field is stored before the renderer is asked for, so it holds even when GetThemeRenderer
    // raises, as the base version does. At design time only the renderer's flag changes; at run
    // time enabling also makes this renderer current, which activates its default theme and
    // broadcasts.
    FEnabled = Value;
    if (TQOZThemeRenderer* renderer = GetThemeRenderer()) {
        renderer->SetEnabled(FEnabled);
        if (FEnabled && !ComponentState().Contains(csDesigning))
            QOZThemeServices()->SelectThemeRenderer(renderer->GetThemeRendererName());
    }
}

void TQOZThemesControllerBase::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Unregistering happens only when the removed component is this one, while RegisterController
    // runs on every opInsert notification received, whatever component it names.
    if (Operation == opRemove && AComponent == this) UnregisterController();
    if (Operation == opInsert) RegisterController();
}

TQOZThemeRenderer* TQOZThemesControllerBase::GetThemeRenderer() {
    // Each derived controller supplies its renderer; SetEnabled calls this first, so the base
    // version makes SetEnabled raise after storing the flag.
    throw Exception(u"TQOZThemesControllerBase.GetThemeRenderer method is not implemented!");
}

void TQOZThemesControllerBase::RegisterController() {
    // ClassName makes the message name the derived class that left this out.
    throw Exception(ClassName() + u".RegisterController method undefined!");
}

void TQOZThemesControllerBase::UnregisterController() {
    throw Exception(ClassName() + u".UnregisterController method undefined!");
}
