// The application object: theme broadcast, edit mode, bitmaps, registry path, the
// previous-instance exchange and the application log.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "core/QOZClass.h"
#include "rtl/SysUtils.h"
#include "rtl/FileUtils.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <fstream>
#include <sstream>

// environ is declared so the child process in the cross-process test can be given a copy of this
// process's environment with one extra variable added.
extern char** environ;

namespace {

// Each test gets a fresh headless backend and a fresh application object. Objects a test puts in
// Owned are deleted newest first in TearDown, before the application itself is freed.
class TAppTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    // Driver takes Backend by reference, so Backend must be declared above it: members are built
    // in the order they are declared.
    TTestDriver Driver{Backend};
    std::vector<TComponent*> Owned;
    void SetUp() override {
        ResetApplication();
        // Messages delivered through the driver go to ApplicationDispatch.
        Driver.SetDispatch(&ApplicationDispatch);
        // The process id goes into the instance name, so test processes that run at the same time
        // use different names for the previous-instance lookup.
        QOZSetInstanceMappingName_(u"QOZTEST_" + IntToStr(Integer(::getpid())));
    }
    void TearDown() override {
        for (auto it = Owned.rbegin(); it != Owned.rend(); ++it) delete *it;
        QOZFreeApplication();
    }
};

// A windowed control that logs the theme messages it gets.
class TThemeLogPanel : public TCustomControl {
    DECLARE_CLASS(TThemeLogPanel, TCustomControl)
public:
    explicit TThemeLogPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 50, 20); }
    std::vector<std::string>* Log = nullptr;
    LRESULT Answer = 0;

protected:
    // CM_QOZTHEMECHANGED is logged and answered with Answer, and the base class never sees it.
    // WM_THEMECHANGED is logged and then passed on as usual.
    void WndProc(TMessage& M) override {
        if (Log && M.Msg == CM_QOZTHEMECHANGED) {
            Log->push_back(UTF8Encode(Name()) + ":cm");
            M.Result = Answer;
            return;
        }
        if (Log && M.Msg == WM_THEMECHANGED) Log->push_back(UTF8Encode(Name()) + ":wm");
        TCustomControl::WndProc(M);
    }
};
IMPLEMENT_CLASS(TThemeLogPanel)

TEST_F(TAppTest, ThemeBroadcastReachesFormsChildrenAndExistingWindows) {
    std::vector<std::string> log;
    TCustomForm* visible = TCustomForm::CreateNew(nullptr);
    TCustomForm* hidden = TCustomForm::CreateNew(nullptr);
    // Both forms are put in Owned so TearDown deletes them. Only visible is ever shown, so panel H
    // on hidden is what shows that a form which is not showing gets neither message.
    Owned = {visible, hidden};
    auto make = [&](TWinControl* parent, const char* name) {
        auto* p = new TThemeLogPanel(parent);
        p->SetName(UTF8Decode(name));
        p->SetParent(parent);
        p->Log = &log;
        return p;
    };
    TThemeLogPanel* a = make(visible, "A");
    TThemeLogPanel* inner = make(a, "Inner");
    TThemeLogPanel* b = make(visible, "B");
    make(hidden, "H");
    visible->Show();
    a->HandleNeeded();
    inner->HandleNeeded();
    // B has no window yet: the broadcast must not make one.
    b->DestroyHandle();

    QOZApplication->SetGlobalThemeMode(ttmPlatform); // unchanged: nothing
    EXPECT_TRUE(log.empty());
    QOZApplication->SetGlobalThemeMode(ttmNone);
    // The custom message went only to the direct children of the shown form, A then B, and B got
    // it even with no window. The window message went only to controls that have a window, and
    // that includes the nested Inner.
    EXPECT_EQ(log, (std::vector<std::string>{"A:cm", "B:cm", "A:wm", "Inner:wm"}));
    EXPECT_FALSE(b->HandleAllocated());

    // A non-zero answer ends the broadcast among the children.
    log.clear();
    // A now answers 1, so B misses the custom message. The window messages to A and Inner still
    // arrive.
    a->Answer = 1;
    QOZApplication->DoThemeChange();
    EXPECT_EQ(log, (std::vector<std::string>{"A:cm", "A:wm", "Inner:wm"}));
}

