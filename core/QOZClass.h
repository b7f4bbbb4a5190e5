#pragma once
// Roots of the library's non-visual objects and the small types shared across the library:
// settings objects, margins, non-visual components, controllers with their change links, and
// the shared enumerations.

#include "rtl/Persistent.h"
#include "rtl/Types.h"
#include "vcl/Classes.h"

// ---------------------------------------------------------------------------------------------
// Shared enumerations: their ordinals are stored in form streams and settings.
enum TQOZThemeMode : Byte { ttmNone, ttmPlatform, ttmNative };
REGISTER_ENUM(TQOZThemeMode, ttmNone, ttmPlatform, ttmNative)
enum TQOZColorScheme : Byte {
    csBlue, csMetallic, csHomestead, csBlack, csVistaBasic, csCustom, csDefaultScheme, csUnknown
};
enum TQOZDlgPosRel : Byte { brScreen, brScreenWorkArea, brMainForm, brActiveWindow };
enum TQOZDlgPosition : Byte {
    bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight,
    bpBottomLeft, bpBottomCenter, bpBottomRight
};
enum TQOZDlgEffect : Byte { deNone, deExplode, deExplodeExt };
enum TQOZBoundsChangeState : Byte { bcSize, bcPos };
using TQOZBoundsChangeStates = TSet<TQOZBoundsChangeState>;
enum TQOZDockPosition : Byte { dpBottom, dpLeft, dpRight, dpTop };
enum TQOZTimerMode : Byte { tmNormal, tmGlobalTimer, tmHiTimer, tmThreaded };
enum TQOZExitCode : Byte { ecQuit, ecReboot, ecRestart };
enum TQOZCharCase : Byte { ccNormal, ccLowerCase, ccUpperCase };
enum TQOZUnits : Byte { unPoints, unInches, unMillimeters, unAuto };
enum TQOZBOM : Byte { bomNone, bomUTF32BE, bomUTF32LE, bomUTF16BE, bomUTF16LE, bomUTF8, bomUTF7 };
enum TQOZWaitStatus : Byte { wsAbandoned, wsSignaled, wsTimeout, wsFailed };

// Subranges: the type is the base type, the bounds are named for the checks that need them.
using TQOZMeasureUnits = TQOZUnits; // unInches..unAuto
inline constexpr TQOZUnits TQOZMeasureUnitsLow = unInches;
inline constexpr TQOZUnits TQOZMeasureUnitsHigh = unAuto;
using TQOZPercent = Integer; // 0..100
inline constexpr Integer TQOZPercentLow = 0;
inline constexpr Integer TQOZPercentHigh = 100;
using TQOZTimerInterval = Word; // 1..65535
inline constexpr Integer TQOZTimerIntervalLow = 1;
inline constexpr Integer TQOZTimerIntervalHigh = 65535;

// The largest element count of a pointer list is the platform's MaxListSize (134217727).
static_assert(MaxListSize == 134217727);

// The default delimiter of the settings store's text forms.
inline constexpr const Char* IDS_DEFAULTDELIMITER = u",";

// ---------------------------------------------------------------------------------------------
// A settings object with an owner and one change event. Its update flag does not nest: the
// owner batches changes with BeginUpdate and asks EndUpdate(true) for the one notification.
class TQOZObject : public TPersistent {
    DECLARE_CLASS(TQOZObject, TPersistent)
public:
    using TOwnerType = TPersistent; // class references create settings objects with their owner

    explicit TQOZObject(TPersistent* AOwner);

