// Find and Replace of the rich-text editor: the modeless common dialogs, the
// thread message hook that gives them keyboard navigation inside any host
// message loop, and the wrap-around search through the edited control.
#include "ui/rtf_editor.h"

#include <commdlg.h>
#include <richedit.h>

#include <cwchar>
#include <initializer_list>
#include <cwctype>

#include "core/library.h"
#include "core/text_table.h"

namespace {
// The common dialogs read their records for as long as they live, which may
// be past the end of the automation that opened them: the records are kept
// for the process, one for Find and one for Replace.
FINDREPLACEW g_findRecord, g_replaceRecord;
// A dialog carries the thread message hook it installed. Windows runs the
// hook for the whole thread, so the hook finds the dialog from each message.
const wchar_t kHookProperty[] = L"ZWANN14RICHFINDHOOK";

// Options that outlive a dialog. The mask leaves out the action and hook bits, so a stored Find
// Next or Replace request cannot come back in the next record.
constexpr DWORD kKeptFlags = FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD;
constexpr WORD kBufferChars = 160;

bool isWindow(HWND w) { return w && IsWindow(w); }

// The message loop belongs to the host, so IsDialogMessageW is called here, as a message is
// fetched. PM_REMOVE alone counts: the hook also runs for messages that are merely peeked at and
// stay queued, and one key press would be handled twice.
LRESULT CALLBACK msgHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == PM_REMOVE) {
        auto* m = reinterpret_cast<MSG*>(lp);
        const bool key = m && m->message >= WM_KEYFIRST && m->message <= 0x108;
        HWND dialog = key && m->hwnd ? GetAncestor(m->hwnd, GA_ROOT) : nullptr;
        if (dialog && GetPropW(dialog, kHookProperty) && IsDialogMessageW(dialog, m)) {
            // The dialog has used the key. Blanking the record makes it WM_NULL, so the host's
            // loop does not translate or dispatch it again.
            m->message = 0;
            m->wParam = 0;
            m->lParam = 0;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The dialog's hook goes with it.
void unhookFor(HWND dialog) {
    // RemovePropW returns the hook and clears the property in one step, so several callers may
    // come in turn: the first unhooks and the rest find nothing.
    if (HHOOK hook = static_cast<HHOOK>(RemovePropW(dialog, kHookProperty))) UnhookWindowsHookEx(hook);
}

// Ties a dialog to its automation: WM_INITDIALOG stores the automation and installs the keyboard
// hook, the closing messages undo this, and WM_ACTIVATE closes the editor when the user goes
// elsewhere.
UINT_PTR CALLBACK dlgHook(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* rec = reinterpret_cast<const FINDREPLACEW*>(lp);
        auto* a = rec ? reinterpret_cast<AnnObject*>(rec->lCustData) : nullptr;
        SetWindowLongPtrW(dlg, GWLP_USERDATA, LONG_PTR(a));
        if (a && annIsLiveObject(a) && a->autoData) {
            AnnObject* obj = a->autoData->rtfEditor.editedObject;
            if (obj && annIsLiveObject(obj)) {
                const POINT at = annClampToScreen(dlg, obj->editorPos.x, obj->editorPos.y + obj->editorSize.y);
                SetWindowPos(dlg, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
        }
        // With zero returned from WM_INITDIALOG, the common dialog leaves showing the window to
        // its hook procedure.
        ShowWindow(dlg, SW_SHOW);
        unhookFor(dlg);
        if (HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, msgHook, nullptr, GetCurrentThreadId()))
            SetPropW(dlg, kHookProperty, hook);
        return 0;
    }
    case WM_COMMAND:
        if (wp == IDCANCEL) unhookFor(dlg);
        return 0;
    case WM_CLOSE:
    case WM_DESTROY: {
        if (AnnObject* a = annRtfEditAutomationOf(dlg)) {
            AnnRtfEditorState& e = a->autoData->rtfEditor;
            // Cleared only while it still names this dialog: a Show call may have dropped the
            // handle before the posted WM_CLOSE arrives.
            if (e.findDialog == dlg) e.findDialog = nullptr;
            if (e.replaceDialog == dlg) e.replaceDialog = nullptr;
        }
        unhookFor(dlg);
        return 0;
    }
    case WM_ACTIVATE: {
        AnnObject* a = annRtfEditAutomationOf(dlg);
        if (!a || LOWORD(wp) != WA_INACTIVE) return 0;
        AnnRtfEditorState& e = a->autoData->rtfEditor;
        HWND other = reinterpret_cast<HWND>(lp);
        HWND edit = e.editedObject->editorParent;
        // keepOpen holds the editor open while a find request is handled. Moves among the edit
        // window, the frame and the dialogs are internal; any other target, a null handle
        // included, ends the editing.
        if (e.keepOpen || (other && (other == edit || other == e.frame || other == e.findDialog ||
                                     other == e.replaceDialog || other == dlg)))
            return 0;
        if (isWindow(edit)) PostMessageW(edit, WM_CLOSE, 0, 0);
        if (isWindow(e.frame)) PostMessageW(e.frame, WM_CLOSE, 0, 0);
        return 0;
    }
    default:
        return 0;
    }
}

// The selected text, when it fits the buffer's room (else empty).
void selectedText(HWND control, wchar_t* buf, size_t room) {
    buf[0] = 0;
    CHARRANGE sel = {};
    SendMessageW(control, EM_EXGETSEL, 0, LPARAM(&sel));
    // The room includes the terminator: with 1024, a selection of 1023 characters fits and one of
    // 1024 is refused. EM_GETSELTEXT takes no buffer size, so the check must come first.
    if (sel.cpMax <= sel.cpMin || size_t(sel.cpMax - sel.cpMin) >= room) return;
    SendMessageW(control, EM_GETSELTEXT, 0, LPARAM(buf));
}

void initRecord(FINDREPLACEW& r, HWND frame, AnnObject* a, DWORD flags, bool replace) {
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    r = FINDREPLACEW{};
    r.lStructSize = sizeof r;
    r.hwndOwner = frame;
    r.Flags = (e.searchFlags & kKeptFlags) | FR_ENABLEHOOK | flags;
    // The dialog writes what the user types straight into the editor's state, where
    // annRtfEditOnFindMessage reads it.
    r.lpstrFindWhat = e.findText;
    r.wFindWhatLen = kBufferChars;
    if (replace) {
        r.lpstrReplaceWith = e.replaceText;
        r.wReplaceWithLen = kBufferChars;
    }
    r.lCustData = LPARAM(a);
    r.lpfnHook = dlgHook;
}

void takeSelectionAsFindText(HWND control, AnnRtfEditorState& e) {
    wchar_t sel[1024];
    selectedText(control, sel, 1024);
    if (!sel[0] || std::wcspbrk(sel, L"\r\n")) return;
    std::wcsncpy(e.findText, sel, 79);
    e.findText[79] = 0;
}

LONG textLength(HWND control) { return LONG(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)); }
}  // namespace