TEST_F(TAppTest, EditModeBrushBitmapAndCheckMetrics) {
    int changes = 0;
    // The handler also checks that the sender is the application object itself.
    QOZApplication->OnEditModeChange = TNotifyEvent([&](TObject* s) {
        ++changes;
        EXPECT_EQ(s, static_cast<TQOZApplication*>(QOZApplication));
    });
    EXPECT_EQ(QOZApplication->EditMode(), TQOZEditModes{emInsert});
    // Setting the mode it already has fires no change event.
    QOZApplication->SetEditMode({emInsert});
    EXPECT_EQ(changes, 0);
    QOZApplication->SetEditMode({emShift});
    EXPECT_EQ(changes, 1);

    // Pixel (0,1) has the asked colour and (0,0) is white, so the brush is a two-colour pattern.
    TBitmap* red = QOZApplication->GetBrushBitmap(clRed);
    EXPECT_EQ(red->Canvas()->Pixels(0, 1), clRed);
    EXPECT_EQ(red->Canvas()->Pixels(0, 0), clWhite);
    // Asking for another colour returns the same bitmap object, recoloured. A pointer kept from an
    // earlier call changes with it.
    EXPECT_EQ(QOZApplication->GetBrushBitmap(clBlue), red);
    EXPECT_EQ(red->Canvas()->Pixels(0, 1), clBlue);
    EXPECT_EQ(red->Canvas()->Pixels(1, 1), clWhite);
    EXPECT_EQ(QOZApplication->PatternBitmap()->Canvas()->Pixels(1, 0), clBlack);

    EXPECT_GT(QOZApplication->CheckDefWidth(), 0);
    EXPECT_EQ(QOZApplication->CheckCustomWidth(), 0);
    TBitmap strip;
    strip.SetSize(78, 13);
    // A 78 by 13 strip gives 13 by 13 custom check cells. The application then holds its own
    // bitmap, not the caller's object.
    QOZApplication->SetCheckBitmap(&strip);
    EXPECT_EQ(QOZApplication->CheckCustomWidth(), 13);
    EXPECT_EQ(QOZApplication->CheckCustomHeight(), 13);
    EXPECT_NE(QOZApplication->CheckBitmap(), &strip);
}

TEST_F(TAppTest, DefaultRegistryPathAndStopwatch) {
    Application->SetTitle(u"Gallery");
    QOZApplication->SetCompany(u"Acme\\");
    QOZApplication->SetVersion(u"2.0");
    // The title comes from Application. The backslash after the company name is not doubled.
    EXPECT_EQ(QOZApplication->GetDefaultRegPath(), u"Software\\Acme\\Gallery\\2.0\\");
    QOZApplication->SetCompany(u"  ");
    QOZApplication->SetVersion(u"");
    // A company of only spaces and an empty version are both left out of the path.
    EXPECT_EQ(QOZApplication->GetDefaultRegPath(), u"Software\\Gallery\\");

    QOZApplication->STWStart();
    // The stopwatch reads the backend clock, so moving that clock ahead by 250 ms gives exactly
    // 250.
    Backend.Clock()->AdvanceMilliseconds(250);
    EXPECT_EQ(QOZApplication->STWStop(), 250);
    EXPECT_FALSE(QOZApplication->QuitWindows(ecQuit));
}

