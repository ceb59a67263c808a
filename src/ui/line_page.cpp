/*
 * Shows the current object's line width in points together with its line style, and writes both
 * back on OK or Apply. The stored width is in units of the dialog resolution, so reading
 * multiplies by 72 over that resolution and writing does the reverse; both directions must use the
 * same resolution or an unchanged width would drift. Edits and style selections only mark the page
 * as changed. The controls are read when the user confirms, and the width is checked before an
 * undo step is made or an object is touched.
 */
#include "ui/line_page.h"

#include <cmath>

#include "automation/undo.h"
#include "core/properties.h"
#include "core/type_lists.h"
#include "property_ids.h"
#include "ui/dialog_numbers.h"
#include "ui/property_dialog.h"
#include "zwann/properties.h"

namespace {

enum { kCaption = 104, kWidthLabel = 105, kStyleLabel = 106, kOk = 107, kCancel = 108, kApply = 109, kStyleFirst = 110 };
constexpr int kStyles = 6;

double resolution(const AnnObject* automation) {
    return annDialogResolution(automation->autoData->dpiX, automation->autoData->dpiY);
}

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    SetDlgItemTextW(dialog, IDC_PROP_LABEL1, annPageText(automation, kWidthLabel));
    SetDlgItemTextW(dialog, IDC_PROP_LABEL2, annPageText(automation, kStyleLabel));
    // Every style item is added, so that an item's index is its style.
    for (int i = 0; i < kStyles; ++i)
        SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_ADDSTRING, 0, LPARAM(annPageText(automation, kStyleFirst + i)));
    const AnnObject* current = annPageCurrent(automation);
    if (current && annIsTypeInList(current, ANN_TYPES_LINE)) {
        // At a resolution of 96, a stored width of 16 shows as 16 * 72 / 96 = 12 points.
        double v = current->lineWidth * 72.0 / resolution(automation);
        const double up = std::ceil(v), down = std::floor(v);
        // The conversion can miss a whole number by a rounding error. A value within 1e-6 of one
        // snaps to it, so 2.9999999 shows as 3, while 2.5 stays as it is.
        if (up - v < 1e-6) v = up;
        else if (v - down < 1e-6) v = down;
        wchar_t text[40];
        annFormatG9(v, text, 40);
        SetDlgItemTextW(dialog, IDC_PROP_EDIT, text);
        SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_SETCURSEL, current->lineStyle, 0);
    }
    annPageFinishInit(dialog, automation);
}

// OK and Apply: TRUE when the dialog ended or refused, FALSE after an Apply.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, IDC_PROP_EDIT, text, 32);
    double points = 0;
    // Both limits are excluded: 0 and 100 are refused, 0.5 and 99.9 pass. The negated form also
    // refuses a NaN, for which both comparisons are false. Returning here leaves the objects and
    // the undo history as they were.
    if (!annParseWholeDouble(text, &points) || !(points > 0 && points < 100)) {
        annPageRefuse(dialog, automation, IDC_PROP_EDIT, true);
        return TRUE;
    }
    annAutoPushUndo(automation);
    const double width = points * resolution(automation) / 72.0;
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetLineWidth(h, width, flags); });
    const uint32_t style = uint32_t(SendDlgItemMessageW(dialog, IDC_PROP_COMBO1, CB_GETCURSEL, 0, 0));
    annPageWriteTwice(automation, [&](HANDLE h, uint32_t flags) { annSetLineStyle(h, style, flags); });
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK annLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int code = HIWORD(wParam);
        if (code == EN_CHANGE || code == CBN_SELCHANGE) {
            annPageChanged(dialog, automation);
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