void annRtfEditCloseFindDialogs(AnnRtfEditorState* e) {
    for (HWND* d : {&e->findDialog, &e->replaceDialog}) {
        // Taken and cleared first, because DestroyWindow runs dlgHook before it returns, and that
        // must not meet the handle of a dying dialog.
        HWND w = *d;
        *d = nullptr;
        if (isWindow(w)) {
            unhookFor(w);
            DestroyWindow(w);
        }
    }
}

void annRtfEditShowFind(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    takeSelectionAsFindText(control, e);
    initRecord(g_findRecord, frame, a, FR_HIDEUPDOWN, false);
    // Find takes the place of Replace. The handle is dropped ahead of the posted close, so the old
    // dialog's clean-up finds nothing of its own in the state.
    if (isWindow(e.replaceDialog)) PostMessageW(e.replaceDialog, WM_CLOSE, 0, 0);
    e.replaceDialog = nullptr;
    if (!isWindow(e.findDialog)) e.findDialog = FindTextW(&g_findRecord);
    if (isWindow(e.findDialog)) SetFocus(e.findDialog);
}

void annRtfEditShowReplace(HWND frame) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control) return;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    takeSelectionAsFindText(control, e);
    if (isWindow(e.findDialog)) PostMessageW(e.findDialog, WM_CLOSE, 0, 0);
    e.findDialog = nullptr;
    if (isWindow(e.replaceDialog)) {
        SetFocus(e.replaceDialog);
        return;
    }
    initRecord(g_replaceRecord, frame, a, 0, true);
    e.replaceDialog = ReplaceTextW(&g_replaceRecord);
    if (isWindow(e.replaceDialog)) SetFocus(e.replaceDialog);
}

