// The Snap To Grid page. It works on the automation alone, through a working
// copy of the grid (snapGridWork) that every control updates at once; Apply
// is enabled exactly while that copy differs from the stored grid. The grid's
// on/off switch is not on the page and is written back as it is.
#include "ui/snap_grid_page.h"

#include "automation/gesture.h"
#include "core/snap_grid.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/dialog_numbers.h"
#include "ui/property_dialog.h"
#include "zwann/snap_grid.h"
#include "zwkrn.h"

namespace {

// Text-table entries. kStyleFirst begins a run of kStyles entries, 110 to 115, which init reads by
// adding the item's position.
enum {
    kCaption = 474, kAppearance = 475, kShow = 476, kColor = 477, kLength = 478, kSpacing = 479, kStyle = 480,
    kBehavior = 481, kZoom = 482, kSnap = 483, kOk = 292, kCancel = 293, kApply = 294, kStyleFirst = 110
};
constexpr int kStyles = 6;
// Both ends are allowed. The ranges are enforced on OK and Apply only: while typing, a length of 4
// enters the working copy and enables Apply, and is refused when it is pressed.
constexpr uint32_t kMinLength = 5, kMaxLength = 999, kMinSpacing = 1, kMaxSpacing = 100;

bool tabbed(const AnnObject* automation) { return (automation->autoData->autoFlags & ANN_AUTO_TABBED) != 0; }

uint32_t checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    AnnSnapGrid shown{};
    shown.size = sizeof shown;
    shown.mask = ANN_GRID_ALL;
    // Without the snap option the getter refuses and the page shows zeros.
    annGetSnapGrid(HANDLE(automation), nullptr, &shown);
    // Needed before the controls are filled, because setting an edit's text already runs the
    // command handler, which compares this copy with the stored grid.
    a->snapGridWork = a->snapGrid;
    // Three digits are enough for both upper bounds, 999 and 100. The limit holds for typing, not
    // for text set by the program.
    SendDlgItemMessageW(dialog, IDC_GRID_LENGTH, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageW(dialog, IDC_GRID_SPACING, EM_LIMITTEXT, 3, 0);
    const struct {
        int id, entry;
    } labels[] = {{IDC_GRID_APPEARANCE, kAppearance}, {IDC_GRID_SHOW, kShow},       {IDC_GRID_COLOR_LABEL, kColor},
                  {IDC_GRID_LENGTH_LABEL, kLength},   {IDC_GRID_SPACING_LABEL, kSpacing},
                  {IDC_GRID_STYLE_LABEL, kStyle},     {IDC_GRID_BEHAVIOR, kBehavior}, {IDC_GRID_ZOOM, kZoom},
                  {IDC_GRID_SNAP, kSnap}};
    for (const auto& l : labels) SetDlgItemTextW(dialog, l.id, annPageText(automation, l.entry));
    SetDlgItemInt(dialog, IDC_GRID_LENGTH, shown.gridLength, TRUE);
    SetDlgItemInt(dialog, IDC_GRID_SPACING, shown.lineSpacing, TRUE);
    CheckDlgButton(dialog, IDC_GRID_SHOW, shown.show ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_GRID_ZOOM, shown.changeOnZoom ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_GRID_SNAP, shown.snap ? BST_CHECKED : BST_UNCHECKED);
    // Every style is added, so that an item's position is its pen style.
    for (int i = 0; i < kStyles; ++i)
        SendDlgItemMessageW(dialog, IDC_GRID_STYLE, CB_ADDSTRING, 0, LPARAM(annPageText(automation, kStyleFirst + i)));
    // A style outside the list leaves nothing selected, and the working copy then keeps its style
    // until the user picks one.
    SendDlgItemMessageW(dialog, IDC_GRID_STYLE, CB_SETCURSEL, shown.lineStyle, 0);
    // The edits above reported changes into the working copy; it starts as
    // the stored grid all the same.
    a->snapGridWork = a->snapGrid;
    // The page has a visible Apply button of its own only when it stands alone; in the tab dialog,
    // that dialog's button serves.
    if (!tabbed(automation)) ShowWindow(GetDlgItem(dialog, IDC_PROP_APPLY), SW_SHOW);
    annPageFinishInit(dialog, automation);
}

// An edit's text as the working value when it is a whole unsigned number.
void readEdit(HWND dialog, int id, uint32_t* value) {
    // At most 7 characters fit beside the terminator, so a result of 7 may be a cut text and is
    // not used. Text that is cut or does not parse leaves the last good value in place without a
    // message.
    wchar_t text[8] = {};
    long long v = 0;
    if (GetDlgItemTextW(dialog, id, text, 8) < 7 && annParseWholeInt(text, false, &v)) *value = uint32_t(v);
}

// A checked number of the page for OK and Apply, or a refusal.
bool readChecked(HWND dialog, AnnObject* automation, int id, uint32_t low, uint32_t high, uint32_t* out) {
    // The cast lets one comparison catch negative numbers too: -1 becomes 4294967295, which is
    // above either upper bound.
    int v = 0;
    if (!annGetDlgItemIntChecked(dialog, id, FALSE, &v) || uint32_t(v) < low || uint32_t(v) > high) {
        annPageRefuse(dialog, automation, id, true);
        return false;
    }
    *out = uint32_t(v);
    return true;
}

BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnAutomationData* a = automation->autoData;
    // A local copy, so a refusal leaves the working copy alone. The two numbers are read again
    // from the edits, because readEdit silently keeps the old value for text it cannot use. The
    // second is not looked at when the first is refused, so the user gets one refusal at a time.
    AnnSnapGrid grid = a->snapGridWork;
    if (!readChecked(dialog, automation, IDC_GRID_LENGTH, kMinLength, kMaxLength, &grid.gridLength) ||
        !readChecked(dialog, automation, IDC_GRID_SPACING, kMinSpacing, kMaxSpacing, &grid.lineSpacing))
        return TRUE;
    uint32_t on = 0;
    annGetSnapGrid(HANDLE(automation), &on, nullptr);
    // The header fields are set here because no control of the page maintains them in the working
    // copy.
    grid.size = sizeof grid;
    grid.mask = ANN_GRID_ALL;
    grid.reserved = 0;
    annSetSnapToGrid(HANDLE(automation), on, &grid);
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    return FALSE;
}

}  // namespace

