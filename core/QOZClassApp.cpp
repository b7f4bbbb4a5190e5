// The application object: theme switches and broadcast, edit mode, check-box metrics, pattern
// bitmaps, stopwatch, the previous-instance exchange and the application log.

#include "core/QOZClass.h"
#include "core/QOZIniCtrl.h"
#include "core/QOZShUtils.h"
#include "core/QOZStrings.h"
#include "rtl/FileUtils.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"
#include "win/WinBase.h"

#include <cstdio>

IMPLEMENT_CLASS(TQOZApplication)
IMPLEMENT_CLASS(EQOZOneInstError)

namespace {
// The one application object, built on first use by QOZApplication's operator-> and released by
// QOZFreeApplication; null until then and again after freeing.
TQOZApplication* GApplication = nullptr;

bool IsBlank(const String& S) { return QOZTrim(S).empty(); }
// Adds a backslash unless S already ends in one, so "Tools" gives "Tools\" and "Tools\" stays as
// it is; an empty string becomes a lone backslash.
String AddSlash(const String& S) { return (!S.empty() && S.back() == u'\\') ? S : S + u'\\'; }

String ProgramFileName() { return ParamStr(0); }

// A window handle as the 32-bit value the shared block keeps.
Cardinal HandleValue(HWND Wnd) { return Cardinal(reinterpret_cast<std::uintptr_t>(Wnd)); }
// Reverses HandleValue, widening the stored 32-bit value back to a window handle; a stored zero
// gives a null handle.
HWND ValueHandle(Cardinal V) { return reinterpret_cast<HWND>(std::uintptr_t(V)); }

using TCopyDataRecord = COPYDATASTRUCT;
// Name of the shared block that instances look for. When it is empty, FindPreviousInstance uses
// the program's file name. It only counts if it is set before the application object is built,
// because the lookup runs in the constructor.
String GMappingName;
} // namespace

const TQOZApplicationRef QOZApplication{};

// Dereferencing builds an ownerless application object the first time, so any QOZApplication->
// call brings it into being; QOZApplicationExists lets teardown code test for it without that side
// effect.
TQOZApplication* TQOZApplicationRef::operator->() const {
    if (!GApplication) GApplication = new TQOZApplication(nullptr);
    return GApplication;
}
bool QOZApplicationExists() { return GApplication != nullptr; }
void QOZSetInstanceMappingName_(const String& Name) { GMappingName = Name; }
// The pointer is nulled after the delete so that a later QOZApplication-> builds a new object
// instead of reaching the freed one.
void QOZFreeApplication() {
    delete GApplication;
    GApplication = nullptr;
}

TQOZApplication::TQOZApplication(TComponent* AOwner) : TComponent(AOwner) {
    FOptions = {aoMouseCtrlActive, aoLogAlwaysClear, aoLogHeader, aoLogNr};
    FThemeUseColorProperty = true;
    FUpdate = 0;
    FCounter = 0;
    FLogPrefix = ppProgram;
    // Minus one turns off the size limit, because LogWrite only checks the file size when the
    // limit is above 100.
    FLogMaxSize = -1;
    FStartTime = 0;
    // This runs after FLogPrefix is set because SetLogName reads the prefix to build the log path.
    SetLogName(String());
    FUseXPThemes = true;
    FGlobalThemeMode = ttmPlatform;
    FEffectDelay = 3;
    // With clNone as the last colour, the first GetBrushBitmap call with a real colour paints its
    // checkerboard.
    FLastColor = Integer(clNone);
    FMsgBoxStyle = nullptr;
    FMask = u"#tdl";
    FIsPrevRunning = false;
    // The lookup runs only at run time, and here in the constructor; a first instance also gets
    // its monitor window here.
    if (!ComponentState().Contains(csDesigning)) FindPreviousInstance();
    FTimerPool = new TQOZTimerPool(this, QOZ_DEFINTERVAL);
    FEditMode = {emInsert};
    FIniCtrl = new TQOZIniCtrl(this);
    QueryPerformanceFrequency(&FTimerFrequency);
    // The system check-box glyph strip is four glyphs wide and three high; the window manager
    // draws each glyph at the menu-check size.
    FCheckWidth = GetSystemMetrics(SM_CXMENUCHECK);
    FCheckHeight = GetSystemMetrics(SM_CYMENUCHECK);
}

