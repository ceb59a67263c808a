// The Encrypt page: the key, encryptor or decryptor, and the rectangle of the
// image that an encryptor scrambles, shown and typed in image pixels. The key
// edit is masked.
#include <cmath>

#include "automation/undo.h"
#include "core/convert.h"
#include "core/features.h"
#include "core/rect.h"
#include "measure_ids.h"
#include "property_ids.h"
#include "ui/measure_pages.h"
#include "ui/property_dialog.h"
#include "zwann/features.h"

namespace {

enum { kCaption = 274, kOk = 284, kCancel = 285, kApply = 153 };
// Nine digits keep the largest key a user can type, 999999999, within the signed int that write
// reads it into.
constexpr int kKeyDigits = 9;
// The order left, top, right, bottom matches imageRect, so index i means the same edge in the
// controls, the typed numbers and the mapped rectangle.
constexpr int kEdges[4] = {IDC_ENC_LEFT, IDC_ENC_TOP, IDC_ENC_RIGHT, IDC_ENC_BOTTOM};

AnnEncryptOptions readOptions(const AnnObject* automation) {
    AnnEncryptOptions o{};
    o.size = sizeof o;
    o.mask = 0x3FF;
    if (annGetEncryptOptions(HANDLE(automation->autoData->currentObject), &o) != ANN_SUCCESS) {
        // A failed read may have left part of the record filled, so it starts again from zeros:
        // key 0, decryptor, neverEncrypted 0.
        o = AnnEncryptOptions{};
        o.size = sizeof o;
    }
    return o;
}

// The object's rectangle in image pixels: left, top, right, bottom.
void imageRect(const AnnObject* obj, double edges[4]) {
    // annMapRectToBitmap works on the two corner points in place, so p holds document coordinates
    // before the call and image pixels after it.
    AnnPointD p[2] = {{obj->docRect.left, obj->docRect.top}, {obj->docRect.right, obj->docRect.bottom}};
    annMapRectToBitmap(obj, p, ANN_MAP_TO_CONTAINER);
    edges[0] = p[0].x;
    edges[1] = p[0].y;
    edges[2] = p[1].x;
    edges[3] = p[1].y;
}

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    if (!annIsPageAutomation(automation)) return;
    const struct {
        int id, entry;
    } texts[] = {{IDC_ENC_KEY_LABEL, 275},  {IDC_ENC_TYPE_GROUP, 276}, {IDC_ENC_ENCRYPTOR, 277},
                 {IDC_ENC_DECRYPTOR, 278},  {IDC_ENC_LOCATION_GROUP, 279}, {IDC_ENC_LEFT_LABEL, 280},
                 {IDC_ENC_TOP_LABEL, 281},  {IDC_ENC_RIGHT_LABEL, 282}, {IDC_ENC_BOTTOM_LABEL, 283}};
    for (const auto& t : texts) SetDlgItemTextW(dialog, t.id, annPageText(automation, t.entry));
    const AnnEncryptOptions options = readOptions(automation);
    SendDlgItemMessageW(dialog, IDC_ENC_KEY, EM_LIMITTEXT, kKeyDigits, 0);
    SendDlgItemMessageW(dialog, IDC_ENC_KEY, EM_SETPASSWORDCHAR, L'*', 0);
    SetDlgItemInt(dialog, IDC_ENC_KEY, options.key, FALSE);
    const AnnObject* current = annPageCurrent(automation);
    if (current) {
        double edges[4];
        imageRect(current, edges);
        // Truncation goes toward zero: 12.7 shows as 12 and -3.7 as -3. The cast through int keeps
        // a negative edge intact for the signed display that TRUE asks for. The fraction lost here
        // is why writeLocation takes only edited fields from the dialog.
        for (int i = 0; i < 4; ++i) SetDlgItemInt(dialog, kEdges[i], UINT(int(std::trunc(edges[i]))), TRUE);
    }
    annEncryptDlgEnable(dialog, current, options.encryptor, options.neverEncrypted, 1);
    if (!(automation->autoData->autoFlags & ANN_AUTO_TABBED)) ShowWindow(GetDlgItem(dialog, IDC_PROP_APPLY), SW_SHOW);
    annPageFinishInit(dialog, automation);
    // Filling the edits raises EN_CHANGE, which annEncryptDlgProc can record as an edit; the marks
    // are cleared last so that only later changes count.
    for (int id : kEdges) annMarkEdited(dialog, id, false);
}

