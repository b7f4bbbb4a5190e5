/*
 * Declares the renderer interface that a program implements, the per-process services that route
 * themed paints and measures by mode, and a component base that owns a renderer. A renderer enters
 * through RegisterThemeRenderer; the first one registered becomes current, and selecting,
 * deactivating or changing SubstToolBarToButton ends in a broadcast to the application.
 * Controllers push their Enabled flag into their renderer and, outside design time, make it
 * current. The services also keep a hidden window, so a system theme change is passed on while
 * SystemThemeIsChanging reads true.
 */
#pragma once
// Theme services: every themed paint or measure of the library names the theme mode it asks
// for, and the services decide call by call whether the active style (or the system's visual
// theme), a registered theme renderer, or nothing at all serves it. Nothing is cached, so a
// style switch or a renderer change shows at the next paint.
#include "core/QOZClass.h"
#include "vcl/Themes.h"
#include "win/UxTheme.h"

class TCustomForm;
class TStringList;

// Held as a TSet; the base renderer reports an empty set and ignores writes, while the controller
// base stores its own copy.
enum TQOZFormThemeProviderOption : Byte { ftpShowSysButton, ftpThemedNCArea };
using TQOZFormThemeProviderOptions = TSet<TQOZFormThemeProviderOption>;
enum TQOZStateColorMode : Byte { scmTheme, scmNoChange, scmCustom };
enum TQOZThemedButtonState : Byte { btnsNormal, btnsHot, btnsPressed, btnsDisabled };
REGISTER_ENUM(TQOZFormThemeProviderOption, ftpShowSysButton, ftpThemedNCArea)
REGISTER_ENUM(TQOZStateColorMode, scmTheme, scmNoChange, scmCustom)
REGISTER_ENUM(TQOZThemedButtonState, btnsNormal, btnsHot, btnsPressed, btnsDisabled)

inline constexpr const TRect* QOZNullRectPtr = nullptr;
inline constexpr int BSS_FLAT = 1;
inline constexpr int BSS_RAISED = 2;
inline constexpr int BSS_SUNKEN = 3;
inline constexpr int GP_BORDER = 1;
inline constexpr int CBS_SCROLLSIZEGRIP = 1;
inline constexpr int CBS_SCROLLSIZEGRIPRIGHT = 2;

// Declared ahead because the renderer's Controller returns it.
class TQOZThemesControllerBase;

// The sixteen element families that DrawElement takes by their own enumeration.
#define QOZ_THEMED_FAMILIES(X)                                                                    \
    X(TThemedButton) X(TThemedComboBox) X(TThemedEdit) X(TThemedExplorerBar) X(TThemedProgress)   \
    X(TThemedScrollBar) X(TThemedSpin) X(TThemedStatus) X(TThemedTab) X(TThemedToolBar)            \
    X(TThemedToolTip) X(TThemedTrackBar) X(TThemedWindow) X(TThemedListview) X(TThemedHeader)      \
    X(TThemedTreeview)

// A theme renderer that a program registers to serve ttmNative. The library ships none. An
// operation a renderer leaves out raises EAbstractError when called, as an abstract method would.
class TQOZThemeRenderer : public TObject {
    DECLARE_CLASS(TQOZThemeRenderer, TObject)
public:
    // Readers that forward to the virtual getters below, so Enabled and the two names raise
    // EAbstractError on a renderer that does not override them.
    bool Enabled() { return GetEnabled(); }
    String ActiveThemeName() { return GetActiveThemeName(); }
    String ActiveColorSchemeName() { return GetActiveColorSchemeName(); }
    bool FormThemeProvidersEnabled() { return GetFormThemeProvidersEnabled(); }
    TQOZFormThemeProviderOptions FormThemeProviderOptions() { return GetFormThemeProviderOptions(); }

