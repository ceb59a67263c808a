// The Ruler page: show flags, unit, abbreviation, precision, gauge and tic
// mark lengths of the measurement objects or the automation's defaults, and
// the calibration of the image resolution from one selected ruler.
//
// A calibration is carried out only when the user ran the Calibrate Ruler
// dialog and ended it with OK while this page was open (and the option word
// allows calibrating); an OK or Apply that changed something else leaves the
// resolutions alone. The Calibrate button's user data holds that request.
#include <cwchar>
#include <initializer_list>

#include "automation/undo.h"
#include "core/calibrate.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/points.h"
#include "core/properties.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "measure_ids.h"
#include "property_ids.h"
#include "ui/calibrate_dialog.h"
#include "ui/dialog_numbers.h"
#include "ui/measure_pages.h"
#include "ui/property_dialog.h"
#include "zwann/measure.h"
#include "zwann/properties.h"
#include "zwann/tree.h"
#include "zwkrn.h"

namespace {

// Text-table entries handed to annPageInit for the caption and the three buttons. They are numbers
// for the table lookup, not control ids.
enum { kCaption = 183, kOk = 188, kCancel = 189, kApply = 190 };

// A plain pair that the two tables below use differently. In kTexts, id is the control and entry
// its text; in kUnits, id is the text and entry the unit value stored with the list item.
struct ControlText {
    int id, entry;
};
// init sets these labels in one loop, so a new labelled control needs only a row here.
const ControlText kTexts[] = {{IDC_MEAS_SHOW_LENGTH, 203},  {IDC_MEAS_UNIT_LABEL, 184}, {IDC_MEAS_ABBREV_LABEL, 185},
                              {IDC_MEAS_PRECISION_LABEL, 186}, {IDC_MEAS_SHOW_GAUGE, 204}, {IDC_MEAS_LENGTH_LABEL, 187},
                              {IDC_MEAS_SHOW_TICS, 205},    {IDC_MEAS_TIC_LABEL, 428},  {IDC_MEAS_CALIBRATE, 464}};

// The unit list in its order: text-table entry and unit.
const ControlText kUnits[] = {{202, ANN_UNIT_SMART_ENGLISH}, {201, ANN_UNIT_SMART_METRIC}, {191, ANN_UNIT_INCH},
                              {192, ANN_UNIT_FEET},          {193, ANN_UNIT_YARD},         {194, ANN_UNIT_MICROMETER},
                              {195, ANN_UNIT_MILLIMETER},    {196, ANN_UNIT_CENTIMETER},   {197, ANN_UNIT_METER},
                              {198, ANN_UNIT_TWIP},          {199, ANN_UNIT_POINT},        {487, ANN_UNIT_DISPLAY},
                              {488, ANN_UNIT_DOCUMENT},      {200, ANN_UNIT_PIXEL}};

// Without the terminator: buffers are declared with one character more, and that full size is what
// GetDlgItemTextW gets.
constexpr int kAbbrevChars = 31;

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void enable(HWND dialog, std::initializer_list<int> ids, bool on) {
    for (int id : ids) EnableWindow(GetDlgItem(dialog, id), on);
}

bool isSmartUnit(LPARAM unit) { return unit == ANN_UNIT_SMART_METRIC || unit == ANN_UNIT_SMART_ENGLISH; }

// The abbreviation can be edited only while the length is shown and the unit is not a smart one.
// With nothing selected the data is CB_ERR, which is no smart unit, so the check box alone
// decides.
void enableAbbrev(HWND dialog) {
    const LPARAM unit = annComboSelectedData(dialog, IDC_MEAS_UNIT);
    enable(dialog, {IDC_MEAS_ABBREV_LABEL, IDC_MEAS_ABBREV}, checked(dialog, IDC_MEAS_SHOW_LENGTH) && !isSmartUnit(unit));
}

// The request lives in the button's window, so it cannot outlast the page. init clears it,
// calibrateCommand sets it, and write clears it once it has been used.
void setPendingCalibration(HWND dialog, bool on) {
    SetWindowLongPtrW(GetDlgItem(dialog, IDC_MEAS_CALIBRATE), GWLP_USERDATA, on ? 1 : 0);
}
bool pendingCalibration(HWND dialog) {
    return GetWindowLongPtrW(GetDlgItem(dialog, IDC_MEAS_CALIBRATE), GWLP_USERDATA) != 0;
}

// Asked anew at each use, because the option word can change between opening the page and pressing
// Calibrate or OK.
bool calibrationAllowed() { return (annGetOptions() & ANN_OPT_CALIBRATE) != 0; }

// Euclid's method. For 300 and 200 the remainders are 100 and then 0, so the result is 100. It is
// zero only when both arguments are zero.
uint32_t gcd(uint32_t a, uint32_t b) {
    while (b) {
        const uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Converting a double outside the range of uint32_t is undefined, so the caller must have checked
// that v is not negative and is below 2^32.
bool isWhole(double v) { return v == double(uint32_t(v)); }

// The DPI X : DPI Y ratio of the ruler, in its smallest whole terms when both
// are whole numbers.
void prepareRatio(const AnnObject* ruler, AnnCalibrateSettings& s) {
    // For example, 300 by 200 gives 3:2 and 96 by 96 gives 1:1. Both terms always come out above
    // zero, which calibrate needs for its division.
    const double x = ruler->bitmapDpiX, y = ruler->bitmapDpiY;
    // Written as a negated comparison so that a NaN also ends in the 1:1 ratio, as zero and
    // negative resolutions do.
    if (!(x > 0) || !(y > 0)) {
        s.ratioX = s.ratioY = 1;
    } else if (x < 4294967296.0 && y < 4294967296.0 && isWhole(x) && isWhole(y)) {
        // Both values are whole and at least 1 here, so the divisor cannot be zero.
        const uint32_t d = gcd(uint32_t(x), uint32_t(y));
        s.ratioX = x / d;
        s.ratioY = y / d;
    } else if (x > y) {
        // For fractional values the smaller side becomes 1: 150.5 by 100 gives 1.505:1. Equal
        // values take the last branch and give 1:1.
        s.ratioX = x / y;
        s.ratioY = 1;
    } else {
        s.ratioX = 1;
        s.ratioY = y / x;
    }
}

// The single selected ruler that a calibration would use, with the length
// and ratio it starts from put into the calibration settings; null when the
// selection holds no ruler or several, or the ruler is under 10 units long.
AnnObject* findCalibrationRuler(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    AnnObject* container = nullptr;
    // The result is not looked at: container starts as null, and a lock that fills nothing in ends
    // in the null return below.
    annLockObject(a->container, &container);
    // Counting and finding use the same flags, so the search looks for the same kind of object
    // that was counted.
    const uint32_t walk = ANN_FLAG_SELECTED | ANN_FLAG_RECURSE;
    uint32_t count = 0;
    // When the defaults are edited, the selected rulers of the whole container count. Otherwise
    // only the edited object does: the selected rulers inside it when it is a container, or the
    // object itself when it is a selected ruler. Other types leave the count at zero.
    if (annEditsDefaults(automation)) {
        if (container) annEnumObjects(container->firstChild, annCountRulersProc, &count, walk, 1, nullptr);
    } else if (AnnObject* current = annPageCurrent(automation)) {
        if (current->type == ANN_TYPE_CONTAINER)
            annEnumObjects(current->firstChild, annCountRulersProc, &count, walk, 1, nullptr);
        else if (current->type == ANN_TYPE_RULER && current->selected)
            count = 1;
    }
    if (count != 1 || !container) return nullptr;
    AnnObject* ruler = nullptr;
    annEnumObjects(container->firstChild, annFindRulerProc, &ruler, walk, 1, nullptr);
    if (!ruler || annGetPolylineLength(ruler) < 10.0) return nullptr;

    AnnCalibrateSettings& s = a->calibrateSettings;
    // Starting values that remain when the points cannot be read, when fewer than two come back,
    // or when no usable length is measured.
    s.unit = ANN_UNIT_INCH;
    s.length = 150.0;
    // n goes in as the room in p and comes back as the number of points. Only the first two are
    // measured.
    AnnPointD p[4];
    uint32_t n = 4;
    if (annGetObjectPoints(ruler, p, &n) == ANN_SUCCESS && n >= 2) {
        AnnMeasurement m{};
        annInitMeasurement(&m, ruler);
        // The distance is passed as its x and y parts, since the two directions can have different
        // resolutions.
        annPixelsToUnits(ruler, ruler->unit, &m, p[1].x - p[0].x, p[1].y - p[0].y);
        annMeasurementBestUnit(&m);
        // A length in a unit the calibration does not know is measured in inches.
        if (m.valueUnit >= ANN_CALIBRATION_UNITS)
            annPixelsToUnits(ruler, ANN_UNIT_INCH, &m, p[1].x - p[0].x, p[1].y - p[0].y);
        // Tested again because the measurement in inches may have replaced the first one. Length
        // and unit are taken together from the same measurement, so they always belong to each
        // other.
        if (m.valueUnit < ANN_CALIBRATION_UNITS && m.value > 0) {
            s.length = m.value;
            s.unit = m.valueUnit;
        }
    }
    prepareRatio(ruler, s);
    return ruler;
}

// Values go in first, then the controls are enabled from the boxes just set, then the calibration
// is prepared. The edited marks are cleared last, because filling the edits sets them.
void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    for (const ControlText& t : kTexts) SetDlgItemTextW(dialog, t.id, annPageText(automation, t.entry));
    for (const ControlText& u : kUnits) annComboAddAutoText(dialog, automation, IDC_MEAS_UNIT, u.id, u.entry);

    HANDLE current = HANDLE(a->currentObject);
    uint32_t length = 0, unit = 0, precision = 0;
    wchar_t* abbrev = nullptr;
    // The length is asked for first and the buffer gets one more character for the terminator. An
    // empty abbreviation allocates nothing.
    if (annGetUnitLen(current, &length) == ANN_SUCCESS && length)
        abbrev = static_cast<wchar_t*>(KRN_ALLOC(length + 1, sizeof(wchar_t)));
    uint32_t capacity = length + 1;
    // Without a buffer, be it for an empty abbreviation or a failed allocation, the capacity is
    // passed as null too, and unit and precision are still read.
    if (annGetUnit(current, &unit, abbrev, abbrev ? &capacity : nullptr, &precision) == ANN_SUCCESS) {
        annComboSelectData(dialog, IDC_MEAS_UNIT, LPARAM(unit));
        SetDlgItemInt(dialog, IDC_MEAS_PRECISION, precision, FALSE);
        if (abbrev) SetDlgItemTextW(dialog, IDC_MEAS_ABBREV, abbrev);
    }
    if (abbrev) KRN_FREE(abbrev);

    // Lengths and show flags are tested against separate type lists, since a type may have one and
    // not the other. Controls of a list that does not match keep the state they have.
    const AnnObject* obj = annPageCurrent(automation);
    if (obj && annIsTypeInList(obj, ANN_TYPES_MEASURE)) {
        SetDlgItemInt(dialog, IDC_MEAS_LENGTH, annRoundToUnsigned(obj->gaugeLength), FALSE);
        SetDlgItemInt(dialog, IDC_MEAS_TIC_LENGTH, annRoundToUnsigned(obj->ticMarkLength), FALSE);
    }
    if (obj && annIsTypeInList(obj, ANN_TYPES_SHOWFLAGS)) {
        CheckDlgButton(dialog, IDC_MEAS_SHOW_LENGTH, obj->showFlags & ANN_RULERSHOW_LENGTH ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_MEAS_SHOW_GAUGE, obj->showFlags & ANN_RULERSHOW_GAUGE ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_MEAS_SHOW_TICS, obj->showFlags & ANN_RULERSHOW_TICMARKS ? BST_CHECKED : BST_UNCHECKED);
    }
    // Read from the check box and not from the object, so it also holds when the object has no
    // show flags.
    const bool showLength = checked(dialog, IDC_MEAS_SHOW_LENGTH);
    enable(dialog, {IDC_MEAS_UNIT_LABEL, IDC_MEAS_UNIT, IDC_MEAS_ABBREV_LABEL, IDC_MEAS_ABBREV, IDC_MEAS_PRECISION_LABEL,
                    IDC_MEAS_PRECISION},
           showLength);
    // Must follow the call above, which enables the abbreviation by the check box alone; this one
    // turns it off again for a smart unit.
    enableAbbrev(dialog);
    enable(dialog, {IDC_MEAS_LENGTH_LABEL, IDC_MEAS_LENGTH}, checked(dialog, IDC_MEAS_SHOW_GAUGE));
    enable(dialog, {IDC_MEAS_TIC_LABEL, IDC_MEAS_TIC_LENGTH}, checked(dialog, IDC_MEAS_SHOW_TICS));

    // Without the calibration option nothing is looked for: the button stays
    // hidden and no ruler is kept.
    a->calibrateRuler = calibrationAllowed() ? findCalibrationRuler(automation) : nullptr;
    // Two separate conditions: the option decides whether the button is seen, a usable ruler
    // whether it can be pressed.
    ShowWindow(GetDlgItem(dialog, IDC_MEAS_CALIBRATE), calibrationAllowed() ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, IDC_MEAS_CALIBRATE), a->calibrateRuler != nullptr);
    setPendingCalibration(dialog, false);

    annPageFinishInit(dialog, automation);
    // Setting the edits' text sends EN_CHANGE, and command marks the edit for it. Left in place,
    // the marks would make the first OK write the rounded numbers back over the exact lengths.
    annMarkEdited(dialog, IDC_MEAS_LENGTH, false);
    annMarkEdited(dialog, IDC_MEAS_TIC_LENGTH, false);
}

// Doubles are compared exactly, so the smallest change counts. The answer only decides whether the
// page is marked as changed: calibrateCommand takes the settings over and raises the request
// either way.
bool settingsDiffer(const AnnCalibrateSettings& x, const AnnCalibrateSettings& y) {
    return x.unit != y.unit || x.applyToNew != y.applyToNew || x.applyToExisting != y.applyToExisting ||
           x.length != y.length || x.ratioX != y.ratioX || x.ratioY != y.ratioY;
}

void calibrateCommand(HWND dialog, AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    // The ruler was found when the page opened and may have been deleted since, so its pointer is
    // checked before the dialog uses it.
    if (!calibrationAllowed() || !a->calibrateRuler || !annIsLiveObject(a->calibrateRuler)) return;
    if (annRunCalibrateDialog(dialog, automation) != 1) return;
    // The comparison has to come before the copy, which makes both sides equal.
    if (settingsDiffer(a->calibrateWork, a->calibrateSettings)) annPageChanged(dialog, automation);
    a->calibrateSettings = a->calibrateWork;
    // Nothing is calibrated yet. write does that on OK or Apply, so Cancel drops the request along
    // with the page.
    setPendingCalibration(dialog, true);
}

// The resolution from the calibration settings, set on the ruler (or the
// single object being edited) and, as the settings ask, on the defaults and
// on every object of the container. Nothing when the ruler gives none.
void calibrate(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    AnnObject* ruler = a->calibrateRuler;
    const AnnCalibrateSettings& s = a->calibrateSettings;
    // Checked once more, since time has passed since the dialog ran. A zero term would give a
    // ratio of zero or a division by zero.
    if (!ruler || !annIsLiveObject(ruler) || ruler->type != ANN_TYPE_RULER || s.ratioX == 0 || s.ratioY == 0) return;
    // X over Y as one number: 3:2 becomes 1.5.
    const double ratio = s.ratioX / s.ratioY;
    double dpiX = 0, dpiY = 0;
    int rc;
    // Replacing works from the ruler's length and the ratio alone. Otherwise the successive
    // calibration, which takes no ratio, is tried first, and only its result 0 falls back on the
    // ruler. After any result but 1 no resolution is written.
    if (s.replaceExisting) {
        rc = annCalibrateFromRuler(ruler, s.unit, &dpiX, &dpiY, s.length, ratio);
    } else {
        rc = annCalibrateSuccessive(ruler, s.unit, &dpiX, &dpiY, s.length);
        if (rc == 0) rc = annCalibrateFromRuler(ruler, s.unit, &dpiX, &dpiY, s.length, ratio);
    }
    if (rc != 1) return;
    // The object calibrated is the one edited, or the selected ruler when the
    // page edits the defaults: those get the resolution only when asked.
    HANDLE target = annEditsDefaults(automation) ? annObjectHandle(ruler) : HANDLE(a->currentObject);
    annSetBitmapDpiX(target, dpiX, 0);
    annSetBitmapDpiY(target, dpiY, 0);
    // The reference comes from the ruler that was just calibrated.
    const double ref[3] = {ruler->calibrationRef[0], ruler->calibrationRef[1], ruler->calibrationRef[2]};
    if (s.applyToNew) {
        annSetBitmapDpiX(HANDLE(automation), dpiX, 0);
        annSetBitmapDpiY(HANDLE(automation), dpiY, 0);
        annSetCalibrationRef(automation, ref[0], ref[1], ref[2]);
    }
    AnnObject* container = nullptr;
    // The lock supplies the object pointer that annSetCalibrationRef takes, while the resolution
    // setters work on the handle and reach nested objects through the recurse flag.
    if (s.applyToExisting && annLockObject(a->container, &container) == ANN_SUCCESS) {
        annSetBitmapDpiX(HANDLE(a->container), dpiX, ANN_FLAG_RECURSE);
        annSetBitmapDpiY(HANDLE(a->container), dpiY, ANN_FLAG_RECURSE);
        annSetCalibrationRef(container, ref[0], ref[1], ref[2]);
    }
}

// OK and Apply: TRUE when the dialog ended or refused, FALSE after an Apply.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnAutomationData* a = automation->autoData;
    // Everything is read and checked before the first setter runs, so a refused entry leaves the
    // objects as they were and makes no undo step.
    wchar_t text[kAbbrevChars + 1] = {};
    uint32_t precision = 0;
    GetDlgItemTextW(dialog, IDC_MEAS_PRECISION, text, kAbbrevChars + 1);
    if (!annParseWholeUnsigned(text, 200, &precision)) {
        annPageRefuse(dialog, automation, IDC_MEAS_PRECISION, false);
        return TRUE;
    }
    double gauge = 0, tic = 0;
    if (!annGetDlgItemDoubleChecked(dialog, IDC_MEAS_LENGTH, &gauge) ||
        !annGetDlgItemDoubleChecked(dialog, IDC_MEAS_TIC_LENGTH, &tic)) {
        a->dialogError = ANN_ERR_INVALID_PARAMETER;
        return TRUE;
    }
    // Lengths are shown rounded: one the user did not change keeps its value.
    const bool gaugeEdited = annIsEdited(dialog, IDC_MEAS_LENGTH), ticEdited = annIsEdited(dialog, IDC_MEAS_TIC_LENGTH);
    wchar_t abbrev[kAbbrevChars + 1] = {};
    GetDlgItemTextW(dialog, IDC_MEAS_ABBREV, abbrev, kAbbrevChars + 1);
    LPARAM unitData = annComboSelectedData(dialog, IDC_MEAS_UNIT);
    // Inches are the last resort: with no unit selected, the current object's own unit is read
    // over this value.
    uint32_t unit = ANN_UNIT_INCH;
    if (unitData != CB_ERR) unit = uint32_t(unitData);
    else annGetUnit(HANDLE(a->currentObject), &unit, nullptr, nullptr, nullptr);
    // Built from the three boxes alone and written as a whole, so a cleared box also clears its
    // flag.
    const uint32_t show = (checked(dialog, IDC_MEAS_SHOW_LENGTH) ? ANN_RULERSHOW_LENGTH : 0) |
                          (checked(dialog, IDC_MEAS_SHOW_GAUGE) ? ANN_RULERSHOW_GAUGE : 0) |
                          (checked(dialog, IDC_MEAS_SHOW_TICS) ? ANN_RULERSHOW_TICMARKS : 0);