    TPersistent* Owner() const { return FOwner; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

    // A notify-shaped sink for sub-objects' OnChange: a change of a part is a change of the whole.
    virtual void GetChange(TObject* Sender);
    virtual void Change();
    virtual String GetSetStr();

    void BeginUpdate() { FUpdate = 1; }
    void EndUpdate(bool Notify);
    bool IsUpdating() const { return FUpdate != 0; }

protected:
    TPersistent* GetOwner() override { return FOwner; }

private:
    TPersistent* FOwner;
    TNotifyEvent FOnChange;
    Byte FUpdate = 0;
};
using TQOZObjectClass = TClass;

// ---------------------------------------------------------------------------------------------
// Four margins with a change event and no update flag.
class TQOZMargins : public TPersistent {
    DECLARE_CLASS(TQOZMargins, TPersistent)
public:
    TQOZMargins() = default;
    TQOZMargins(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    explicit TQOZMargins(const TRect& R);

    void Assign(TPersistent* Source) override;
    virtual void Change();
    TRect AsRect() const { return TRect(FLeft, FTop, FRight, FBottom); }

    Integer Left() const { return FLeft; }
    Integer Top() const { return FTop; }
    Integer Right() const { return FRight; }
    Integer Bottom() const { return FBottom; }
    // Index 0 Left, 1 Top, 2 Right, 3 Bottom; notifies only when the value changes.
    void SetInteger(int Index, Integer Value);
    void SetLeft(Integer Value) { SetInteger(0, Value); }
    void SetTop(Integer Value) { SetInteger(1, Value); }
    void SetRight(Integer Value) { SetInteger(2, Value); }
    void SetBottom(Integer Value) { SetInteger(3, Value); }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    Integer FTop = 0;
    Integer FLeft = 0;
    Integer FRight = 0;
    Integer FBottom = 0;
    TNotifyEvent FOnChange;
};

// ---------------------------------------------------------------------------------------------
// Identifiers of the library packages that a class belongs to.
inline constexpr Integer QOZPackageCore = 1;

class IQOZComponent : public IInterface {
public:
    INTERFACE_ID("{42DEE038-9F98-4CA3-9734-F770483E97FF}")
    virtual Integer getQOZPackage() = 0;

protected:
    ~IQOZComponent() = default;
};

// A non-visual component with a nested update counter and one change event.
class TQOZCustomComponent : public TComponent, public IQOZComponent {
    DECLARE_CLASS(TQOZCustomComponent, TComponent)
public:
    explicit TQOZCustomComponent(TComponent* AOwner);

    Integer getQOZPackage() override;
    virtual void GetChange(TObject* Sender);
    virtual void Change();

    void BeginUpdate() { ++FUpdateCount; }
    // Notifies when asked and no update is open any more (also after an unbalanced call).
    void EndUpdate(bool Notify);
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Reference counting is the component's: the interface never frees it.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

protected:
    const String& About() const { return FAbout; }
    void SetAbout(const String& Value) { FAbout = Value; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    String FAbout;
    TNotifyEvent FOnChange;
    Word FUpdateCount = 0;
};

class TQOZChangeLink;

// Tells any number of registered links that it changed, after its own OnChange.
class TQOZBaseController : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZBaseController, TQOZCustomComponent)
public:
    explicit TQOZBaseController(TComponent* AOwner);
    ~TQOZBaseController() override;

    void Change() override;
    void RegisterChanges(TQOZChangeLink* Value);
    void UnRegisterChanges(TQOZChangeLink* Value);

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;
    using TQOZCustomComponent::OnChange;
    using TQOZCustomComponent::SetOnChange;

private:
    std::vector<TQOZChangeLink*> FClients; // the links are the clients', not ours
};

// One observer of a controller. Its OnChange receives the controller as sender.
class TQOZChangeLink : public TObject {
    DECLARE_CLASS(TQOZChangeLink, TObject)
public:
    TQOZChangeLink() = default;
    ~TQOZChangeLink() override;