    // Every usable renderer overrides this: the services' UseTheme and ThemesEnabled ask it of the
    // current renderer, and GetCurrentThemeHandle derives from it.
    virtual bool GetEnabled();
    virtual void SetEnabled(bool Value);
    virtual String GetActiveThemeName();
    virtual String GetActiveColorSchemeName();
    virtual TQOZFormThemeProviderOptions GetFormThemeProviderOptions();
    virtual bool GetFormThemeProvidersEnabled();
    virtual void SetFormThemeProviderOptions(TQOZFormThemeProviderOptions Value);
    virtual void SetFormThemeProvidersEnabled(bool Value);

    // The base raises a plain Exception for both, not EAbstractError.
    virtual TQOZThemesControllerBase* Controller();
    virtual void Init();
    // The key under which the services list and select the renderer; the base returns an empty
    // string.
    virtual String GetThemeRendererName();
    // The services always pass true here and return the result to their caller; false there also
    // means no renderer is current.
    virtual bool ActivateColorScheme(const String& AColorScheme, bool ADoApply);
    virtual bool ActivateTheme(const String& AFileName, const String& AColorScheme);
    // Called by SelectThemeRenderer with an empty scheme and aDoApply true each time this renderer
    // becomes current; the result is not checked there.
    virtual bool ActivateDefaultTheme(const String& AColorScheme, bool aDoApply);
    // The services call this and then broadcast the change.
    virtual void DeactivateTheme();
    // The renderer's own virtual constructor: a fresh renderer of the same class.
    virtual TQOZThemeRenderer* Create();
    // The measures, colours and drawing below all raise EAbstractError in the base; a renderer
    // overrides those it serves.
    virtual TRect ContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect);
    virtual bool GetThemeBackgroundExtent(HDC DC, TThemedElement Detail, int iPartID, int iStateID,
        const TRect& ContentRect, TRect& ExtentRect);
    virtual Cardinal GetThemeColor(TThemedElement Detail, int iPartId, int iStateId, int iPropId);
    virtual bool GetThemeFont(HDC DC, TThemedElement Detail, int iPartId, int iStateId, int iPropId, LOGFONTW& Font);
    virtual bool GetThemePartSize(HDC DC, TThemedElement Detail, int iPartId, int iStateId, TSize& Size);
    virtual Cardinal GetThemeSysColor(TThemedElement Detail, int ColorID);
    virtual Integer GetThemeSysSize(TThemedElement Detail, int iSizeId);
    virtual bool GetThemeTextExtent(HDC DC, TThemedElement Detail, int iPartId, int iStateId, const String& Text,
        int CharCount, DWORD dwTextFlags, const TRect* BoundingRect, TRect& ExtentRect);
    // 1 while enabled and 0 otherwise, derived from GetEnabled rather than held.
    virtual std::uintptr_t GetCurrentThemeHandle();
    // Both do nothing in the base.
    virtual void RegisterFormThemeProvider(TObject* Value);
    virtual void UnregisterFormThemeProvider(TObject* Value);
// Two overloads per family, with and without a clip rectangle, for each family in
// QOZ_THEMED_FAMILIES.
#define QOZ_RENDERER_DRAW(F)                                                                      \
    virtual void DrawElement(HDC DC, F Detail, const TRect& R);                                    \
    virtual void DrawElement(HDC DC, F Detail, const TRect& R, const TRect* ClipRect);
    QOZ_THEMED_FAMILIES(QOZ_RENDERER_DRAW)
#undef QOZ_RENDERER_DRAW
    virtual void DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect);
    virtual void DrawThemeParentBackground(HWND Wnd, HDC DC, const TRect* ARect);
    virtual bool DrawThemeEdge(HDC DC, TThemedElement Detail, int iPartId, int iStateId, const TRect& pDestRect,
        UINT uEdge, UINT uFlags, TRect* pContentRect);
    virtual bool DrawThemeText(HDC DC, TThemedElement Detail, int iPartId, int iStateId, const String& Text,
        int CharCount, DWORD dwTextFlags, DWORD dwTextFlags2, const TRect& pRect);
};

