#include "ui/nodes_page.h"

#include "automation/undo.h"
#include "core/library.h"
#include "core/properties.h"
#include "core/selection.h"
#include "core/type_lists.h"
#include "property_ids.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"

namespace {

enum { kCaption = 206, kShowLabel = 207, kGapLabel = 208, kOk = 209, kCancel = 210, kApply = 211 };

void enableGap(HWND dialog, bool on) {
    EnableWindow(GetDlgItem(dialog, IDC_PROP_LABEL1), on);
    EnableWindow(GetDlgItem(dialog, IDC_PROP_EDIT), on);
}

void nodesInit(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    SetDlgItemTextW(dialog, IDC_PROP_CHECK, annPageText(automation, kShowLabel));
    SetDlgItemTextW(dialog, IDC_PROP_LABEL1, annPageText(automation, kGapLabel));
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
    if (n <= 0 || n > 10) return false;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        v = v * 10 + uint64_t(text[i] - L'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *gap = uint32_t(v);
    return true;
}

BOOL nodesWrite(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    const uint32_t show = IsDlgButtonChecked(dialog, IDC_PROP_CHECK) == BST_CHECKED ? 1 : 0;
    uint32_t gap = 0;
    if (show && !readGap(dialog, &gap)) {
        annPageRefuse(dialog, automation, IDC_PROP_EDIT, false);
        return TRUE;
    }
    annAutoPushUndo(automation);
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetNodes(h, show, gap, flags); });
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK annNodesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: nodesInit(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int code = HIWORD(wParam), id = LOWORD(wParam);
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
