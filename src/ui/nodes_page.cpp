/*
 * Runs two dialogs of the automation. The nodes page fills a check box and a gap number from the
 * current object, enables the number only while the box is checked, and writes both through
 * Z_AnnSetNodes after pushing an undo state. The password dialog locks or unlocks objects with a
 * typed key and compares the number of locked objects before and after to tell whether the key had
 * any effect. Its parameters travel by pointer from annRunPasswordDialog through WM_INITDIALOG
 * into DWLP_USER, where later commands find them. Both dialogs end with 1 when accepted and 2 when
 * cancelled.
 */
#include "ui/nodes_page.h"

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/features.h"
#include "core/library.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "property_ids.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"
#include "zwann/tree.h"
#include "zwkrn.h"

namespace {

enum { kCaption = 206, kShowLabel = 207, kGapLabel = 208, kOk = 209, kCancel = 210, kApply = 211 };
// Each value starts a run of four text ids, 175 to 178 for locking and 179 to 182 for unlocking;
// passwordInit reaches the last three by adding 1 to 3.
enum { kLockCaption = 175, kUnlockCaption = 179 };  // caption, label, OK, Cancel follow each
constexpr int kPasswordChars = 30;

void enableGap(HWND dialog, bool on) {
    EnableWindow(GetDlgItem(dialog, IDC_PROP_LABEL1), on);
    EnableWindow(GetDlgItem(dialog, IDC_PROP_EDIT), on);
}

// Fills the page from the current object. Setting the gap box can raise EN_CHANGE, which the
// dialog procedure takes for an edit, so annPageFinishInit has to come after the fields hold their
// starting values.
void nodesInit(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    SetDlgItemTextW(dialog, IDC_PROP_CHECK, annPageText(automation, kShowLabel));
    SetDlgItemTextW(dialog, IDC_PROP_LABEL1, annPageText(automation, kGapLabel));
    // These starting values stay when there is no current object or its type is not in the node
    // list: nodes shown, gap 0.
    uint32_t show = 1, gap = 0;
    if (const AnnObject* current = annPageCurrent(automation); current && annIsTypeInList(current, ANN_TYPES_NODES)) {
        show = current->showNodes;
        gap = current->nodeGap;
    }
    CheckDlgButton(dialog, IDC_PROP_CHECK, show ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(dialog, IDC_PROP_EDIT, gap, FALSE);
    if (!show) enableGap(dialog, false);
    annPageFinishInit(dialog, automation);
}

// The gap box read whole as a number of 0 or more (GetDlgItemInt would
// take "-1" as a huge unsigned value).
bool readGap(HWND dialog, uint32_t* gap) {
    wchar_t text[16] = {};
    const int n = GetDlgItemTextW(dialog, IDC_PROP_EDIT, text, 16);
    // An empty box yields 0 characters and is refused. Ten digits are enough for the largest
    // 32-bit value, 4294967295, and also keep the sum below far from overflowing 64 bits.
    if (n <= 0 || n > 10) return false;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        v = v * 10 + uint64_t(text[i] - L'0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 passes the loop and is refused here.
    if (v > 0xFFFFFFFFull) return false;
    *gap = uint32_t(v);
    return true;
}

// OK and Apply share this path and differ only at the end: OK closes the dialog, Apply keeps it
// open and calls annPageApplied.
BOOL nodesWrite(HWND dialog, AnnObject* automation, bool ok) {
    if (!annPageHasChanges(dialog, automation)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    const uint32_t show = IsDlgButtonChecked(dialog, IDC_PROP_CHECK) == BST_CHECKED ? 1 : 0;
    uint32_t gap = 0;
    // The gap is read only while nodes are shown; otherwise the disabled box is ignored and a gap
    // of 0 is written. A bad number returns before the undo push, so a refusal leaves no undo
    // state behind.
    if (show && !readGap(dialog, &gap)) {
        annPageRefuse(dialog, automation, IDC_PROP_EDIT, false);
        return TRUE;
    }
    annAutoPushUndo(automation);
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { Z_AnnSetNodes(h, show, gap, flags); });
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    return FALSE;
}

// --- password ---------------------------------------------------------------------

AnnPasswordDlgParams* passwordParams(HWND dialog) {
    return reinterpret_cast<AnnPasswordDlgParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Enumeration callback: count points to the uint32_t that lockedInTree passes along. A nonzero
// lockKey marks an object as locked.
int countLocked(AnnObject* obj, void* count) {
    if (obj->lockKey) ++*static_cast<uint32_t*>(count);
    return 1;
}

uint32_t lockedInTree(AnnObject* container) {
    uint32_t n = 0;
    if (container) annEnumObjects(container, countLocked, &n, ANN_FLAG_RECURSE, 0, nullptr);
    return n;
}

void passwordInit(HWND dialog, AnnPasswordDlgParams* params) {
    // Stored before the checks so that the IDOK case can read the pointer back even when this
    // function returns early; a null one makes OK close the dialog with 2.
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(params));
    if (!params || !annIsPageAutomation(params->automation)) return;
    AnnObject* automation = params->automation;
    if (automation->autoData->dialogFont)
        EnumChildWindows(dialog, annSetChildFontProc, LPARAM(automation->autoData->dialogFont));
    SendDlgItemMessageW(dialog, IDC_PROP_EDIT, EM_SETPASSWORDCHAR, L'*', 0);
    const int first = params->lock ? kLockCaption : kUnlockCaption;
    SetWindowTextW(dialog, annPageText(automation, first));
    SetDlgItemTextW(dialog, IDC_PROP_LABEL1, annPageText(automation, first + 1));
    SetDlgItemTextW(dialog, IDOK, annPageText(automation, first + 2));
    SetDlgItemTextW(dialog, IDCANCEL, annPageText(automation, first + 3));
    SendDlgItemMessageW(dialog, IDC_PROP_EDIT, EM_LIMITTEXT, kPasswordChars, 0);
}

// Keeps the dialog open for another try and records the error in the automation's data.
void refusePassword(HWND dialog, AnnObject* automation) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, IDC_PROP_EDIT));
    automation->autoData->dialogError = ANN_ERR_INVALID_PARAMETER;
}