    virtual void Change();
    TQOZBaseController* Sender() const { return FSender; }
    void SetSender(TQOZBaseController* Value) { FSender = Value; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    TQOZBaseController* FSender = nullptr;
    TNotifyEvent FOnChange;
};

// The interface query used on components: a component that delegates its interface queries
// answers through QueryInterface first, then its own classes are asked. A null component
// answers false and leaves Intf alone.
template <class I> bool QOZSupports(TComponent* Instance, const TGUID& IID, I*& Intf) {
    if (!Instance) return false;
    if (auto* unknown = dynamic_cast<IInterface*>(Instance)) {
        void* p = nullptr;
        if (unknown->QueryInterface(IID, &p) == S_OK && p && IID == I::IID) {
            Intf = static_cast<I*>(p);
            return true;
        }
    }
    I* own = nullptr;
    bool found = Supports<I>(Instance, IID, own);
    Intf = own;
    return found;
}

// =============================================================================================
// Application object, timer pool and timers.

#include "core/QOZProcs.h" // TQOZPathPrefix
#include "rtl/Threads.h"
#include "win/WinUser.h"

#include <atomic>
#include <memory>

class TBitmap;
class TStrings;
class TQOZIniCtrl;
class TQOZTimerPool;
class TQOZTimerItem;

enum TQOZApplicationOption : Byte {
    aoAutoRealizePalette, aoMouseCtrlActive, aoLogAlwaysClear, aoLogException, aoLogHeader, aoLogNr,
    aoLogTime, aoLogDate
};
using TQOZApplicationOptions = TSet<TQOZApplicationOption>;
enum TQOZEditMode : Byte { emInsert, emShift, emCtrl, emAlt, emCaps, emNum, emScroll };
using TQOZEditModes = TSet<TQOZEditMode>;
enum TQOZLogAction : Byte { laNone, laClearLog, laBackupLog };

using TQOZExceptionEvent = TEvent<TObject*, Exception*, bool&>;
using TQOZMaxLogSizeEvent = TEvent<TObject*, const String&, bool&>;
using TQOZHeaderWriteEvent = TEvent<TObject*, TStrings*>;
using TQOZDataReceiverEvent = TEvent<TObject*, void*, Integer>;
using TQOZTimerPoolEvent = TEvent<TObject*, Word, Integer>;

// The private control messages shared by every control family (0x5E6, 0x5E8 and 0x5EA are
// unassigned).
inline constexpr UINT CM_TRANSPARENTCHANGED = 0x5E0;
inline constexpr UINT CM_QOZBACKCHANGED = 0x5E1;
inline constexpr UINT CM_QOZAFTERENTER = 0x5E2;
inline constexpr UINT CM_QOZAFTEREXIT = 0x5E3;
inline constexpr UINT CM_QOZBEVELCHANGED = 0x5E4;
inline constexpr UINT CM_QOZDOCKED = 0x5E5;
inline constexpr UINT CM_QOZSCROLLBOXSCROLLEVENT = 0x5E7;
inline constexpr UINT CM_QOZTHEMECHANGED = 0x5E9;
inline constexpr UINT CM_QOZPARENTCTLXPCHANGED = 0x5EB; // reserved
inline constexpr UINT CM_QOZBOUNDLABELCHANGE = 0x5EC;
// Reserved numbers; nothing raises or handles them.
inline constexpr UINT CM_QOZPROPCHANGE = 0x640;
inline constexpr UINT CM_QOZCOLDESTROY = 0x641;
inline constexpr UINT CM_DEVICECHANGE = 0x642;

// The shared block of the previous-instance exchange: four 32-bit handle values.
struct TQOZMemMapArr {
    Cardinal hPrevInst;
    Cardinal hPrevAppWin;
    Cardinal hPrevMainWin;
    Cardinal hMonWin;
};
static_assert(sizeof(TQOZMemMapArr) == 16);

inline constexpr Word QOZTimerStart = 0xFD00;
inline constexpr Integer QOZ_DEFINTERVAL = 50;

class TQOZApplication : public TComponent {
    DECLARE_CLASS(TQOZApplication, TComponent)
public:
    explicit TQOZApplication(TComponent* AOwner);
    ~TQOZApplication() override;

    // Theme.
    TQOZThemeMode ThemeGlobalMode() const { return FGlobalThemeMode; }
    void SetGlobalThemeMode(TQOZThemeMode Value);
    bool UseXPThemes() const;
    void SetXPThemeSupport(bool Value);
    bool UseXPThemesQOZOnly() const { return FQOZOnly; }
    void SetXPQOZOnly(bool Value);
    bool XPThemesSupported() const;
    bool ThemeSupported(TQOZThemeMode Mode) const;
    bool ThemeUseColorProperty() const { return FThemeUseColorProperty; }
    void SetThemeUseColorProperty(bool Value) { FThemeUseColorProperty = Value; }
    bool XPManifestAvailable() const { return FManifest; }
    void SetXPManifestAvailable(bool Value) { FManifest = Value; }
    // Sends the private theme-changed message (and WM_THEMECHANGED) to every form.
    void DoThemeChange();

