// The in-place text editor over note, text, pushpin and text-pointer objects,
// driven with real messages on a shown window.
#include <gtest/gtest.h>

#include <string>

#include "zwann/types.h"
#include "automation/commands.h"
#include "core/text_table.h"
#include "editor_fixture.h"
#include "krn_guard.h"
#include "zwann/commands.h"

using namespace editorfix;
using pagefix::handleOf;

namespace {

// Writes the calling thread's key table, which GetKeyState reads; messages sent with SendMessageW
// never update it. 0x80 is the bit for a key held down. The state outlasts the call, so whoever
// presses Ctrl must release it again.
void setCtrl(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Sends bare WM_CHAR messages, without key-downs. Each SendMessageW returns only after the editor
// has handled the character, so a caller may check the result at once.
void type(HWND edit, const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) SendMessageW(edit, WM_CHAR, *p, 1);
}

void key(HWND edit, UINT vk) { SendMessageW(edit, WM_KEYDOWN, vk, 1); }

// Building a std::wstring from a null pointer is undefined, so an object without text compares and
// prints as "(none)".
std::wstring textOf(const AnnObject* o) { return o->text ? o->text : L"(none)"; }

struct EditCase : Editor {
    AnnObject* note;
    explicit EditCase(uint32_t type = ANN_TYPE_NOTE) {
        note = add(type, 100, 100, 200, 160);
        annDupString(L"old", &note->text);
        // annBeginTextEdit gets no object as argument, so the current object must name the note
        // before it is called. The field holds a handle, not a pointer.
        automation->autoData->currentObject = handleOf(note);
        setCtrl(false);
    }
    // Uses EXPECT and not ASSERT because gtest's fatal assertions need a function returning void.
    // After a failure the caller may therefore get a null window.
    HWND open() {
        EXPECT_TRUE(annBeginTextEdit(hwnd, automation));
        HWND edit = annFindTextEdit(note);
        EXPECT_NE(edit, nullptr);
        pump(30);  // the timer hands over focus and capture
        return edit;
    }
};

}  // namespace

TEST(TextEdit, OpensAtTheObjectAndTakesFocusAfterTheTimer) {
    KrnGuard guard;
    {
        EditCase e;
        // open() would pump at once, so the editor is started directly here to see that it has no
        // focus before the timer runs.
        ASSERT_TRUE(annBeginTextEdit(e.hwnd, e.automation));
        HWND edit = annFindTextEdit(e.note);
        ASSERT_NE(edit, nullptr);
        EXPECT_NE(GetFocus(), edit);
        RECT r;
        GetWindowRect(edit, &r);
        // A null source window means screen coordinates. The RECT is handed over as its two corner
        // points, hence the count of 2.
        MapWindowPoints(nullptr, e.hwnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, e.note->clientShapeHandlesRect.left);
        EXPECT_EQ(r.top, e.note->clientShapeHandlesRect.top);
        EXPECT_TRUE(IsWindowVisible(edit));
        pump(30);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(GetCapture(), edit);
        type(edit, L"Hi");
        key(edit, VK_RETURN);
        EXPECT_FALSE(IsWindow(edit));
        // The typed text has replaced "old" instead of being added to it.
        EXPECT_EQ(textOf(e.note), L"Hi");
        EXPECT_GE(e.count(ANN_NOTIFY_OBJECT_CHANGED), 1u);
    }
    pump();
}

TEST(TextEdit, EndsByEscFocusLossAndClickOutside) {
    struct Case {
        const char* name;
        void (*end)(HWND edit, HWND host);
        const wchar_t* want;
    };
    const Case cases[] = {
        {"Esc", [](HWND edit, HWND) { key(edit, VK_ESCAPE); }, L"old"},
        {"focus lost", [](HWND, HWND host) { SetFocus(host); }, L"new"},
        {"kill focus", [](HWND edit, HWND) { SendMessageW(edit, WM_KILLFOCUS, 0, 0); }, L"new"},
        {"click outside",
         [](HWND edit, HWND) {
             // Client coordinates above and left of the editor. MAKELPARAM keeps 16 bits of each,
             // so -5 travels as 0xFFFB and comes back as -5 only when read as signed.
             SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5));
             SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
         },
         L"new"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so the text starts as "old" every time.
        EditCase e;
        HWND edit = e.open();
        type(edit, L"new");
        c.end(edit, e.hwnd);
        EXPECT_FALSE(IsWindow(edit)) << c.name;
        EXPECT_EQ(textOf(e.note), c.want) << c.name;
    }
}