TEST_F(TAppTest, ThemeSupportFollowsTheStyleServices) {
    // Under the system style there are no visual themes: asking for them is ignored.
    ASSERT_FALSE(VclIsCustomStyleActive());
    // With no custom style active, both style service getters return the same object.
    EXPECT_EQ(VclStyleServices(), StyleServices());
    EXPECT_TRUE(QOZApplication->ThemeSupported(ttmNone));
    EXPECT_FALSE(QOZApplication->ThemeSupported(ttmPlatform));
    EXPECT_FALSE(QOZApplication->ThemeSupported(ttmNative));
    EXPECT_FALSE(QOZApplication->UseXPThemes());
    QOZApplication->SetXPThemeSupport(false);
    QOZApplication->SetXPThemeSupport(true);
    // Turning XP theme support off and on again does not turn themes on while the system style is
    // in use.
    EXPECT_FALSE(QOZApplication->UseXPThemes());
}

TEST_F(TAppTest, SecondInstanceSendsDataToTheFirstsReceiversNewestFirst) {
    TQOZApplication& first = *QOZApplication;
    EXPECT_FALSE(first.IsPrevRunning());
    ASSERT_NE(first.MonitorWindow_(), nullptr);
    std::vector<std::string> calls;
    auto r1 = TQOZDataReceiverEvent([&](TObject* s, void* d, Integer n) {
        EXPECT_EQ(s, &first);
        calls.push_back("r1:" + std::string(static_cast<char*>(d), n));
    });
    auto r2 = TQOZDataReceiverEvent([&](TObject*, void*, Integer n) { calls.push_back("r2:" + std::to_string(n)); });
    first.RegisterDataReceiver(r1);
    first.RegisterDataReceiver(r2);
    // Registering r1 a second time adds nothing: r2 stays at index 1.
    first.RegisterDataReceiver(r1);
    EXPECT_EQ(first.IndexOfDataReceiver(r2), 1);

    // This second application object uses the same instance name, so it finds the first one's
    // window as the previous instance.
    TQOZApplication second(nullptr);
    EXPECT_TRUE(second.IsPrevRunning());
    EXPECT_EQ(second.PreviouseAppWin(), Application->Handle());
    char data[5] = {'h', 'e', 'l', 'l', 'o'};
    second.SendDataToPrevApp(data, 5);
    // r2 was registered last and is called first. Each receiver gets the pointer and the byte
    // count.
    EXPECT_EQ(calls, (std::vector<std::string>{"r2:5", "r1:hello"}));

    first.UnregisterDataReceiver(r2);
    // Unregistering a receiver that is already gone does nothing.
    first.UnregisterDataReceiver(r2);
    EXPECT_EQ(first.IndexOfDataReceiver(r2), -1);

    try {
        // The first instance has no previous instance of its own, so sending raises
        // EInvalidOperation with this message.
        first.SendDataToPrevApp(data, 5);
        ADD_FAILURE();
    } catch (EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"No previous app instance running.");
    }
    // The first instance's monitor window is gone: the send must fail, not vanish.
    QOZFreeApplication();
    EXPECT_THROW(second.SendDataToPrevApp(data, 5), EInvalidOperation);
}

// A later instance in another process finds the first through the named block and sends to
// its monitor window.
TEST_F(TAppTest, SecondProcessSendsDataToTheFirst) {
    std::string name = "QOZXPROC_" + std::to_string(::getpid());
    // A separate name for this test, set on the existing application before it checks for a
    // previous instance.
    QOZSetInstanceMappingName_(UTF8Decode(name));
    ASSERT_FALSE(QOZApplication->IsPrevRunning());
    std::vector<std::string> got;
    QOZApplication->RegisterDataReceiver(TQOZDataReceiverEvent(
        [&](TObject*, void* d, Integer n) { got.push_back(std::string(static_cast<char*>(d), n)); }));

    // The test binary runs itself again through /proc/self/exe with only the child test selected.
    // The child test's name starts with DISABLED_, so the extra flag is needed to make it run.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=TAppChild.DISABLED_SendToPrevious";
    std::string env1 = "QOZ_PREV_NAME=" + name;
    char* argv[] = {self.data(), const_cast<char*>("--gtest_also_run_disabled_tests"), filter.data(), nullptr};
    std::vector<char*> env;
    // The child gets this process's environment plus QOZ_PREV_NAME. The list ends in nullptr, as
    // posix_spawn requires.
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(env1.data());
    env.push_back(nullptr);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Polls the child without blocking and pumps this process's messages between polls, so the
    // data the child sends can reach the monitor window. After 30 s the child is killed and the
    // test fails.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the second process did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The child must exit normally with status 0, and exactly one block, "12345", must have
    // arrived.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, (std::vector<std::string>{"12345"}));
}

