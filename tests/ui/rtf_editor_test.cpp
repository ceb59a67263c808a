// The rich-text editor over a rich-text object of a shown host window: its
// two windows, typing into the real RichEdit control, the frame's commands,
// closing and the write-back, find and replace through the real dialogs,
// RTF files and printing. Content is compared as plain text and formats are
// read back from the control, never as RTF bytes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/library.h"
#include "core/object.h"
#include "core/rich_edit.h"
#include "dialog_script.h"
#include "krn_guard.h"
#include "next_page.h"
#include "print_queue.h"
#include "rtf_classes.h"
#include "ui/rtf_editor.h"
#include "ui/window_procs.h"
#include "watchdog.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// Collects the wParam of the notifications that reach hostProc. Both windows the fixture makes
// share it, and SetUp clears it last, so a test counts only what its own steps caused.
std::vector<uint32_t> g_notes;

// Records the code and answers 0 itself instead of passing the message on. The handler never
// touches the page, so a notification cannot change what the test then reads.
LRESULT CALLBACK hostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ANN_MSG_NOTIFY) {
        g_notes.push_back(uint32_t(wp));
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// The fixture calls this with the same class names for every test. From the second time on
// RegisterClassW fails because the name is taken. That result is ignored, and CreateWindowExW uses
// the class already registered.
HWND makeTopWindow(const wchar_t* cls, int x, int y) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, cls, L"", WS_OVERLAPPEDWINDOW, x, y, 500, 400, nullptr, nullptr, wc.hInstance,
                             nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

// One round drains the queue and then sleeps 5 ms, so the default of five gives timers and
// messages posted by handlers about 25 ms to arrive and be handled. Tests use it where the editor
// acts on a posted message or on losing activation, because an immediate check would come too
// early.
void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(5);
    }
}

// Reads in two calls: the first, without a buffer, asks for the size, and the second fetches the
// text. A failure yields "?", a text no test expects, so it shows as a mismatch. Paragraph ends at
// the tail are dropped, so "Hello" compares equal with or without a final break.
std::wstring plainOf(HANDLE h) {
    uint32_t size = 0;
    if (Z_AnnGetTextRTF(h, 1, nullptr, &size) != ANN_SUCCESS) return L"?";
    // The vector is zero-filled and one character longer than the capacity passed below, so the
    // text is still terminated if the call fills all it was offered.
    std::vector<wchar_t> buf(size + 2, 0);
    uint32_t cap = size + 1;
    Z_AnnGetTextRTF(h, 1, buf.data(), &cap);
    std::wstring s(buf.data());
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n')) s.pop_back();
    return s;
}

// Reads what the control shows now, while plainOf reads what the object has stored; comparing the
// two tells whether a write-back took place. The buffer size is given in bytes, code page 1200
// asks for UTF-16, and at most 511 characters fit.
std::wstring controlText(HWND control) {
    wchar_t buf[512] = {};
    GETTEXTEX gt = {sizeof buf, GT_DEFAULT, 1200, nullptr, nullptr};
    SendMessageW(control, EM_GETTEXTEX, WPARAM(&gt), LPARAM(buf));
    std::wstring s(buf);
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n')) s.pop_back();
    return s;
}

// Positions are character indexes. Equal values set a bare caret, 0 and -1 select everything, and
// -1 with -1 puts the caret behind the text, which typeAtEnd relies on.
void select(HWND control, LONG from, LONG to) {
    CHARRANGE r{from, to};
    SendMessageW(control, EM_EXSETSEL, 0, LPARAM(&r));
}

// In the answer dwMask names the attributes that are the same over the whole selection. For "Bold
// plain" with only the first word bold, CFM_BOLD is missing from the mask and the bold bit in
// dwEffects says nothing, so check the mask first where a selection may be mixed.
CHARFORMAT2W charFormat(HWND control) {
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof cf;
    SendMessageW(control, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    return cf;
}

// The size tells the control which version of the structure it has. The PARAFORMAT2 size is needed
// because the tests read wNumberingStart, which the shorter one lacks.
PARAFORMAT2 paraFormat(HWND control) {
    PARAFORMAT2 pf = {};
    pf.cbSize = sizeof pf;
    SendMessageW(control, EM_GETPARAFORMAT, 0, LPARAM(&pf));
    return pf;
}

// Closes every message box that opens while it lives, counting them.
class BoxCloser {
public:
    // A hook procedure gets no user pointer, so the static current_ leads it back to the object.
    // The destructor sets it to null instead of restoring an earlier one, so only one closer may
    // live at a time. Create it before the call that shows the box, since that call returns only
    // after the box has closed.
    BoxCloser() {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    }
    ~BoxCloser() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    // Goes up when a matching box is activated, before it closes. Tests compare exact values, so a
    // box too many fails them as well as a missing one.
    int count = 0;
    std::wstring lastText;
    // Windows the closer leaves alone (the find dialogs).
    std::vector<HWND> spare;

private:
    static LRESULT CALLBACK cbt(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE && current_) {
            HWND w = reinterpret_cast<HWND>(wp);
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            bool spare = false;
            for (HWND s : current_->spare) spare |= s == w;
            // A message box holds a static text 0xFFFF and no edit.
            if (std::wstring(cls) == L"#32770" && !spare && GetDlgItem(w, 0xFFFF) && !GetDlgItem(w, 1152)) {
                // The text must be read now, because the box is gone by the time the test looks at
                // lastText.
                wchar_t text[256] = {};
                GetDlgItemTextW(w, 0xFFFF, text, 256);
                current_->lastText = text;
                ++current_->count;
                // Posted, not sent: the hook runs inside the box's activation, and the box's own
                // loop should take the command once that has finished.
                PostMessageW(w, WM_COMMAND, IDOK, 0);
            }
        }
        // Activation must go ahead in every case, because a nonzero answer from the hook would
        // stop the window from becoming active.
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    HHOOK hook_ = nullptr;
    static BoxCloser* current_;
};
BoxCloser* BoxCloser::current_ = nullptr;

// Drives the next common dialog that opens: once it is active, a timer tick
// runs the step on it (which types a name and presses a button).
class DialogDriver {
public:
    // Must exist before the command that opens the dialog is sent, because a modal dialog holds
    // that call until it closes. As with BoxCloser, a single static pointer links the hook to the
    // object, so two drivers cannot overlap.
    explicit DialogDriver(std::function<void(HWND)> step) : step_(std::move(step)) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    }
    ~DialogDriver() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    // Set just before the step runs. Tests check it afterwards, since a dialog that never opened
    // would otherwise let the rest of the test pass for the wrong reason.
    bool ran = false;
    bool ownerDisabled = false;
    HWND watched = nullptr;  // a window whose state the step records

private:
    static LRESULT CALLBACK cbt(int code, WPARAM wp, LPARAM lp) {
        // Only the first dialog is taken. Once dialog_ is set, a second one, such as a question
        // whether to overwrite a file, gets no step, and activating the first again starts no new
        // timer.
        if (code == HCBT_ACTIVATE && current_ && !current_->dialog_) {
            HWND w = reinterpret_cast<HWND>(wp);
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (std::wstring(cls) == L"#32770") {
                current_->dialog_ = w;
                // The hook fires while the dialog is still becoming active. The 30 ms timer puts
                // the step off until the dialog's own message loop delivers the tick, when its
                // controls can be used.
                SetTimer(w, 7, 30, tick);
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static void CALLBACK tick(HWND w, UINT, UINT_PTR id, DWORD) {
        // Window timers repeat, so this one is stopped first. The step may pump messages itself,
        // and another tick would then arrive in the middle of it; setting ran before the call
        // guards against the same thing.
        KillTimer(w, id);
        DialogDriver* d = current_;
        if (!d || d->ran) return;
        d->ran = true;
        // Recorded while the dialog is up, the only time the state can be seen: by the time the
        // command returns to the test, the window has been enabled again.
        if (d->watched) d->ownerDisabled = !IsWindowEnabled(d->watched);
        d->step_(w);
    }
    std::function<void(HWND)> step_;
    HWND dialog_ = nullptr;
    HHOOK hook_ = nullptr;
    static DialogDriver* current_;
};
DialogDriver* DialogDriver::current_ = nullptr;

// Types the path into a file dialog's name box and presses its OK button.
void chooseFile(HWND dlg, const wchar_t* path) {
    HWND name = GetDlgItem(dlg, 1148);  // the name box of the explorer-style dialog
    // Where the dialog has no control 1148, the name goes into the edit box 1152 instead.
    if (!name) name = GetDlgItem(dlg, 1152);
    SetWindowTextW(name, path);
    // Carries the button's handle in lParam, as a real click does, and is sent, so the dialog has
    // dealt with the name when this returns.
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDOK)));
}