bool refuseEdge(HWND dialog, AnnObject* automation, int id) {
    annPageRefuse(dialog, automation, id, true);
    return false;
}

// Reads the four edges; false after refusing the faulty one.
bool readEdges(HWND dialog, AnnObject* automation, int edges[4]) {
    for (int i = 0; i < 4; ++i) {
        if (!annGetDlgItemIntChecked(dialog, kEdges[i], TRUE, &edges[i])) {
            automation->autoData->dialogError = ANN_ERR_INVALID_PARAMETER;
            return false;
        }
    }
    // Equal edges are refused as well, so left 10 with right 10 puts the blame on the right edge;
    // an accepted rectangle has a positive width and height.
    if (edges[0] >= edges[2]) return refuseEdge(dialog, automation, IDC_ENC_RIGHT);
    if (edges[1] >= edges[3]) return refuseEdge(dialog, automation, IDC_ENC_BOTTOM);
    return true;
}

// Moves the object to the typed edges. An edge shown but not edited keeps
// its exact value, so an untouched location moves nothing.
void writeLocation(HWND dialog, AnnObject* obj, const int typed[4]) {
    double edges[4];
    imageRect(obj, edges);
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // With a left edge of 12.7 shown as 12, an unedited field keeps 12.7, whereas typing 12
        // there moves the edge to exactly 12.
        if (!annIsEdited(dialog, kEdges[i])) continue;
        edges[i] = typed[i];
        any = true;
    }
    if (!any) return;
    AnnPointD p[2] = {{edges[0], edges[1]}, {edges[2], edges[3]}};
    annMapRectToBitmap(obj, p, ANN_MAP_TO_OBJECT);
    AnnRectD rect{p[0].x, p[0].y, p[1].x, p[1].y};
    const AnnRectD& now = obj->docRect;
    // The round trip through the image mapping leaves rounding noise on the
    // edges that were not edited: they keep their stored values.
    double* mapped[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    const double stored[4] = {now.left, now.top, now.right, now.bottom};
    for (int i = 0; i < 4; ++i) {
        // The tolerance grows with the coordinate: about 1e-9 near 0 and about 1e-6 at 1000. A
        // larger difference is kept as a real move.
        if (!annIsEdited(dialog, kEdges[i]) && std::fabs(*mapped[i] - stored[i]) <= 1e-9 * (1 + std::fabs(stored[i])))
            *mapped[i] = stored[i];
    }
    // Exact comparison works because the loop above has put the stored values back; annSetRect is
    // skipped when typing led to the same rectangle.
    if (rect.left != now.left || rect.top != now.top || rect.right != now.right || rect.bottom != now.bottom)
        annSetRect(annObjectHandle(obj), &rect);
}

