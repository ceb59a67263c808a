// The Name page: whether the label is shown, its text, offset, Name
// Restrict, colours, transparent background and font. The colours, the
// transparent flag and the font live in the automation's namePageWork while
// the page is open; the rest is read from the controls at OK and Apply.
//
// The offset boxes show whole numbers of a value kept as a double, so the
// offset is written only when one of its boxes was edited: an OK that
// changed a colour leaves every label where it was.
#include "ui/name_page.h"

#include <cmath>
#include <cstring>

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/features.h"
#include "core/gdi.h"
#include "core/library.h"
#include "core/selection.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/dialog_numbers.h"
#include "ui/property_dialog.h"
#include "zwann/features.h"
#include "zwann/tree.h"
#include "zwkrn.h"

namespace {

enum {
    kCaption = 223, kShow = 224, kLocation = 225, kOffset = 226, kX = 227, kY = 228, kRestrict = 229, kFont = 230,
    kSample = 231, kColors = 233, kFore = 234, kBack = 235, kTransparent = 236, kOk = 237, kCancel = 238,
    kApply = 239
};
// Controls of the colour and script choices in the system's font dialog.
enum { kFontScriptLabel = 1094, kFontColorCombo = 1139, kFontScriptCombo = 1140 };
// Eight typed characters, sign included, reach from -9999999 to 99999999, which an int holds.
constexpr int kOffsetChars = 8;
// The length bit is left out because it only serves reading; init adds it to size its text buffer.
constexpr uint32_t kAllNameBits = ANN_NAME_SHOW | ANN_NAME_TEXT | ANN_NAME_OFFSET | ANN_NAME_RESTRICT |
                                  ANN_NAME_FORE_COLOR | ANN_NAME_BACK_COLOR | ANN_NAME_BACK_TRANSPARENT |
                                  ANN_NAME_BOLD | ANN_NAME_ITALIC | ANN_NAME_STRIKEOUT | ANN_NAME_UNDERLINE |
                                  ANN_NAME_FACE | ANN_NAME_SIZE;
// This window property of the dialog names the sample font the page itself made and must delete.
// The sample can also draw with a font the page does not own, so its current font alone does not
// tell.
const wchar_t kSampleFontProp[] = L"ZwNameSampleFont";

// Edit state in the page window's own user data.
enum : LONG_PTR { kReady = 1, kXEdited = 2, kYEdited = 4 };

LONG_PTR editState(HWND dialog) { return GetWindowLongPtrW(dialog, GWLP_USERDATA); }
void setEditState(HWND dialog, LONG_PTR s) { SetWindowLongPtrW(dialog, GWLP_USERDATA, s); }

bool tabbed(const AnnObject* automation) { return (automation->autoData->autoFlags & ANN_AUTO_TABBED) != 0; }

// Frees the text the work record owns before clearing it, and restores the size field that the
// clearing wiped. It runs when the page opens and before it closes through OK or Cancel, but not
// after an Apply, since the open page still draws from the record.
void resetWork(AnnAutomationData* a) {
    if (a->namePageWork.text) KRN_FREE(a->namePageWork.text);
    std::memset(&a->namePageWork, 0, sizeof a->namePageWork);
    a->namePageWork.size = sizeof(AnnNameOptions);
}

// Everything starts at zero; the mask tells the reading and applying calls which fields count.
AnnNameOptions record(uint32_t mask) {
    AnnNameOptions r{};
    r.size = sizeof r;
    r.mask = mask;
    return r;
}

// A double shown in an integer box: truncated toward zero, kept in range.
int truncated(double v) {
    // Only a NaN differs from itself. It must be caught here, because it would pass both range
    // tests below, and converting it to int is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(std::trunc(v));
}

// SetDlgItemInt makes the edit send EN_CHANGE at once, as typing does. With kReady off, the
// command handler does not take that for a user's edit. Afterwards both edited marks are cleared
// and kReady is set, so the next change counts. An offset of 12.7 shows as 12 and one of -12.7 as
// -12.
void showOffset(HWND dialog, const AnnPointD& offset) {
    const LONG_PTR s = editState(dialog);
    setEditState(dialog, s & ~kReady);
    SetDlgItemInt(dialog, IDC_NAME_X, UINT(truncated(offset.x)), TRUE);
    SetDlgItemInt(dialog, IDC_NAME_Y, UINT(truncated(offset.y)), TRUE);
    setEditState(dialog, (s & ~(kXEdited | kYEdited)) | kReady);
}

uint32_t selectedCount(const AnnObject* automation) {
    uint32_t n = 0;
    annGetSelectCount(HANDLE(automation->autoData->container), &n);
    return n;
}

// Stands in for an object's options when there is no current object: the label shown and
// restricted, black on white with a transparent background. The length stays 0.
void defaults(AnnNameOptions* r) {
    r->show = 1;
    r->offset = AnnPointD{0, 0};
    r->restrictToContainer = 1;
    r->foreColor = 0x000000;
    r->backColor = 0xFFFFFF;
    r->backTransparent = 1;
    r->font = AnnFont{};
    r->font.size = sizeof(AnnFont);
    wcscpy(r->font.face, L"Arial");
    r->font.fontSize = annDefaultFontSize();
}

void init(HWND dialog, AnnObject* automation) {
    annPageInit(dialog, automation, kCaption, kOk, kCancel, kApply);
    // No box counts as ready until showOffset has filled both, so changes sent while the page is
    // being set up leave no edited mark.
    setEditState(dialog, 0);
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    const struct {
        int id, partner, entry;
    } labels[] = {{IDC_NAME_SHOW, 0, kShow},
                  {IDC_NAME_LOCATION, 0, kLocation},
                  {IDC_NAME_OFFSET_LABEL, 0, kOffset},
                  {IDC_NAME_X_LABEL, IDC_NAME_X, kX},
                  {IDC_NAME_Y_LABEL, IDC_NAME_Y, kY},
                  {IDC_NAME_RESTRICT, 0, kRestrict},
                  {IDC_NAME_FONT, 0, kFont},
                  {IDC_NAME_SAMPLE_GROUP, 0, kSample},
                  {IDC_NAME_COLORS, 0, kColors},
                  {IDC_NAME_FORE_LABEL, IDC_NAME_FORE, kFore},
                  {IDC_NAME_BACK_LABEL, IDC_NAME_BACK, kBack},
                  {IDC_NAME_TRANSPARENT, 0, kTransparent}};
    for (const auto& l : labels) annSetDlgItemAutoText(dialog, automation, l.id, l.partner, l.entry);
    // A limit of 0 asks the edit control for its largest limit, not for an empty text.
    SendDlgItemMessageW(dialog, IDC_NAME_TEXT, EM_LIMITTEXT, 0, 0);
    SendDlgItemMessageW(dialog, IDC_NAME_X, EM_LIMITTEXT, kOffsetChars, 0);
    SendDlgItemMessageW(dialog, IDC_NAME_Y, EM_LIMITTEXT, kOffsetChars, 0);
    resetWork(a);
    // The name is read in two steps: this first call asks for its length instead of its text, and
    // a second call fetches the text into a buffer of the right size.
    AnnNameOptions r = record(kAllNameBits & ~ANN_NAME_TEXT);
    r.mask |= ANN_NAME_LENGTH;
    AnnObject* current = annPageCurrent(automation);
    if (current) annReadNameOptions(current, &r);
    else defaults(&r);
    // These values live in the work record because the swatches and the sample are painted from
    // it; the font, the colours and the transparent flag are also taken from it at OK and Apply.
    a->namePageWork.font = r.font;
    a->namePageWork.foreColor = r.foreColor;
    a->namePageWork.backColor = r.backColor;
    a->namePageWork.backTransparent = r.backTransparent;
    const bool defaultsEdited = annEditsDefaults(automation);
    if (current && !defaultsEdited) {
        // One more for the terminator: a length of 5 needs 6 characters, and an empty name still
        // needs 1. The same number is passed as the buffer's size in the second read.
        const uint32_t n = r.length ? r.length + 1 : 1;
        if (auto* text = static_cast<wchar_t*>(KRN_ALLOCZ(n, sizeof(wchar_t)))) {
            AnnNameOptions t = record(ANN_NAME_TEXT);
            t.text = text;
            t.length = n;
            annReadNameOptions(current, &t);
            SetDlgItemTextW(dialog, IDC_NAME_TEXT, text);
            KRN_FREE(text);
        }
    }
    showOffset(dialog, r.offset);
    // The disabled boxes match what write does in this mode. The text is written only with exactly
    // one object selected, and the offset goes only to selected objects, so with none selected the
    // offset boxes have no use.
    if (defaultsEdited) {
        const uint32_t n = selectedCount(automation);
        if (n != 1) EnableWindow(GetDlgItem(dialog, IDC_NAME_TEXT), FALSE);
        if (n == 0) {
            EnableWindow(GetDlgItem(dialog, IDC_NAME_X), FALSE);
            EnableWindow(GetDlgItem(dialog, IDC_NAME_Y), FALSE);
        }
    }
    CheckDlgButton(dialog, IDC_NAME_SHOW, r.show ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_NAME_RESTRICT, r.restrictToContainer ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_NAME_TRANSPARENT, r.backTransparent ? BST_CHECKED : BST_UNCHECKED);
    annSetNameSampleFont(dialog, &a->namePageWork.font, 1, 1);
    if (!tabbed(automation)) ShowWindow(GetDlgItem(dialog, IDC_PROP_APPLY), SW_SHOW);
    annPageFinishInit(dialog, automation);
}

// An offset box's number; false after a refusal.
bool readOffset(HWND dialog, AnnObject* automation, int id, double* out) {
    // On failure the output keeps its value and the error is left in dialogError; the caller must
    // then give up before writing anything.
    int v = 0;
    if (!annGetDlgItemIntChecked(dialog, id, TRUE, &v)) {
        automation->autoData->dialogError = ANN_ERR_INVALID_PARAMETER;
        return false;
    }
    *out = double(v);
    return true;
}

void writeTo(HANDLE target, const AnnNameOptions& r, uint32_t flags) {
    AnnObject* o;
    if (annLockObject(target, &o) == ANN_SUCCESS) annApplyNameOptions(o, &r, flags);
}

// Returns TRUE when the dialog has ended or the input was refused, FALSE after an Apply. All input
// is read and checked before the undo push, so a refusal leaves no empty undo step.
BOOL write(HWND dialog, AnnObject* automation, bool ok) {
    AnnAutomationData* a = automation->autoData;
    // Without changes, Apply ends the dialog just as OK does.
    if (!annPageHasChanges(dialog, automation)) {
        resetWork(a);
        EndDialog(dialog, 1);
        return TRUE;
    }
    HWND edit = GetDlgItem(dialog, IDC_NAME_TEXT);
    const int length = GetWindowTextLengthW(edit);
    // The buffer has room for the terminator, so an empty box gives a valid empty string, which is
    // written as an empty name.
    auto* text = static_cast<wchar_t*>(KRN_ALLOCZ(uint32_t(length + 1), sizeof(wchar_t)));
    if (!text) {
        annPageRefuse(dialog, automation, IDC_NAME_TEXT, false);
        return TRUE;
    }
    GetWindowTextW(edit, text, length + 1);
    AnnNameOptions r = record(kAllNameBits);
    r.text = text;
    r.show = IsDlgButtonChecked(dialog, IDC_NAME_SHOW) == BST_CHECKED ? 1 : 0;
    r.restrictToContainer = IsDlgButtonChecked(dialog, IDC_NAME_RESTRICT) == BST_CHECKED ? 1 : 0;
    // The offset as it is, with the axes whose box the user edited.
    const LONG_PTR edited = editState(dialog);
    // Starting from the stored doubles keeps the fraction of an axis nobody edited. With (12.7,
    // 5.3) stored and X edited to 20, the result is (20, 5.3); reading both boxes would give (20,
    // 5).
    if (AnnObject* current = annPageCurrent(automation)) {
        AnnNameOptions now = record(ANN_NAME_OFFSET);
        annReadNameOptions(current, &now);
        r.offset = now.offset;
    }
    if (((edited & kXEdited) && !readOffset(dialog, automation, IDC_NAME_X, &r.offset.x)) ||
        ((edited & kYEdited) && !readOffset(dialog, automation, IDC_NAME_Y, &r.offset.y))) {
        KRN_FREE(text);
        return TRUE;
    }
    if (!(edited & (kXEdited | kYEdited))) r.mask &= ~uint32_t(ANN_NAME_OFFSET);
    annAutoPushUndo(automation);
    const bool defaultsEdited = annEditsDefaults(automation);
    // A single text must not overwrite the names of several objects, nor be written when none is
    // selected.
    if (defaultsEdited && selectedCount(automation) != 1) r.mask &= ~uint32_t(ANN_NAME_TEXT);
    r.foreColor = a->namePageWork.foreColor;
    r.backColor = a->namePageWork.backColor;
    r.backTransparent = a->namePageWork.backTransparent;
    r.font = a->namePageWork.font;
    // The offset reaches only the objects being edited. With defaults edited, the selection gets
    // it and the current object does not; otherwise the current object gets it and the automation
    // does not. The copy shares the text pointer, so the text is freed only after the last write.
    AnnNameOptions withoutOffset = r;
    withoutOffset.mask &= ~uint32_t(ANN_NAME_OFFSET);
    writeTo(a->currentObject, defaultsEdited ? withoutOffset : r, ANN_WRITE_MENU_ENABLED);
    if (defaultsEdited) writeTo(a->container, r, ANN_WRITE_SELECTION);
    else writeTo(HANDLE(automation), withoutOffset, 0);
    KRN_FREE(text);
    if (ok) {
        resetWork(a);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // After an Apply the boxes show the offset the object really holds now, and the edited marks
    // are cleared, so that a second Apply does not write the same numbers again.
    if (AnnObject* current = annPageCurrent(automation)) {
        AnnNameOptions now = record(ANN_NAME_OFFSET);
        annReadNameOptions(current, &now);
        showOffset(dialog, now.offset);
    }
    // This must follow showOffset, whose EN_CHANGE messages mark the page as changed again.
    annPageApplied(dialog, automation);
    return FALSE;
}

// The color pointer leads into the automation's work record. The chooser runs its own message
// loop, during which the automation can go away, so the life test must come before the pointer is
// read again.
void chooseColor(HWND dialog, AnnObject* automation, COLORREF* color, int swatch) {
    const COLORREF chosen = annChooseColor(dialog, automation, *color);
    if (!annModalOpenLives(automation) || chosen == *color) return;
    *color = chosen;
    annPageChanged(dialog, automation);
    InvalidateRect(GetDlgItem(dialog, swatch), nullptr, FALSE);
    InvalidateRect(GetDlgItem(dialog, IDC_NAME_SAMPLE), nullptr, TRUE);
}

// The chooser works on a copy, so a cancelled choice leaves the work record alone. The system
// dialog also picks a colour, which comes back in the font and becomes the text colour; that is
// why the fore swatch is redrawn too.
void chooseFont(HWND dialog, AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    AnnFont font = a->namePageWork.font;
    if (!annChooseNameFont(dialog, automation, &font)) return;
    a->namePageWork.font = font;
    a->namePageWork.foreColor = font.color;
    InvalidateRect(GetDlgItem(dialog, IDC_NAME_FORE), nullptr, FALSE);
    annPageChanged(dialog, automation);
    annSetNameSampleFont(dialog, &a->namePageWork.font, 0, 1);
    InvalidateRect(GetDlgItem(dialog, IDC_NAME_SAMPLE), nullptr, TRUE);
}

}  // namespace

// Gives the sample a new font built from the given one, then deletes the one it replaces. The old
// font goes only if keepOld is 0 and the property shows that this page made it. If the new font
// cannot be made, the sample and the property keep the old one and nothing is deleted.
void annSetNameSampleFont(HWND dialog, const AnnFont* font, int keepOld, int create) {
    if (!font) return;
    HWND sample = GetDlgItem(dialog, IDC_NAME_SAMPLE);
    const AnnWindowDC dc(dialog);
    const auto old = reinterpret_cast<HFONT>(SendMessageW(sample, WM_GETFONT, 0, 0));
    const auto ours = static_cast<HFONT>(GetPropW(dialog, kSampleFontProp));
    bool replaced = false;
    if (create) {
        // Starting from the font in use carries over the fields not set below, such as the
        // character set.
        LOGFONTW lf{};
        if (old) GetObjectW(old, sizeof lf, &lf);
        size_t n = 0;
        // The face name field holds 32 characters, so at most 31 are copied and the terminator
        // always fits.
        for (; n < 31 && font->face[n]; ++n) lf.lfFaceName[n] = font->face[n];
        lf.lfFaceName[n] = 0;
        lf.lfWeight = font->bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = font->italic ? 1 : 0;
        lf.lfUnderline = font->underline ? 1 : 0;
        lf.lfStrikeOut = font->strikeOut ? 1 : 0;
        lf.lfWidth = 0;
        const int points = truncated(font->fontSize);
        // A negative height asks for the character height without internal leading, which is what
        // a point size means: 12 points at 96 dpi give -16. Without a device context the library's
        // screen resolution is used.
        lf.lfHeight = -MulDiv(points, dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : int(annScreenDpi()), 72);
        if (HFONT made = Z_KrnCreateFont(&lf, __LINE__, __FILE__)) {
            SendMessageW(sample, WM_SETFONT, WPARAM(made), TRUE);
            SetPropW(dialog, kSampleFontProp, made);
            replaced = true;
        }
    }
    // Only a font this page made goes, and only once the sample no longer
    // draws with it; the shared dialog font is never deleted here.
    if (!keepOld && ours && ours == old && (replaced || !create)) {
        if (!replaced) RemovePropW(dialog, kSampleFontProp);
        Z_KrnDeleteObject(ours);
    }
}

// Adjusts the system's font dialog as it opens: it hides the script choice and makes the colour
// list show the current text colour, passed in lCustData. Returning 0 leaves the message to the
// dialog's own handling.
UINT_PTR CALLBACK annFontHookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG || !lParam) return 0;
    const auto* cf = reinterpret_cast<const CHOOSEFONTW*>(lParam);
    ShowWindow(GetDlgItem(dialog, kFontScriptLabel), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kFontScriptCombo), SW_HIDE);
    HWND combo = GetDlgItem(dialog, kFontColorCombo);
    if (!combo) return 0;
    // The list knows a fixed set of colours, each kept as its item's data. A colour already there
    // needs no entry; any other gets one and is selected, as the list could not show it otherwise.
    const auto color = LRESULT(COLORREF(cf->lCustData));
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0) == color) return 0;
    const LRESULT i = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"Custom Color"));
    if (i >= 0) {
        SendMessageW(combo, CB_SETITEMDATA, WPARAM(i), color);
        SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
    }
    return 0;
}

