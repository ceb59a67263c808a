// The Point page. The three colours (border, fill, transparent colour) and a
// picture loaded from a file live in the automation's pointPageColors and
// pointPageBitmap while the page is open. The picture is the page's until it
// is written, replaced, cancelled or the page goes away.
#include "ui/point_page.h"

#include <initializer_list>

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/features.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/dialog_numbers.h"
#include "ui/file_commands.h"
#include "ui/property_dialog.h"
#include "zwann/features.h"
#include "zwkrn.h"

namespace {

// Text table entries handed to annPageText, except kFileTitle and kFileFilter, which go to the
// open dialog.
enum {
    kCaption = 260, kUseBitmap = 261, kNoBitmap = 262, kBitmap = 263, kTransparent = 264, kRadius = 265,
    kBorder = 266, kFill = 267, kTransparentFill = 268, kFixedSize = 269, kOk = 284, kCancel = 285, kApply = 153,
    kFileTitle = 158, kFileFilter = 159
};
// Mask bits of AnnPointOptions.
enum : uint32_t {
    // The mask names the fields of AnnPointOptions that a write carries. kCircleBits comes to
    // 0x1F1 and kBitmapBits to 0x10F, so a circle write leaves the picture and its transparent
    // colour alone, and a picture write leaves radius, border and fill alone.
    kUse = 0x1, kPicture = 0x2, kTransparentBit = 0x4, kTransparentColorBit = 0x8, kRadiusBit = 0x10,
    kBorderBit = 0x20, kFillBit = 0x40, kTransparentFillBit = 0x80, kFixedSizeBit = 0x100,
    kAllButPicture = 0x1FF, kCircleBits = kUse | kRadiusBit | kBorderBit | kFillBit | kTransparentFillBit | kFixedSizeBit,
    kBitmapBits = kUse | kPicture | kTransparentBit | kTransparentColorBit | kFixedSizeBit
};
// Indexes into pointPageColors, shared by init, chooseColor, write and the swatch painting.
enum { kBorderColor = 0, kFillColor = 1, kTransparentColor = 2 };
// Smallest radius that write accepts. With the two characters the box lets the user type, the
// typed range is 3 to 99.
constexpr uint32_t kMinRadius = 3;
constexpr DWORD kPathChars = 264;

// Edit state in the page window's own user data: the radius box was edited
// after the page opened.
enum : LONG_PTR { kReady = 1, kRadiusEdited = 2 };

// Dereferences autoData unchecked, so call it only after annIsPageAutomation has held.
bool tabbed(const AnnObject* automation) { return (automation->autoData->autoFlags & ANN_AUTO_TABBED) != 0; }
uint32_t checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }
bool holdsPicture(const AnnBitmap& b) { return (b.flags & ZWKRN_BMF_HASDATA) != 0; }

// Clearing the whole struct also clears the HASDATA flag, so a second call frees nothing. That
// lets write, Cancel and WM_DESTROY each release without knowing who came first.
void releasePicture(AnnAutomationData* a) {
    if (holdsPicture(a->pointPageBitmap)) Z_KrnFreeBitmap(zw(&a->pointPageBitmap), sizeof(AnnBitmap));
    a->pointPageBitmap = AnnBitmap{};
}

