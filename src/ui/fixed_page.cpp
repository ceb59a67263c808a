// The Fixed page. Its Fixed box has three states (not fixed, fixed, mixed
// over a selection); the state it opened with is kept in the page window's
// own user data (the dialog user data holds the automation), and the page
// counts as changed while the box differs from it. Adjust converts geometry
// so that nothing moves on screen when the state switches.
#include "ui/fixed_page.h"

#include "automation/undo.h"
#include "core/features.h"
#include "core/selection.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/property_dialog.h"
#include "zwann/tree.h"

namespace {

enum {
    kCaption = 286, kAbout = 287, kFixed = 288, kAboutFixed = 289, kAdjust = 290, kAboutAdjust = 291, kOk = 292,
    kCancel = 293, kApply = 294
};

bool tabbed(const AnnObject* automation) { return (automation->autoData->autoFlags & ANN_AUTO_TABBED) != 0; }

// The stored 0, 1 and 2 equal BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE, so the value
// compares directly with a button check, and a button check can be stored back in its place.
UINT initialState(HWND dialog) { return UINT(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

void enableAdjust(HWND dialog, bool on) {
    EnableWindow(GetDlgItem(dialog, IDC_FIXED_ADJUST), on);
    EnableWindow(GetDlgItem(dialog, IDC_FIXED_ABOUT_ADJUST), on);
}

// The opening state comes from the current object first, then from the selected objects in the
// container, which win when at least one of them is counted. With one fixed and one free object
// selected the state is 2, whatever the current object says.
void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    uint32_t state = 0;
    if (const AnnObject* current = annPageCurrent(automation); current && annIsTypeInList(current, ANN_TYPES_FIXED))
        state = current->fixed ? 1 : 0;
    AnnObject* container;
    if (annLockObject(a->container, &container) == ANN_SUCCESS) {
        AnnFixedCount count{};
        annEnumObjects(container, annCountFixedProc, &count, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0, nullptr);
        // A total of 0 means that nothing selected has a fixed state, so the current object's
        // state stands.
        if (count.total) state = count.state;
    }
    SetWindowLongPtrW(dialog, GWLP_USERDATA, LONG_PTR(state));
    CheckDlgButton(dialog, IDC_FIXED_BOX, state == 2 ? BST_INDETERMINATE : state ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FIXED_ADJUST, BST_CHECKED);
    const struct {
        int id, entry;
    } labels[] = {{IDC_FIXED_ABOUT, kAbout},
                  {IDC_FIXED_BOX, kFixed},
                  {IDC_FIXED_ABOUT_FIXED, kAboutFixed},
                  {IDC_FIXED_ADJUST, kAdjust},
                  {IDC_FIXED_ABOUT_ADJUST, kAboutAdjust}};
    for (const auto& l : labels) SetDlgItemTextW(dialog, l.id, annPageText(automation, l.entry));
    enableAdjust(dialog, false);
    if (!tabbed(automation)) ShowWindow(GetDlgItem(dialog, IDC_PROP_APPLY), SW_SHOW);
    annPageFinishInit(dialog, automation);
}

// Checked becomes clear and anything else becomes checked, so a click never yields mixed. A page
// opened as mixed is therefore changed after every click, while one opened as fixed is changed
// after one click and unchanged after two.
void toggle(HWND dialog, AnnObject* automation) {
    const UINT now = IsDlgButtonChecked(dialog, IDC_FIXED_BOX) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    CheckDlgButton(dialog, IDC_FIXED_BOX, now);
    const bool changed = now != initialState(dialog);
    enableAdjust(dialog, changed);
    if (changed) annPageChanged(dialog, automation);
    else annPageApplied(dialog, automation);
}

// Returns TRUE when the dialog has ended and FALSE after an Apply, which leaves it open.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnAutomationData* a = automation->autoData;
    const UINT box = IsDlgButtonChecked(dialog, IDC_FIXED_BOX);
    // A mixed box stands for the states as they are: nothing to write.
    if (box != BST_INDETERMINATE) {
        const uint32_t fixed = box == BST_CHECKED ? 1 : 0;
        const uint32_t adjust = IsDlgButtonChecked(dialog, IDC_FIXED_ADJUST) == BST_CHECKED ? 1 : 0;
        annAutoPushUndo(automation);
        const bool defaultsEdited = annEditsDefaults(automation);
        // With defaults edited, the selected objects are written through the container, and the
        // current object is written too only when at most one is selected: three selected means
        // the selection alone. Otherwise the count stays 0 and only the current object is written.
        uint32_t selected = 0;
        if (defaultsEdited) annGetSelectCount(HANDLE(a->container), &selected);
        AnnObject* o;
        if ((!defaultsEdited || selected <= 1) && annLockObject(a->currentObject, &o) == ANN_SUCCESS)
            annApplyFixed(o, fixed, adjust, ANN_WRITE_MENU_ENABLED);
        if (defaultsEdited && annLockObject(a->container, &o) == ANN_SUCCESS)
            annApplyFixed(o, fixed, adjust, ANN_WRITE_SELECTION);
    }
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    enableAdjust(dialog, false);
    annPageApplied(dialog, automation);
    // What was just applied becomes the state that later clicks are compared with. Without this, a
    // click back to the old state would count as no change.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, LONG_PTR(box));
    return FALSE;
}

}  // namespace

// The state follows the last counted object until fixed and free ones have both occurred. Fixed
// then free and free then fixed both end at 1 fixed of 2, so the order does not matter. The record
// must start zeroed, because the counts only grow.
int annCountFixedProc(AnnObject* obj, void* context) {
    auto* count = static_cast<AnnFixedCount*>(context);
    if (!obj || !count) return ANN_ERR_INVALID_PARAMETER;
    // A group container or a redaction has no fixed state: it does not make
    // a selection mixed.
    if (!annIsTypeInList(obj, ANN_TYPES_FIXED)) return 1;
    ++count->total;
    if (obj->fixed) {
        ++count->fixed;
        count->state = 1;
    } else {
        count->state = 0;
    }
    if (count->fixed >= 1 && count->fixed != count->total) {
        count->state = 2;
        return 2;
    }
    return 1;
}

INT_PTR CALLBACK annFixedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam);
        switch (id) {
        case IDC_FIXED_BOX: toggle(dialog, automation); return FALSE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