// The second process of the test above.
TEST(TAppChild, DISABLED_SendToPrevious) {
    // The name comes from the parent process. Run on its own, the test stops here.
    const char* name = getenv("QOZ_PREV_NAME");
    ASSERT_NE(name, nullptr);
    THeadlessBackend backend;
    // Gives the child its own backend and a fresh application. It then takes the parent's instance
    // name, so the parent is the previous instance.
    ResetApplication();
    QOZSetInstanceMappingName_(UTF8Decode(name));
    ASSERT_TRUE(QOZApplication->IsPrevRunning());
    EXPECT_NE(QOZApplication->PreviouseAppWin(), nullptr);
    // The array holds six bytes including the terminator; only the five digits are sent.
    char data[] = "12345";
    QOZApplication->SendDataToPrevApp(data, 5);
    QOZFreeApplication();
}

// -------------------------------------------------------------------------------------------
class TLogTest : public TAppTest {
protected:
    // A directory for each process under the temp path. It is wiped before and after each test, so
    // tests start with no log files.
    std::filesystem::path Dir;
    void SetUp() override {
        TAppTest::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("qozlog_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        QOZApplication->SetLogPrefix(ppFixed);
        // The name already ends in .LOG, and Read opens app.LOG by default, so the extension is
        // not added a second time.
        QOZApplication->SetLogName(UTF8Decode((Dir / "app.LOG").string()));
    }
    void TearDown() override {
        std::filesystem::remove_all(Dir);
        TAppTest::TearDown();
    }
    // Returns the whole file as raw bytes, or an empty string when the file does not exist.
    std::string Read(const char* Name = "app.LOG") {
        std::ifstream f(Dir / Name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(TLogTest, NamesFollowThePrefix) {
    QOZApplication->SetLogName(u"/x/y/trace");
    // A fixed prefix keeps the given path as it is and appends .LOG.
    EXPECT_EQ(QOZApplication->LogName(), u"/x/y/trace.LOG");
    QOZApplication->SetLogPrefix(ppProgram);
    QOZApplication->SetLogName(u"trace");
    // With ppProgram, the prefix path is put in front of a bare name.
    EXPECT_EQ(QOZApplication->LogName(), QOZCreatePathPrefix(ppProgram, true) + u"trace.LOG");
}

TEST_F(TLogTest, HeaderEntriesSpecialTextsAndMasks) {
    Application->SetTitle(u"Gallery");
    QOZApplication->LogWrite(u"abc");
    QOZApplication->LogWrite(u"#Line");
    QOZApplication->LogWrite(u"def");
    std::string text = Read();
    // The file begins with CRLF and a start line, followed by a header that includes the
    // application title.
    EXPECT_EQ(text.rfind("\r\nLogFile started: ", 0), 0u);
    EXPECT_NE(text.find("Application    : Gallery\r\n"), std::string::npos);
    // Entries get five-digit numbers. "#Line" writes 80 asterisks, has no number and uses none up,
    // so def is entry 2.
    EXPECT_NE(text.find("Entries:\r\n00001: abc\r\n" + std::string(80, '*') + "\r\n00002: def\r\n"), std::string::npos);

    QOZApplication->SetLogMask(u"l");
    // After SetLogMask(u"l"), this entry is written with no number even though aoLogNr is still
    // set.
    QOZApplication->LogWrite(u"only");
    QOZApplication->SetLogMask(u"#l");
    QOZApplication->SetOptions(QOZApplication->Options() - TQOZApplicationOptions{aoLogNr});
    QOZApplication->LogWrite(u"plain");
    text = Read();
    // Both masked entries follow def with no number prefix.
    EXPECT_NE(text.find("00002: def\r\nonly\r\nplain\r\n"), std::string::npos);
}

TEST_F(TLogTest, SizeLimitClearsOrBacksUp) {
    QOZApplication->SetLogMaxsize(100); // 100 never acts
    for (int i = 0; i < 10; ++i) QOZApplication->LogWrite(u"a fairly long line of log text");
    EXPECT_GT(Read().size(), 300u);

    QOZApplication->SetLogMaxsize(101);
    // The log has already passed 101 bytes, so the next write acts on the limit.
    QOZApplication->SetLogMaxAction(laBackupLog);
    std::ofstream(Dir / "app.l0") << "old";
    std::ofstream(Dir / "app.l1") << "old";
    QOZApplication->LogWrite(u"fresh");
    // app.l0 and app.l1 are taken, so the backup goes to the next free name, app.l2.
    EXPECT_TRUE(std::filesystem::exists(Dir / "app.l2"));
    std::string text = Read();
    EXPECT_EQ(text.rfind("\r\nLogFile started: ", 0), 0u);
    // The new file starts with a fresh header, but numbering carries on: ten earlier entries make
    // this one 00011.
    EXPECT_NE(text.find("00011: fresh"), std::string::npos);

    bool asked = false;
    // The handler sets the flag, and the entries written after that stay out of the file.
    QOZApplication->OnMaxLogSize = TQOZMaxLogSizeEvent([&](TObject*, const String&, bool& drop) { asked = drop = true; });
    for (int i = 0; i < 5; ++i) QOZApplication->LogWrite(u"more text to pass the limit");
    EXPECT_TRUE(asked);
    EXPECT_EQ(Read().find("more text"), std::string::npos);
}

TEST_F(TLogTest, FailedBackupRenameAppendsInsteadOfWiping) {
    QOZApplication->LogWrite(u"keep me, I am the only copy of this entry, so do not lose me");
    QOZApplication->SetLogMaxsize(101);
    QOZApplication->SetLogMaxAction(laBackupLog);
    // A folder that is not a file takes the first backup name; renaming onto it fails.
    std::filesystem::create_directories(Dir / "app.l0" / "x");
    // The backup rename fails, so the entry goes at the end of the current file, and the older
    // entry and its numbering stay.
    QOZApplication->LogWrite(u"next");
    std::string text = Read();
    EXPECT_NE(text.find("00001: keep me"), std::string::npos);
    EXPECT_NE(text.find("00002: next"), std::string::npos);
}

TEST_F(TLogTest, ExceptionsAreLoggedWhenAskedAndHandlersCanStopIt) {
    QOZApplication->SetOptions(QOZApplication->Options() + TQOZApplicationOptions{aoLogException});
    bool handled = true;
    // The handler reports the exception as handled, and HandleException then writes nothing: the
    // log file is never created.
    QOZApplication->OnException = TQOZExceptionEvent([&](TObject*, Exception*, bool& h) { h = handled; });
    TComponent named(nullptr);
    named.SetName(u"Worker");
    try {
        throw EConvertError(u"bad value");
    } catch (Exception& e) {
        QOZApplication->HandleException(&named, &e);
        EXPECT_FALSE(std::filesystem::exists(Dir / "app.LOG"));
        QOZApplication->LogException(&named);
    }
    // LogException called inside the catch writes the class, the component name, the message and
    // an address.
    EXPECT_NE(Read().find("TComponent (Name: Worker): bad value, Address: "), std::string::npos);
    // No exception is being handled here, so no second entry is written.
    QOZApplication->LogException(&named); // outside a handler: nothing
    EXPECT_EQ(Read().find("00002"), std::string::npos);
}

} // namespace