// One object per process, reached through QOZThemeServices. It keeps the list of registered
// renderers, the current one and a hidden window for system theme messages; its destructor empties
// the list without deleting the renderers.
class TQOZThemeServices : public TObject {
    DECLARE_CLASS(TQOZThemeServices, TObject)
public:
    // Samples the system's theme setting once and allocates the hidden window.
    TQOZThemeServices();
    ~TQOZThemeServices() override;

    // Mode resolution.
    TQOZThemeMode UseTheme(TQOZThemeMode Mode) const;
    // ttmNone always reports true, ttmPlatform reports the setting sampled at construction, and
    // any other mode asks the current renderer.
    bool ThemesEnabled(TQOZThemeMode Mode) const;

    // Renderers.
    void RegisterThemeRenderer(TQOZThemeRenderer* Renderer);
    // Selecting makes the renderer current even if it already is, activating its default theme and
    // broadcasting again.
    void SelectThemeRenderer(const String& aRendererName);
    void SelectThemeRenderer(int aRendererIndex);
    bool ActivateColorScheme(const String& AColorScheme);
    bool ActivateTheme(const String& AFileName, const String& AColorScheme);
    void DeactivateTheme();
    // Broadcasts through DoOnThemeChange; selecting or deactivating a renderer and changing
    // SubstToolBarToButton all end here.
    void ApplyThemeChange();

    // True only while a WM_THEMECHANGED is being broadcast, and only when the application uses XP
    // themes.
    bool SystemThemeIsChanging() const { return FSystemThemeIsChanging; }
    // Null until the first renderer is registered.
    TQOZThemeRenderer* CurrentRenderer() const { return FCurrentRenderer; }
    // Renderer names paired with the renderer objects, which the list does not own.
    TStringList* AvailableRenderers() const { return FAvailableRenderers.get(); }
    // On by default; a change broadcasts, setting the same value does not.
    bool SubstToolBarToButton() const { return FSubstToolBarToButton; }
    void SetSubstToolBarToButton(bool Value);
    const TNotifyEvent& OnThemeChange() const { return FOnThemeChange; }
    void SetOnThemeChange(const TNotifyEvent& Value) { FOnThemeChange = Value; }
    // The hidden window that hears about system theme changes.
    HWND Handle() const { return FHWND; }

    // Element drawing, measures and colours.
#define QOZ_SERVICES_DRAW(F) void DrawElement(TQOZThemeMode Mode, HDC DC, F Detail, const TRect& R, const TRect* ClipRect = nullptr);
    QOZ_THEMED_FAMILIES(QOZ_SERVICES_DRAW)
#undef QOZ_SERVICES_DRAW
    void DrawElement(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, const TRect& R,
        const TRect* ClipRect = nullptr);
    TRect ContentRect(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect);
    bool GetThemePartSize(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId, TSize& Size);
    bool GetThemePartSize(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, TSize& Size);
    bool GetThemePartSizeNew(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId, TSize& Size);
    bool GetThemePartSizeNew(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, TSize& Size);
    Integer GetThemeSysSize(TQOZThemeMode Mode, TThemedElement Detail, int iSizeId);
    bool GetThemeFont(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId, int iPropId,
        LOGFONTW& Font);
    bool GetThemeTextExtent(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId,
        const String& Text, int CharCount, DWORD dwTextFlags, const TRect* BoundingRect, TRect& ExtentRect);
    bool GetThemeTextExtent(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, const String& Text,
        int CharCount, DWORD dwTextFlags, const TRect* BoundingRect, TRect& ExtentRect);
    bool GetThemeBackgroundExtent(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartID, int iStateID,
        const TRect& ContentRect, TRect& ExtentRect);
    bool GetThemeBackgroundExtent(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
        const TRect& ContentRect, TRect& ExtentRect);
    TColor GetThemeColor(TQOZThemeMode Mode, TThemedElement Detail, int iPartId, int iStateId, int iPropId);
    TColor GetThemeColor(TQOZThemeMode Mode, const TThemedElementDetails& Details, int iPropId);
    TColor GetThemeSysColor(TQOZThemeMode Mode, TThemedElement Detail, int ColorID);
    void DrawThemeParentBackground(TQOZThemeMode Mode, HWND Wnd, HDC DC, const TRect* ARect);
    bool DrawThemeEdge(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId,
        const TRect& pDestRect, UINT uEdge, UINT uFlags, TRect* pContentRect);
    void DrawThemeText(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, const String& Text,
        int CharCount, DWORD dwTextFlags, DWORD dwTextFlags2, const TRect& pRect);

