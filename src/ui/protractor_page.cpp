// The Protractor page: acute angle, angle unit with its abbreviation,
// decimals and the arc radius of a protractor or of the automation's
// protractor defaults.
#include <initializer_list>

#include "automation/undo.h"
#include "core/measurement.h"
#include "core/walk.h"
#include "measure_ids.h"
#include "property_ids.h"
#include "ui/dialog_numbers.h"
#include "ui/measure_pages.h"
#include "ui/property_dialog.h"
#include "zwann/measure.h"

namespace {

// Runs the protractor's property dialog, both stand-alone and as a page. annProtractorDlgProc lets
// init fill the controls from the current object, or from built-in values when that object has no
// protractor options, notes edits as they arrive and hands OK and Apply to write. write checks the
// numbers first, then takes the undo snapshot and stores the options. The radius needs extra care
// because it is shown rounded: an edited mark on its control, cleared by init and by each
// completed Apply, decides whether the shown number or the stored one is written.
enum { kCaption = 212, kOk = 218, kCancel = 219, kApply = 220, kDegrees = 221, kRadians = 222 };
// Longest text read from a control; the buffers add one for the terminator, which makes 32
// characters.
constexpr int kAbbrevChars = 31;

const wchar_t* const annAngleAbbrevTable[2] = {L"\u00B0", L" rad"};

// Any value but radians gives the degree sign, including CB_ERR from a list without a selection,
// which matches the unit that write then stores.
const wchar_t* defaultAbbrev(LRESULT unit) { return annAngleAbbrevTable[unit == ANN_ANGLE_RADIANS ? 1 : 0]; }

// The protractor options shown: the object's when it is a protractor or the
// automation, else the built-in ones.
const AnnObject* optionsOwner(const AnnObject* automation) {
    const AnnObject* o = annPageCurrent(automation);
    return o && (o->type == ANN_TYPE_PROTRACTOR || o->type == ANN_TYPE_AUTOMATION) ? o : nullptr;
}

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    const struct {
        int id, entry;
    } texts[] = {{IDC_MEAS_SHOW_LENGTH, 213},
                 {IDC_MEAS_UNIT_LABEL, 214},
                 {IDC_MEAS_ABBREV_LABEL, 215},
                 {IDC_MEAS_PRECISION_LABEL, 216},
                 {IDC_MEAS_LENGTH_LABEL, 217}};
    for (const auto& t : texts) SetDlgItemTextW(dialog, t.id, annPageText(automation, t.entry));
    // Both items are added, so that an item's position is its unit.
    for (int entry : {kDegrees, kRadians})
        SendDlgItemMessageW(dialog, IDC_MEAS_UNIT, CB_ADDSTRING, 0, LPARAM(annPageText(automation, entry)));

    // These values stay when the current object is of another type: acute angle, degrees, two
    // decimals and a radius of 30.
    uint32_t acute = 1, unit = ANN_ANGLE_DEGREES, precision = 2;
    double radius = 30.0;
    const wchar_t* abbrev = nullptr;
    if (const AnnObject* o = optionsOwner(automation)) {
        acute = o->protractorAcute;
        unit = o->protractorUnit;
        precision = o->protractorPrecision;
        radius = o->protractorRadius;
        abbrev = o->protractorAbbrev;
    }
    CheckDlgButton(dialog, IDC_MEAS_SHOW_LENGTH, acute ? BST_CHECKED : BST_UNCHECKED);
    // A unit the list does not hold selects nothing.
    SendDlgItemMessageW(dialog, IDC_MEAS_UNIT, CB_SETCURSEL, unit <= ANN_ANGLE_RADIANS ? WPARAM(unit) : WPARAM(-1), 0);
    // Only a null abbreviation falls back to the unit's own; a stored empty text is shown empty.
    SetDlgItemTextW(dialog, IDC_MEAS_ABBREV, abbrev ? abbrev : defaultAbbrev(unit));
    SetDlgItemInt(dialog, IDC_MEAS_PRECISION, precision, FALSE);
    SetDlgItemInt(dialog, IDC_MEAS_LENGTH, annRoundToUnsigned(radius), FALSE);
    annPageFinishInit(dialog, automation);
    // Filling an edit control raises EN_CHANGE, which the dialog procedure takes for an edit. The
    // mark must therefore be cleared after the last SetDlgItemInt, or the rounded radius would
    // count as typed.
    annMarkEdited(dialog, IDC_MEAS_LENGTH, false);
}

// Carries the new options through the context pointer of annEnumObjects. The abbreviation points
// into a local buffer of write, so the record is good only during that walk.
struct SelectionWrite {
    uint32_t acute, unit, precision;
    const wchar_t* abbrev;
};