    // Edit mode shared by every edit.
    TQOZEditModes EditMode() const { return FEditMode; }
    void SetEditMode(TQOZEditModes Value);
    TNotifyEvent OnEditModeChange;

    // Check-box glyphs.
    Integer CheckDefWidth() const { return FCheckWidth; }
    Integer CheckDefHeight() const { return FCheckHeight; }
    TBitmap* CheckBitmap() const { return FCheckBitmap.get(); }
    void SetCheckBitmap(TBitmap* Value);
    Integer CheckCustomWidth() const;
    Integer CheckCustomHeight() const;

    // Pattern bitmaps; the same objects are returned every time and stay the application's.
    TBitmap* GetBrushBitmap(TColor Color);
    TBitmap* PatternBitmap();

    Byte DlgEffectDelay() const { return FEffectDelay; }
    void SetDlgEffectDelay(Byte Value) { FEffectDelay = Value; }
    TQOZIniCtrl* Ini() const { return FIniCtrl; }
    TObject* MsgBox() const { return FMsgBoxStyle; }
    void SetMsgBox(TObject* Value) { FMsgBoxStyle = Value; }
    String UnicodeTitle() const;
    void SetUnicodeTitle(const String& Value);
    const String& Company() const { return FCompany; }
    void SetCompany(const String& Value) { FCompany = Value; }
    const String& Version() const { return FVersion; }
    void SetVersion(const String& Value) { FVersion = Value; }
    TQOZApplicationOptions Options() const { return FOptions; }
    void SetOptions(TQOZApplicationOptions Value) { FOptions = Value; }
    String GetDefaultRegPath() const;

    // Stopwatch on the performance counter.
    void STWStart();
    Extended STWStopExt();
    Integer STWStop();

    // Asks the system to end the session; reports failure by its result.
    bool QuitWindows(TQOZExitCode Code);
    // An exception handler a program may give the platform application.
    void HandleException(TObject* Sender, Exception* E);

    // Timers of the shared pool: identifiers 0xFD01 to 0xFDFA, 0 when none is free.
    Word AddTimer(Word Interval, const TNotifyEvent& Proc);
    Word AddTimerExt(Word Interval, Integer CallCount, bool Enabled, const TNotifyEvent& Proc);
    void RemoveTimer(Word Ident);
    TQOZTimerItem* GetTimer(Word Ident) const;
    Integer GetTimerIdent() const;
    TQOZTimerPool* Timers() const { return FTimerPool; }
    TQOZTimerItem* Timer(Word Ident) const { return GetTimer(Ident); }
    Extended TimerFrequency() const { return Extended(FTimerFrequency); }

    // Previous instance.
    bool IsPrevRunning() const { return FIsPrevRunning; }
    HWND PreviouseAppWin() const { return FPreviouseAppWin; }
    HWND MonitorWindow_() const { return FMonWnd; }
    void SendDataToPrevApp(void* Data, Integer Size);
    void RegisterDataReceiver(const TQOZDataReceiverEvent& Handler);
    void UnregisterDataReceiver(const TQOZDataReceiverEvent& Handler);
    Integer IndexOfDataReceiver(const TQOZDataReceiverEvent& Handler) const;
    void ClearDataReceivers();

    // Log.
    const String& LogName() const { return FLogName; }
    void SetLogName(const String& Value);
    TQOZPathPrefix LogPrefix() const { return FLogPrefix; }
    void SetLogPrefix(TQOZPathPrefix Value);
    const String& LogMask() const { return FMask; }
    void SetLogMask(const String& Value) { FMask = Value; }
    Integer LogMaxsize() const { return FLogMaxSize; }
    void SetLogMaxsize(Integer Value) { FLogMaxSize = Value; }
    TQOZLogAction LogMaxAction() const { return FlogAction; }
    void SetLogMaxAction(TQOZLogAction Value) { FlogAction = Value; }
    void LogWrite(const String& Text);
    // Logs the exception being handled (nothing outside a handler).
    void LogException(TObject* Sender);
    TQOZMaxLogSizeEvent OnMaxLogSize;
    TQOZHeaderWriteEvent OnHeaderWrite;
    TQOZExceptionEvent OnException;

private:
    void FindPreviousInstance();
    void MonWndProc(TMessage& Message);
    void WriteHeader(std::string& Out);