    // Has to come before the first setter, so that the step holds the state before the page's
    // changes, the calibration included.
    annAutoPushUndo(automation);
    HANDLE current = HANDLE(a->currentObject);
    annSetShowFlags(current, show, ANN_WRITE_MENU_ENABLED);
    if (gaugeEdited) annSetGaugeLength(current, gauge, ANN_WRITE_MENU_ENABLED);
    annSetUnit(current, unit, abbrev, precision, ANN_WRITE_MENU_ENABLED);
    if (ticEdited) annSetTicMarkLength(current, tic, ANN_WRITE_MENU_ENABLED);

    // The request is dropped even when calibrating is no longer allowed, so that a second Apply
    // does not calibrate again.
    if (pendingCalibration(dialog) && calibrationAllowed()) calibrate(automation);
    setPendingCalibration(dialog, false);

    // The values also go the other way: from the defaults to the selected objects of the
    // container, or from a single object to the defaults for new ones.
    if (annEditsDefaults(automation)) {
        HANDLE container = HANDLE(a->container);
        if (ticEdited) annSetTicMarkLength(container, tic, ANN_WRITE_SELECTION);
        if (gaugeEdited) annSetGaugeLength(container, gauge, ANN_WRITE_SELECTION);
        annSetUnit(container, unit, abbrev, precision, ANN_WRITE_SELECTION);
        annSetShowFlags(container, show, ANN_WRITE_SELECTION);
    } else {
        if (ticEdited) annSetTicMarkLength(HANDLE(automation), tic, 0);
        if (gaugeEdited) annSetGaugeLength(HANDLE(automation), gauge, 0);
        annSetUnit(HANDLE(automation), unit, abbrev, precision, 0);
        // A protractor has default show flags of its own. Other types, and a type that cannot be
        // read, go to the automation's common flags.
        uint32_t type = 0;
        if (annGetType(current, &type) == ANN_SUCCESS && type == ANN_TYPE_PROTRACTOR) a->protractorShowFlags = show;
        else automation->showFlags = show;
    }
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    // The page stays open after Apply, so the marks start over and the next write takes only
    // lengths edited from here on.
    annMarkEdited(dialog, IDC_MEAS_LENGTH, false);
    annMarkEdited(dialog, IDC_MEAS_TIC_LENGTH, false);
    return FALSE;
}