// Sets the options on one selected protractor, keeping its own radius.
int writeKeepingRadius(AnnObject* o, void* context) {
    // A selection can hold other kinds of objects; they are passed over with the same result as a
    // protractor.
    if (o->type != ANN_TYPE_PROTRACTOR) return 1;
    const auto* w = static_cast<const SelectionWrite*>(context);
    annSetProtractorOptions(annObjectHandle(o), w->acute, w->unit, w->abbrev, w->precision, o->protractorRadius, 0);
    return 1;
}

// OK and Apply: TRUE when the dialog ended or refused, FALSE after an Apply.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnAutomationData* a = automation->autoData;
    wchar_t text[kAbbrevChars + 1] = {};
    uint32_t precision = 0;
    GetDlgItemTextW(dialog, IDC_MEAS_PRECISION, text, kAbbrevChars + 1);
    // Both numbers are checked ahead of the undo snapshot, so a refused value leaves the objects
    // and the undo record as they were.
    if (!annParseWholeUnsigned(text, 200, &precision)) {
        annPageRefuse(dialog, automation, IDC_MEAS_PRECISION, false);
        return TRUE;
    }
    double radius = 0;
    if (!annGetDlgItemDoubleChecked(dialog, IDC_MEAS_LENGTH, &radius)) {
        a->dialogError = ANN_ERR_INVALID_PARAMETER;
        return TRUE;
    }
    // The radius is shown rounded: unchanged, the stored one is kept.
    const bool radiusEdited = annIsEdited(dialog, IDC_MEAS_LENGTH);
    const AnnObject* owner = optionsOwner(automation);
    // A stored radius of 30.4 appears as 30. If only the unit was changed, 30.4 is written back
    // here instead of 30. Without an owner of protractor options the number in the control stands.
    if (!radiusEdited && owner) radius = owner->protractorRadius;
    const uint32_t acute = IsDlgButtonChecked(dialog, IDC_MEAS_SHOW_LENGTH) == BST_CHECKED ? 1 : 0;
    wchar_t abbrev[kAbbrevChars + 1] = {};
    GetDlgItemTextW(dialog, IDC_MEAS_ABBREV, abbrev, kAbbrevChars + 1);
    // No item selected: degrees.
    const LRESULT selected = SendDlgItemMessageW(dialog, IDC_MEAS_UNIT, CB_GETCURSEL, 0, 0);
    const uint32_t unit = selected == ANN_ANGLE_RADIANS ? ANN_ANGLE_RADIANS : ANN_ANGLE_DEGREES;

    // Taken once before the first write, so that a single undo covers the current object and the
    // selection together.
    annAutoPushUndo(automation);
    annSetProtractorOptions(HANDLE(a->currentObject), acute, unit, abbrev, precision, radius, ANN_WRITE_MENU_ENABLED);
    if (annEditsDefaults(automation)) {
        // A typed radius is meant for the whole selection, so one call with the selection flags is
        // enough.
        if (radiusEdited) {
            annSetProtractorOptions(HANDLE(a->container), acute, unit, abbrev, precision, radius,
                                      ANN_WRITE_SELECTION);
        } else {
            AnnObject* container = nullptr;
            SelectionWrite w{acute, unit, precision, abbrev};
            // With the radius untouched, each selected protractor has to keep its own: two with
            // radii 20 and 50 take the new unit and still measure 20 and 50. One call could pass
            // only a single radius, hence the walk.
            if (annLockObject(a->container, &container) == ANN_SUCCESS)
                annEnumObjects(container, writeKeepingRadius, &w, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0, nullptr);
        }
    }
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    // The dialog stays open after Apply, so the mark starts afresh; otherwise a later Apply would
    // write the rounded number over the stored radius.
    annMarkEdited(dialog, IDC_MEAS_LENGTH, false);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK annProtractorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // FALSE tells the dialog manager not to set the default focus itself.
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Notification codes are unique only within a class of control, so the list's code is
        // tested together with its id. EN_CHANGE is accepted from every edit control of the
        // dialog.
        if (code == EN_CHANGE || (id == IDC_MEAS_UNIT && code == CBN_SELCHANGE)) {
            annPageChanged(dialog, automation);
            if (code == EN_CHANGE) annMarkEdited(dialog, id, true);
        }
        switch (id) {
        case IDC_MEAS_UNIT:
            if (code == CBN_SELENDOK || code == CBN_SELCHANGE) {
                // Choosing a unit replaces the abbreviation, even one the user has typed, with the
                // default of that unit.
                SetDlgItemTextW(dialog, IDC_MEAS_ABBREV,
                                defaultAbbrev(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)));
                annPageChanged(dialog, automation);
            }
            return FALSE;
        case IDC_MEAS_SHOW_LENGTH:
            if (code == BN_CLICKED) annPageChanged(dialog, automation);
            return FALSE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
