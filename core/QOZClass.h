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
