/*
 * Runs a modal dialog in which the settings for a ruler calibration are entered and checked.
 * Opening it fills the controls from calibrateSettings and copies that record to calibrateWork.
 * From then on the check boxes, the radio buttons and the unit list write to the working copy as
 * they change, while the numbers are read at OK. A number that fails keeps the dialog open with
 * the focus on its field. The automation's pointer is kept in DWLP_USER, and commands other than
 * Cancel test that it still lives before they use it.
 */
#include "ui/calibrate_dialog.h"

#include <charconv>
#include <cmath>

#include "automation/gesture.h"
#include "calibrate_ids.h"
#include "core/calibrate.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/text_table.h"

namespace {

// Text-table entries of the dialog.
enum {
    kTextTitle = 450,
    kTextUnitFirst = 191,  // "inches" ... "meters", the seven calibration units
    kTextCancel = 462,
    kTextOk = 463
};

struct ControlText {
    int id;
    int entry;
};
const ControlText kTexts[] = {{IDC_CAL_HELP_GROUP, 451},   {IDC_CAL_HELP_TEXT, 452},     {IDC_CAL_LENGTH_LABEL, 453},
                              {IDC_CAL_UNIT_LABEL, 454},   {IDC_CAL_ADVANCED, 455},      {IDC_CAL_DPI_LABEL, 456},
                              {IDC_CAL_RATIO_LABEL, 457},  {IDC_CAL_RATIO_X_LABEL, 458}, {IDC_CAL_RATIO_Y_LABEL, 459},
                              {IDC_CAL_REPLACE, 470},      {IDC_CAL_ADD, 471},           {IDC_CAL_APPLY_NEW, 460},
                              {IDC_CAL_APPLY_EXISTING, 461}, {IDCANCEL, kTextCancel},    {IDOK, kTextOk}};

// Gives back the stored pointer without testing it, so the caller has to check that the automation
// still lives before reading through it.
AnnObject* automationOf(HWND dialog) { return reinterpret_cast<AnnObject*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void setNumber(HWND dialog, int id, double v, uint32_t decimals) {
    wchar_t text[ANN_LABEL_CHARS];
    annFormatFixed(v, decimals, text, ANN_LABEL_CHARS);
    SetDlgItemTextW(dialog, id, text);
}

// A number that fills the whole text (at most 64 characters), finite and
// greater than 0, in the "C" conventions.
bool readPositive(HWND dialog, int id, double* out) {
    // There is room for 65 characters and the terminator, one more than is allowed. A text that is
    // too long therefore reads as 65 and is refused, where a tighter buffer would cut it to 64 and
    // accept it.
    wchar_t wide[66] = {};
    const int n = GetDlgItemTextW(dialog, id, wide, 66);
    if (n <= 0 || n > 64) return false;
    char text[66];
    for (int i = 0; i < n; ++i) {
        // Without this test the cast below would keep just the low byte, and a character such as
        // 0x0131 would pass as the digit 1 (0x31).
        if (wide[i] > 0x7F) return false;
        text[i] = char(wide[i]);
    }
    double v = 0;
    // from_chars ignores the user's locale and skips no blanks. For "1,5" it stops at the comma
    // with the value 1, and the comparison of r.ptr with the end then refuses the text.
    const auto r = std::from_chars(text, text + n, v);
    // from_chars also accepts "inf" and "nan", which isfinite rejects. On a refusal *out keeps its
    // old value.
    if (r.ec != std::errc() || r.ptr != text + n || !std::isfinite(v) || !(v > 0)) return false;
    *out = v;
    return true;
}

// Beeps, selects the edit's whole text and gives it the focus.
void refuse(HWND dialog, int id) {
    MessageBeep(MB_OK);
    HWND edit = GetDlgItem(dialog, id);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

void enableRatio(HWND dialog, bool on) {
    EnableWindow(GetDlgItem(dialog, IDC_CAL_RATIO_X), on);
    EnableWindow(GetDlgItem(dialog, IDC_CAL_RATIO_Y), on);
}

BOOL CALLBACK setFontProc(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
    return TRUE;
}

// Needs an automation with autoData; the ruler may be null. The order matters near the end: the
// working copy is taken only after replaceExisting has been set.
void init(HWND dialog, AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    if (a->dialogFont) EnumChildWindows(dialog, setFontProc, LPARAM(a->dialogFont));
    SetWindowTextW(dialog, annEffectiveAutoText(automation, kTextTitle));
    for (const ControlText& t : kTexts) SetDlgItemTextW(dialog, t.id, annEffectiveAutoText(automation, t.entry));

    HWND combo = GetDlgItem(dialog, IDC_CAL_UNIT);
    for (int unit = 0; unit < ANN_CALIBRATION_UNITS; ++unit) {
        const LRESULT i = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(annEffectiveAutoText(automation, kTextUnitFirst + unit)));
        // The item data carries the unit number, so the choice stays right even if the list orders
        // its entries differently from the loop.
        if (i >= 0) SendMessageW(combo, CB_SETITEMDATA, WPARAM(i), LPARAM(unit));
    }
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (uint32_t(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)) == a->calibrateSettings.unit)
            SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);