// OK and Apply: TRUE when the dialog ended or refused, FALSE after an Apply.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    if (annPageEndsUnchanged(dialog, automation)) return TRUE;
    AnnAutomationData* a = automation->autoData;
    int key = 0;
    if (!annGetDlgItemIntChecked(dialog, IDC_ENC_KEY, FALSE, &key)) {
        a->dialogError = ANN_ERR_INVALID_PARAMETER;
        return TRUE;
    }
    const bool defaults = annEditsDefaults(automation);
    int edges[4] = {};
    // When defaults are edited the edges are not read, and the zeros in the array are not used
    // later. The typed fields are checked before annAutoPushUndo, so a refusal here has written no
    // options and no location.
    if (!defaults && !readEdges(dialog, automation, edges)) return TRUE;
    AnnEncryptOptions options{};
    options.size = sizeof options;
    options.mask = ANN_ENCRYPT_MASK_ENCRYPTOR | ANN_ENCRYPT_MASK_KEY;
    options.encryptor = IsDlgButtonChecked(dialog, IDC_ENC_ENCRYPTOR) == BST_CHECKED ? 1 : 0;
    options.key = uint32_t(key);

    annAutoPushUndo(automation);
    annSetEncryptOptions(HANDLE(a->currentObject), &options, ANN_WRITE_MENU_ENABLED);
    if (defaults) {
        annSetEncryptOptions(HANDLE(a->container), &options, ANN_WRITE_SELECTION);
    } else {
        // The mask is narrowed so that the automation receives the key alone; in this branch the
        // encryptor choice goes to the current object only.
        options.mask = ANN_ENCRYPT_MASK_KEY;
        annSetEncryptOptions(HANDLE(automation), &options, 0);
        if (AnnObject* current = annPageCurrent(automation)) writeLocation(dialog, current, edges);
    }
    if (ok) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    annPageApplied(dialog, automation);
    // The typed edges have been handed over, so the marks are cleared and the next Apply moves
    // only edges edited after this point.
    for (int id : kEdges) annMarkEdited(dialog, id, false);
    return FALSE;
}

}  // namespace

void annEncryptDlgEnable(HWND dialog, const AnnObject* object, uint32_t encryptor, uint32_t neverEncrypted,
                         uint32_t setRadios) {
    if (setRadios) CheckRadioButton(dialog, IDC_ENC_ENCRYPTOR, IDC_ENC_DECRYPTOR, encryptor ? IDC_ENC_ENCRYPTOR : IDC_ENC_DECRYPTOR);
    EnableWindow(GetDlgItem(dialog, IDC_ENC_KEY_LABEL), TRUE);
    // The encryptor can be chosen while it is already the choice or while neverEncrypted is set.
    // With encryptor 0 and neverEncrypted 0 the button is disabled and, further down, the edges
    // become read-only.
    EnableWindow(GetDlgItem(dialog, IDC_ENC_ENCRYPTOR), encryptor || neverEncrypted);
    // A null object counts as having a location; only an automation object disables the nine
    // location controls.
    const bool location = !object || object->type != ANN_TYPE_AUTOMATION;
    const int ids[] = {IDC_ENC_LOCATION_GROUP, IDC_ENC_LEFT_LABEL, IDC_ENC_TOP_LABEL, IDC_ENC_RIGHT_LABEL,
                       IDC_ENC_BOTTOM_LABEL,   IDC_ENC_LEFT,       IDC_ENC_TOP,       IDC_ENC_RIGHT,
                       IDC_ENC_BOTTOM};
    for (int id : ids) EnableWindow(GetDlgItem(dialog, id), location);
    const BOOL readOnly = !encryptor && !neverEncrypted;
    for (int id : kEdges) SendDlgItemMessageW(dialog, id, EM_SETREADONLY, readOnly, 0);
}

INT_PTR CALLBACK annEncryptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // FALSE tells the system not to set the default focus itself.
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return FALSE;
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == EN_CHANGE) {
            annPageChanged(dialog, automation);
            annMarkEdited(dialog, id, true);
        }
        // The handlers compare with the options as stored now.
        const AnnEncryptOptions stored = readOptions(automation);
        switch (id) {
        case IDC_ENC_ENCRYPTOR:
        case IDC_ENC_DECRYPTOR: {
            const uint32_t encryptor = id == IDC_ENC_ENCRYPTOR ? 1 : 0;
            annEncryptDlgEnable(dialog, annPageCurrent(automation), encryptor, stored.neverEncrypted, 0);
            // Clicking the choice that is already stored does not mark the page as changed.
            if (encryptor != (stored.encryptor ? 1u : 0u)) annPageChanged(dialog, automation);
            return FALSE;
        }
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