// Gives each test a shown host window, a second window to move the activation to, a container
// bound to the host, an automation working on that container, and one rich-text object reading
// "Hello". Tests open the editor with open(), act on its windows through command() and control(),
// and compare the control's text, the object's text and the notifications.
class RtfEditor : public ::testing::Test {
protected:
    void SetUp() override {
        registerEditorClasses();
        host_ = makeTopWindow(L"ZwRtfHost", 40, 200);
        other_ = makeTopWindow(L"ZwRtfOther", 600, 500);
        SetForegroundWindow(host_);
        SetActiveWindow(host_);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation_));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_CONTAINER, &root_));
        Z_AnnSetWnd(root_, host_);
        annLockObject(automation_, &a_);
        // Binds the page by setting the field directly. The re-entry test at the end goes through
        // Z_AnnSetAutoContainer instead, because unbinding is one of the actions it tries.
        a_->autoData->container = root_;
        rich_ = makeRich(L"{\\rtf1 Hello}", 20, 100);
        // Comes last, so notifications sent while the page was being built do not enter the
        // counts.
        g_notes.clear();
    }
    void TearDown() override {
        // A test that destroys the automation itself sets the member to null, so it is not
        // destroyed twice. The automation goes before the page and the windows because destroying
        // it closes an editor the test left open.
        if (automation_) Z_AnnDestroy(automation_, 0);
        if (root_) Z_AnnDestroy(root_, 0);
        DestroyWindow(other_);
        DestroyWindow(host_);
        pump(1);
        // The hidden control outlives a single editor. It is destroyed here and its stored handle
        // cleared, so the next test does not pick up a dead window.
        if (HWND wnd = annHiddenRichEditWindow()) Z_KrnDestroyWindow(wnd);
        annSetHiddenRichEditWindow(nullptr);
    }
    // Makes an object 200 by 80 at the given place. A null rtf leaves it without text, as the
    // printing tests want. The object goes into root_, so destroying the container in TearDown
    // covers it and callers need not free it.
    HANDLE makeRich(const wchar_t* rtf, double x, double y) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RTF, &h));
        AnnRectD r{x, y, x + 200, y + 80};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetRect(h, &r));
        if (rtf) {
            EXPECT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(h, 2, rtf, 0));
        }
        EXPECT_GT(Z_AnnInsert(root_, h, 0), 0);
        return h;
    }
    // The record is valid only while its object lives. Tests that destroy an object therefore copy
    // window handles out of the record beforehand and do not call this again for that object.
    AnnObject* rec(HANDLE h) {
        AnnObject* o = nullptr;
        annLockObject(h, &o);
        return o;
    }
    // The editor's state is part of the automation's data, so this and the helpers built on it,
    // control(), frame() and command(), must not be used once the automation has been destroyed.
    // Tests that do so keep the frame's handle in a local first.
    AnnRtfEditorState& state() { return a_->autoData->rtfEditor; }
    HWND control() { return annRtfEditControl(a_); }
    HWND frame() { return state().frame; }
    // Gives 1 when the editor opened and an error code otherwise, which is why callers compare
    // with 1 and do not test for nonzero.
    int open(HANDLE h) { return annRtfEditOpen(a_, rec(h)); }
    // Sent, so it returns only when the frame has finished with the command. For a command with a
    // modal dialog that means after the dialog has closed, so the driver must already be in place.
    void command(UINT id, UINT code = 0) { SendMessageW(frame(), WM_COMMAND, MAKEWPARAM(id, code), 0); }
    // Replaces an empty selection at the end through the real control, so the content counts as
    // changed and closing the editor has something to write back.
    void typeAtEnd(const wchar_t* text) {
        select(control(), -1, -1);
        SendMessageW(control(), EM_REPLACESEL, TRUE, LPARAM(text));
    }
    // Checked means that the whole selection has the format; buttonMarked below reports the
    // highlight used when only part of it has. The two exclude each other for bold in the tests.
    bool buttonChecked(UINT id) { return SendMessageW(state().toolBar, TB_ISBUTTONCHECKED, id, 0) != 0; }
    bool buttonMarked(UINT id) { return SendMessageW(state().toolBar, TB_ISBUTTONHIGHLIGHTED, id, 0) != 0; }
    size_t notes(uint32_t code) {
        size_t n = 0;
        for (uint32_t c : g_notes) n += c == code;
        return n;
    }

    HWND host_ = nullptr, other_ = nullptr;
    HANDLE automation_ = nullptr, root_ = nullptr, rich_ = nullptr;
    AnnObject* a_ = nullptr;
};