    setNumber(dialog, IDC_CAL_LENGTH, a->calibrateSettings.length, 3);
    CheckDlgButton(dialog, IDC_CAL_APPLY_NEW, a->calibrateSettings.applyToNew ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CAL_APPLY_EXISTING, a->calibrateSettings.applyToExisting ? BST_CHECKED : BST_UNCHECKED);
    // Each opening starts with Replace, whatever was chosen the last time. This changes
    // calibrateSettings itself, so it stays even after Cancel.
    a->calibrateSettings.replaceExisting = 1;
    CheckRadioButton(dialog, IDC_CAL_REPLACE, IDC_CAL_ADD, IDC_CAL_REPLACE);
    enableRatio(dialog, true);
    // Replace or add is a choice only once the ruler has a calibration.
    const AnnObject* ruler = a->calibrateRuler;
    // Without a ruler, or with one that has no calibration yet, both radio buttons are hidden and
    // the preset Replace applies.
    const int show = ruler && !annHasNoCalibrationRef(ruler) ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(dialog, IDC_CAL_REPLACE), show);
    ShowWindow(GetDlgItem(dialog, IDC_CAL_ADD), show);
    a->calibrateWork = a->calibrateSettings;
    setNumber(dialog, IDC_CAL_DPI_X, ruler ? ruler->bitmapDpiX : 0.0, 2);
    setNumber(dialog, IDC_CAL_DPI_Y, ruler ? ruler->bitmapDpiY : 0.0, 2);
    setNumber(dialog, IDC_CAL_RATIO_X, a->calibrateSettings.ratioX, 2);
    setNumber(dialog, IDC_CAL_RATIO_Y, a->calibrateSettings.ratioY, 2);
}

// Collects the controls into the working copy and ends the dialog with 1 if all three numbers and
// the ratio pass. Values stored before a refusal stay in the working copy; calibrateSettings is
// not touched.
void ok(HWND dialog, AnnObject* automation) {
    AnnCalibrateSettings& w = automation->autoData->calibrateWork;
    HWND combo = GetDlgItem(dialog, IDC_CAL_UNIT);
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With nothing selected the unit keeps its earlier value.
    if (sel >= 0) w.unit = uint32_t(SendMessageW(combo, CB_GETITEMDATA, WPARAM(sel), 0));
    w.applyToNew = IsDlgButtonChecked(dialog, IDC_CAL_APPLY_NEW) == BST_CHECKED;
    w.applyToExisting = IsDlgButtonChecked(dialog, IDC_CAL_APPLY_EXISTING) == BST_CHECKED;
    w.replaceExisting = IsDlgButtonChecked(dialog, IDC_CAL_REPLACE) == BST_CHECKED;
    const struct {
        int id;
        double* value;
    } numbers[] = {{IDC_CAL_LENGTH, &w.length}, {IDC_CAL_RATIO_X, &w.ratioX}, {IDC_CAL_RATIO_Y, &w.ratioY}};
    // The first bad field in the order length, ratio X, ratio Y gets the focus. The ratio fields
    // are checked even when Add has greyed them, so they must hold valid numbers then too.
    for (const auto& n : numbers) {
        if (!readPositive(dialog, n.id, n.value)) {
            refuse(dialog, n.id);
            return;
        }
    }
    // Each ratio number is positive by now; this tests the two as a pair, and a refused pair puts
    // the focus on the X field.
    if (!annIsValidDpiRatio(w.ratioX, w.ratioY)) {
        refuse(dialog, IDC_CAL_RATIO_X);
        return;
    }
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK annCalibrateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* automation = reinterpret_cast<AnnObject*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (automation && automation->autoData) init(dialog, automation);
        return TRUE;
    }
    case WM_COMMAND: {
        AnnObject* automation = automationOf(dialog);
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Cancel is handled before the test of the automation, so the dialog can still be closed
        // once the automation is gone.
        if (id == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        // The host may have destroyed the automation, or what it was opened
        // for, while the dialog ran.
        if (!annModalOpenLives(automation)) return FALSE;
        AnnCalibrateSettings& w = automation->autoData->calibrateWork;
        switch (id) {
        case IDOK: ok(dialog, automation); return TRUE;
        case IDC_CAL_APPLY_NEW:
            w.applyToNew = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            return TRUE;
        case IDC_CAL_APPLY_EXISTING:
            w.applyToExisting = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            return TRUE;
        case IDC_CAL_REPLACE:
        case IDC_CAL_ADD:
            // Both buttons come here, and the state of Replace alone tells which is on. Choosing
            // Add greys the ratio fields.
            w.replaceExisting = IsDlgButtonChecked(dialog, IDC_CAL_REPLACE) == BST_CHECKED;
            enableRatio(dialog, w.replaceExisting != 0);
            return TRUE;
        case IDC_CAL_UNIT:
            if (code == CBN_SELCHANGE) {
                const LRESULT sel = SendMessageW(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0);
                if (sel >= 0) w.unit = uint32_t(SendMessageW(GetDlgItem(dialog, id), CB_GETITEMDATA, WPARAM(sel), 0));
            }
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int annRunCalibrateDialog(HWND owner, AnnObject* automation) {
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    // Has to exist before the dialog opens, so that lives() can tell afterwards what went away in
    // between.
    const AnnModalLoop loop(owner, automation);
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_CALIBRATE_RULER), owner,
                                       annCalibrateDlgProc, LPARAM(automation));
    // What went away while the dialog ran takes no calibration: as Cancel.
    if (rc == 1 && !loop.lives()) return 2;
    // DialogBoxParamW gives 0 or -1 when the dialog cannot be made; both become -1.
    return rc == 1 || rc == 2 ? int(rc) : -1;
}
