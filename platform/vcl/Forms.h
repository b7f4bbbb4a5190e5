/*
 * Declares the layer above windowed controls: top-level forms, the application object that runs
 * the message loop, the screen that tracks forms, and a monitor, with the globals Application and
 * Screen tying them together. A form reports itself to Screen through AddForm_ and RemoveForm_,
 * and reports activation through SetActive_, so Screen's active form and control follow what the
 * forms record. TApplication keeps hint timing, hint state and main-window hooks next to the loop,
 * and Starved tells a caller when the backend will deliver nothing more. Screen and TMonitor
 * describe exactly one monitor at 96 pixels per inch.
 */
#pragma once
// Forms and the application: TCustomForm/TForm (top-level windows with borders, activation,
// focus bookkeeping, keyboard preview, closing, modal loops and creation from their embedded
// form stream), TApplication (the message loop, exceptions, hints), TScreen (forms, cursor,
// monitors, fonts) and TMonitor.

#include "vcl/Controls.h"

#include <functional>

class TCustomForm;
class TMonitor;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

// Only five enums are registered here; TCloseAction and TFormStateItem are left out.
REGISTER_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
REGISTER_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
REGISTER_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
REGISTER_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
REGISTER_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)

using TModalResult = int;
// Modal results are plain ints, and mrNone is 0, so a zero FModalResult means no result has been
// set; values 1 to 7 match IDOK through IDNO one for one, e.g. mrYes and IDYES are both 6.
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12,
    mrNoToAll = 13, mrYesToAll = 14;

// Message box flags and answers (Application.MessageBox).
inline constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
// Answers MessageBox can give; each equals the modal result of the same name. The flags above
// occupy separate bit ranges and combine by bitwise or, e.g. MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 gives 0x124.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TExceptionEvent = TEvent<TObject*, Exception*>;
using TIdleEvent = TEvent<TObject*, bool&>;
using TMessageEvent = TEvent<MSG&, bool&>;
using TWindowHook = std::function<bool(TMessage&)>;
using TShowHintEvent = TEvent<String&, bool&, THintInfo&>;

// ---------------------------------------------------------------------------------------------
class TMonitor : public TObject {
    DECLARE_CLASS(TMonitor, TObject)
public:
    // Exactly one monitor is modelled: its number is always 0 and it is always primary.
    int MonitorNum() const { return 0; }
    bool Primary() const { return true; }
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    // Left, Top, Width and Height each recompute BoundsRect, so reading all four calls it four
    // times.
    int Left() const { return BoundsRect().Left; }
    int Top() const { return BoundsRect().Top; }
    int Width() const { return BoundsRect().Width(); }
    int Height() const { return BoundsRect().Height(); }
    int PixelsPerInch() const { return 96; }
    // The handle is the monitor object's own address, which keeps it non-null and unique for this
    // object without a platform monitor handle.
    void* Handle() const { return const_cast<TMonitor*>(this); }
};