TEST_F(RtfEditor, OpensOverTheObjectAndWritesBackWhenLeft) {
    ASSERT_EQ(1, open(rich_));
    HWND edit = FindWindowW(L"ZWANN14RICHPARENT", nullptr);
    HWND menu = FindWindowW(L"ZWANN14RICHMENU", nullptr);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu, frame());
    EXPECT_EQ(edit, rec(rich_)->editorParent);
    // The edit window lies exactly over the object; the frame floats above it.
    const RECT& b = rec(rich_)->clientBounds;
    // The object's bounds are in the host's client coordinates, while GetWindowRect answers in
    // screen coordinates, so the corner is converted before comparing.
    POINT at{b.left, b.top};
    ClientToScreen(host_, &at);
    RECT er = {}, fr = {};
    GetWindowRect(edit, &er);
    GetWindowRect(menu, &fr);
    EXPECT_EQ(at.x, er.left);
    EXPECT_EQ(at.y, er.top);
    EXPECT_EQ(b.right - b.left, er.right - er.left);
    // The frame is 560 by 85 and its lower edge meets the object's upper edge: with the object's
    // top at screen y 340, for example, the frame starts at 255.
    EXPECT_EQ(560, fr.right - fr.left);
    EXPECT_EQ(85, fr.bottom - fr.top);
    EXPECT_EQ(at.y - 85, fr.top);
    EXPECT_TRUE(GetWindowLongW(menu, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(L"Hello", controlText(control()));
    // Opening again while open changes nothing.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, open(rich_));

    typeAtEnd(L" world");
    // Activating another window is what closes the editor here; no close message is sent. The pump
    // lets the editor notice the change, and exactly one notification of each kind must follow.
    SetForegroundWindow(other_);
    SetActiveWindow(other_);
    pump();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_EQ(nullptr, frame());
    EXPECT_EQ(L"Hello world", plainOf(rich_));
    EXPECT_EQ(1u, notes(ANN_NOTIFY_OBJECT_CHANGED));
    EXPECT_EQ(1u, notes(ANN_NOTIFY_CHANGES_DONE));
}

TEST_F(RtfEditor, ClosingWithoutAChangeSendsNothing) {
    ASSERT_EQ(1, open(rich_));
    // The text was not touched, so the close goes through without a write-back and the host hears
    // nothing.
    SendMessageW(rec(rich_)->editorParent, WM_CLOSE, 0, 0);
    pump(2);
    EXPECT_EQ(nullptr, frame());
    EXPECT_EQ(L"Hello", plainOf(rich_));
    EXPECT_EQ(0u, notes(ANN_NOTIFY_OBJECT_CHANGED));
    EXPECT_EQ(0u, notes(ANN_NOTIFY_CHANGES_DONE));
}

TEST_F(RtfEditor, OpeningForAnotherObjectWritesTheFirstBack) {
    HANDLE second = makeRich(L"{\\rtf1 Second}", 20, 250);
    ASSERT_EQ(1, open(rich_));
    HWND firstEdit = rec(rich_)->editorParent;
    typeAtEnd(L" there");
    // Opening for a different object first closes the running editor and stores its text. Only
    // opening for the same object again is refused.
    ASSERT_EQ(1, open(second));
    EXPECT_FALSE(IsWindow(firstEdit));
    EXPECT_EQ(L"Hello there", plainOf(rich_));
    EXPECT_EQ(L"Second", controlText(control()));
    typeAtEnd(L"!");
    // This close goes to the frame, where the test above closed the edit window; either one ends
    // the whole editor.
    PostMessageW(frame(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(L"Second!", plainOf(second));
    EXPECT_EQ(L"Hello there", plainOf(rich_));
}

TEST_F(RtfEditor, FailedWriteBackKeepsTheEditorOpenWithTheText) {
    HANDLE second = makeRich(L"{\\rtf1 Second}", 20, 250);
    ASSERT_EQ(1, open(rich_));
    HWND edit = rec(rich_)->editorParent;
    typeAtEnd(L" kept");
    {
        // Needed even for the direct call: annRtfEditClose shows a message box on failure and
        // would wait in it for good if nothing pressed OK.
        BoxCloser boxes;
        Z_KrnDebugFailAt(1);  // the block the content streams into
        // A false answer means the editor is still open. The failure is armed for one allocation
        // and switched off with 0 afterwards, so it is set again before each further attempt.
        EXPECT_FALSE(annRtfEditClose(a_, true));
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(1, boxes.count);
        EXPECT_NE(std::wstring::npos, boxes.lastText.find(L"stays open"));
        // The user's close, and opening another object, fail the same way.
        Z_KrnDebugFailAt(1);
        SendMessageW(frame(), WM_CLOSE, 0, 0);
        Z_KrnDebugFailAt(1);
        // The failed write-back also stops the second object from being opened, and the caller
        // gets the cause. This is the third box, after the direct call and the frame's close.
        EXPECT_EQ(ANN_ERR_NO_MEMORY, open(second));
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(3, boxes.count);
    }
    EXPECT_TRUE(IsWindow(edit));
    // The object, the windows and the typed text must all still belong together, since the close
    // that follows works on the same editor and has to find " kept" in it.
    EXPECT_EQ(edit, rec(rich_)->editorParent);
    EXPECT_NE(nullptr, frame());
    EXPECT_EQ(L"Hello kept", controlText(control()));
    EXPECT_EQ(L"Hello", plainOf(rich_));
    EXPECT_EQ(0u, notes(ANN_NOTIFY_OBJECT_CHANGED));
    // The next close writes the text back.
    EXPECT_TRUE(annRtfEditClose(a_, true));
    EXPECT_EQ(nullptr, frame());
    EXPECT_EQ(L"Hello kept", plainOf(rich_));
    EXPECT_EQ(1u, notes(ANN_NOTIFY_OBJECT_CHANGED));
}

// While the box that reports a failed write-back is up, the host releases the
// object, then (another time) the automation: the editor closes with it, and
// nothing touches the freed records.
TEST_F(RtfEditor, ReleasingWhileAFailedWriteBackIsReported) {
    ASSERT_EQ(1, open(rich_));
    HWND edit = rec(rich_)->editorParent, menu = frame();
    typeAtEnd(L" doomed");
    // The handle moves to a local because the step destroys the object while the box is up. The
    // member is cleared so that no later line uses the dead handle by mistake.
    HANDLE doomed = rich_;
    rich_ = nullptr;
    bool ran = false;
    {
        DialogScript script({[&](HWND box) {
            ran = true;
            Z_AnnDestroy(doomed, 0);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }});
        Z_KrnDebugFailAt(1);
        // The object dies inside this call. It must still return false and leave no reference
        // behind, which the checks on editedObject and keepOpen confirm before the editor is
        // opened again.
        EXPECT_FALSE(annRtfEditClose(a_, true));
        Z_KrnDebugFailAt(0);
    }
    EXPECT_TRUE(ran);
    pump();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_EQ(nullptr, state().editedObject);
    EXPECT_EQ(0u, state().keepOpen);
    // The editor works again for another object.
    HANDLE fresh = makeRich(L"{\\rtf1 Fresh}", 20, 250);
    ASSERT_EQ(1, open(fresh));
    typeAtEnd(L"!");
    EXPECT_TRUE(annRtfEditClose(a_, true));
    EXPECT_EQ(L"Fresh!", plainOf(fresh));

    // The same with the automation released while the box is up.
    ASSERT_EQ(1, open(fresh));
    edit = rec(fresh)->editorParent;
    menu = frame();
    typeAtEnd(L"?");
    // Moved to a local and the member cleared before the step runs, so TearDown does not destroy
    // the automation a second time.
    HANDLE automation = automation_;
    automation_ = nullptr;
    {
        DialogScript script({[&](HWND box) {
            Z_AnnDestroy(automation, 0);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }});
        Z_KrnDebugFailAt(1);
        // Goes to the saved frame handle. From the moment the step has run, state() would read
        // freed data, so everything below looks only at window handles and at the object, which
        // survives.
        SendMessageW(menu, WM_CLOSE, 0, 0);
        Z_KrnDebugFailAt(0);
        EXPECT_TRUE(script.finished());
    }
    pump();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(menu));
    // The "!" was stored by the earlier close, while the "?" typed before the failed write is lost
    // with the automation.
    EXPECT_EQ(L"Fresh!", plainOf(fresh));
}

TEST_F(RtfEditor, FreeingTheObjectOrTheAutomationClosesAtOnce) {
    // The boxes' font stays with the automation once made.
    ASSERT_EQ(1, open(rich_));
    // One full round outside the guarded block, so that what the automation keeps after its first
    // editor is not counted against the block below.
    annRtfEditClose(a_, true);
    {
        KrnGuard guard;
        HANDLE doomed = makeRich(L"{\\rtf1 Doomed}", 20, 250);
        ASSERT_EQ(1, open(doomed));
        HWND edit = rec(doomed)->editorParent;
        HWND menu = frame();
        typeAtEnd(L" typed");
        // A close already on its way must not reach the freed object either.
        PostMessageW(edit, WM_CLOSE, 0, 0);
        // The WM_CLOSE posted above is still in the queue here. Destroying the object has to take
        // both windows down at once, without waiting for a message, and the pump further down then
        // proves that the stale close harms nothing.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(doomed, 0));
        EXPECT_FALSE(IsWindow(edit));
        EXPECT_FALSE(IsWindow(menu));
        EXPECT_EQ(nullptr, state().editedObject);
        // A new object may take the freed block.
        HANDLE fresh = makeRich(L"{\\rtf1 Fresh}", 20, 250);
        pump();
        EXPECT_EQ(L"Fresh", plainOf(fresh));
        Z_AnnDestroy(fresh, 0);
    }
    ASSERT_EQ(1, open(rich_));
    HWND edit = rec(rich_)->editorParent, menu = frame();
    typeAtEnd(L" unsaved");
    // Unlike an ordinary close, releasing the automation drops the typed text: " unsaved" does not
    // reach the object, which lives on with its editorParent cleared.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(automation_, 0));
    automation_ = nullptr;
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(menu));
    pump();
    EXPECT_EQ(L"Hello", plainOf(rich_));
    EXPECT_EQ(nullptr, rec(rich_)->editorParent);
}

TEST_F(RtfEditor, AFrameLeftAloneClosesWithItsAutomation) {
    ASSERT_EQ(1, open(rich_));
    HWND menu = frame();
    // Destroying only the edit window leaves the frame standing, a state the normal close does not
    // produce. The automation must still find the frame and take it down.
    DestroyWindow(rec(rich_)->editorParent);
    ASSERT_TRUE(IsWindow(menu));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(automation_, 0));
    automation_ = nullptr;
    EXPECT_FALSE(IsWindow(menu));
    pump();
    EXPECT_EQ(L"Hello", plainOf(rich_));
}