// Returns 1 with the font filled in, or 0 with the font untouched when the choice was cancelled or
// the automation did not outlive the dialog.
int annChooseNameFont(HWND owner, AnnObject* automation, AnnFont* font) {
    if (!annIsPageAutomation(automation) || !font) return 0;
    AnnAutomationData* a = automation->autoData;
    // The host may not have set the resolution yet: the screen's stands in.
    const double dpiY = annDialogDpi(a->dpiY);
    LOGFONTW lf{};
    // The stored size is in units of dpiY and the dialog wants screen pixels. A size of 32 at a
    // dpiY of 192 becomes 16 on a 96 dpi screen. The next line rounds halves away from zero, so
    // 15.5 gives -16.
    const double height = font->fontSize * annScreenDpi() / dpiY;
    lf.lfHeight = -LONG(height < 0 ? height - 0.5 : height + 0.5);
    lf.lfWeight = font->bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = font->italic ? 1 : 0;
    lf.lfUnderline = font->underline ? 1 : 0;
    lf.lfStrikeOut = font->strikeOut ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    size_t n = 0;
    for (; n < 31 && font->face[n]; ++n) lf.lfFaceName[n] = font->face[n];
    lf.lfFaceName[n] = 0;
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    // The hook runs only with CF_ENABLEHOOK, and the dialog opens on the values in lf only with
    // CF_INITTOLOGFONTSTRUCT. CF_EFFECTS brings the colour, underline and strikeout choices.
    cf.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
    cf.rgbColors = a->namePageWork.foreColor;
    cf.lCustData = LPARAM(a->namePageWork.foreColor);
    cf.lpfnHook = annFontHookProc;
    cf.hInstance = annModuleInstance();
    cf.nFontType = SCREEN_FONTTYPE;
    // The guard has to exist before the dialog runs, so that it can tell afterwards whether the
    // automation survived. Nothing below reads the automation again; dpiY was copied earlier.
    const AnnModalLoop loop(owner, automation);
    if (!annRunChooseFont(&cf) || !loop.lives()) return 0;
    // The limit lies between medium (500) and semibold (600), so a semibold choice is kept as
    // bold.
    font->bold = lf.lfWeight > 550 ? 1 : 0;
    font->italic = lf.lfItalic ? 1 : 0;
    font->strikeOut = lf.lfStrikeOut ? 1 : 0;
    font->underline = lf.lfUnderline ? 1 : 0;
    lstrcpynW(font->face, lf.lfFaceName, 32);
    font->color = cf.rgbColors;
    // iPointSize counts tenths of a point, hence 720: a choice of 12 points is 120, and at a dpiY
    // of 96 it is stored as 16.
    font->fontSize = double(cf.iPointSize) * dpiY / 720.0;
    return 1;
}

