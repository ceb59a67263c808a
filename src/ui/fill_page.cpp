/*
 * Runs two property pages, one for fill mode, pattern, polygon mode and alpha, the other for the
 * ROP2 code. Each fills its lists and shows the current object's values at the start, marks the
 * page changed when a control changes, and on OK or Apply pushes an undo step before writing
 * through annPageWriteTwice. After an Apply, a page sends ANN_MSG_TAB_REFRESH to its parent with
 * the other page's id; on receiving that message, a page reads its mode or code from the object
 * again. Enumeration callbacks search the selected objects to decide which fill choices are
 * offered.
 */
#include "ui/fill_page.h"

#include "automation/undo.h"
#include "core/library.h"
#include "core/properties.h"
#include "core/selection.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "property_ids.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"
#include "zwann/tree.h"

namespace {

// Each name ending in First starts a run of consecutive text entries, indexed by adding the loop
// counter: modes use 123 to 125, patterns 126 to 132, polygon modes 133 and 134, ROP codes 172 to
// 174.
enum {
    kFillCaption = 116, kModeLabel = 117, kPatternLabel = 118, kPolygonLabel = 119,
    kFillOk = 120, kFillCancel = 121, kFillApply = 122,
    kModeFirst = 123, kPatternFirst = 126, kPolygonFirst = 133,
    kAlphaLabel = 441, kAlphaItem = 442,
    kRopCaption = 167, kRopLabel = 168, kRopOk = 169, kRopCancel = 170, kRopApply = 171, kRopFirst = 172
};

// Returns 1 to go on to the next object and 0 to stop at the first match. The flag is set but not
// cleared here, so the caller must start it at zero.
int matchProc(AnnObject* obj, void* flag, AnnTypeList list) {
    if (obj->type == ANN_TYPE_AUTOMATION || !annIsTypeInList(obj, list)) return 1;
    *static_cast<uint32_t*>(flag) = 1;
    return 0;
}

// True when any selected object of the container's tree, at any depth, has
// a type of the list (the scanner's callback).
bool anySelected(AnnObject* container, AnnEnumCallback scanner) {
    uint32_t found = 0;
    // The enumeration is asked for children, so the container is handed to the callback directly.
    // If it already matches, the tree walk is skipped.
    if (container && container->selected) scanner(container, &found);
    if (!found && container)
        annEnumObjects(container, scanner, &found, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0,
                       nullptr);
    return found != 0;
}

uint32_t selectCount(AnnObject* automation) {
    // A failed call leaves 0, which the conditions below treat as nothing selected.
    uint32_t n = 0;
    annGetSelectCount(HANDLE(automation->autoData->container), &n);
    return n;
}

AnnObject* containerOf(AnnObject* automation) {
    AnnObject* c = nullptr;
    return annLockObject(automation->autoData->container, &c) == ANN_SUCCESS ? c : nullptr;
}

// With nothing selected the current object decides alone; otherwise at least one selected object
// must also have a type of the polygon list. A true result implies a non-null current object,
// which fillInit relies on when it reads polyFillMode.
bool polygonCondition(AnnObject* automation) {
    const AnnObject* current = annPageCurrent(automation);
    if (!current || !annIsTypeInList(current, ANN_TYPES_POLYFILLMODE)) return false;
    return selectCount(automation) == 0 || anySelected(containerOf(automation), annHasPolyFillTypeProc);
}

// Unlike polygonCondition this does not look at the current object: the option must be on, and a
// selection, if there is one, must contain an object of the ANN_TYPES_ALPHA list.
bool alphaCondition(AnnObject* automation) {
    if (!(annGetOptions() & ANN_OPT_ALPHA_FILL)) return false;
    return selectCount(automation) == 0 || anySelected(containerOf(automation), annHasFillTypeProc);
}

void selectMode(HWND dialog, AnnObject* automation) {
    uint32_t mode = 0;
    if (annGetFillMode(automation->autoData->currentObject, &mode) == ANN_SUCCESS)
        annComboSelectData(dialog, IDC_PROP_COMBO1, LPARAM(mode));
}

void fillInit(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kFillCaption, kFillOk, kFillCancel, kFillApply);
    if (!annIsPageAutomation(automation)) return;
    annSetDlgItemAutoText(dialog, automation, IDC_PROP_LABEL1, IDC_PROP_COMBO1, kModeLabel);
    annSetDlgItemAutoText(dialog, automation, IDC_PROP_LABEL2, IDC_PROP_COMBO2, kPatternLabel);
    annSetDlgItemAutoText(dialog, automation, IDC_PROP_LABEL3, IDC_PROP_COMBO3, kPolygonLabel);
    // The item data carries the property's value, so selecting and reading back do not depend on
    // list positions, and the alpha item can be left out without disturbing the others.
    for (int i = 0; i < 3; ++i) annComboAddAutoText(dialog, automation, IDC_PROP_COMBO1, kModeFirst + i, i);
    if (alphaCondition(automation))
        annComboAddAutoText(dialog, automation, IDC_PROP_COMBO1, kAlphaItem, ANN_FILLMODE_ALPHA);
    for (int i = 0; i < 7; ++i) annComboAddAutoText(dialog, automation, IDC_PROP_COMBO2, kPatternFirst + i, i);
    for (int i = 0; i < 2; ++i) annComboAddAutoText(dialog, automation, IDC_PROP_COMBO3, kPolygonFirst + i, i);
    // The items must exist before one can be selected, and annFillDlgEnableAlpha further down
    // reads the mode selected here.
    selectMode(dialog, automation);
    const AnnObject* current = annPageCurrent(automation);
    if (current && annIsTypeInList(current, ANN_TYPES_FILLPATTERN))
        annComboSelectData(dialog, IDC_PROP_COMBO2, LPARAM(current->fillPattern));
    else
        EnableWindow(GetDlgItem(dialog, IDC_PROP_COMBO2), FALSE);
    const int show = (annGetOptions() & ANN_OPT_ALPHA_FILL) ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(dialog, IDC_PROP_LABEL4), show);
    ShowWindow(GetDlgItem(dialog, IDC_PROP_EDIT), show);
    annSetDlgItemAutoText(dialog, automation, IDC_PROP_LABEL4, IDC_PROP_EDIT, kAlphaLabel);
    const bool alpha = current && annIsTypeInList(current, ANN_TYPES_FILLMODE) && current->fillMode == ANN_FILLMODE_ALPHA;
    // Without an alpha fill on the current object the edit proposes 128, about the middle of the 0
    // to 255 that fillWrite accepts.
    SetDlgItemInt(dialog, IDC_PROP_EDIT, alpha ? UINT(current->fillAlpha) : 128u, FALSE);
    annFillDlgEnableAlpha(dialog, automation);
    if (polygonCondition(automation))
        annComboSelectData(dialog, IDC_PROP_COMBO3, LPARAM(current->polyFillMode));
    else
        EnableWindow(GetDlgItem(dialog, IDC_PROP_COMBO3), FALSE);
    annPageFinishInit(dialog, automation);
}