// Searches from the selection to the end of the text, then once from the top to where the round
// began, and selects the match. A positive searchWrap is the round's starting position, before the
// wrap; a negative one is the stopping point after it, counted back from the end. On 0 the round
// is over, and annRtfEditFinishedSearching requests a new one.
int annRtfEditFindNext(HWND control, AnnRtfEditorState* state, const wchar_t* text, int matchCase, int wholeWord) {
    if (!control || !state || !text || !*text) return 0;
    AnnRtfEditorState& e = *state;
    CHARRANGE sel = {};
    SendMessageW(control, EM_EXGETSEL, 0, LPARAM(&sel));
    if (e.searchRestart) {
        e.searchWrap = sel.cpMin;
        e.searchRestart = 0;
    }
    const LONG length = textLength(control);
    FINDTEXTEXW ft = {};
    ft.lpstrText = text;
    // A selection may be the last match, so the search starts one character into it; a bare caret,
    // as after a replacement, is searched from where it stands.
    ft.chrg.cpMin = sel.cpMin + (sel.cpMax != sel.cpMin ? 1 : 0);
    // Counting from the end lets the stop follow replacements made before it. A round begun at 30
    // of 100 characters wraps to 30 - 100 = -70; once a replacement adds 2, the stop is 102 - 70 =
    // 32.
    ft.chrg.cpMax = e.searchWrap < 0 ? length + e.searchWrap : length;
    const WPARAM flags = FR_DOWN | (wholeWord ? FR_WHOLEWORD : 0) | (matchCase ? FR_MATCHCASE : 0);
    auto search = [&]() {
        if (ft.chrg.cpMax < ft.chrg.cpMin) return false;
        if (SendMessageW(control, EM_FINDTEXTEXW, flags, LPARAM(&ft)) < 0) return false;
        SendMessageW(control, EM_EXSETSEL, 0, LPARAM(&ft.chrgText));
        return true;
    };
    if (search()) return 1;
    if (e.searchWrap < 1) return 0;
    ft.chrg.cpMin = 0;
    ft.chrg.cpMax = e.searchWrap;
    e.searchWrap -= length;
    return search() ? 1 : 0;
}

// Tells whether the selection is the search text; the caller does the replacing. A selection too
// long for the buffer comes back empty and so fails the length test.
int annRtfEditReplaceCurrent(HWND control, const wchar_t* text, int matchCase) {
    if (!control || !text || !*text) return 0;
    wchar_t sel[kBufferChars + 1];
    selectedText(control, sel, kBufferChars + 1);
    if (std::wcslen(sel) != std::wcslen(text)) return 0;
    for (size_t i = 0; sel[i]; ++i) {
        const wchar_t x = matchCase ? sel[i] : wchar_t(std::towlower(sel[i]));
        const wchar_t y = matchCase ? text[i] : wchar_t(std::towlower(text[i]));
        if (x != y) return 0;
    }
    return 1;
}