    // Between element details and the ordinals of the platform's family enumerations.
    static TThemedElementDetails GetDetails(TThemedElement aElement, int aDetail);
    static int GetDetailOrd(const TThemedElementDetails& Details);

protected:
    // Virtual so a subclass can send the broadcast elsewhere; the base hands it to the
    // application.
    virtual void DoOnThemeChange();

private:
    // Handles WM_THEMECHANGED and passes every other message to DefWindowProc.
    void WndProc(TMessage& Message);

    // Owned: released in the destructor when set.
    HWND FHWND = nullptr;
    bool FSystemThemeIsChanging = false;
    // A snapshot taken at construction, not refreshed later.
    bool FUseThemes = false;
    TNotifyEvent FOnThemeChange;
    // Borrowed from the list; not owned.
    TQOZThemeRenderer* FCurrentRenderer = nullptr;
    std::unique_ptr<TStringList> FAvailableRenderers;
    bool FSubstToolBarToButton = true;
};

// The services of this process, created on first use.
TQOZThemeServices* QOZThemeServices();
// Frees the services at the end of the program (and between tests); the next call creates anew.
void QOZFreeThemeServices();

// Sets the published ThemeMode of every component the form owns directly.
void QOZSetThemeMode(TCustomForm* AForm, TQOZThemeMode AThemeMode);

// The base of components that own a theme renderer and hand it to the services.
class TQOZThemesControllerBase : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZThemesControllerBase, TQOZCustomComponent)
public:
    // Starts enabled, with form providers off and no form-provider options.
    explicit TQOZThemesControllerBase(TComponent* AOwner);

    bool Enabled() { return GetEnabled(); }
    bool FormThemeProvidersEnabled() { return GetFormThemeProvidersEnabled(); }
    TQOZFormThemeProviderOptions FormThemeProviderOptions() { return GetFormThemeProviderOptions(); }
    // Raises in the base, as GetThemeRenderer does until overridden.
    TQOZThemeRenderer* ThemeRenderer() { return GetThemeRenderer(); }

    virtual bool GetEnabled() { return FEnabled; }
    // Stores the flag, pushes it into the renderer and, when enabling outside design time, makes
    // that renderer current.
    virtual void SetEnabled(bool Value);
    // Called from Notification on every insertion; both base versions raise, naming the derived
    // class.
    virtual void RegisterController();
    virtual void UnregisterController();
    virtual TQOZThemeRenderer* GetThemeRenderer();
    virtual TQOZFormThemeProviderOptions GetFormThemeProviderOptions() { return FFormThemeProviderOptions; }
    virtual bool GetFormThemeProvidersEnabled() { return FFormThemeProvidersEnabled; }
    // These two setters only store the value; nothing here passes it to the renderer.
    virtual void SetFormThemeProviderOptions(TQOZFormThemeProviderOptions Value) { FFormThemeProviderOptions = Value; }
    virtual void SetFormThemeProvidersEnabled(bool Value) { FFormThemeProvidersEnabled = Value; }

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;

protected:
    // Registers on opInsert and unregisters when this component itself is removed.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FEnabled = true;
    bool FFormThemeProvidersEnabled = false;
    TQOZFormThemeProviderOptions FFormThemeProviderOptions;
};