    String FMask;
    String FCompany;
    String FVersion;
    TQOZApplicationOptions FOptions;
    TQOZIniCtrl* FIniCtrl = nullptr;
    TQOZEditModes FEditMode;
    Byte FEffectDelay = 3;
    std::unique_ptr<TBitmap> FMonoPattern;
    std::unique_ptr<TBitmap> FPatternBitmap;
    Integer FLastColor;
    TQOZTimerPool* FTimerPool = nullptr;
    TQOZPathPrefix FLogPrefix = ppProgram;
    String FLogName;
    Integer FLogMaxSize = -1;
    Byte FUpdate = 0;
    Integer FCounter = 0;
    TQOZLogAction FlogAction = laNone;
    Int64 FTimerFrequency = 0;
    Int64 FStartTime = 0;
    std::unique_ptr<TBitmap> FCheckBitmap;
    TObject* FMsgBoxStyle = nullptr;
    HANDLE FMHandle = nullptr;
    bool FIsPrevRunning = false;
    HWND FPrevMonWnd = nullptr;
    HWND FMonWnd = nullptr;
    std::vector<TQOZDataReceiverEvent> FDataReceivers;
    HWND FPreviouseAppWin = nullptr;
    Integer FCheckHeight = 0;
    Integer FCheckWidth = 0;
    bool FQOZOnly = false;
    bool FUseXPThemes = true;
    bool FManifest = false;
    bool FThemeUseColorProperty = true;
    TQOZThemeMode FGlobalThemeMode = ttmPlatform;
    bool FTimerField[251] = {};
};

// The single application object, created on first use (after the platform application exists)
// and freed by QOZFreeApplication at the end of the program.
struct TQOZApplicationRef {
    TQOZApplication* operator->() const;
    TQOZApplication& operator*() const { return *operator->(); }
    operator TQOZApplication*() const { return operator->(); }
};
extern const TQOZApplicationRef QOZApplication;
bool QOZApplicationExists();
void QOZFreeApplication();
// Tests that run side by side under one program name give each run its own previous-instance
// block name; empty restores the program's name.
void QOZSetInstanceMappingName_(const String& Name);

// The style services every themed paint uses, and whether a custom style is active.
class TCustomStyleServices;
TCustomStyleServices* VclStyleServices();
bool VclIsCustomStyleActive();

// ---------------------------------------------------------------------------------------------
// One logical timer of a pool: fires on every pool tick whose counter is a multiple of its
// tick count.
class TQOZTimerItem : public TObject {
    DECLARE_CLASS(TQOZTimerItem, TObject)
public:
    TQOZTimerItem(TQOZTimerPool* AOwner, std::vector<TQOZTimerItem*>* AList, Word AIdent);
    ~TQOZTimerItem() override;

    Integer CallCount() const { return FCallCount; }
    void SetCallCount(Integer Value);
    Integer Counter() const { return FCounter; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Word Interval() const { return FInterval; }
    void SetInterval(Word Value);
    Word Ident() const { return FIdent; }
    Integer HitValue() const { return FInternal; }
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value) { FOnTimer = Value; }
    virtual void Timer();

private:
    Integer FCallCount = -1;
    Integer FCounter = 0;
    bool FEnabled = true;
    Word FIdent;
    Word FInterval = 1000;
    Integer FInternal;
    std::vector<TQOZTimerItem*>* FList;
    TQOZTimerPool* FOwner;
    TNotifyEvent FOnTimer;
};

class TQOZTimerPool : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZTimerPool, TQOZCustomComponent)
public:
    explicit TQOZTimerPool(TComponent* AOwner);
    TQOZTimerPool(TComponent* AOwner, TQOZTimerInterval Interval); // CreateRunTime
    ~TQOZTimerPool() override;