// Size and mask are filled in before the read because they tell it what to fetch. Without a
// current object the remaining fields stay zero, which the page shows as a circle of radius 0.
AnnPointOptions currentOptions(const AnnObject* automation) {
    AnnPointOptions r{};
    r.size = sizeof r;
    r.mask = kAllButPicture;
    if (AnnObject* current = annPageCurrent(automation)) annReadPointOptions(current, &r);
    return r;
}

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    // Zero means not ready: filling the radius box below raises EN_CHANGE, which must not count as
    // an edit by the user.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    const struct {
        int id, partner, entry;
    } labels[] = {{IDC_POINT_USE_BITMAP, 0, kUseBitmap},
                  {IDC_POINT_NO_BITMAP, 0, kNoBitmap},
                  {IDC_POINT_FILE, 0, kBitmap},
                  {IDC_POINT_TRANSPARENT, 0, kTransparent},
                  {IDC_POINT_RADIUS_LABEL, 0, kRadius},
                  {IDC_POINT_BORDER_LABEL, 0, kBorder},
                  {IDC_POINT_FILL_LABEL, 0, kFill},
                  {IDC_POINT_TRANSPARENT_FILL, 0, kTransparentFill},
                  {IDC_POINT_FIXED_SIZE, 0, kFixedSize}};
    for (const auto& l : labels) SetDlgItemTextW(dialog, l.id, annPageText(automation, l.entry));
    const AnnPointOptions r = currentOptions(automation);
    a->pointPageColors[kBorderColor] = r.borderColor;
    a->pointPageColors[kFillColor] = r.fillColor;
    a->pointPageColors[kTransparentColor] = r.transparentColor;
    // Drops a picture still held in the automation, so that a freshly opened page cannot write one
    // the user did not pick this time.
    releasePicture(a);
    // The limit binds typing only; a longer stored radius is still shown in full by the next line.
    SendDlgItemMessageW(dialog, IDC_POINT_RADIUS, EM_LIMITTEXT, 2, 0);
    SetDlgItemInt(dialog, IDC_POINT_RADIUS, r.radius, FALSE);
    annPointDlgEnable(dialog, r.useBitmap, 1);
    CheckDlgButton(dialog, IDC_POINT_TRANSPARENT_FILL, r.transparentFill ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_POINT_FIXED_SIZE, r.fixedSize ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_POINT_TRANSPARENT, r.transparent ? BST_CHECKED : BST_UNCHECKED);
    if (!tabbed(automation)) ShowWindow(GetDlgItem(dialog, IDC_PROP_APPLY), SW_SHOW);
    // Comes after the controls are filled, since their change messages enable Apply through
    // annPageChanged and this disables it again.
    annPageFinishInit(dialog, automation);
    // From here on an EN_CHANGE of the radius box is taken as the user's.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, kReady);
}

// Loads into a local bitmap first, so a file that cannot be read leaves the picture picked earlier
// in place.
void loadPicture(HWND dialog, AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    wchar_t path[kPathChars];
    if (!annRunOpenDialog(dialog, automation, kFileTitle, kFileFilter, path, kPathChars)) return;
    annAutoPushUndo(automation);
    AnnBitmap picture{};
    Z_KrnInitBitmap(zw(&picture), sizeof picture);
    if (annLoadPointBitmapFile(path, &picture, a->currentObject) == ANN_SUCCESS && holdsPicture(picture)) {
        releasePicture(a);
        // The struct copy hands the picture data over to the automation; the local must not be
        // freed after this.
        a->pointPageBitmap = picture;
    } else if (holdsPicture(picture)) {
        // A load that failed but left data behind still has to be freed here, as nobody else holds
        // it.
        Z_KrnFreeBitmap(zw(&picture), sizeof picture);
    }
    annPageChanged(dialog, automation);
}

// Lets the user pick one of the three colours. It changes only the page's copy; the objects get it
// in write.
void chooseColor(HWND dialog, AnnObject* automation, int which, int swatch) {
    const COLORREF chosen = annChooseColor(dialog, automation, automation->autoData->pointPageColors[which]);
    // The colour dialog runs its own message loop, in which the host may destroy the automation.
    // The reference into autoData is therefore taken only after this check.
    if (!annModalOpenLives(automation)) return;
    COLORREF& c = automation->autoData->pointPageColors[which];
    if (chosen == c) return;
    c = chosen;
    annPageChanged(dialog, automation);
    // Repainting goes through WM_DRAWITEM, which reads the new colour from pointPageColors.
    InvalidateRect(GetDlgItem(dialog, swatch), nullptr, FALSE);
}