BOOL fillWrite(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    const LPARAM mode = annComboSelectedData(dialog, IDC_PROP_COMBO1);
    int alpha = 0;
    if (mode == ANN_FILLMODE_ALPHA) {
        BOOL translated = FALSE;
        // Reading as signed lets -1 arrive as -1 and fail the range test, as 256 does. The check
        // runs before the undo push, so a refusal has written no property. For other modes the
        // edit is not read and alpha stays 0.
        alpha = int(GetDlgItemInt(dialog, IDC_PROP_EDIT, &translated, TRUE));
        if (!translated || alpha < 0 || alpha > 255) {
            annPageRefuse(dialog, automation, IDC_PROP_EDIT, true);
            return TRUE;
        }
    }
    uint32_t type = 0;
    const bool typeKnown = annGetType(automation->autoData->currentObject, &type) == ANN_SUCCESS;
    annAutoPushUndo(automation);
    annPageWriteTwice(automation,
                      [&](HANDLE h, uint32_t flags) { annSetFillMode(h, uint32_t(mode), alpha, flags); });
    const LPARAM pattern = annComboSelectedData(dialog, IDC_PROP_COMBO2);
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetFillPattern(h, uint32_t(pattern), flags); });
    // For other types fillInit disabled the polygon list without selecting anything in it, so
    // there is no choice to write.
    if (typeKnown && annIsTypeInList(type, ANN_TYPES_POLYFILLMODE)) {
        const LPARAM poly = annComboSelectedData(dialog, IDC_PROP_COMBO3);
        annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetPolyFillMode(h, uint32_t(poly), flags); });
    }
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    SendMessageW(GetParent(dialog), ANN_MSG_TAB_REFRESH, IDD_ROP2_PAGE, 0);
    return FALSE;
}

