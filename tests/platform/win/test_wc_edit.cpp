// The EDIT class driven by keyboard and mouse through the headless backend.

#include "test_wm_util.h"
#include "win/WcStdCtrls2.h"

using namespace wmtest;

namespace {

// Each test gets a visible top-level form as parent. Edits made through Edit all carry control ID
// 7, which is what Codes filters on.
class EditTest : public WmTest {
protected:
    HWND Form = nullptr;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        // The log is narrowed to WM_COMMAND, so only control notifications remain and tests can
        // compare them as exact sequences.
        Log().Only = {WM_COMMAND};
    }
    // ProcessMessages lets work queued by creation run before the test starts inspecting the
    // control.
    HWND Edit(DWORD style, const Char* text = u"", TRect r = Bounds(10, 10, 200, 24)) {
        HWND e = CreateWindowEx(WS_EX_CLIENTEDGE, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top,
                                r.Width(), r.Height(), Form, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        Driver.ProcessMessages();
        return e;
    }
    // Reads into a fixed 512-character buffer; the texts in these tests are far shorter.
    static String Text(HWND e) {
        Char buf[512];
        GetWindowText(e, buf, 512);
        return buf;
    }
    // EM_GETSEL fills both DWORDs through the pointers in wParam and lParam. The pair is (start,
    // end), smaller bound first.
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessage(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {int(a), int(b)};
    }
    // The notification code is the high word of wParam and the control ID is the low word. Passing
    // an edit also matches lParam, which is needed when two edits share ID 7.
    std::vector<WORD> Codes(HWND from = nullptr) {
        std::vector<WORD> r;
        for (auto& x : Log().For(Form))
            if (x.Msg == WM_COMMAND && LOWORD(x.W) == 7 && (!from || HWND(x.L) == from)) r.push_back(HIWORD(x.W));
        return r;
    }
};

TEST_F(EditTest, ClassIsKnownToTheWindowManager) {
    WNDCLASSW wc{};
    EXPECT_TRUE(GetClassInfo(nullptr, u"EDIT", &wc));
    EXPECT_TRUE(GetClassInfo(nullptr, u"edit", &wc));
}

TEST_F(EditTest, TypingNotifiesUpdateThenChangeAndKeyboardSelects) {
    HWND e = Edit(ES_AUTOHSCROLL);
    Driver.Click(e, 5, 5);
    EXPECT_EQ(GetFocus(), e);
    // Clearing after the click drops the focus notification, so each typed character shows as
    // EN_UPDATE followed by EN_CHANGE.
    Log().Clear();
    Driver.TypeText(u"ab");
    EXPECT_EQ(Text(e), u"ab");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    Driver.TypeText(u"cdef");
    // After "abcdef" the caret sits at 6. Two Shift+Left steps keep the anchor at 6 and move the
    // other end to 4, reported as (4, 6).
    Driver.KeyPress(VK_LEFT, dsShift);
    Driver.KeyPress(VK_LEFT, dsShift);
    EXPECT_EQ(Sel(e), std::make_pair(4, 6));
    // The typed X replaces the selected "ef", giving "abcd" plus "X".
    Driver.TypeText(u"X");
    EXPECT_EQ(Text(e), u"abcdX");
    Driver.KeyPress(VK_HOME);
    Driver.KeyPress(VK_RIGHT, dsCtrl | dsShift); // to the end of the only word
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));
    // Backspace with a selection deletes the selected range, here the whole text, and EM_GETMODIFY
    // still reports the edits.
    Driver.KeyPress(VK_BACK);
    EXPECT_EQ(Text(e), u"");
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // The caret follows the insertion point.
    Driver.TypeText(u"hi");
    // EM_POSFROMCHAR packs x in the low word. Index 2 is right after "hi", where typing left the
    // caret.
    POINT p = {int(LOWORD(SendMessage(e, EM_POSFROMCHAR, 2, 0))), 0};
    EXPECT_EQ(GetCaretState().Owner, e);
    EXPECT_EQ(GetCaretState().Rect.Left, p.X);
}