// A handle that no longer locks is passed over silently, so one vanished target does not stop the
// other write.
void writeTo(HANDLE target, const AnnPointOptions& r, uint32_t flags) {
    AnnObject* o;
    if (annLockObject(target, &o) == ANN_SUCCESS) annApplyPointOptions(o, &r, flags);
}

// Serves OK and Apply. It collects the options, refuses a bad radius before anything is written,
// then writes to the targets and releases the picture. A refusal is reported through dialogError,
// not through the return value, and leaves the page open with the edits kept.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    AnnAutomationData* a = automation->autoData;
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnPointOptions r{};
    r.size = sizeof r;
    r.useBitmap = checked(dialog, IDC_POINT_USE_BITMAP);
    if (!r.useBitmap) {
        r.mask = kCircleBits;
        // The radius is written only when its box was edited, so that an OK
        // that changed a colour rescales nothing.
        if (GetWindowLongPtrW(dialog, GWLP_USERDATA) & kRadiusEdited) {
            int radius = 0;
            if (!annGetDlgItemIntChecked(dialog, IDC_POINT_RADIUS, FALSE, &radius)) {
                // annGetDlgItemIntChecked has already beeped and selected the text; the error code
                // is what makes the tabbed dialog stop at this page.
                a->dialogError = ANN_ERR_INVALID_PARAMETER;
                return TRUE;
            }
            // An entry of 2 is refused, 3 is taken.
            if (uint32_t(radius) < kMinRadius) {
                annPageRefuse(dialog, automation, IDC_POINT_RADIUS, true);
                return TRUE;
            }
            r.radius = uint32_t(radius);
        } else {
            // The mask drops from 0x1F1 to 0x1E1, and the zero left in r.radius is not applied.
            r.mask &= ~kRadiusBit;
        }
        r.borderColor = a->pointPageColors[kBorderColor];
        r.fillColor = a->pointPageColors[kFillColor];
        r.fixedSize = checked(dialog, IDC_POINT_FIXED_SIZE);
        r.transparentFill = checked(dialog, IDC_POINT_TRANSPARENT_FILL);
    } else {
        r.mask = kBitmapBits;
        r.transparent = checked(dialog, IDC_POINT_TRANSPARENT);
        r.transparentColor = a->pointPageColors[kTransparentColor];
        // Without a new picture every object keeps its own.
        r.bitmap = holdsPicture(a->pointPageBitmap) ? &a->pointPageBitmap : nullptr;
        r.bitmapSize = sizeof(AnnBitmap);
        // The fixed size bit is part of kBitmapBits, so choosing a picture switches fixed size
        // off. This matches annPointDlgEnable, which disables that box in picture mode.
        r.fixedSize = 0;
    }
    // Placed after the last refusal, so rejected input pushes no undo step.
    annAutoPushUndo(automation);
    writeTo(a->currentObject, r, ANN_WRITE_MENU_ENABLED);
    // When the defaults are edited, currentObject is the automation itself and the second write
    // goes to the container's selection. Otherwise the second write goes to the automation, so its
    // defaults follow the edited object.
    if (annEditsDefaults(automation)) writeTo(a->container, r, ANN_WRITE_SELECTION);
    else writeTo(HANDLE(automation), r, 0);
    // Must follow both writes: r.bitmap points straight at pointPageBitmap.
    releasePicture(a);
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Clears kRadiusEdited, so a later Apply that changes only a colour does not write the radius
    // again.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, kReady);
    annPageApplied(dialog, automation);
    return FALSE;
}

}  // namespace