void ropInit(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kRopCaption, kRopOk, kRopCancel, kRopApply);
    if (!annIsPageAutomation(automation)) return;
    SetDlgItemTextW(dialog, IDC_PROP_LABEL1, annPageText(automation, kRopLabel));
    // These items carry no data: the list position itself is the ROP2 code, both for selecting
    // here and for reading in ropWrite. The second item, position 1, stands for code 1, so the
    // entries must be added in code order.
    for (int i = 0; i < 3; ++i)
        SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_ADDSTRING, 0, LPARAM(annPageText(automation, kRopFirst + i)));
    uint32_t rop = 0;
    if (annGetROP2(automation->autoData->currentObject, &rop) == ANN_SUCCESS)
        SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_SETCURSEL, rop, 0);
    annPageFinishInit(dialog, automation);
}

BOOL ropWrite(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    annAutoPushUndo(automation);
    const uint32_t code = uint32_t(SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_GETCURSEL, 0, 0));
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetROP2(h, code, flags); });
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    SendMessageW(GetParent(dialog), ANN_MSG_TAB_REFRESH, IDD_FILL_PAGE, 0);
    return FALSE;
}

}  // namespace

void annFillDlgEnableAlpha(HWND dialog, AnnObject* automation) {
    const wchar_t* text = annPageText(automation, kAlphaItem);
    // The mode alone is not enough: with an empty text entry for the alpha item, the label and
    // edit stay disabled.
    const bool on = annComboSelectedData(dialog, IDC_PROP_COMBO1) == ANN_FILLMODE_ALPHA && text && *text;
    EnableWindow(GetDlgItem(dialog, IDC_PROP_LABEL4), on);
    EnableWindow(GetDlgItem(dialog, IDC_PROP_EDIT), on);
}

int annHasPolyFillTypeProc(AnnObject* obj, void* flag) { return matchProc(obj, flag, ANN_TYPES_POLYFILLMODE); }
int annHasFillTypeProc(AnnObject* obj, void* flag) { return matchProc(obj, flag, ANN_TYPES_ALPHA); }

// Follows matchProc's protocol, stopping at the first object whose showRotateHandles is set;
// automation objects are passed over.
int annHasShownRotateHandlesProc(AnnObject* obj, void* flag) {
    if (obj->type == ANN_TYPE_AUTOMATION || !obj->showRotateHandles) return 1;
    *static_cast<uint32_t*>(flag) = 1;
    return 0;
}

INT_PTR CALLBACK annFillDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: fillInit(dialog, reinterpret_cast<AnnObject*>(lParam)); return TRUE;
    case ANN_MSG_TAB_REFRESH: {
        AnnObject* automation = annPageAutomation(dialog);
        if (annIsPageAutomation(automation)) selectMode(dialog, automation);
        return FALSE;
    }
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int code = HIWORD(wParam), id = LOWORD(wParam);
        if (code == CBN_SELCHANGE || (code == EN_CHANGE && id == IDC_PROP_EDIT)) {
            annPageChanged(dialog, automation);
            if (code == CBN_SELCHANGE && id == IDC_PROP_COMBO1) annFillDlgEnableAlpha(dialog, automation);
            return FALSE;
        }
        switch (id) {
        case IDOK: return fillWrite(dialog, automation, true);
        case IDC_PROP_APPLY: return fillWrite(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK annRop2DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: ropInit(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case ANN_MSG_TAB_REFRESH: {
        AnnObject* automation = annPageAutomation(dialog);
        uint32_t rop = 0;
        // CB_SETCURSEL sends no CBN_SELCHANGE, so a refresh does not mark the page as changed. A
        // failed read leaves the selection alone.
        if (annIsPageAutomation(automation) && annGetROP2(automation->autoData->currentObject, &rop) == ANN_SUCCESS)
            SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_SETCURSEL, rop, 0);
        return FALSE;
    }
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            annPageChanged(dialog, automation);
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDOK: return ropWrite(dialog, automation, true);
        case IDC_PROP_APPLY: return ropWrite(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