TEST_F(EditTest, ClipboardAndUndoFromTheKeyboard) {
    HWND e = Edit(ES_AUTOHSCROLL, u"hello world");
    SetFocus(e);
    // Selecting 0..5 takes "hello". Ctrl+X removes it to the clipboard, then End and Ctrl+V append
    // it.
    SendMessage(e, EM_SETSEL, 0, 5);
    Driver.KeyPress('X', dsCtrl);
    EXPECT_EQ(Text(e), u" world");
    Driver.KeyPress(VK_END);
    Driver.KeyPress('V', dsCtrl);
    EXPECT_EQ(Text(e), u" worldhello");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    // The first Ctrl+Z undoes the paste; the second undoes that undo, restoring the paste.
    Driver.KeyPress('Z', dsCtrl);
    EXPECT_EQ(Text(e), u" world");
    Driver.KeyPress('Z', dsCtrl); // undo of the undo
    EXPECT_EQ(Text(e), u" worldhello");
    SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    // Messages do the same.
    SendMessage(e, EM_SETSEL, 0, -1);
    // Copy then clear leaves the clipboard holding " worldhello", which WM_PASTE puts back over
    // the empty text.
    SendMessage(e, WM_COPY, 0, 0);
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), u"");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u" worldhello");
    // A password edit shows masks and never gives its text away.
    HWND pw = Edit(ES_PASSWORD | ES_AUTOHSCROLL, u"secret", Bounds(10, 40, 200, 24));
    EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessage(pw, EM_SETSEL, 0, -1);
    // Copying from the password edit must leave the clipboard as it was, so pasting over all of e
    // gives back the same " worldhello".
    SendMessage(pw, WM_COPY, 0, 0);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u" worldhello");
}

// Each case gets its own edit, 26 pixels below the last, so the 24-pixel-high edits do not
// overlap. The read-only case keeps nothing typed.
TEST_F(EditTest, StylesFilterInput) {
    struct Case {
        DWORD Style;
        const char16_t* Typed;
        const char16_t* Want;
    } cases[] = {
        {ES_NUMBER, u"1a2", u"12"},
        {ES_UPPERCASE, u"aBc", u"ABC"},
        {ES_LOWERCASE, u"aBc", u"abc"},
        {ES_READONLY, u"abc", u""},
        {0, u"a\tb", u"ab"}, // a single line takes no tabs
    };
    int y = 10;
    for (auto& c : cases) {
        HWND e = Edit(c.Style | ES_AUTOHSCROLL, u"", Bounds(10, y, 200, 24));
        y += 26;
        SetFocus(e);
        Driver.TypeText(c.Typed);
        // Streaming the style into the failure message tells which row failed.
        EXPECT_EQ(Text(e), String(c.Want)) << "style " << c.Style;
    }
}

TEST_F(EditTest, LimitStopsInputAndSaysSo) {
    HWND e = Edit(ES_AUTOHSCROLL);
    // With a limit of 3 the fourth typed character is refused, and the last notification is
    // EN_MAXTEXT.
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    SetFocus(e);
    Log().Clear();
    Driver.TypeText(u"abcd");
    EXPECT_EQ(Text(e), u"abc");
    EXPECT_EQ(Codes().back(), EN_MAXTEXT);
    // Programmatic text is not limited; a replacement is.
    SetWindowText(e, u"123456");
    EXPECT_EQ(Text(e), u"123456");
    SendMessage(e, EM_SETSEL, 6, 6);
    SendMessage(e, EM_REPLACESEL, TRUE, LPARAM(u"7"));
    EXPECT_EQ(Text(e), u"123456");
}