BOOL command(HWND dialog, AnnObject* automation, int id, int code) {
    // Handled before the switch so that it covers every edit of the page, including text set by
    // the program. write asks for the marks of the two length edits only.
    if (code == EN_CHANGE) {
        annPageChanged(dialog, automation);
        annMarkEdited(dialog, id, true);
        return FALSE;
    }
    switch (id) {
    case IDC_MEAS_UNIT:
        if (code == CBN_SELENDOK || code == CBN_SELCHANGE) {
            // A new unit replaces a typed abbreviation with the default one of that unit.
            annRulerDlgUpdateUnitAbbrev(dialog);
            annPageChanged(dialog, automation);
        }
        return FALSE;
    case IDC_MEAS_SHOW_LENGTH:
        if (code == BN_CLICKED) {
            // The abbreviation controls are missing from this list because the next call enables
            // them by its own rule, which also looks at the unit.
            enable(dialog, {IDC_MEAS_UNIT_LABEL, IDC_MEAS_UNIT, IDC_MEAS_PRECISION_LABEL, IDC_MEAS_PRECISION},
                   checked(dialog, id));
            annRulerDlgUpdateUnitAbbrev(dialog);
            annPageChanged(dialog, automation);
        }
        return FALSE;
    case IDC_MEAS_SHOW_GAUGE:
        if (code == BN_CLICKED) {
            enable(dialog, {IDC_MEAS_LENGTH_LABEL, IDC_MEAS_LENGTH}, checked(dialog, id));
            annPageChanged(dialog, automation);
        }
        return FALSE;
    case IDC_MEAS_SHOW_TICS:
        if (code == BN_CLICKED) {
            enable(dialog, {IDC_MEAS_TIC_LABEL, IDC_MEAS_TIC_LENGTH}, checked(dialog, id));
            annPageChanged(dialog, automation);
        }
        return FALSE;
    case IDC_MEAS_CALIBRATE: calibrateCommand(dialog, automation); return TRUE;
    case IDOK: return write(dialog, automation, true);
    case IDC_PROP_APPLY: return write(dialog, automation, false);
    // Ends with 2 where OK ends with 1. Changes already applied stay.
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void annRulerDlgUpdateUnitAbbrev(HWND dialog) {
    // Also used from outside this page's code. Setting the text sends EN_CHANGE, so the page
    // counts as changed after it.
    const LPARAM unit = annComboSelectedData(dialog, IDC_MEAS_UNIT);
    SetDlgItemTextW(dialog, IDC_MEAS_ABBREV, annDefaultUnitAbbrev(unit == CB_ERR ? 0xFFFFFFFFu : uint32_t(unit)));
    enableAbbrev(dialog);
}

INT_PTR CALLBACK annRulerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // lParam carries the automation. FALSE tells Windows not to set the default keyboard focus.
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        return command(dialog, automation, LOWORD(wParam), HIWORD(wParam));
    }
    case WM_DESTROY: {
        // The ruler is kept for this page only: it may go once the page has.
        AnnObject* automation = annPageAutomation(dialog);
        if (annIsPageAutomation(automation)) automation->autoData->calibrateRuler = nullptr;
        return FALSE;
    }
    default: return FALSE;
    }
}