// A click passes setRadio 0 because the radio buttons have already switched themselves; init
// passes 1 to set them from the stored options.
void annPointDlgEnable(HWND dialog, int useBitmap, int setRadio) {
    if (setRadio)
        CheckRadioButton(dialog, IDC_POINT_USE_BITMAP, IDC_POINT_NO_BITMAP,
                         useBitmap ? IDC_POINT_USE_BITMAP : IDC_POINT_NO_BITMAP);
    for (int id : {IDC_POINT_FILE, IDC_POINT_BITMAP_GROUP, IDC_POINT_TRANSPARENT, IDC_POINT_TRANSPARENT_COLOR})
        EnableWindow(GetDlgItem(dialog, id), useBitmap != 0);
    for (int id : {IDC_POINT_CIRCLE_GROUP, IDC_POINT_RADIUS_LABEL, IDC_POINT_RADIUS, IDC_POINT_BORDER_LABEL,
                   IDC_POINT_BORDER, IDC_POINT_FILL_LABEL, IDC_POINT_FILL, IDC_POINT_TRANSPARENT_FILL,
                   IDC_POINT_FIXED_SIZE})
        EnableWindow(GetDlgItem(dialog, id), useBitmap == 0);
}

// Each message fetches the automation anew from the dialog, because the host may have destroyed it
// since the last one.
INT_PTR CALLBACK annPointDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        AnnObject* automation = annPageAutomation(dialog);
        if (!item || !annIsPageAutomation(automation)) return TRUE;
        const COLORREF* colors = automation->autoData->pointPageColors;
        // Stays -1 for an owner-drawn control that is not a swatch, which is then left unpainted.
        int which = -1;
        if (item->CtlID == IDC_POINT_BORDER) which = kBorderColor;
        else if (item->CtlID == IDC_POINT_FILL) which = kFillColor;
        else if (item->CtlID == IDC_POINT_TRANSPARENT_COLOR) which = kTransparentColor;
        if (which >= 0) annPaintSwatch(item, colors[which]);
        return TRUE;
    }
    case WM_COMMAND: {
        // Null means the automation is gone; the helper has then already closed the dialog if the
        // command was OK or Cancel.
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == EN_CHANGE) {
            const LONG_PTR s = GetWindowLongPtrW(dialog, GWLP_USERDATA);
            // The mark is added to kReady, giving 3, and stays until an Apply succeeds.
            if ((s & kReady) && id == IDC_POINT_RADIUS) SetWindowLongPtrW(dialog, GWLP_USERDATA, s | kRadiusEdited);
            annPageChanged(dialog, automation);
            return FALSE;
        }
        // The buttons act on a click only (a double click opens no second dialog).
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_POINT_USE_BITMAP:
        case IDC_POINT_NO_BITMAP: {
            const int use = id == IDC_POINT_USE_BITMAP;
            annPointDlgEnable(dialog, use, 0);
            // Compared with the stored options, not the previous click: choosing what the object
            // already has does not enable Apply, nor does it disable an Apply enabled earlier.
            if (uint32_t(use) != (currentOptions(automation).useBitmap ? 1u : 0u)) annPageChanged(dialog, automation);
            return FALSE;
        }
        case IDC_POINT_FILE: loadPicture(dialog, automation); return FALSE;
        case IDC_POINT_TRANSPARENT:
        case IDC_POINT_TRANSPARENT_FILL:
        case IDC_POINT_FIXED_SIZE: annPageChanged(dialog, automation); return FALSE;
        case IDC_POINT_BORDER: chooseColor(dialog, automation, kBorderColor, id); return FALSE;
        case IDC_POINT_FILL: chooseColor(dialog, automation, kFillColor, id); return FALSE;
        case IDC_POINT_TRANSPARENT_COLOR: chooseColor(dialog, automation, kTransparentColor, id); return FALSE;
        case IDCANCEL:
            releasePicture(automation->autoData);
            EndDialog(dialog, 2);
            return TRUE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        default: return FALSE;
        }
    }
    case WM_DESTROY: {
        // A tab page gets no Cancel: a picture loaded but never written goes here.
        AnnObject* automation = annPageAutomation(dialog);
        // After OK or Cancel this finds the picture already released. If the automation is gone,
        // its data is not touched.
        if (annIsPageAutomation(automation)) releasePicture(automation->autoData);
        return FALSE;
    }
    default: return FALSE;
    }
}