// The zoom is a fraction for the control. Whole scales use denominator 1. Others set the larger
// part to 32767 and cut the smaller: 0.5 gives 16383 (from 16383.5) and 2.5 gives 13106 (from
// 13106.8). The sign is dropped, and the result is held between 1/64 and 64/1, so 100 becomes 64/1
// and 0 becomes 1/64.
TEST_F(RtfEditor, ZoomFollowsTheViewScale) {
    const struct {
        double scale;
        int n, d;
    } cases[] = {{1.0, 1, 1},        {2.0, 2, 1},     {0.5, 16383, 32767}, {2.5, 32767, 13106},
                 {100.0, 64, 1},     {-2.0, 2, 1},    {0.001, 1, 64},      {0.0, 1, 64}};
    for (const auto& c : cases) {
        int n = 0, d = 0;
        annRtfEditZoomFor(c.scale, &n, &d);
        EXPECT_EQ(c.n, n) << c.scale;
        EXPECT_EQ(c.d, d) << c.scale;
    }
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetScalarX(root_, 2.0, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetScalarY(root_, 2.0, 0));
    ASSERT_EQ(1, open(rich_));
    int n = 0, d = 0;
    // Asks the real control, to show that the computed fraction is also applied when the editor
    // opens on a page scaled by 2.
    SendMessageW(control(), EM_GETZOOM, WPARAM(&n), LPARAM(&d));
    EXPECT_EQ(2, n);
    EXPECT_EQ(1, d);
}