TEST(TextEdit, DragOutOfTheEditorKeepsItOpenAndEmptyTextLeavesNone) {
    EditCase e;
    HWND edit = e.open();
    // The press lies inside and only the release outside, unlike the click above, where both lie
    // outside.
    SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(-20, -20));
    ASSERT_TRUE(IsWindow(edit));
    // 0 and -1 select the whole text, so a single backspace empties it. The object then ends with
    // a null text pointer, not an empty string.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 1);  // the whole text goes
    key(edit, VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(e.note->text, nullptr);
}

TEST(TextEdit, EnterAndCtrlEnterSwapWithTheNewlineOption) {
    for (int newline = 0; newline <= 1; ++newline) {
        EditCase e;
        if (newline) e.automation->autoData->autoFlags |= ANN_AUTO_ENTER_NEWLINE;
        HWND edit = e.open();
        type(edit, L"a");
        // With newline 0, Ctrl+Enter breaks the line and Enter ends the edit; with newline 1 the
        // two change places. Both passes must store the same text.
        setCtrl(!newline);  // the key that breaks the line
        key(edit, VK_RETURN);
        ASSERT_TRUE(IsWindow(edit)) << newline;
        type(edit, L"b");
        setCtrl(newline);   // the key that ends
        key(edit, VK_RETURN);
        setCtrl(false);
        EXPECT_FALSE(IsWindow(edit)) << newline;
        EXPECT_EQ(textOf(e.note), L"a\r\nb") << newline;
    }
}

TEST(TextEdit, PushpinDestroyedWhileEditedLeavesNothing) {
    KrnGuard guard;
    {
        EditCase e(ANN_TYPE_PUSHPIN);
        HWND edit = e.open();
        ASSERT_NE(edit, nullptr);
        type(edit, L"x");
        Z_AnnDestroy(handleOf(e.note), 0);
        EXPECT_FALSE(IsWindow(edit));
    }
    pump();
}

TEST(TextEdit, ExportStatusesAndSelection) {
    EditCase e;
    AnnObject* rect = e.add(ANN_TYPE_RECTANGLE, 10, 10, 40, 40);
    // Writing the field directly sends no notification, so the single selection notice counted
    // below comes from opening the note's editor.
    rect->selected = 1;
    EXPECT_EQ(Z_AnnTextEdit(handleOf(rect)), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnTextEdit(nullptr), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(Z_AnnTextEdit(handleOf(e.note)), ANN_SUCCESS);
    EXPECT_TRUE(e.note->selected);
    EXPECT_FALSE(rect->selected);
    HWND edit = annFindTextEdit(e.note);
    ASSERT_NE(edit, nullptr);
    key(edit, VK_ESCAPE);
    pump(10);
    EXPECT_EQ(e.count(ANN_NOTIFY_SELECTION_CHANGED), 1u);

    // Rich text goes to the rich-text editor, which is not there yet.
    AnnObject* rtf = e.add(ANN_TYPE_RTF, 10, 10, 40, 40);
    EXPECT_EQ(Z_AnnTextEdit(handleOf(rtf)), ANN_ERR_INVALID_PARAMETER);

    // A menu text removed for the item refuses the editor.
    annSetAutoText(e.automation, ANN_MENU_TEXT, L"");
    EXPECT_EQ(Z_AnnTextEdit(handleOf(e.note)), ANN_ERR_INVALID_PARAMETER);

    // The menu text is still removed at this point, yet the status differs: the lack of an
    // automation is found before the text is looked at.
    RemovePropW(e.hwnd, MAKEINTATOM(annPropertyAtom()));
    EXPECT_EQ(Z_AnnTextEdit(handleOf(e.note)), ANN_ERR_NO_AUTOMATION);
}
