/*
 * Asks for a password and locks or unlocks objects with it. annRunPasswordDialog hands its
 * parameters to the dialog, passwordInit stores them in DWLP_USER and chooses the lock or unlock
 * texts, and passwordOk copies the typed key, pushes an undo state and calls annLockObjects or
 * annUnlockObjects. Success is judged by counting locked objects in the container tree before and
 * after. An unchanged count keeps the dialog open for another try, provided the automation still
 * exists.
 */
#include "ui/password_dialog.h"

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/features.h"
#include "core/library.h"
#include "core/selection.h"
#include "core/walk.h"
#include "property_ids.h"
#include "ui/property_dialog.h"
#include "zwann/tree.h"
#include "zwkrn.h"

namespace {

enum { kLockCaption = 175, kUnlockCaption = 179 };  // caption, label, OK, Cancel follow each
constexpr int kPasswordChars = 30;

AnnPasswordDlgParams* passwordParams(HWND dialog) {
    return reinterpret_cast<AnnPasswordDlgParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

int countLocked(AnnObject* obj, void* count) {
    if (obj->lockKey) ++*static_cast<uint32_t*>(count);
    return 1;
}

// A null container counts as 0, so callers need not test it first.
uint32_t lockedInTree(AnnObject* container) {
    uint32_t n = 0;
    if (container) annEnumObjects(container, countLocked, &n, ANN_FLAG_RECURSE, 0, nullptr);
    return n;
}

// Keeps the pointer even when it is null or its automation is unsuitable, because the IDOK case
// reads it back to decide between passwordOk and closing.
void passwordInit(HWND dialog, AnnPasswordDlgParams* params) {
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
    // Limits what can be typed; passwordOk still sizes its buffer from the real text length.
    SendDlgItemMessageW(dialog, IDC_PROP_EDIT, EM_LIMITTEXT, kPasswordChars, 0);
}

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
    auto* key = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(length + 2), sizeof(wchar_t)));
    if (!key) {
        refusePassword(dialog, automation);
        return;
    }
    GetWindowTextW(edit, key, length + 1);
    key[length] = 0;
    AnnObject* container = nullptr;
    annLockObject(a->container, &container);
    // Editing defaults aims at the container, otherwise at the current object. With no current
    // object nothing is called, the count stays equal and the password is refused.
    const bool defaults = annEditsDefaults(automation);
    AnnObject* target = defaults ? container : annPageCurrent(automation);
    const uint32_t before = lockedInTree(container);
    annAutoPushUndo(automation);
    if (target) {
        if (params->lock) {
            uint32_t flags = ANN_WRITE_MENU_ENABLED;
            if (defaults) {
                // For the defaults, the number of selected objects decides the lock flags: any
                // selection uses the selection flags, none uses the recursing ones. Unlocking does
                // not ask for the selection.
                uint32_t selected = 0;
                annGetSelectCount(HANDLE(a->container), &selected);
                flags = selected ? uint32_t(ANN_WRITE_SELECTION) | ANN_FLAG_NOCONTAINER
                                 : uint32_t(ANN_FLAG_MENU_ENABLED | ANN_FLAG_RECURSE | ANN_FLAG_NOCONTAINER);
            }
            annLockObjects(target, key, flags, params->window);
        } else {
            const uint32_t flags =
                defaults ? uint32_t(ANN_FLAG_MENU_ENABLED | ANN_FLAG_RECURSE) : uint32_t(ANN_WRITE_MENU_ENABLED);
            annUnlockObjects(target, key, flags, params->window);
        }
    }
    // Must come before KRN_FREE, while the memory is still owned; the length covers the whole
    // allocation, including the two extra characters.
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

INT_PTR CALLBACK annPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: passwordInit(dialog, reinterpret_cast<AnnPasswordDlgParams*>(lParam)); return TRUE;
    case WM_COMMAND: {
        AnnPasswordDlgParams* params = passwordParams(dialog);
        switch (LOWORD(wParam)) {
        case IDOK:
            // Covers both a missing parameter pointer and an automation destroyed while the dialog
            // was open.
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
    // Any nonzero lock value becomes 1. The structure stays valid throughout, as the modal call
    // below does not return before the dialog ends.
    AnnPasswordDlgParams params{lock ? 1u : 0u, automation, window};
    const AnnModalLoop loop(window, automation);
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_PASSWORD), window,
                                       annPasswordDlgProc, LPARAM(&params));
    // Reports 1 only for an accepted dialog whose automation survived it, so a caller that gets 0
    // must not assume the automation still exists.
    return rc == 1 && loop.lives() ? 1 : 0;
}