TQOZApplication::~TQOZApplication() {
    delete FIniCtrl;
    FIniCtrl = nullptr;
    FPatternBitmap.reset();
    FMonoPattern.reset();
    delete FTimerPool;
    FTimerPool = nullptr;
    FCheckBitmap.reset();
    if (FMHandle) CloseHandle(FMHandle);
    FMHandle = nullptr;
    if (FMonWnd) DeallocateHWnd(FMonWnd);
    FMonWnd = nullptr;
    ClearDataReceivers();
}

// ---------------------------------------------------------------------------------------------
// Theme.

void TQOZApplication::SetGlobalThemeMode(TQOZThemeMode Value) {
    // An unchanged mode returns early, so forms are told only about real changes.
    if (FGlobalThemeMode == Value) return;
    FGlobalThemeMode = Value;
    DoThemeChange();
}

TCustomStyleServices* VclStyleServices() { return StyleServices(); }
bool VclIsCustomStyleActive() { return TStyleManager::IsCustomStyleActive(); }

// The platform's system theme is its system style: visual themes are there exactly when the
// style services have them.
bool TQOZApplication::XPThemesSupported() const { return StyleServices()->Available(); }

// Themes are used only when the user switch is on and the style services are available.
bool TQOZApplication::UseXPThemes() const { return FUseXPThemes && XPThemesSupported(); }

// Only the none and platform modes can report support; every other mode gives false.
bool TQOZApplication::ThemeSupported(TQOZThemeMode Mode) const {
    switch (Mode) {
    case ttmNone: return true;
    case ttmPlatform: return StyleServices()->Available();
    default: return false;
    }
}

void TQOZApplication::SetXPThemeSupport(bool Value) {
    if (FUseXPThemes == Value) return;
    // Turning themes on is refused where the platform has none, so FUseXPThemes becomes true only
    // where themes are supported.
    if (Value && !XPThemesSupported()) return;
    FUseXPThemes = Value;
    // At design time, or with no style services, the flag is stored but nothing is notified.
    if (ComponentState().Contains(csDesigning) || !StyleServices()->Available()) return;
    if (Application) SendMessage(Application->Handle(), WM_THEMECHANGED, 0, 0);
    DoThemeChange();
}

void TQOZApplication::SetXPQOZOnly(bool Value) {
    if (FQOZOnly == Value) return;
    FQOZOnly = Value;
    // Only a switch to on, while outside platform mode, starts a broadcast.
    if (Value && FGlobalThemeMode != ttmPlatform) DoThemeChange();
}

namespace {
// Walks the control tree depth first and sends WM_THEMECHANGED to each windowed descendant that
// has a handle; children without a handle are still searched below.
void SendThemeChangedToWindowed(TWinControl* Parent) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Parent->Controls(i));
        if (!child) continue;
        if (child->HandleAllocated()) SendMessage(child->Handle(), WM_THEMECHANGED, 0, 0);
        SendThemeChangedToWindowed(child);
    }
}
} // namespace