void annRtfEditFinishedSearching(HWND owner, AnnObject* automation) {
    // Set before the message box, which runs a message loop of its own. The next search begins a
    // new round at the selection it finds.
    if (automation && automation->autoData) automation->autoData->rtfEditor.searchRestart = 1;
    MessageBoxW(owner, annEffectiveAutoText(automation, 385), L"", MB_ICONEXCLAMATION);
}

void annRtfEditMoveFindDlg(HWND control, HWND dialog) {
    if (!isWindow(control) || !isWindow(dialog)) return;
    CHARRANGE sel = {};
    SendMessageW(control, EM_EXGETSEL, 0, LPARAM(&sel));
    POINTL pl = {};
    SendMessageW(control, EM_POSFROMCHAR, WPARAM(&pl), sel.cpMin);
    POINT p = {pl.x, pl.y};
    ClientToScreen(control, &p);
    RECT r = {};
    GetWindowRect(dialog, &r);
    if (!PtInRect(&r, p)) return;
    const int h = r.bottom - r.top;
    int top = r.top;
    // Above the match is preferred: at y 500, a dialog 200 high gets top 280 and ends 20 pixels
    // clear. At y 150 there is no room above, so it goes to 190 if 350 is less than the screen
    // height, and otherwise stays.
    if (p.y <= h) {
        if (h + p.y < GetSystemMetrics(SM_CYSCREEN)) top = p.y + 40;
    } else {
        top = p.y - 20 - h;
    }
    SetWindowPos(dialog, nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void annRtfEditOnFindMessage(HWND frame, FINDREPLACEW* rec) {
    AnnObject* a = annRtfEditAutomationOf(frame);
    HWND control = annRtfEditControl(a);
    if (!control || !rec) return;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    // Message boxes below take the activation, which would otherwise count as leaving the editor.
    // The earlier value is restored at the end.
    const uint32_t saved = e.keepOpen;
    e.keepOpen = 1;
    e.searchFlags = rec->Flags & kKeptFlags;
    const int matchCase = (rec->Flags & FR_MATCHCASE) ? 1 : 0, whole = (rec->Flags & FR_WHOLEWORD) ? 1 : 0;
    const wchar_t* find = e.findText;
    if (rec->Flags & FR_FINDNEXT) {
        if (annRtfEditFindNext(control, &e, find, matchCase, whole)) annRtfEditMoveFindDlg(control, e.findDialog);
        else annRtfEditFinishedSearching(e.findDialog, a);
    } else if (rec->Flags & FR_REPLACE) {
        // Without a match selected, Replace changes nothing and just moves on to the next one.
        if (annRtfEditReplaceCurrent(control, find, matchCase))
            SendMessageW(control, EM_REPLACESEL, FALSE, LPARAM(e.replaceText));
        if (annRtfEditFindNext(control, &e, find, matchCase, whole)) annRtfEditMoveFindDlg(control, e.replaceDialog);
        else annRtfEditFinishedSearching(e.replaceDialog, a);
    } else if (rec->Flags & FR_REPLACEALL) {
        HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        if (annRtfEditReplaceCurrent(control, find, matchCase) ||
            annRtfEditFindNext(control, &e, find, matchCase, whole)) {
            SendMessageW(control, EM_HIDESELECTION, TRUE, 0);
            // Each replacement is followed by a search for the next match;
            // the round's end keeps the loop finite.
            do {
                SendMessageW(control, EM_REPLACESEL, FALSE, LPARAM(e.replaceText));
            } while (annRtfEditFindNext(control, &e, find, matchCase, whole));
            annRtfEditFinishedSearching(e.replaceDialog, a);
            SendMessageW(control, EM_HIDESELECTION, FALSE, 0);
        } else {
            annRtfEditFinishedSearching(e.replaceDialog, a);
        }
        SetCursor(old);
    }
    // Message boxes let other messages in, so the automation may be gone by now; it is looked up
    // again before the state is written.
    if (AnnObject* still = annRtfEditAutomationOf(frame)) still->autoData->rtfEditor.keepOpen = saved;
}