void passwordOk(HWND dialog, AnnPasswordDlgParams* params) {
    AnnObject* automation = params->automation;
    AnnAutomationData* a = automation->autoData;
    HWND edit = GetDlgItem(dialog, IDC_PROP_EDIT);
    const int length = GetWindowTextLengthW(edit);
    // An empty password locks and unlocks nothing: refuse it at once.
    if (length <= 0) {
        refusePassword(dialog, automation);
        return;
    }
    // Sized from the actual text: 5 characters allocate 7 wide characters, of which the copy may
    // fill 6 including its terminator.
    auto* key = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(length + 2), sizeof(wchar_t)));
    if (!key) {
        refusePassword(dialog, automation);
        return;
    }
    GetWindowTextW(edit, key, length + 1);
    key[length] = 0;
    AnnObject* container = nullptr;
    annLockObject(a->container, &container);
    // When the defaults are being edited the target is the whole container, otherwise just the
    // current object. The count always covers the whole tree, so one comparison serves both cases.
    const bool defaults = annEditsDefaults(automation);
    AnnObject* target = defaults ? container : annPageCurrent(automation);
    const uint32_t before = lockedInTree(container);
    annAutoPushUndo(automation);
    if (target) {
        if (params->lock) {
            uint32_t flags = ANN_WRITE_MENU_ENABLED;
            if (defaults) {
                uint32_t selected = 0;
                Z_AnnGetSelectCount(HANDLE(a->container), &selected);
                flags = selected ? 0x2Bu : 0x2Au;
            }
            annLockObjects(target, key, flags, params->window);
        } else {
            annUnlockObjects(target, key, defaults ? 0x28u : uint32_t(ANN_WRITE_MENU_ENABLED), params->window);
        }
    }
    // The key is wiped before it is freed so that the password does not linger in the heap.
    // SecureZeroMemory is used because a plain memset just before a free may be optimised away.
    SecureZeroMemory(key, sizeof(wchar_t) * size_t(length + 2));
    KRN_FREE(key);
    // The host may have destroyed the tree or the automation as it heard.
    if (!annModalOpenLives(automation)) return;
    // Nothing locked or unlocked (a wrong password): say so and stay open.
    if (lockedInTree(container) == before && container) {
        refusePassword(dialog, automation);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    SetWindowTextW(edit, L"");
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK annNodesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: nodesInit(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageAutomation(dialog);
        // Without a valid automation the page can no longer write anything, but OK and Cancel must
        // still be able to close it.
        if (!annIsPageAutomation(automation)) {
            if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(dialog, 2);
            return FALSE;
        }
        const int code = HIWORD(wParam), id = LOWORD(wParam);
        // Tested before the control id, so a text change from any control marks the page as
        // changed.
        if (code == EN_CHANGE) {
            annPageChanged(dialog, automation);
            return FALSE;
        }
        switch (id) {
        case IDC_PROP_CHECK:
            if (code == BN_CLICKED) {
                enableGap(dialog, IsDlgButtonChecked(dialog, IDC_PROP_CHECK) == BST_CHECKED);
                annPageChanged(dialog, automation);
            }
            return FALSE;
        case IDOK: return nodesWrite(dialog, automation, true);
        case IDC_PROP_APPLY: return nodesWrite(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK annPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: passwordInit(dialog, reinterpret_cast<AnnPasswordDlgParams*>(lParam)); return TRUE;
    case WM_COMMAND: {
        AnnPasswordDlgParams* params = passwordParams(dialog);
        switch (LOWORD(wParam)) {
        case IDOK:
            // The automation may have gone while the dialog was open, and passwordOk reads its
            // data at once.
            if (params && annModalOpenLives(params->automation)) passwordOk(dialog, params);
            else EndDialog(dialog, 2);
            return TRUE;
        case IDCANCEL:
            SetDlgItemTextW(dialog, IDC_PROP_EDIT, L"");
            EndDialog(dialog, 2);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int annRunPasswordDialog(HWND window, AnnObject* automation, uint32_t lock) {
    if (!annIsPageAutomation(automation)) return 0;
    // The parameters can live on the stack because DialogBoxParamW returns only after the dialog
    // has ended.
    AnnPasswordDlgParams params{lock ? 1u : 0u, automation, window};
    const AnnModalLoop loop(window, automation);
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_PASSWORD), window,
                                       annPasswordDlgProc, LPARAM(&params));
    // A failed dialog creation returns 0 or -1 and so counts as not done, as does an automation
    // that did not outlive the dialog.
    return rc == 1 && loop.lives() ? 1 : 0;
}