void TQOZApplication::DoThemeChange() {
    if (!Screen) return;
    int count = Screen->CustomFormCount();
    // The live form count is checked on every pass because a form's handler may close forms during
    // the broadcast. The count taken at the start keeps forms created meanwhile from being
    // visited.
    for (int i = 0; i < count && i < Screen->CustomFormCount(); ++i) {
        TCustomForm* form = Screen->CustomForms(i);
        TMessage msg{CM_QOZTHEMECHANGED, 0, 0, 0};
        // Every form gets the private message; only visible forms pass it on to their controls and
        // get the system message.
        form->Perform(CM_QOZTHEMECHANGED, 0, 0);
        if (!form->Visible()) continue;
        form->Broadcast(msg);
        SendThemeChangedToWindowed(form);
        // In QOZ-only mode the form's own window skips the system message, but its windowed
        // children still get it.
        if (!FQOZOnly && form->HandleAllocated()) SendMessage(form->Handle(), WM_THEMECHANGED, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Edit mode, bitmaps, stopwatch.

void TQOZApplication::SetEditMode(TQOZEditModes Value) {
    if (FEditMode == Value) return;
    FEditMode = Value;
    if (OnEditModeChange) OnEditModeChange(this);
}

void TQOZApplication::SetCheckBitmap(TBitmap* Value) {
    // The bitmap is made on first assignment; until then both custom check sizes read zero.
    if (!FCheckBitmap) FCheckBitmap = std::make_unique<TBitmap>();
    FCheckBitmap->Assign(Value);
}

// The custom strip is read as six glyphs side by side, each as tall as the strip: a 96-pixel-wide
// strip gives 16-pixel glyphs.
Integer TQOZApplication::CheckCustomWidth() const { return FCheckBitmap ? FCheckBitmap->Width() / 6 : 0; }
Integer TQOZApplication::CheckCustomHeight() const { return FCheckBitmap ? FCheckBitmap->Height() : 0; }

// Hands out one shared 8x8 bitmap that the caller must not free. It is repainted only when the
// colour differs from the last one asked for.
TBitmap* TQOZApplication::GetBrushBitmap(TColor Color) {
    if (!FPatternBitmap) {
        FPatternBitmap = std::make_unique<TBitmap>();
        FPatternBitmap->SetSize(8, 8);
        TCanvas* c = FPatternBitmap->Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 8, 8));
    }
    if (Integer(Color) != FLastColor) {
        TCanvas* c = FPatternBitmap->Canvas();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x % 2) != (y % 2)) c->SetPixels(x, y, Color);
        FLastColor = Integer(Color);
    }
    return FPatternBitmap.get();
}

// Built once, from the black checkerboard, as a separate bitmap object kept in FMonoPattern; later
// GetBrushBitmap colours go to FPatternBitmap.
TBitmap* TQOZApplication::PatternBitmap() {
    if (!FMonoPattern) {
        FMonoPattern = std::make_unique<TBitmap>();
        FMonoPattern->Assign(GetBrushBitmap(clBlack));
    }
    return FMonoPattern.get();
}

void TQOZApplication::STWStart() { QueryPerformanceCounter(&FStartTime); }

// Seconds since STWStart, with fractions; zero when no counter frequency is known. Example: at
// 10,000,000 counts per second, 25,000,000 elapsed counts give 2.5.
Extended TQOZApplication::STWStopExt() {
    if (FTimerFrequency == 0) return 0;
    Int64 now = 0;
    QueryPerformanceCounter(&now);
    return Extended(now - FStartTime) / Extended(FTimerFrequency);
}

// Milliseconds with the fraction dropped, so 2.5 seconds gives 2500.
Integer TQOZApplication::STWStop() { return Integer(1000 * STWStopExt()); }

String TQOZApplication::UnicodeTitle() const { return Application ? Application->Title() : String(); }
void TQOZApplication::SetUnicodeTitle(const String& Value) {
    if (Application) Application->SetTitle(Value);
}

String TQOZApplication::GetDefaultRegPath() const {
    String result = u"Software\\";
    if (!IsBlank(FCompany)) result += AddSlash(FCompany);
    String title = UnicodeTitle();
    result += AddSlash(IsBlank(title) ? ProgramFileName() : title);
    if (!IsBlank(FVersion)) result += AddSlash(FVersion);
    return result;
}

// This platform never ends the user's session on a program's behalf.
bool TQOZApplication::QuitWindows(TQOZExitCode) { return false; }

// OnException runs first and can set handled, which skips both the log entry and the platform's
// exception display.
void TQOZApplication::HandleException(TObject* Sender, Exception* E) {
    bool handled = false;
    if (OnException) OnException(Sender, E, handled);
    if (handled) return;
    if (FOptions.Contains(aoLogException)) LogException(Sender);
    if (Application && E) Application->ShowException(E);
}

// ---------------------------------------------------------------------------------------------
// Pool identifiers.

Integer TQOZApplication::GetTimerIdent() const {
    // Slots 1 to 250 are searched in order; zero means all are taken, and callers return zero as
    // failure. Slot 0 is never handed out.
    for (int i = 1; i <= 250; ++i)
        if (!FTimerField[i]) return i;
    return 0;
}

Word TQOZApplication::AddTimer(Word Interval, const TNotifyEvent& Proc) {
    Integer index = GetTimerIdent();
    if (index == 0) return 0;
    // The pool identifier is the slot offset by QOZTimerStart, so slot 3 gives QOZTimerStart + 3;
    // RemoveTimer subtracts it again.
    Word ident = Word(QOZTimerStart + index);
    FTimerPool->AddTimer(ident, Interval, Proc);
    // The slot is marked only after the pool accepts the timer, so a pool exception over the
    // interval leaves the slot free.
    FTimerField[index] = true;
    return ident;
}