void annSnapGridDlgUpdateApply(HWND dialog, AnnObject* automation) {
    if (!annIsPageAutomation(automation)) return;
    const AnnSnapGrid& w = automation->autoData->snapGridWork;
    const AnnSnapGrid& s = automation->autoData->snapGrid;
    // Only the values that have a control are compared; size, mask and the reserved field say
    // nothing about a change by the user.
    const bool differs = w.color != s.color || w.gridLength != s.gridLength || w.lineSpacing != s.lineSpacing ||
                         w.lineStyle != s.lineStyle || w.changeOnZoom != s.changeOnZoom || w.snap != s.snap ||
                         w.show != s.show;
    // Runs both ways: setting a value back to the stored one turns Apply off again.
    if (differs) annPageChanged(dialog, automation);
    else annPageApplied(dialog, automation);
}

INT_PTR CALLBACK annSnapToGridDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        AnnObject* automation = annPageAutomation(dialog);
        // Painted from the working copy, so a chosen color is seen before it is applied.
        if (item && item->CtlID == IDC_GRID_COLOR && annIsPageAutomation(automation)) {
            annPaintSwatch(item, automation->autoData->snapGridWork.color);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam);
        AnnSnapGrid& w = automation->autoData->snapGridWork;
        switch (id) {
        // The boxes are read whatever the notification code is. Reading the state again gives the
        // same value, so a repeated notification changes nothing.
        case IDC_GRID_SHOW: w.show = checked(dialog, id); break;
        case IDC_GRID_ZOOM: w.changeOnZoom = checked(dialog, id); break;
        case IDC_GRID_SNAP: w.snap = checked(dialog, id); break;
        case IDC_GRID_COLOR: {
            if (HIWORD(wParam) != BN_CLICKED) break;  // a double click opens no second dialog
            const COLORREF chosen = annChooseColor(dialog, automation, w.color);
            // The color dialog runs its own message loop, during which the automation may be
            // destroyed. w refers into its data, so it must not be touched before this check.
            if (!annModalOpenLives(automation)) return FALSE;
            if (chosen != w.color) {
                w.color = chosen;
                // The button is drawn by its owner, so a new color shows only after a repaint
                // through WM_DRAWITEM.
                InvalidateRect(GetDlgItem(dialog, IDC_GRID_COLOR), nullptr, FALSE);
            }
            break;
        }
        case IDC_GRID_LENGTH: readEdit(dialog, id, &w.gridLength); break;
        case IDC_GRID_SPACING: readEdit(dialog, id, &w.lineSpacing); break;
        case IDC_GRID_STYLE: {
            const LRESULT i = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives a negative value when nothing is selected, and the style then
            // stays.
            if (i >= 0) w.lineStyle = uint32_t(i);
            break;
        }
        // The working copy needs no reset, since init fills it anew each time the page opens.
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        default: return FALSE;
        }
        // Reached by the cases that end in break, so every control that can alter the working copy
        // also updates Apply.
        annSnapGridDlgUpdateApply(dialog, automation);
        return FALSE;
    }
    default: return FALSE;
    }
}