// ---------------------------------------------------------------------------------------------
class TCustomForm : public TWinControl {
    DECLARE_CLASS(TCustomForm, TWinControl)
public:
    // Reads the form's embedded form stream (and its ancestors') and fires OnCreate when the
    // instance is complete: class references call AfterConstruction; code that builds a form
    // with new calls it too.
    explicit TCustomForm(TComponent* AOwner);
    // A form without a form stream.
    static TCustomForm* CreateNew(TComponent* AOwner);
    ~TCustomForm() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);
    TWindowState WindowState();
    void SetWindowState(TWindowState Value);
    TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    // Returns FFocusedControl, a field kept separately from FActiveControl, so the two can differ.
    TControl* FocusedControl_() const { return FFocusedControl; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Active() const { return FActive; }
    TFormState FormState() const { return FFormState; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
    TCanvas* Canvas() const { return FCanvas.get(); }
    TMonitor* Monitor() const;
    HWND ClientHandle() const { return FClientHandle; }
    // The Prop pairs forward to the inherited client size, caption and color accessors, giving the
    // form accessors of its own under these names.
    int ClientWidthProp() { return ClientWidth(); }
    void SetClientWidthProp(int Value) { SetClientWidth(Value); }
    int ClientHeightProp() { return ClientHeight(); }
    void SetClientHeightProp(int Value) { SetClientHeight(Value); }
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }

    void Show();
    void Hide();
    void Close();
    bool CloseQuery();
    virtual TModalResult ShowModal();
    void Release();
    void FocusControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    bool SetFocusedControl(TWinControl* Control);
    void SetFocus() override;
    bool CanFocus() override;
    void SendCancelMode(TControl* Sender);
    bool IsShortCut(TWMKey& Message);
    void Print() {}
    void Dispatch(TMessage& Message) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    void ReadState(TReader* Reader) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TRect ClientRect() override;
    bool HasParent() const override { return false; }
    // Public entry to the protected DoKeyDown, passing its result back unchanged.
    bool DoKeyDownPublic(TWMKey& M) { return DoKeyDown(M); }

    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnShow;

protected:
    // These friends reach the protected focus, activation and window-handling members below.
    friend class TWinControl;
    friend class TApplication;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();
    void PaintWindow(HDC DC) override;
    void CloseModal();
    void SetActive(bool Value);
    void SetWindowFocus();
    void PlaceOnScreen();
    void UpdateWindowStyles();

    void WMActivate(TWMActivate& M);
    void WMClose(TMessage& M);
    void WMSysCommand(TMessage& M);
    void WMDestroy(TMessage& M);
    void CMShowingChanged(TMessage& M);
    void CMDialogKey(TMessage& M);
    void CMRelease(TMessage& M);
    void CMActivate(TMessage& M);
    void CMDeactivate(TMessage& M);
    void CMTextChanged(TMessage& M);
    void WMGetMinMaxInfo(TMessage& M);
    void WMSize(TWMSize& M);

    // A new form defaults to a sizeable border with system menu, minimize and maximize icons,
    // default position only, the active form's monitor, scaling on and 96 pixels per inch.
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDefaultPosOnly;
    TWindowState FWindowState = wsNormal;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    TModalResult FModalResult = mrNone;
    TFormState FFormState;
    bool FActive = false;
    bool FKeyPreview = false;
    bool FScaled = true;
    bool FOldCreateOrder = false;
    bool FCreated = false;
    bool FPlaced = false;
    int FPixelsPerInch = 96;
    HWND FClientHandle = nullptr;
    // The form owns the canvas through unique_ptr; Canvas() hands out the raw pointer while
    // ownership stays here.
    std::unique_ptr<TControlCanvas> FCanvas;
    std::vector<HWND> FDisabledWindows;
};

// TForm only forwards its constructor, so reading the form stream and firing OnCreate happen in
// TCustomForm.
class TForm : public TCustomForm {
    DECLARE_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};
using TFormClass = TClass;

// ---------------------------------------------------------------------------------------------
class TApplication : public TComponent {
    DECLARE_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize() {}
    bool MainFormOnTaskbar() const { return FMainFormOnTaskbar; }
    void SetMainFormOnTaskbar(bool Value) { FMainFormOnTaskbar = Value; }
    // Builds a form of the class (through its class reference, so its form stream is read) and
    // makes the first one the main form.
    void CreateForm(TClass InstanceClass, void* Reference);
    // Passes T's class reference and the address of the caller's pointer as the untyped Reference,
    // so the typed call and the class-reference call reach the same code.
    template <class T> void CreateForm(T*& Reference) {
        CreateForm(T::StaticClass(), &Reference);
    }
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminate; }
    void ProcessMessages();
    void HandleMessage();
    bool ProcessMessage(MSG& Msg);
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    HWND Handle();
    TCustomForm* MainForm() const { return FMainForm; }
    // Sets FMainForm directly, without the first-created-form rule CreateForm follows.
    void SetMainForm_(TCustomForm* Value) { FMainForm = Value; }
    bool Active() const { return FActive; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    void CancelHint();
    void HideHint();
    void ActivateHint(const TPoint& CursorPos);
    THintWindow* HintWindow_() const { return FHintWindow; }
    void HandleException(TObject* Sender);
    void ShowException(Exception* E);
    void HookMainWindow(const TWindowHook& Hook);
    void UnhookMainWindow();
    int MessageBox(const String& Text, const String& Caption, int Flags = 0);
    void BringToFront();
    // Minimize and Restore are empty here and change nothing.
    void Minimize() {}
    void Restore() {}
    void Idle(const MSG& Msg);
    // True when the backend said nothing can arrive any more (a scripted session ran out).
    bool Starved() const { return FStarved; }
    // Clears FStarved so a caller can continue after a scripted session ran out.
    void ResetStarved_() { FStarved = false; }

    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TNotifyEvent OnHint;
    TShowHintEvent OnShowHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // Internal: the control under the mouse for hints.
    void HintMouseMessage(TControl* Control, TMessage& Message);
    void HintTimerExpired();
    // Destruction notices for a form or a control; FMainForm and FHintControl are raw pointers to
    // such objects.
    void FormDestroyed_(TCustomForm* Form);
    void ControlDestroyed_(TControl* Control);

private:
    void WndProc(TMessage& Message);
    void DoIdleWait();
    String FTitle;
    HWND FHandle = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FMainFormOnTaskbar = false;
    bool FTerminate = false;
    // The application starts out active.
    bool FActive = true;
    bool FStarved = false;
    bool FRunning = false;
    TColor FHintColor = clInfoBk;
    // Hint timings in milliseconds: 500 before the first hint, 50 between hints once one is
    // showing, 2500 before it hides; the short pause has no public accessor.
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    bool FShowHint = true;
    String FHint;
    THintWindow* FHintWindow = nullptr;
    TControl* FHintControl = nullptr;
    bool FHintActive = false;
    // Hooks added by HookMainWindow, kept in insertion order; UnhookMainWindow takes no argument
    // to pick one.
    std::vector<TWindowHook> FWindowHooks;
};