Word TQOZApplication::AddTimerExt(Word Interval, Integer CallCount, bool Enabled, const TNotifyEvent& Proc) {
    Integer index = GetTimerIdent();
    if (index == 0) return 0;
    Word ident = Word(QOZTimerStart + index);
    FTimerPool->AddTimerExt(ident, Interval, CallCount, Enabled, Proc);
    FTimerField[index] = true;
    return ident;
}

void TQOZApplication::RemoveTimer(Word Ident) {
    // Identifiers outside the 250-slot range are ignored, including QOZTimerStart itself.
    if (Ident <= QOZTimerStart || Ident > QOZTimerStart + 250) return;
    FTimerPool->RemoveTimer(Ident);
    FTimerField[Ident - QOZTimerStart] = false;
}

TQOZTimerItem* TQOZApplication::GetTimer(Word Ident) const { return FTimerPool->GetTimer(Ident); }

// ---------------------------------------------------------------------------------------------
// Previous instance.

void TQOZApplication::FindPreviousInstance() {
    // Upper-casing makes names that differ only in case reach the same shared block.
    String name = QOZUpperCase(GMappingName.empty() ? ExtractFileName(ProgramFileName()) : GMappingName);
    // Cleared first so that the GetLastError test below reflects only CreateFileMapping.
    SetLastError(ERROR_SUCCESS);
    // The first instance creates the named block and later ones open it. The handle stays open
    // until the destructor, so the block lives as long as this instance.
    FMHandle = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TQOZMemMapArr),
                                 name.c_str());
    if (!FMHandle) return;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    auto* block = static_cast<TQOZMemMapArr*>(MapViewOfFile(FMHandle, FILE_MAP_WRITE, 0, 0, sizeof(TQOZMemMapArr)));
    if (!block) return;
    if (existed) {
        FIsPrevRunning = true;
        // A later instance copies the handles the first one left, including the monitor window
        // that SendDataToPrevApp targets.
        FPreviouseAppWin = ValueHandle(block->hPrevAppWin);
        FPrevMonWnd = ValueHandle(block->hMonWin);
    } else {
        FIsPrevRunning = false;
        // The first instance makes a monitor window that receives WM_COPYDATA from later
        // instances.
        FMonWnd = AllocateHWnd(TWndMethod(this, &TQOZApplication::MonWndProc));
        block->hPrevInst = Cardinal(reinterpret_cast<std::uintptr_t>(HInstance));
        block->hPrevAppWin = Application ? HandleValue(Application->Handle()) : 0;
        block->hMonWin = HandleValue(FMonWnd);
        // The main window is recorded only if a main form already exists at this point.
        if (Application && Application->MainForm()) block->hPrevMainWin = HandleValue(Application->MainForm()->Handle());
    }
    // The view can be dropped here because the needed values now sit in fields.
    UnmapViewOfFile(block);
}