TEST_F(EditTest, MultiLineLinesAndWrap) {
    // ES_WANTRETURN makes Enter insert a line break, stored as CR LF.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, u"", Bounds(10, 10, 120, 100));
    SetFocus(e);
    Driver.TypeText(u"one");
    Driver.KeyPress(VK_RETURN);
    Driver.TypeText(u"two");
    EXPECT_EQ(Text(e), u"one\r\ntwo");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 5);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 5, 0), 3);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 6, 0), 1);
    // For EM_GETLINE the first element of the buffer carries its capacity, 15. The call returns
    // the copied count and adds no terminator, hence String(buf, 3).
    Char buf[16] = {15};
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, LPARAM(buf)), 3);
    EXPECT_EQ(String(buf, 3), u"one");
    // Up keeps the column; a line break is one step.
    Driver.KeyPress(VK_UP);
    EXPECT_EQ(Sel(e), std::make_pair(3, 3));
    Driver.KeyPress(VK_RIGHT);
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    // Long text wraps at word boundaries within the width.
    SetWindowText(e, u"alpha beta gamma delta epsilon zeta eta theta");
    LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 2);
    for (int i = 1; i < lines; ++i) {
        int start = int(SendMessage(e, EM_LINEINDEX, i, 0));
        EXPECT_EQ(String(u"alpha beta gamma delta epsilon zeta eta theta")[start - 1], u' ');
    }
    // Line positions step by the line height.
    int y0 = HIWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0));
    int y1 = HIWORD(SendMessage(e, EM_POSFROMCHAR, SendMessage(e, EM_LINEINDEX, 1, 0), 0));
    EXPECT_GT(y1, y0);
    LRESULT cp = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(1, WORD(y1 + 1)));
    EXPECT_EQ(HIWORD(cp), 1);
    EXPECT_EQ(LOWORD(cp), SendMessage(e, EM_LINEINDEX, 1, 0));
}

TEST_F(EditTest, MouseSelectsByDragAndDoubleClick) {
    HWND e = Edit(ES_AUTOHSCROLL, u"hello world");
    // Both x positions come from the control itself, so the drag lands exactly on the boundaries
    // of "hello".
    int x5 = LOWORD(SendMessage(e, EM_POSFROMCHAR, 5, 0));
    int x0 = LOWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0));
    Driver.Drag(e, {x0, 8}, {x5, 8});
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));
    // Moving the clock a second keeps this click from pairing with the earlier ones into a
    // double-click.
    Driver.AdvanceTime(1000);
    int x8 = LOWORD(SendMessage(e, EM_POSFROMCHAR, 8, 0));
    // Index 8 is inside "world", so the double-click selects that word, 6..11.
    Driver.DoubleClick(e, x8, 8);
    EXPECT_EQ(Sel(e), std::make_pair(6, 11));
    // Shift+click extends from the anchor.
    Driver.AdvanceTime(1000);
    // The caret at 2 becomes the anchor, and Shift+click at character 5 extends the selection to
    // (2, 5).
    SendMessage(e, EM_SETSEL, 2, 2);
    Driver.KeyDown(VK_SHIFT);
    Driver.Click(e, x5, 8);
    Driver.KeyUp(VK_SHIFT);
    EXPECT_EQ(Sel(e), std::make_pair(2, 5));
}

TEST_F(EditTest, FocusNotificationsAndSelectionMessages) {
    // Both edits share ID 7, so Codes(e) filters by window to see only e's notifications.
    HWND e = Edit(ES_AUTOHSCROLL, u"abc");
    HWND f = Edit(ES_AUTOHSCROLL, u"", Bounds(10, 40, 100, 24));
    Log().Clear();
    SetFocus(e);
    SetFocus(f);
    EXPECT_EQ(Codes(e), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
    // With text "abc" (length 3), an end of -1 means the end of the text and a reversed pair is
    // put in order. Ends past the text are clamped: 99 gives 3, and (5, 5) gives (3, 3).
    struct Case {
        int A, B, WantA, WantB;
    } cases[] = {{0, -1, 0, 3}, {2, 1, 1, 2}, {1, 99, 1, 3}, {5, 5, 3, 3}};
    for (auto& c : cases) {
        SendMessage(e, EM_SETSEL, WPARAM(c.A), LPARAM(c.B));
        EXPECT_EQ(Sel(e), std::make_pair(c.WantA, c.WantB)) << c.A << "," << c.B;
    }
    SendMessage(e, EM_SETSEL, 1, 2);
    // A start of -1 drops the selection while the caret stays at 2.
    SendMessage(e, EM_SETSEL, WPARAM(-1), 0); // drops the selection, keeps the caret
    EXPECT_EQ(Sel(e), std::make_pair(2, 2));
    // Index 4 lies past the three-character text, so EM_POSFROMCHAR returns -1.
    EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, 4, 0), -1);
}

} // namespace