// Global instance; ResetApplication replaces it, so a pointer to it kept across test cases no
// longer refers to the current application.
extern TApplication* Application;

// ---------------------------------------------------------------------------------------------
class TScreen : public TComponent {
    DECLARE_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // FormCount and CustomFormCount both count FForms, so every registered form is counted by
    // both.
    int FormCount() const { return int(FForms.size()); }
    TForm* Forms(int Index) const;
    int CustomFormCount() const { return int(FForms.size()); }
    TCustomForm* CustomForms(int Index) const;
    TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
    TForm* ActiveForm() const;
    TWinControl* ActiveControl() const { return FActiveControl; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // Casts the index to TCursor and returns the handle CursorHandle gives for it.
    HCURSOR Cursors(int Index) const { return CursorHandle(TCursor(Index)); }
    TStrings* Fonts();
    int Width() const;
    int Height() const;
    TRect DesktopRect() const;
    int DesktopLeft() const { return DesktopRect().Left; }
    int DesktopTop() const { return DesktopRect().Top; }
    int DesktopWidth() const { return DesktopRect().Width(); }
    int DesktopHeight() const { return DesktopRect().Height(); }
    TRect WorkAreaRect() const;
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    // Only one monitor exists: MonitorCount is 1 and every MonitorFrom lookup returns the same
    // FMonitor, whatever window, point or rectangle is passed.
    int MonitorCount() const { return 1; }
    TMonitor* Monitors(int Index) const;
    TMonitor* PrimaryMonitor() const { return FMonitor.get(); }
    TMonitor* MonitorFromWindow(HWND Wnd) const { return FMonitor.get(); }
    TMonitor* MonitorFromPoint(const TPoint&) const { return FMonitor.get(); }
    TMonitor* MonitorFromRect(const TRect&) const { return FMonitor.get(); }
    int PixelsPerInch() const { return 96; }
    TFont* HintFont() const { return FHintFont.get(); }
    TFont* MenuFont() const { return FMenuFont.get(); }
    TFont* IconFont() const { return FIconFont.get(); }
    TFont* MessageFont() const { return FMessageFont.get(); }
    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    // Bookkeeping of the forms unit.
    void AddForm_(TCustomForm* Form);
    void RemoveForm_(TCustomForm* Form);
    // Records the active form and its control, which ActiveCustomForm and ActiveControl then
    // return.
    void SetActive_(TCustomForm* Form, TWinControl* Control);

private:
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveCustomForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    TCursor FCursor = crDefault;
    // The font list, the monitor and the four system fonts are owned by the screen through
    // unique_ptr and go away with it.
    std::unique_ptr<TStringList> FFonts;
    std::unique_ptr<TMonitor> FMonitor;
    std::unique_ptr<TFont> FHintFont, FMenuFont, FIconFont, FMessageFont;
};

// Global screen; ResetApplication replaces it together with Application.
extern TScreen* Screen;

// Replaces the global Application and Screen objects with new ones (tests start each case from
// a fresh application after the window manager was reset).
void ResetApplication();
// Application-style dispatch for a test driver (which has translated the message already): the
// application's message filters, then DispatchMessage.
LRESULT ApplicationDispatch(const MSG* Msg);