void TQOZApplication::SendDataToPrevApp(void* Data, Integer Size) {
    // A previous instance whose monitor window is gone cannot take the data: saying so beats
    // reporting a send that went nowhere.
    if (!FIsPrevRunning || !FPrevMonWnd || !IsWindow(FPrevMonWnd))
        throw EInvalidOperation(u"No previous app instance running.");
    TCopyDataRecord cds{};
    cds.dwData = 0;
    cds.cbData = DWORD(Size);
    cds.lpData = Data;
    // SendMessage waits until the previous instance's monitor window has handled the data, so Data
    // only has to stay valid for this call.
    SendMessage(FPrevMonWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

void TQOZApplication::MonWndProc(TMessage& Message) {
    if (Message.Msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<TCopyDataRecord*>(Message.LParam);
        // A receiver may unregister itself (or others): walk a copy, newest first.
        std::vector<TQOZDataReceiverEvent> receivers = FDataReceivers;
        for (auto it = receivers.rbegin(); it != receivers.rend(); ++it)
            if (cds) (*it)(this, cds->lpData, Integer(cds->cbData));
    }
    // Every message, WM_COPYDATA included, then goes to the default window procedure.
    Message.Result = DefWindowProc(FMonWnd, Message.Msg, Message.WParam, Message.LParam);
}

Integer TQOZApplication::IndexOfDataReceiver(const TQOZDataReceiverEvent& Handler) const {
    for (size_t i = 0; i < FDataReceivers.size(); ++i)
        if (FDataReceivers[i] == Handler) return Integer(i);
    return -1;
}

void TQOZApplication::RegisterDataReceiver(const TQOZDataReceiverEvent& Handler) {
    // Duplicates are ignored and order is kept, so the newest receiver runs first in MonWndProc.
    if (IndexOfDataReceiver(Handler) < 0) FDataReceivers.push_back(Handler);
}

void TQOZApplication::UnregisterDataReceiver(const TQOZDataReceiverEvent& Handler) {
    Integer i = IndexOfDataReceiver(Handler);
    if (i >= 0) FDataReceivers.erase(FDataReceivers.begin() + i);
}

void TQOZApplication::ClearDataReceivers() { FDataReceivers.clear(); }

// ---------------------------------------------------------------------------------------------
// Log.

void TQOZApplication::SetLogName(const String& Value) {
    String name = Value;
    // A blank name becomes the program path with .LOG; a name without an extension gets .LOG, so
    // "trace" becomes "trace.LOG"; an existing extension is kept.
    if (IsBlank(name)) name = ChangeFileExt(ProgramFileName(), u".LOG");
    else if (ExtractFileExt(name).empty()) name += u".LOG";
    // A fixed prefix keeps the full path; any other prefix swaps the directory for the one
    // QOZCreatePathPrefix returns.
    if (FLogPrefix == ppFixed) FLogName = name;
    else FLogName = QOZCreatePathPrefix(FLogPrefix, true) + ExtractFileName(name);
}

void TQOZApplication::SetLogPrefix(TQOZPathPrefix Value) {
    if (FLogPrefix == Value) return;
    FLogPrefix = Value;
    // The name is rebuilt from the current one, so only its file name survives and the new prefix
    // supplies the directory.
    SetLogName(FLogName);
}

namespace {
const std::string Stars(80, '*');
std::string Ansi(const String& S) { return StringToAnsi(S); }
} // namespace

// Appends the header as ANSI lines ending in CRLF: start time, title, program path, an optional
// version, OnHeaderWrite's lines with a blank line after them, a row of 80 stars and "Entries:".
void TQOZApplication::WriteHeader(std::string& Out) {
    TDateTime now = Now();
    Out += "\r\n";
    Out += Ansi(u"LogFile started: " + DateToStr(now) + u" " + TimeToStr(now)) + "\r\n";
    Out += Ansi(u"Application    : " + UnicodeTitle()) + "\r\n";
    Out += Ansi(u"Path/ExeName   : " + ProgramFileName()) + "\r\n";
    if (!IsBlank(FVersion)) Out += Ansi(u"Version        : " + FVersion) + "\r\n";
    if (OnHeaderWrite) {
        TStringList list;
        OnHeaderWrite(this, &list);
        for (int i = 0; i < list.Count(); ++i) Out += Ansi(list.Strings(i)) + "\r\n";
        Out += "\r\n";
    }
    Out += Stars + "\r\n";
    Out += "\r\n";
    Out += "Entries:\r\n";
}

void TQOZApplication::LogWrite(const String& Text) {
    bool rewrite = false;
    // The size check runs only when the limit is above 100 bytes.
    if (FLogMaxSize > 100 && QOZGetFileSize(FLogName) > FLogMaxSize) {
        bool drop = false;
        // The handler can drop the entry; nothing is written and the entry counter stays
        // unchanged.
        if (OnMaxLogSize) OnMaxLogSize(this, FLogName, drop);
        if (drop) return;
        if (FlogAction == laClearLog) rewrite = true;
        else if (FlogAction == laBackupLog) {
            String backup;
            // Picks the first free backup name: with app.l0 taken, the log moves to app.l1.
            for (int n = 0;; ++n) {
                backup = ChangeFileExt(FLogName, u".l" + IntToStr(n));
                if (!FileExists(backup)) break;
            }
            // When the rename fails the old entries stay only in the log itself: append to it
            // rather than wiping them.
            if (RenameFile(FLogName, backup)) {
                rewrite = true;
                if (Application) Application->ProcessMessages();
            }
        }
    }
    // FUpdate stays zero until the first successful write, so the always-clear and header options
    // act once per run.
    bool firstWrite = FUpdate == 0;
    // A missing file, or always-clear on the first write, opens the file for rewriting, which also
    // writes a header.
    if (!FileExists(FLogName) || (FOptions.Contains(aoLogAlwaysClear) && firstWrite)) rewrite = true;
    std::FILE* f = std::fopen(UTF8Encode(FLogName).c_str(), rewrite ? "wb" : "ab");
    if (!f) return;
    std::string out;
    if (rewrite || (firstWrite && FOptions.Contains(aoLogHeader))) WriteHeader(out);
    // Three control texts write a blank line, a header or a row of stars instead of an entry, and
    // none of them advances the counter.
    if (Text == u"#CR") out += "\r\n";
    else if (Text == u"#Header") WriteHeader(out);
    else if (Text == u"#Line") out += Stars + "\r\n";
    else {
        ++FCounter;
        String line;
        TDateTime now = Now();
        // The mask's characters set the order of the fields; "#tdl" gives number, time, date, then
        // text. Entry 7 with the number and time options reads "00007: " then " [time]" then the
        // text.
        for (Char c : FMask) {
            switch (c) {
            case u'#':
                if (FOptions.Contains(aoLogNr)) line += Format(u"%.5d", {FCounter}) + u": ";
                break;
            case u't':
                if (FOptions.Contains(aoLogTime)) line += u" [" + TimeToStr(now) + u"]";
                break;
            case u'd':
                if (FOptions.Contains(aoLogDate)) line += u" [" + DateToStr(now) + u"]";
                break;
            case u'l': line += Text; break;
            default: break;
            }
        }
        out += Ansi(line) + "\r\n";
    }
    // Both the write and the close are checked. On failure EInOutError is raised after the file is
    // closed, and FUpdate keeps its value.
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw EInOutError(u"I/O error");
    FUpdate = 1;
}

void TQOZApplication::LogException(TObject* Sender) {
    // Works only inside a handler, because it reads the exception in flight; with none, or a type
    // other than the two caught, nothing is logged.
    std::exception_ptr ep = std::current_exception();
    if (!ep) return;
    String text;
    try {
        std::rethrow_exception(ep);
    } catch (Exception& e) {
        // The address shown is that of the caught exception object.
        text = Format(u"%s, Address: %p", {e.Message(), static_cast<void*>(&e)});
    } catch (std::exception& e) {
        text = Format(u"%s, Address: %p", {UTF8Decode(e.what()), static_cast<void*>(&e)});
    } catch (...) {
        return;
    }
    // A named component is prefixed with its class and name, any other sender with its class; a
    // null sender leaves the text bare.
    if (auto* comp = dynamic_cast<TComponent*>(Sender); comp && !comp->Name().empty())
        text = String(comp->ClassName()) + u" (Name: " + comp->Name() + u"): " + text;
    else if (Sender)
        text = String(Sender->ClassName()) + u": " + text;
    LogWrite(text);
}

// ---------------------------------------------------------------------------------------------

bool QOZCheckForSameClass(TComponent* AOwner, TClass AClass, bool AllowDataModule) {
    // A null owner or one that is not a form gives true; for a form, the result is true only when
    // more than one of its components derives from AClass.
    if (!AOwner) return true;
    if (!dynamic_cast<TCustomForm*>(AOwner)) {
        (void)AllowDataModule; // the platform has no data modules
        return true;
    }
    int found = 0;
    for (int i = 0; i < AOwner->ComponentCount(); ++i)
        if (AOwner->Components(i)->InheritsFrom(AClass)) ++found;
    return found > 1;
}

namespace {
// Kinds 0 and 1 choose a message; any other kind gives an empty string.
String OneInstMessage(const String& AClassName, Integer Kind) {
    if (Kind == 0) return AClassName + u":\r" + u"Invalid owner (<>TForm) or second instance on a form";
    if (Kind == 1) return AClassName + u":\r" + u"Already one " + AClassName + u" control in this project!";
    return String();
}
} // namespace

EQOZOneInstError::EQOZOneInstError(const String& AClassName, Integer Kind)
    : Exception(OneInstMessage(AClassName, Kind)) {}