INT_PTR CALLBACK annNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: init(dialog, reinterpret_cast<AnnObject*>(lParam)); return TRUE;
    // Colours the sample from the work record, so a pending choice shows before it is applied. The
    // back colour fills only behind the letters, and only when not transparent; the rest gets the
    // window colour. The system owns the returned brush, so it is not deleted.
    case WM_CTLCOLORSTATIC: {
        AnnObject* automation = annPageAutomation(dialog);
        if (HWND(lParam) != GetDlgItem(dialog, IDC_NAME_SAMPLE) || !annIsPageAutomation(automation)) return FALSE;
        const AnnNameOptions& w = automation->autoData->namePageWork;
        HDC dc = HDC(wParam);
        SetTextColor(dc, w.foreColor);
        SetBkColor(dc, w.backColor);
        SetBkMode(dc, w.backTransparent ? TRANSPARENT : OPAQUE);
        return INT_PTR(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        AnnObject* automation = annPageAutomation(dialog);
        if (item && annIsPageAutomation(automation) && (item->CtlID == IDC_NAME_FORE || item->CtlID == IDC_NAME_BACK)) {
            const AnnNameOptions& w = automation->autoData->namePageWork;
            annPaintSwatch(item, item->CtlID == IDC_NAME_FORE ? w.foreColor : w.backColor);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        AnnObject* automation = annPageCommandAutomation(dialog, wParam);
        if (!automation) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        AnnAutomationData* a = automation->autoData;
        if (code == EN_CHANGE) {
            const LONG_PTR s = editState(dialog);
            // Setting the page's own values must not mark an axis as edited, or a rounded number
            // would replace the stored one.
            if (s & kReady) {
                if (id == IDC_NAME_X) setEditState(dialog, s | kXEdited);
                if (id == IDC_NAME_Y) setEditState(dialog, s | kYEdited);
            }
            annPageChanged(dialog, automation);
            return FALSE;
        }
        // The buttons act on a click only (a double click opens no second dialog).
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_NAME_SHOW:
        case IDC_NAME_RESTRICT:
        case IDC_NAME_TRANSPARENT:
            // All three boxes come through here. Rereading the transparent box is harmless for the
            // other two, and keeps the record in step with what write and the sample use.
            a->namePageWork.backTransparent = IsDlgButtonChecked(dialog, IDC_NAME_TRANSPARENT) == BST_CHECKED ? 1 : 0;
            annPageChanged(dialog, automation);
            InvalidateRect(GetDlgItem(dialog, IDC_NAME_SAMPLE), nullptr, TRUE);
            return FALSE;
        case IDC_NAME_FORE: chooseColor(dialog, automation, &a->namePageWork.foreColor, IDC_NAME_FORE); return FALSE;
        case IDC_NAME_BACK: chooseColor(dialog, automation, &a->namePageWork.backColor, IDC_NAME_BACK); return FALSE;
        case IDC_NAME_FONT: chooseFont(dialog, automation); return FALSE;
        case IDCANCEL:
            resetWork(a);
            EndDialog(dialog, 2);
            return TRUE;
        case IDOK: return write(dialog, automation, true);
        case IDC_PROP_APPLY: return write(dialog, automation, false);
        default: return FALSE;
        }
    }
    case WM_DESTROY:
        // Removing the property returns the last font made and leaves no handle to a deleted font
        // behind.
        if (auto font = static_cast<HFONT>(RemovePropW(dialog, kSampleFontProp))) Z_KrnDeleteObject(font);
        return FALSE;
    default: return FALSE;
    }
}