TEST_F(RtfEditor, FrameFollowsTheSelection) {
    HANDLE mixed = makeRich(L"{\\rtf1 {\\b Bold} plain}", 20, 250);
    ASSERT_EQ(1, open(mixed));
    HWND c = control();
    // The selection covers both the bold and the plain word, so the button is highlighted and not
    // checked. Characters 0 to 2 below lie inside "Bold", so there it is the other way round.
    select(c, 0, -1);
    annRtfEditSyncToolbar(c, &state());
    EXPECT_TRUE(buttonMarked(ANN_RTF_BOLD));
    EXPECT_FALSE(buttonChecked(ANN_RTF_BOLD));
    select(c, 0, 2);
    annRtfEditSyncToolbar(c, &state());
    EXPECT_FALSE(buttonMarked(ANN_RTF_BOLD));
    EXPECT_TRUE(buttonChecked(ANN_RTF_BOLD));

    // Heights are in twentieths of a point, so 12 points are 240. The box lists only some sizes: 8
    // is its first entry and 72 its sixteenth, while 13 and 100 are not in it and must clear the
    // choice instead of showing a near one.
    const struct {
        int points;
        int item;  // -1: the size box is left empty
    } sizes[] = {{12, 4}, {8, 0}, {72, 15}, {13, -1}, {100, -1}};
    for (const auto& s : sizes) {
        select(c, 0, -1);
        CHARFORMAT2W cf = {};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_SIZE;
        cf.yHeight = s.points * 20;
        SendMessageW(c, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        annRtfEditSyncToolbar(c, &state());
        EXPECT_EQ(s.item, int(SendMessageW(state().sizeCombo, CB_GETCURSEL, 0, 0))) << s.points;
    }
    PARAFORMAT2 pf = {};
    pf.cbSize = sizeof pf;
    // Only the attributes named in the mask are set. Both go in one message, so one sync has to
    // bring the tool bar and the menu into line for the list and for the alignment.
    pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
    pf.wNumbering = PFN_BULLET;
    pf.wAlignment = PFA_CENTER;
    SendMessageW(c, EM_SETPARAFORMAT, 0, LPARAM(&pf));
    annRtfEditSyncToolbar(c, &state());
    EXPECT_TRUE(buttonChecked(ANN_RTF_BULLETS));
    EXPECT_FALSE(buttonChecked(ANN_RTF_NUMBERING));
    EXPECT_TRUE(GetMenuState(state().frameMenu, ANN_RTF_MENU_BULLETS, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(buttonChecked(ANN_RTF_CENTER));
    EXPECT_TRUE(GetMenuState(state().frameMenu, ANN_RTF_MENU_CENTER, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(state().frameMenu, ANN_RTF_MENU_LEFT, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(RtfEditor, FrameCommandsFormatTheSelectionAndReachTheObject) {
    HANDLE mixed = makeRich(L"{\\rtf1 {\\b Bold} plain}", 20, 250);
    ASSERT_EQ(1, open(mixed));
    HWND c = control();
    select(c, 0, -1);
    annRtfEditSyncToolbar(c, &state());
    // The tool bar toggles its check button before it sends the command.
    SendMessageW(state().toolBar, TB_CHECKBUTTON, ANN_RTF_BOLD, MAKELPARAM(TRUE, 0));
    // On a mixed selection the command makes all of it bold instead of flipping each part, so
    // afterwards the button is checked and no longer highlighted.
    command(ANN_RTF_BOLD);
    select(c, 0, -1);
    CHARFORMAT2W cf = charFormat(c);
    EXPECT_TRUE(cf.dwMask & CFM_BOLD);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_TRUE(buttonChecked(ANN_RTF_BOLD));
    EXPECT_FALSE(buttonMarked(ANN_RTF_BOLD));

    command(ANN_RTF_BULLETS);
    EXPECT_EQ(PFN_BULLET, paraFormat(c).wNumbering);
    command(ANN_RTF_BULLETS);
    EXPECT_EQ(0, paraFormat(c).wNumbering);
    command(ANN_RTF_NUMBERING);
    // wNumbering 2 stands for arabic numerals, counted from 1. The tool bar's command switches the
    // list on and the menu's command switches it off again, so both act on the same state.
    EXPECT_EQ(2, paraFormat(c).wNumbering);
    EXPECT_EQ(1, paraFormat(c).wNumberingStart);
    command(ANN_RTF_MENU_NUMBERING);
    EXPECT_EQ(0, paraFormat(c).wNumbering);
    // The starting indent is read and not assumed to be zero. Each step is 300 twips: two steps
    // give 600 more, and one step back leaves 300.
    const LONG indent = paraFormat(c).dxStartIndent;
    command(ANN_RTF_INDENT_MORE);
    command(ANN_RTF_MENU_INDENT_MORE);
    EXPECT_EQ(indent + 600, paraFormat(c).dxStartIndent);
    command(ANN_RTF_INDENT_LESS);
    EXPECT_EQ(indent + 300, paraFormat(c).dxStartIndent);
    const struct {
        UINT id;
        WORD alignment;
    } aligns[] = {{ANN_RTF_CENTER, PFA_CENTER}, {ANN_RTF_MENU_RIGHT, PFA_RIGHT}, {ANN_RTF_LEFT, PFA_LEFT}};
    for (const auto& al : aligns) {
        command(al.id);
        EXPECT_EQ(al.alignment, paraFormat(c).wAlignment) << al.id;
    }

    // A colour item with the text colour as target.
    command(ANN_RTF_TARGET_TEXT);
    command(ANN_RTF_COLOR_FIRST + 9);
    cf = charFormat(c);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red, not blue.
    EXPECT_EQ(COLORREF(0x0000FF), cf.crTextColor);
    annRtfEditSyncToolbar(c, &state());
    // The colour menu's check mark is set when the menu is about to open, so the test runs that
    // step by hand before reading the items.
    annRtfEditInitMenuPopup(frame(), state().colorMenu, 2);
    EXPECT_TRUE(GetMenuState(state().colorMenu, 9, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(state().colorMenu, 0, MF_BYPOSITION) & MF_CHECKED);

    // Menu 121 hides and shows the bold button.
    command(ANN_RTF_BOLD + 13);
    EXPECT_TRUE(SendMessageW(state().toolBar, TB_ISBUTTONHIDDEN, ANN_RTF_BOLD, 0));
    command(ANN_RTF_BOLD + 13);
    EXPECT_FALSE(SendMessageW(state().toolBar, TB_ISBUTTONHIDDEN, ANN_RTF_BOLD, 0));

    // The size box sets the size of the selection.
    select(c, 0, -1);
    // Choosing an entry by message sends the frame no notification, so the command that a user's
    // choice would cause follows separately.
    SendMessageW(state().sizeCombo, CB_SETCURSEL, 7, 0);  // "18"
    command(ANN_RTF_SIZE_COMBO, CBN_SELENDOK);
    EXPECT_EQ(18 * 20, charFormat(c).yHeight);

    // The Edit pop-up: nothing selected greys Cut, Copy and Delete.
    select(c, 0, 0);
    HMENU editMenu = GetSubMenu(state().frameMenu, 1);
    annRtfEditInitMenuPopup(frame(), editMenu, 1);
    EXPECT_TRUE(GetMenuState(editMenu, ANN_RTF_COPY, MF_BYCOMMAND) & MF_GRAYED);
    select(c, 0, 3);
    annRtfEditInitMenuPopup(frame(), editMenu, 1);
    EXPECT_FALSE(GetMenuState(editMenu, ANN_RTF_COPY, MF_BYCOMMAND) & MF_GRAYED);

    // Closing stores the content, and opening the object again reads it back. Bold and the colour
    // can then only have come from the object's own RTF.
    command(ANN_RTF_EXIT);
    pump();
    EXPECT_EQ(nullptr, frame());
    EXPECT_EQ(L"Bold plain", plainOf(mixed));
    // The formats went into the object's RTF.
    ASSERT_EQ(1, open(mixed));
    // The control is fetched anew: c belonged to the editor that has just closed.
    select(control(), 0, -1);
    cf = charFormat(control());
    EXPECT_TRUE((cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD));
    EXPECT_EQ(COLORREF(0x0000FF), cf.crTextColor);
}

TEST_F(RtfEditor, SearchRoundWrapsOnce) {
    HANDLE h = makeRich(L"{\\rtf1 abcabc}", 20, 250);
    ASSERT_EQ(1, open(h));
    HWND c = control();
    AnnRtfEditorState& e = state();
    // From the caret at 4 only "bc" is left, so the search wraps and finds 0 to 3. Going on from
    // 3, the next match would run from 3 to 6, across the starting point 4, so the round is over
    // and the second call gives 0.
    select(c, 4, 4);
    ASSERT_EQ(1, annRtfEditFindNext(c, &e, L"abc", 0, 0));
    CHARRANGE sel = {};
    SendMessageW(c, EM_EXGETSEL, 0, LPARAM(&sel));
    EXPECT_EQ(0, sel.cpMin);
    EXPECT_EQ(3, sel.cpMax);
    EXPECT_EQ(-2, e.searchWrap);
    EXPECT_EQ(0, annRtfEditFindNext(c, &e, L"abc", 0, 0));
    // A selection that differs in case is replaced only without match case.
    select(c, 0, 3);
    EXPECT_EQ(1, annRtfEditReplaceCurrent(c, L"ABC", 0));
    EXPECT_EQ(0, annRtfEditReplaceCurrent(c, L"ABC", 1));
}

// Finds the find or replace dialog the frame owns.
HWND findDialogOf(HWND frame) {
    // Walks the top-level dialogs. The owner test leaves out dialogs of other windows, and the
    // find-text box 1152 leaves out message boxes the frame may own.
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32770", nullptr))
        if (GetWindow(w, GW_OWNER) == frame && GetDlgItem(w, 1152)) found = w;
    return found;
}

TEST_F(RtfEditor, ReplaceAllThroughTheRealDialog) {
    HANDLE h = makeRich(L"{\\rtf1 abc Abc xabc}", 20, 250);
    ASSERT_EQ(1, open(h));
    HWND edit = rec(h)->editorParent;
    select(control(), 0, 3);
    command(ANN_RTF_REPLACE);
    HWND dlg = state().replaceDialog;
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_EQ(dlg, findDialogOf(frame()));
    // The selection became the find text.
    wchar_t text[64] = {};
    GetDlgItemTextW(dlg, 1152, text, 64);
    EXPECT_STREQ(L"abc", text);
    {
        BoxCloser closer;
        // Without this the closer might take a dialog under test for a message box; it is told the
        // handle as soon as the dialog exists.
        closer.spare.push_back(dlg);
        SetDlgItemTextW(dlg, 1153, L"Z");
        // Neither case nor whole words are asked for, so all three matches change, including "Abc"
        // and the one inside "xabc". One closing message follows for the whole run, not one for
        // each match.
        SendMessageW(GetDlgItem(dlg, 1025), BM_CLICK, 0, 0);  // Replace All
        pump();
        EXPECT_EQ(1, closer.count);
        EXPECT_EQ(L"Finished Searching For Text", closer.lastText);
    }
    EXPECT_EQ(L"Z Z xZ", controlText(control()));
    // The dialog kept the editor open; only the direction, case and word
    // choices are kept for the next dialog.
    EXPECT_TRUE(IsWindow(edit));
    // The bit that asked for Replace All must not stay behind, or the next dialog would start with
    // a request nobody made.
    EXPECT_EQ(0u, state().searchFlags & ~DWORD(FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD));
    // Find replaces Replace.
    command(ANN_RTF_FIND);
    pump();
    EXPECT_FALSE(IsWindow(dlg));
    ASSERT_TRUE(IsWindow(state().findDialog));
    HWND find = state().findDialog;
    // The find dialog belongs to the editor, so closing the frame takes it along and still writes
    // the replaced text back.
    PostMessageW(frame(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(find));
    EXPECT_EQ(L"Z Z xZ", plainOf(h));
}

TEST_F(RtfEditor, FindNextThroughTheRealDialog) {
    HANDLE h = makeRich(L"{\\rtf1 abcabc}", 20, 250);
    ASSERT_EQ(1, open(h));
    select(control(), 4, 4);
    command(ANN_RTF_FIND);
    HWND dlg = state().findDialog;
    ASSERT_TRUE(IsWindow(dlg));
    BoxCloser closer;
    closer.spare.push_back(dlg);
    SetDlgItemTextW(dlg, 1152, L"abc");
    // The first click starts at 4, finds nothing up to the end, wraps, and selects 0 to 3 without
    // a message.
    SendMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    pump(2);
    CHARRANGE sel = {};
    SendMessageW(control(), EM_EXGETSEL, 0, LPARAM(&sel));
    EXPECT_EQ(0, sel.cpMin);
    EXPECT_EQ(3, sel.cpMax);
    EXPECT_EQ(0, closer.count);
    // The match at 3 straddles the round's start: the round ends.
    SendMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    pump(2);
    EXPECT_EQ(1, closer.count);
    EXPECT_EQ(1u, state().searchRestart);
    // The editor stayed open through the dialog and its message.
    EXPECT_TRUE(IsWindow(frame()));
}

// The find dialog is modeless: its keys reach it through the editor's
// message hook, in whatever loop pumps the thread's messages.
TEST_F(RtfEditor, FindDialogTakesItsKeysInAnyMessageLoop) {
    HANDLE h = makeRich(L"{\\rtf1 abcabc}", 20, 250);
    ASSERT_EQ(1, open(h));
    select(control(), 4, 4);
    command(ANN_RTF_FIND);
    HWND dlg = state().findDialog;
    ASSERT_TRUE(IsWindow(dlg));
    BoxCloser closer;
    closer.spare.push_back(dlg);
    HWND what = GetDlgItem(dlg, 1152);
    SetDlgItemTextW(dlg, 1152, L"abc");
    // The key message below is addressed to the text box, which has to hold the focus for the
    // dialog to treat Enter as its default button.
    SetFocus(what);
    // Enter in the text box presses the default button, Find Next.
    PostMessageW(what, WM_KEYDOWN, VK_RETURN, 1);
    // This loop does not call IsDialogMessage, so the match can only appear if the hook picked the
    // key up. The key is posted for the same reason: a sent message would bypass the queue the
    // hook watches.
    pump(2);
    CHARRANGE sel = {};
    SendMessageW(control(), EM_EXGETSEL, 0, LPARAM(&sel));
    EXPECT_EQ(0, sel.cpMin);
    EXPECT_EQ(3, sel.cpMax);
    PostMessageW(dlg, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(RtfEditor, FontDialogAndTooltips) {
    HANDLE h = makeRich(L"{\\rtf1 {\\b Heavy}}", 20, 250);
    ASSERT_EQ(1, open(h));
    select(control(), 0, -1);
    annRichEditSetSize(control(), 12);
    // A face the system has, so that the dialog can show it.
    annRichEditSetFace(control(), L"Liberation Sans");
    // The face box lists each face once.
    const LRESULT first = SendMessageW(state().fontCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"Liberation Sans"));
    ASSERT_NE(CB_ERR, first);
    // Searching on from the first hit wraps round the list, so it comes back to the same index
    // only if no second entry has that name.
    EXPECT_EQ(first, SendMessageW(state().fontCombo, CB_FINDSTRINGEXACT, WPARAM(first), LPARAM(L"Liberation Sans")));
    HWND edit = rec(h)->editorParent;
    {
        // Presses OK without changing anything, so the dialog must hand back the bold, the face
        // and the 12 points it was started with. A value not passed in would show as a change
        // below.
        DialogDriver font([](HWND dlg) {
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDOK)));
        });
        font.watched = edit;
        command(ANN_RTF_FONT_DIALOG);
        EXPECT_TRUE(font.ran);
        EXPECT_TRUE(font.ownerDisabled);
    }
    EXPECT_TRUE(IsWindowEnabled(edit));
    select(control(), 0, -1);
    CHARFORMAT2W cf = charFormat(control());
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(12 * 20, cf.yHeight);
    EXPECT_TRUE(buttonChecked(ANN_RTF_BOLD));
    EXPECT_EQ(4, int(SendMessageW(state().sizeCombo, CB_GETCURSEL, 0, 0)));
    EXPECT_EQ(first, SendMessageW(state().fontCombo, CB_GETCURSEL, 0, 0));

    // Plays the request a tool bar sends when it needs a tip. idFrom holds the command, and the
    // answer is the button's text with its "&" still in it.
    NMTTDISPINFOW tip = {};
    tip.hdr.hwndFrom = state().toolBar;
    tip.hdr.idFrom = ANN_RTF_RIGHT;
    tip.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(frame(), WM_NOTIFY, 0, LPARAM(&tip));
    ASSERT_TRUE(tip.lpszText);
    EXPECT_STREQ(L"&Right", tip.lpszText);
}

TEST_F(RtfEditor, FilesRoundTrip) {
    HANDLE h = makeRich(L"{\\rtf1 {\\b Strong} words}", 20, 250);
    ASSERT_EQ(1, open(h));
    wchar_t dir[MAX_PATH], rtfPath[MAX_PATH], txtPath[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process number in the name keeps test programs that run at the same time from using each
    // other's files.
    wsprintfW(rtfPath, L"%szw_rtf_%u.rtf", dir, GetCurrentProcessId());
    wsprintfW(txtPath, L"%szw_rtf_%u.txt", dir, GetCurrentProcessId());
    ASSERT_TRUE(annRtfEditWriteFile(control(), rtfPath));
    // Emptied first, so that what the control shows afterwards can only come from the file.
    SetWindowTextW(control(), L"");
    EXPECT_GT(annRichEditStreamInFile(control(), rtfPath, SF_RTF), 0);
    EXPECT_EQ(L"Strong words", controlText(control()));
    // In "Strong words" positions 0 to 6 cover the bold word and 7 to 12 the plain one, so both
    // the presence and the end of the format are checked.
    select(control(), 0, 6);
    EXPECT_TRUE(charFormat(control()).dwEffects & CFE_BOLD);
    select(control(), 7, 12);
    EXPECT_FALSE(charFormat(control()).dwEffects & CFE_BOLD);
    // A text file is no RTF: it is read as plain text.
    FILE* f = _wfopen(txtPath, L"wb");
    ASSERT_TRUE(f);
    fputs("plain {text}", f);
    fclose(f);
    // Reading as RTF reports 0 for a file that is not RTF, and the caller can then read it again
    // as plain text, as the next line does. A file that cannot be opened gives 0 too.
    EXPECT_EQ(0, annRichEditStreamInFile(control(), txtPath, SF_RTF));
    EXPECT_GT(annRichEditStreamInFile(control(), txtPath, SF_TEXT), 0);
    EXPECT_EQ(L"plain {text}", controlText(control()));
    EXPECT_EQ(0, annRichEditStreamInFile(control(), L"Z:\\no\\such\\file.rtf", SF_RTF));
    EXPECT_FALSE(annRtfEditWriteFile(control(), L"Z:\\no\\such\\dir\\file.rtf"));
    DeleteFileW(rtfPath);
    DeleteFileW(txtPath);
}

namespace {
// A disk that fills up: the first write puts half its bytes down and fails.
int ZWKRN_API halfThenFull(int fd, const void* bytes, int count) {
    // Half of the bytes really reach the file, so a save that wrote straight into the target would
    // leave it visibly damaged.
    Z_KrnFdWrite(fd, bytes, count / 2);
    return -1;
}

// Opens in binary mode so that line ends are compared as stored. A file that cannot be opened
// gives an empty string, which differs from the old content and so fails the comparison.
std::string fileBytes(const wchar_t* path) {
    std::string out;
    if (FILE* f = _wfopen(path, L"rb")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        fclose(f);
    }
    return out;
}

int filesIn(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    // Directories are left out, which also drops the "." and ".." entries.
    do n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}
}  // namespace

// A save writes a new file beside the old one and puts it in the old one's
// place only once whole: a write that fails half-way keeps the old file as it
// was and leaves nothing else behind.
TEST_F(RtfEditor, ASaveThatFailsHalfWayKeepsTheOldFile) {
    HANDLE h = makeRich(L"{\\rtf1 New words}", 20, 250);
    ASSERT_EQ(1, open(h));
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // A directory of its own makes the file count meaningful: one file before, and still one after
    // the failed save and after the good one, so no temporary file may remain.
    const std::wstring dir = std::wstring(tmp) + L"zw save dir";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring path = dir + L"\\letter.rtf";
    const std::string old = "{\\rtf1 The old letter, which must survive}";
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(old.data(), 1, old.size(), f);
    fclose(f);

    annRtfEditSetFileWriter(halfThenFull);
    EXPECT_FALSE(annRtfEditWriteFile(control(), path.c_str()));
    // Null puts the normal writer back. Without it the later save, and those of the tests that
    // follow, would fail too.
    annRtfEditSetFileWriter(nullptr);
    EXPECT_EQ(old, fileBytes(path.c_str()));
    EXPECT_EQ(1, filesIn(dir));

    // A whole write replaces it.
    ASSERT_TRUE(annRtfEditWriteFile(control(), path.c_str()));
    const std::string now = fileBytes(path.c_str());
    EXPECT_EQ(0u, now.find("{\\rtf"));
    EXPECT_NE(std::string::npos, now.find("New words"));
    EXPECT_EQ(1, filesIn(dir));
    DeleteFileW(path.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST_F(RtfEditor, SaveAsAndOpenThroughTheFileDialogs) {
    HANDLE h = makeRich(L"{\\rtf1 {\\b Strong} words}", 20, 250);
    ASSERT_EQ(1, open(h));
    wchar_t dir[MAX_PATH], rtfPath[MAX_PATH], txtPath[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wsprintfW(rtfPath, L"%szw_dlg_%u.rtf", dir, GetCurrentProcessId());
    wsprintfW(txtPath, L"%szw_dlg_%u.txt", dir, GetCurrentProcessId());
    // A file left from an earlier run could make the dialog ask about overwriting, and the driver
    // does not answer a second dialog.
    DeleteFileW(rtfPath);
    HWND edit = rec(h)->editorParent;
    {
        DialogDriver save([&](HWND dlg) { chooseFile(dlg, rtfPath); });
        save.watched = edit;
        command(ANN_RTF_SAVE_AS);
        EXPECT_TRUE(save.ran);
        // The editor's windows were disabled while the dialog ran, and are back.
        EXPECT_TRUE(save.ownerDisabled);
    }
    pump();
    ASSERT_TRUE(IsWindow(edit));
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(rtfPath));
    SetWindowTextW(control(), L"");
    {
        DialogDriver load([&](HWND dlg) { chooseFile(dlg, rtfPath); });
        command(ANN_RTF_OPEN);
        EXPECT_TRUE(load.ran);
    }
    EXPECT_EQ(L"Strong words", controlText(control()));
    select(control(), 0, 6);
    EXPECT_TRUE(charFormat(control()).dwEffects & CFE_BOLD);
    select(control(), 7, 12);
    EXPECT_FALSE(charFormat(control()).dwEffects & CFE_BOLD);

    FILE* f = _wfopen(txtPath, L"wb");
    ASSERT_TRUE(f);
    fputs("just text", f);
    fclose(f);
    {
        DialogDriver load([&](HWND dlg) { chooseFile(dlg, txtPath); });
        // The same command takes a file that is not RTF and shows it as plain text.
        command(ANN_RTF_OPEN);
        EXPECT_TRUE(load.ran);
    }
    EXPECT_EQ(L"just text", controlText(control()));
    DeleteFileW(rtfPath);
    DeleteFileW(txtPath);
}

TEST_F(RtfEditor, FilterOverridesAreConverted) {
    wchar_t buf[64];
    annRtfEditFilter(a_, buf, 64);
    EXPECT_STREQ(L"Rich Text Format (*.RTF)", buf);
    // The text before it has 24 characters, with its terminator at 24, so the pattern starts at 25
    // and ends at 30. The second zero at 31 closes the list.
    EXPECT_STREQ(L"*.rtf", buf + 25);
    EXPECT_EQ(0, buf[31]);
    // Each bar becomes a terminator: "RTF" sits at 0, "*.rtf" at 4, "All" at 10 and "*.*" at 14.
    // The last text ends at 17, and 18 holds the extra zero.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation_, 425, L"RTF|*.rtf|All|*.*"));
    annRtfEditFilter(a_, buf, 64);
    EXPECT_STREQ(L"RTF", buf);
    EXPECT_STREQ(L"*.rtf", buf + 4);
    EXPECT_STREQ(L"All", buf + 10);
    EXPECT_STREQ(L"*.*", buf + 14);
    EXPECT_EQ(0, buf[18]);
}

TEST_F(RtfEditor, PrintingEndsWhenAPageDoesNotAdvance) {
    HANDLE h = makeRich(nullptr, 20, 250);
    ASSERT_EQ(1, open(h));
    // The frame is in hundredths of a millimetre: 215.9 by 279.4 mm, a letter page. The metafile
    // stands in for a printer, so the page loop runs without one.
    RECT letter{0, 0, 21590, 27940};
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, &letter, nullptr);
    ASSERT_TRUE(emf);
    // An empty text still makes one page; the loop must count it and then stop.
    EXPECT_EQ(1, annRtfEditPageLoop(control(), emf));
    for (int i = 0; i < 200; ++i) typeAtEnd(L"A line of text to fill the pages.\r");
    const int pages = annRtfEditPageLoop(control(), emf);
    EXPECT_GE(pages, 1);
    // The upper bound matters most: a loop that did not notice a page without progress would not
    // end, or would count far more pages than 200 short lines need.
    EXPECT_LE(pages, 20);
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
    // The print dialog cancelled (with no printer, its message box closed):
    // nothing prints and the editor stays.
    DialogDriver cancel([](HWND d) { PostMessageW(d, WM_COMMAND, IDCANCEL, 0); });
    command(ANN_RTF_PRINT);
    pump();
    EXPECT_TRUE(IsWindow(frame()));
    EXPECT_TRUE(IsWindowEnabled(frame()));
}

// Printing through the run's print queue: the print dialog's OK sends the
// job to the default printer, and the editor is back once it is sent.
TEST_F(RtfEditor, PrintsThroughThePrintQueueAndEnds) {
    if (printq::queue().empty()) GTEST_SKIP() << "no print queue in this run (scripts/print-queue)";
    const std::wstring out = printq::outDir();
    // Taken before printing, so the job's PDF can be told from the ones already there.
    const std::set<std::wstring> before = printq::pdfs(out);
    HANDLE h = makeRich(nullptr, 20, 250);
    ASSERT_EQ(1, open(h));
    for (int i = 0; i < 60; ++i) typeAtEnd(L"A line of text to fill the pages.\r");
    DialogDriver ok([](HWND d) { PostMessageW(d, WM_COMMAND, IDOK, 0); });
    command(ANN_RTF_PRINT);
    pump();
    EXPECT_TRUE(ok.ran);
    EXPECT_TRUE(IsWindow(frame()));
    EXPECT_TRUE(IsWindowEnabled(frame()));
    const std::wstring pdf = printq::waitForPdf(out, before, L"untitled");
    ASSERT_FALSE(pdf.empty()) << "no PDF of the job in " << std::string(out.begin(), out.end());
    // The control draws no page range under Wine: the job is its first page.
    EXPECT_EQ(printq::pageCount(printq::readAll(pdf)), 1);
    DeleteFileW(pdf.c_str());
}

// The host may destroy the object or the automation while the print dialog
// is up: the editor goes with it and the print ends, touching nothing freed.
TEST_F(RtfEditor, DestroyedDuringThePrintDialogEndsThePrint) {
    if (printq::queue().empty()) GTEST_SKIP() << "no print queue in this run (scripts/print-queue)";
    // The automation must come second: the first pass destroys only its own object, and the second
    // needs the automation alive to open an editor at all.
    for (bool automation : {false, true}) {
        SCOPED_TRACE(automation);
        HANDLE h = makeRich(L"{\\rtf1 Doomed}", 20, 250);
        ASSERT_EQ(1, open(h));
        HWND menu = frame();
        DialogDriver ok([&](HWND d) {
            if (automation) {
                Z_AnnDestroy(automation_, 0);
                automation_ = nullptr;
            } else {
                Z_AnnDestroy(h, 0);
            }
            // OK is pressed although the editor is already gone, so the code behind the print
            // dialog has to find that out before it prints.
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        });
        SendMessageW(menu, WM_COMMAND, ANN_RTF_PRINT, 0);
        pump();
        EXPECT_TRUE(ok.ran);
        EXPECT_FALSE(IsWindow(menu));
    }
}

// A host that changes the tree while one of the editor's own dialogs is
// open: it destroys the edited object, the page, the automation or the host
// window, unbinds the automation or loads another page into the window; the
// dialog is then OK'd. Nothing is written into what is left, no file is
// written for an editor that went away, and no fault follows. The
// `modal_reentry_heap` test runs these under Wine's heap checking.
class RtfModalReentry : public RtfEditor {};

TEST_F(RtfModalReentry, EditorDialogsSurviveTheHostChangingTheTree) {
    enum class Action { DestroyObject, DestroyRoot, DestroyAutomation, DestroyWindow, Unbind, LoadPage };
    const std::pair<Action, const char*> actions[] = {
        {Action::DestroyObject, "destroy the object"}, {Action::DestroyRoot, "destroy the root"},
        {Action::DestroyAutomation, "destroy the automation"}, {Action::DestroyWindow, "destroy the window"},
        {Action::Unbind, "unbind"}, {Action::LoadPage, "load another page"}};
    wchar_t dir[MAX_PATH], input[MAX_PATH], output[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wsprintfW(input, L"%szw_reentry_%u_in.rtf", dir, GetCurrentProcessId());
    wsprintfW(output, L"%szw_reentry_%u_out.rtf", dir, GetCurrentProcessId());
    FILE* f = _wfopen(input, L"wb");
    ASSERT_TRUE(f);
    fputs("{\\rtf1 From the file}", f);
    fclose(f);
    const auto clickOk = [](HWND d) {
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(d, IDOK)));
    };
    const struct {
        const char* name;
        UINT command;
        std::function<void(HWND)> ok;
        // Find and Replace are modeless: the host acts while they are open.
        bool modeless;
    } dialogs[] = {
        {"Open", ANN_RTF_OPEN, [&](HWND d) { chooseFile(d, input); }, false},
        {"Save As", ANN_RTF_SAVE_AS, [&](HWND d) { chooseFile(d, output); }, false},
        {"Font", ANN_RTF_FONT_DIALOG, clickOk, false},
        {"Find", ANN_RTF_FIND, clickOk, true},
        {"Replace", ANN_RTF_REPLACE,
         [](HWND d) { SendMessageW(GetDlgItem(d, 1025), BM_CLICK, 0, 0); },  // Replace All
         true},
    };
    // The fixture's page is replaced by one of each case's own.
    Z_AnnDestroy(automation_, 0);
    // The cases build windows and pages of their own in the fixture's members, so the ones from
    // SetUp are released first.
    Z_AnnDestroy(root_, 0);
    DestroyWindow(host_);
    for (const auto& dialog : dialogs) {
        for (const auto& [action, actionName] : actions) {
            const std::string what = std::string(dialog.name) + ": " + actionName;
            SCOPED_TRACE(what);
            Watchdog dog(what);
            // Removed before each case, so a file found afterwards was written by this case and
            // not by an earlier one.
            DeleteFileW(output);
            host_ = makeTopWindow(L"ZwRtfHost", 40, 200);
            SetForegroundWindow(host_);
            ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation_));
            ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_CONTAINER, &root_));
            AnnRectD page{0, 0, 400, 300};
            Z_AnnSetRect(root_, &page);
            Z_AnnSetWnd(root_, host_);
            annLockObject(automation_, &a_);
            ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation_, root_));
            HANDLE rich = makeRich(L"{\\rtf1 Find me}", 20, 100);
            ASSERT_EQ(1, open(rich));
            // Selects "Find", which gives the Find and Replace dialogs their search text and
            // leaves something for a Replace All to change.
            select(control(), 0, 4);
            HANDLE loaded = nullptr;
            std::string left;
            bool acted = false;
            auto act = [&] {
                switch (action) {
                case Action::DestroyObject: Z_AnnDestroy(rich, 0); break;
                case Action::DestroyRoot: Z_AnnDestroy(root_, 0); break;
                case Action::DestroyAutomation: Z_AnnDestroy(automation_, 0); break;
                case Action::DestroyWindow: DestroyWindow(host_); break;
                case Action::Unbind: Z_AnnSetAutoContainer(automation_, nullptr); break;
                case Action::LoadPage: loaded = loadNextPage(root_, host_); break;
                }
                acted = true;
                // Saves what is left straight after the host's action. The same two trees are
                // saved again at the end, so any difference was made by the editor after its page
                // had changed.
                left = savedTree(root_) + savedTree(loaded);
            };
            {
                BoxCloser closer;
                if (dialog.modeless) {
                    command(dialog.command);
                    HWND d = dialog.command == ANN_RTF_FIND ? state().findDialog : state().replaceDialog;
                    ASSERT_TRUE(IsWindow(d));
                    closer.spare.push_back(d);
                    act();
                    pump();
                    // The host's action may already have taken the modeless dialog down along with
                    // the editor; the button is pressed only if it is still there.
                    if (IsWindow(d)) dialog.ok(d);
                    pump();
                } else {
                    // Fetched before the dialog opens, because the action may destroy the
                    // automation that frame() reads from.
                    HWND menu = frame();
                    DialogDriver driver([&](HWND d) {
                        act();
                        if (IsWindow(d)) dialog.ok(d);
                    });
                    SendMessageW(menu, WM_COMMAND, dialog.command, 0);
                    pump();
                    EXPECT_TRUE(driver.ran);
                }
            }
            EXPECT_TRUE(acted);
            EXPECT_EQ(left, savedTree(root_) + savedTree(loaded)) << "the editor wrote into what was left";
            // An editor that went away saves nothing.
            if (dialog.command == ANN_RTF_SAVE_AS && action != Action::Unbind) {
                EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(output));
            }
            // Whatever the action has left is released here, so the next case starts with no page,
            // and the results are ignored because some handles may already have been destroyed.
            Z_AnnDestroy(automation_, 0);
            Z_AnnDestroy(root_, 0);
            Z_AnnDestroy(loaded, 0);
            DestroyWindow(host_);
            pump(1);
        }
    }
    // The fixture's tear-down finds nothing left to release.
    automation_ = root_ = nullptr;
    // TearDown destroys host_, so it gets a live window in place of the one the last case
    // destroyed.
    host_ = makeTopWindow(L"ZwRtfHost", 40, 200);
    DeleteFileW(input);
    DeleteFileW(output);
}
}  // namespace