    Integer AddTimer(Word Ident, Word Interval, const TNotifyEvent& Proc);
    Integer AddTimerExt(Word Ident, Word Interval, Integer CallCount, bool Enabled, const TNotifyEvent& Proc);
    void RemoveTimer(Word Ident);
    void ClearTimers();
    TQOZTimerItem* GetTimer(Word Ident) const;
    TQOZTimerItem* Timer(Word Ident) const { return GetTimer(Ident); }
    Integer IndexOf(Word Ident) const;
    Integer ActiveTimers() const;
    Integer Count() const { return Integer(FList.size()); }
    bool HasTimerProc() const { return bool(FOnTimerEvent); }
    TQOZTimerInterval MinInterval() const { return FInterval; }
    void SetInterval(TQOZTimerInterval Value);
    TQOZTimerPoolEvent OnTimer() const { return FOnTimerEvent; }
    void SetOnTimer(const TQOZTimerPoolEvent& Value) { FOnTimerEvent = Value; }
    bool Active() const { return FActive; }
    HWND Handle_() const { return FHWND; }
    Integer TickCounter_() const { return FPCounter; }

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;

private:
    friend class TQOZTimerItem;
    void UpdateMainTimer(bool Activate);
    void WndProc(TMessage& Message);
    void HandleTimers();

    bool FActive = false;
    bool FFLag = false;
    HWND FHWND = nullptr;
    Integer FPCounter = 0;
    TQOZTimerInterval FInterval = 1000;
    std::vector<TQOZTimerItem*> FList;
    Byte FUpdate = 0;
    TQOZTimerPoolEvent FOnTimerEvent;
};

// The controls' timer: an item of the application's pool, or a private window timer.
class TQOZTimer : public TObject {
    DECLARE_CLASS(TQOZTimer, TObject)
public:
    TQOZTimer(Word AInterval, const TNotifyEvent& AOnTimer, bool AEnabled, bool AGlobal);
    ~TQOZTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Word Interval() const { return FInterval; }
    void SetInterval(Word Value);
    bool GlobalMode() const { return FGlobalTimer; }
    void SetGlobal(bool Value);
    void SetGlobalMode(bool Value) { SetGlobal(Value); }
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value) { FOnTimer = Value; }
    Word TimerID_() const { return FTimerID; }

private:
    void UpdateTimer();
    void RemoveTimer();
    void Timer(TObject* Sender);
    void PrivateWndProc(TMessage& Message);
    void UpdatePrivate();

    HWND FTimer = nullptr; // the private timer's window (private mode)
    Word FTimerID = 0;
    bool FGlobalTimer;
    bool FEnabled;
    Word FInterval;
    TNotifyEvent FOnTimer;
};

// A precise periodic timer: a worker thread that sleeps for the interval, or a multimedia
// timer event delivered to a hidden window.
class TQOZHiTimer : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZHiTimer, TQOZCustomComponent)
public:
    explicit TQOZHiTimer(TComponent* AOwner);
    TQOZHiTimer(TComponent* AOwner, Cardinal AInterval); // CreateExt
    ~TQOZHiTimer() override;

    bool Enabled() const { return FEnabled.load(); }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value);
    bool Synchronize() const { return FSynchronize.load(); }
    void SetSynchronize(bool Value) { FSynchronize = Value; }
    bool UseThread() const { return FUseThread; }
    void SetUseThread(bool Value);
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority Value);
    Cardinal GetInteger(int Index) const;
    Cardinal MaxInterval() const { return GetInteger(0); }
    Cardinal MinInterval() const { return GetInteger(1); }
    virtual void Timer();

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;

private:
    struct TWorker;
    void UpdateTimer();
    void StopWorker();
    void WndProc(TMessage& Message);
    static void TimeCallback(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR, DWORD_PTR);

    std::atomic<bool> FEnabled{false};
    bool FInternalFlag = false;
    Cardinal FInterval = 1000;
    UINT FTimerID = 0;
    TIMECAPS FTimerCaps{};
    TNotifyEvent FOnTimer;
    HWND FWindowHandle = nullptr;
    std::unique_ptr<TWorker> FThread;
    TThreadPriority FThreadPriority = tpNormal;
    std::atomic<bool> FSynchronize{true};
    bool FUseThread = true;
    bool FDestroying = false;
};

// ---------------------------------------------------------------------------------------------
// Components that must exist once per form.
bool QOZCheckForSameClass(TComponent* AOwner, TClass AClass, bool AllowDataModule);
class EQOZOneInstError : public Exception {
    DECLARE_CLASS(EQOZOneInstError, Exception)
public:
    EQOZOneInstError(const String& AClassName, Integer Kind);
};
