/*
 * Runs the tabbed property dialog, which hosts one child dialog per tab page of an automation, and
 * supplies the helpers that property pages share. annShowTabDialog opens it modally; initTabDialog
 * creates the pages, grows the frame to fit the largest and shows the one the command asked for.
 * OK and Apply reach the pages as an IDC_PROP_APPLY command, and a page refuses by changing
 * autoData->dialogError from the 1 set beforehand. The host keeps its parameters in DWLP_USER,
 * while a page keeps its automation there. A page's own Apply button doubles as its changed flag.
 * Because the host program can destroy the automation while a modal loop runs, code checks
 * annModalOpenLives again after calls that may let that happen.
 */
#include "ui/property_dialog.h"

#include <commctrl.h>

#include <initializer_list>

#include <cwchar>

#include "core/gdi.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/text_table.h"
#include "core/walk.h"
#include "automation/gesture.h"
#include "property_ids.h"
#include "ui/dialog_numbers.h"
#include "zwkrn.h"

namespace {

// Null until initTabDialog stores the pointer, so messages that arrive earlier must allow for
// that. It points to a local of annShowTabDialog, which lasts as long as the modal dialog.
AnnTabDlgParams* paramsOf(HWND dialog) {
    return reinterpret_cast<AnnTabDlgParams*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The dialog's parameters while what it was opened for still lives; null
// once the host destroyed or rebound it from inside the dialog's loop.
AnnTabDlgParams* liveParamsOf(HWND dialog) {
    AnnTabDlgParams* params = paramsOf(dialog);
    return params && annModalOpenLives(params->automation) ? params : nullptr;
}

// Accepts a null automation or one without autoData and answers false.
bool isTabbed(const AnnObject* automation) {
    return automation && automation->autoData && (automation->autoData->autoFlags & ANN_AUTO_TABBED);
}

// The area of the tab control where the pages go, in tab-control coordinates.
RECT displayArea(HWND tab) {
    RECT client{}, item{};
    GetClientRect(tab, &client);
    SendMessageW(tab, TCM_GETITEMRECT, 0, LPARAM(&item));
    RECT area;
    area.left = item.left;
    // Adding the item's top to its bottom repeats the gap above the tabs below them: a tab from 2
    // to 22 puts the pages at 24.
    area.top = item.top + item.bottom;
    area.right = client.right - GetSystemMetrics(SM_CXDLGFRAME);
    area.bottom = client.bottom - GetSystemMetrics(SM_CYDLGFRAME);
    return area;
}

// Returns false when a tab or page cannot be created, and the dialog then closes with 3.
bool initTabDialog(HWND dialog, AnnTabDlgParams* params) {
    if (!params || !params->automation || !params->automation->autoData) return false;
    // Stored before anything can fail below, so that WM_DESTROY finds the parameters and destroys
    // the pages already created.
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(params));
    AnnObject* automation = params->automation;
    AnnAutomationData* a = automation->autoData;
    if (a->dialogFont) EnumChildWindows(dialog, annSetChildFontProc, LPARAM(a->dialogFont));
    HWND tab = GetDlgItem(dialog, IDC_TAB_CONTROL);
    // The first tab is chosen when no page has the requested command.
    int selected = 0;
    for (uint32_t i = 0; i < a->tabPageCount; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The cast only satisfies the struct's type; inserting a tab reads the text and does not
        // write it.
        item.pszText = const_cast<wchar_t*>(annEffectiveAutoText(automation, int(a->tabPages[i].textIndex)));
        if (SendMessageW(tab, TCM_INSERTITEMW, i, LPARAM(&item)) == -1) return false;
        if (a->tabPages[i].commandId == params->commandId) selected = int(i);
    }
    int maxW = 0, maxH = 0;
    for (uint32_t i = 0; i < a->tabPageCount; ++i) {
        AnnTabPage& p = a->tabPages[i];
        // The automation arrives as the lParam of the page's WM_INITDIALOG, where annPageInit
        // stores it.
        p.pageWindow = Z_KrnCreateDialogParam(annModuleInstance(), MAKEINTRESOURCEW(p.dialogId), dialog, p.proc,
                                              LPARAM(automation), __LINE__, __FILE__);
        if (!p.pageWindow) return false;
        ShowWindow(p.pageWindow, SW_HIDE);
        RECT rc{};
        // Measured before any resizing, so this is the size the page's template asks for.
        GetClientRect(p.pageWindow, &rc);
        if (rc.right > maxW) maxW = rc.right;
        if (rc.bottom > maxH) maxH = rc.bottom;
    }
    RECT area = displayArea(tab);
    // Only a shortfall counts: a 400 wide page in a 360 wide area gives dx 40, while a smaller
    // page gives 0 and the dialog never shrinks.
    const int dx = maxW > area.right - area.left ? maxW - (area.right - area.left) : 0;
    const int dy = maxH > area.bottom - area.top ? maxH - (area.bottom - area.top) : 0;
    if (dx || dy) {
        RECT wr{};
        GetWindowRect(dialog, &wr);
        MoveWindow(dialog, wr.left, wr.top, wr.right - wr.left + dx, wr.bottom - wr.top + dy, FALSE);
        // The tab control grows by the same amounts as the dialog, so the area can simply be
        // extended below instead of being measured again.
        annGrowDlgItem(dialog, IDC_TAB_CONTROL, dx, dy);
        if (dy) {
            for (int id : {IDOK, IDCANCEL, IDC_PROP_APPLY}) annOffsetDlgItem(dialog, id, 0, dy);
        }
        area.right += dx;
        area.bottom += dy;
    }
    // The pages are children of the dialog, not of the tab control, so the area has to be in
    // dialog coordinates before they are moved.
    MapWindowPoints(tab, dialog, reinterpret_cast<POINT*>(&area), 2);
    for (uint32_t i = 0; i < a->tabPageCount; ++i)
        MoveWindow(a->tabPages[i].pageWindow, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   FALSE);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, which is why the page is shown by an explicit call
    // further down.
    SendMessageW(tab, TCM_SETCURSEL, selected, 0);
    if (a->propMenuTitle && *a->propMenuTitle) {
        // A caption would show the menu's mnemonic ampersands literally. If stripping them fails,
        // the raw title is used.
        if (wcschr(a->propMenuTitle, L'&')) {
            wchar_t* stripped = annStripAmpersands(a->propMenuTitle);
            SetWindowTextW(dialog, stripped ? stripped : a->propMenuTitle);
            if (stripped) KRN_GFREEPTR(stripped);
        } else {
            SetWindowTextW(dialog, a->propMenuTitle);
        }
    }
    annTabDlgShowPage(dialog, params);
    // Comes last because page initialization and annTabDlgShowPage can both leave the button
    // enabled, though nothing has been edited yet.
    EnableWindow(GetDlgItem(dialog, IDC_PROP_APPLY), FALSE);
    return true;
}

// Gives the dialog's buttons the labels of the page in front. The longest label is measured first,
// so one buffer serves all three; if it cannot be allocated, the labels stay as they were.
void copyButtonTexts(HWND dialog, HWND page) {
    const int ids[] = {IDOK, IDCANCEL, IDC_PROP_APPLY};
    int longest = 0;
    for (int id : ids) {
        const int n = GetWindowTextLengthW(GetDlgItem(page, id));
        if (n > longest) longest = n;
    }
    auto* buffer = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(longest + 1), sizeof(wchar_t)));
    if (!buffer) return;
    for (int id : ids) {
        // Keeps a failed read from passing on the previous button's text.
        buffer[0] = 0;
        GetDlgItemTextW(page, id, buffer, longest + 1);
        SetDlgItemTextW(dialog, id, buffer);
    }
    KRN_FREE(buffer);
}

// Applies the pages in tab order and closes with 1 when none refuses. Pages applied before a
// refusal stay applied; there is no rollback here.
void tabDialogOk(HWND dialog, AnnTabDlgParams* params) {
    AnnAutomationData* a = params->automation->autoData;
    a->dialogError = 1;
    for (uint32_t i = 0; i < a->tabPageCount; ++i) {
        HWND page = a->tabPages[i].pageWindow;
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_PROP_APPLY, 0), 0);
        // The automation is gone, so dialogError may not be read. The dialog still closes with 1,
        // and annShowTabDialog turns that into a cancel through loop.lives().
        if (!annModalOpenLives(params->automation)) break;
        if (a->dialogError == 1) continue;
        HWND tab = GetDlgItem(dialog, IDC_TAB_CONTROL);
        // Brings the refusing page to the front, so the user sees the field at fault, and leaves
        // the dialog open.
        if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != LRESULT(i)) {
            SendMessageW(tab, TCM_SETCURSEL, i, 0);
            annTabDlgShowPage(dialog, params);
        }
        return;
    }
    EndDialog(dialog, 1);
}

}  // namespace

// --- the tabbed dialog ---------------------------------------------------------------

void annTabDlgShowPage(HWND dialog, AnnTabDlgParams* params) {
    if (!params || !params->automation) return;
    AnnAutomationData* a = params->automation->autoData;
    const LRESULT selected = SendMessageW(GetDlgItem(dialog, IDC_TAB_CONTROL), TCM_GETCURSEL, 0, 0);
    // No tab is selected, or there is no tab control.
    if (selected < 0) return;
    for (uint32_t i = 0; i < a->tabPageCount; ++i) {
        HWND page = a->tabPages[i].pageWindow;
        if (LRESULT(i) == selected) {
            // This is the page that the dialog's Apply button sends its command to.
            params->currentPage = page;
            ShowWindow(page, SW_SHOW);
            // The dialog's button follows the page's own, so edits on a hidden page light Apply
            // again only when that page returns to the front.
            EnableWindow(GetDlgItem(dialog, IDC_PROP_APPLY), IsWindowEnabled(GetDlgItem(page, IDC_PROP_APPLY)));
            copyButtonTexts(dialog, page);
        } else {
            ShowWindow(page, SW_HIDE);
        }
    }
}

INT_PTR CALLBACK annTabDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Any result other than 1 makes annShowTabDialog report a cancel.
        if (!initTabDialog(dialog, reinterpret_cast<AnnTabDlgParams*>(lParam))) EndDialog(dialog, 3);
        return TRUE;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        AnnTabDlgParams* params = liveParamsOf(dialog);
        if (params && hdr && hdr->idFrom == IDC_TAB_CONTROL && hdr->code == UINT(TCN_SELCHANGE))
            annTabDlgShowPage(dialog, params);
        return FALSE;
    }
    case WM_COMMAND: {
        AnnTabDlgParams* params = liveParamsOf(dialog);
        if (!params) {
            // What the dialog edits is gone: it closes, writing nothing.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDOK: tabDialogOk(dialog, params); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case IDC_PROP_APPLY: {
            AnnAutomationData* a = params->automation->autoData;
            // Only an Apply that the page accepted is announced as done.
            a->dialogError = 1;
            // The original wParam is passed on, so the page handles it as a click on its own Apply
            // button.
            if (params->currentPage) SendMessageW(params->currentPage, WM_COMMAND, wParam, lParam);
            // The page may have run code that destroyed the automation, so life is tested before
            // dialogError is read.
            if (annModalOpenLives(params->automation) && a->dialogError == 1) annNotifyChanged(params->automation);
            return TRUE;
        }
        default: return FALSE;
        }
    }
    case ANN_MSG_TAB_REFRESH: {
        AnnTabDlgParams* params = liveParamsOf(dialog);
        if (!params || !isTabbed(params->automation)) return TRUE;
        AnnAutomationData* a = params->automation->autoData;
        for (uint32_t i = 0; i < a->tabPageCount; ++i) {
            // wParam names a page by its dialog template id, and only the first match gets the
            // message.
            if (a->tabPages[i].dialogId == wParam) {
                if (a->tabPages[i].pageWindow) SendMessageW(a->tabPages[i].pageWindow, message, wParam, lParam);
                break;
            }
        }
        // A dialog procedure returns its real message result through DWLP_MSGRESULT; the TRUE
        // below only says the message was handled.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    case WM_DESTROY: {
        // The pages go with the dialog; an automation that still lives
        // forgets them.
        AnnTabDlgParams* params = paramsOf(dialog);
        // Null when initialization was refused before any page existed, so there is nothing to
        // destroy.
        if (!params) return FALSE;
        if (!annIsLiveObject(params->automation) || !params->automation->autoData) {
            // Without the automation its page list is out of reach, so the pages are found as
            // child windows of the dialog class. The next one is looked up before the current one
            // is destroyed, because the search needs a valid window to continue from.
            for (HWND page = FindWindowExW(dialog, nullptr, WC_DIALOG, nullptr), next; page; page = next) {
                next = FindWindowExW(dialog, page, WC_DIALOG, nullptr);
                Z_KrnDestroyWindow(page);
            }
            return FALSE;
        }
        AnnAutomationData* a = params->automation->autoData;
        for (uint32_t i = 0; i < a->tabPageCount; ++i) {
            if (a->tabPages[i].pageWindow) Z_KrnDestroyWindow(a->tabPages[i].pageWindow);
            // The list outlives the dialog, and a stale handle would otherwise be used by later
            // code such as annIsCurrentTabPage.
            a->tabPages[i].pageWindow = nullptr;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Returns ANN_SUCCESS only after OK with the automation still alive. The pages have done the
// writing by then; what remains is to announce the changes.
int annShowTabDialog(AnnObject* automation, HWND owner, UINT command) {
    if (!annIsPageAutomation(automation)) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    if (!a->tabPageCount || !a->tabPages) return ANN_ERR_INVALID_PARAMETER;
    // Registers the tab control's window class, which must exist before the dialog template is
    // created.
    InitCommonControls();
    AnnTabDlgParams params{automation, command, nullptr};
    const AnnModalLoop loop(owner, automation);
    const INT_PTR rc = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(IDD_TAB_DIALOG), owner, annTabDlgProc,
                                       LPARAM(&params));
    // Covers Cancel (2), failed initialization (3) and a dialog that could not be created. An
    // automation destroyed meanwhile also ends here, before its data is read again.
    if (rc != 1 || !loop.lives()) return ANN_ERR_CANCELLED;
    if (annEditsDefaults(automation)) {
        AnnObject* container;
        // Editing the defaults also wrote to the selection, so the selected objects are notified,
        // nested ones included.
        if (annLockObject(a->container, &container) == ANN_SUCCESS)
            annNotifyObjects(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
    } else if (AnnObject* current = annPageCurrent(automation)) {
        annNotifyObjects(current, 0, 0);
    }
    // Notifying runs the host's code, which may destroy the automation. The changes were made, so
    // this is still a success, but a must not be read any more.
    if (!loop.lives()) return ANN_SUCCESS;
    SendMessageW(owner, ANN_MSG_NOTIFY, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(a->container));
    return ANN_SUCCESS;
}

bool annIsCurrentTabPage(const AnnObject* automation, HWND dialog) {
    if (!isTabbed(automation) || !dialog) return false;
    // A page's parent is the tabbed dialog, which owns the tab control.
    HWND tab = GetDlgItem(GetParent(dialog), IDC_TAB_CONTROL);
    if (!tab) return false;
    const LRESULT selected = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
    const AnnAutomationData* a = automation->autoData;
    // Checked before indexing, as the control's selection and the page list are separate states.
    if (selected < 0 || uint32_t(selected) >= a->tabPageCount || !a->tabPages) return false;
    return a->tabPages[selected].pageWindow == dialog;
}

// --- shared helpers ------------------------------------------------------------------

void annPaintSwatch(const DRAWITEMSTRUCT* item, COLORREF color) {
    if (!item) return;
    // The owner object releases the brush at the end of the statement. If no brush could be
    // created, the swatch is left as it was.
    if (const AnnGdiOwner<HBRUSH> brush(Z_KrnCreateSolidBrush(color, __LINE__, __FILE__)); brush)
        FillRect(item->hDC, &item->rcItem, brush.get());
}

// EnumChildWindows callback; returning TRUE continues the enumeration. Pages do not exist yet when
// the tabbed dialog uses it, so annPageInit applies the font to each page again.
BOOL CALLBACK annSetChildFontProc(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    return TRUE;
}

// Returns 1 with the number in *out. On failure it returns 0, leaves *out untouched and puts the
// user back in the field with the text selected; setting dialogError is left to the caller.
int annGetDlgItemIntChecked(HWND dialog, int id, BOOL isSigned, int* out) {
    // The whole text must be the number, whatever GetDlgItemInt would take.
    wchar_t text[32] = {};
    long long v = 0;
    const int n = GetDlgItemTextW(dialog, id, text, 32);
    // The buffer holds 31 characters plus the terminator, so a length of 31 may mean the text was
    // cut off, and it is refused.
    if (out && n < 31 && annParseWholeInt(text, isSigned != FALSE, &v)) {
        *out = int(static_cast<unsigned int>(v));
        return 1;
    }
    HWND control = GetDlgItem(dialog, id);
    MessageBeep(0);
    SetFocus(control);
    SendMessageW(control, EM_SETSEL, 0, -1);
    return 0;
}

// An id of 0 means the dialog itself. Returns 0 when the control does not exist.
int annGrowDlgItem(HWND dialog, int id, int dx, int dy) {
    HWND w = id ? GetDlgItem(dialog, id) : dialog;
    if (!w) return 0;
    RECT rc{};
    GetWindowRect(w, &rc);
    // MoveWindow takes parent coordinates for a child, so a control's screen rectangle is
    // converted. The dialog's own stays in screen coordinates.
    if (id) MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    MoveWindow(w, rc.left, rc.top, rc.right - rc.left + dx, rc.bottom - rc.top + dy, FALSE);
    return 1;
}

int annShiftDlgItemDown(HWND dialog, int id, int dy) { return annOffsetDlgItem(dialog, id, 0, dy); }

// Moves a control without changing its size. Nothing is repainted, so a caller working on a
// visible dialog has to do that itself.
int annOffsetDlgItem(HWND dialog, int id, int dx, int dy) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) return 0;
    RECT rc{};
    GetWindowRect(w, &rc);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    MoveWindow(w, rc.left + dx, rc.top + dy, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    return 1;
}

// The stored pointer is tested before use and given out only while the automation lives, so
// callers must handle null.
AnnObject* annPageAutomation(HWND dialog) {
    auto* automation = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return annModalOpenLives(automation) ? automation : nullptr;
}

bool annIsPageAutomation(const AnnObject* automation) {
    return automation && automation->type == ANN_TYPE_AUTOMATION && automation->autoData;
}

// Returns the automation a page command may work on. With needsCurrent set, the current object
// must also be lockable. Otherwise OK and Cancel still close the dialog, with result 2, so the
// user is never stuck in it, and other commands are dropped.
AnnObject* annPageCommandAutomation(HWND dialog, WPARAM wParam, bool needsCurrent) {
    AnnObject* automation = annPageAutomation(dialog);
    if (annIsPageAutomation(automation) && (!needsCurrent || annPageCurrent(automation))) return automation;
    if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(dialog, 2);
    return nullptr;
}

const wchar_t* annPageText(const AnnObject* automation, int entry) { return annEffectiveAutoText(automation, entry); }

void annPageInit(HWND dialog, AnnObject* automation, int caption, int ok, int cancel, int apply) {
    // Stored before the check below, because later messages find the automation through this slot.
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(automation));
    if (!annIsPageAutomation(automation)) return;
    if (automation->autoData->dialogFont)
        EnumChildWindows(dialog, annSetChildFontProc, LPARAM(automation->autoData->dialogFont));
    SetWindowTextW(dialog, annPageText(automation, caption));
    SetDlgItemTextW(dialog, IDOK, annPageText(automation, ok));
    SetDlgItemTextW(dialog, IDCANCEL, annPageText(automation, cancel));
    // An entry of 0 means the page has no Apply text to set.
    if (apply) SetDlgItemTextW(dialog, IDC_PROP_APPLY, annPageText(automation, apply));
}

void annPageFinishInit(HWND dialog, AnnObject* automation) {
    // A tab page stays hidden here; annTabDlgShowPage decides when it is seen.
    if (!isTabbed(automation)) ShowWindow(dialog, SW_SHOW);
    // Sets the page to unchanged. Call this after filling the controls, or their change messages
    // would mark it as edited.
    EnableWindow(GetDlgItem(dialog, IDC_PROP_APPLY), FALSE);
}

// Marks the page as edited by enabling its Apply button, and the tabbed dialog's button with it.
void annPageChanged(HWND dialog, AnnObject* automation) {
    EnableWindow(GetDlgItem(dialog, IDC_PROP_APPLY), TRUE);
    if (isTabbed(automation)) EnableWindow(GetDlgItem(GetParent(dialog), IDC_PROP_APPLY), TRUE);
}

void annPageApplied(HWND dialog, AnnObject* automation) {
    EnableWindow(GetDlgItem(dialog, IDC_PROP_APPLY), FALSE);
    // The page's own button needs no automation, but reading the tabbed flag does, so life is
    // tested first.
    if (annModalOpenLives(automation) && isTabbed(automation))
        EnableWindow(GetDlgItem(GetParent(dialog), IDC_PROP_APPLY), FALSE);
}

bool annPageHasChanges(HWND dialog, AnnObject* automation) {
    // A page the user did not edit writes nothing, also when it edits the
    // defaults or a selection: it shows the defaults, and writing them
    // unasked would overwrite every selected object.
    (void)automation;
    // Works on a hidden button too, since enabled and visible are separate states. A page without
    // this button counts as unchanged.
    return IsWindowEnabled(GetDlgItem(dialog, IDC_PROP_APPLY)) != FALSE;
}

// Result 1 makes an untouched page end like an accepted OK, and dialogError keeps the value that
// stands for acceptance.
bool annPageEndsUnchanged(HWND dialog, AnnObject* automation) {
    if (annPageHasChanges(dialog, automation)) return false;
    EndDialog(dialog, 1);
    return true;
}

// Pass select only for edit controls, as EM_SETSEL means nothing to others. The error code stored
// at the end keeps tabDialogOk from closing and the dialog's Apply from announcing a change.
void annPageRefuse(HWND dialog, AnnObject* automation, int id, bool select) {
    HWND control = GetDlgItem(dialog, id);
    MessageBeep(0);
    if (select) SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    if (annIsPageAutomation(automation)) automation->autoData->dialogError = ANN_ERR_INVALID_PARAMETER;
}

// True when the automation is its own current object, meaning no single object is being edited.
// Needs a non-null automation with autoData.
bool annEditsDefaults(const AnnObject* automation) {
    return automation->autoData->currentObject == HANDLE(automation);
}

AnnObject* annPageCurrent(const AnnObject* automation) {
    AnnObject* o = nullptr;
    if (!annIsPageAutomation(automation)) return nullptr;
    // A handle that no longer locks counts as no current object.
    if (annLockObject(automation->autoData->currentObject, &o) != ANN_SUCCESS) return nullptr;
    return o;
}

void annSetDlgItemAutoText(HWND dialog, AnnObject* automation, int id, int partner, int entry) {
    if (!automation) return;
    const wchar_t* text = annEffectiveAutoText(automation, entry);
    const bool on = text && *text;
    // An entry with empty text switches the control and its partner off, yet the default text is
    // still shown in it. The entry must be a valid index of annDefaultAutoTexts.
    SetDlgItemTextW(dialog, id, on ? text : annDefaultAutoTexts[entry]);
    EnableWindow(GetDlgItem(dialog, id), on);
    if (partner) EnableWindow(GetDlgItem(dialog, partner), on);
}

void annComboAddAutoText(HWND dialog, AnnObject* automation, int combo, int entry, LPARAM data) {
    const wchar_t* text = annEffectiveAutoText(automation, entry);
    // An empty text leaves the choice out of the list, so positions are not fixed; this is why
    // items are identified by their data.
    if (!text || !*text) return;
    const LRESULT i = SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, LPARAM(text));
    // Uses the index the combo returned, since a sorted list may not put the item last. A negative
    // index means that adding failed.
    if (i >= 0) SendDlgItemMessageW(dialog, combo, CB_SETITEMDATA, WPARAM(i), data);
}

// Selects the first item carrying this data, and clears the selection when there is none.
void annComboSelectData(HWND dialog, int combo, LPARAM data) {
    const LRESULT n = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, WPARAM(i), 0) == data) {
            SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
    SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, WPARAM(-1), 0);
}

LPARAM annComboSelectedData(HWND dialog, int combo) {
    const LRESULT i = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
    // CB_ERR is -1, so an item whose data is -1 could not be told from no selection.
    if (i < 0) return CB_ERR;
    return SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, WPARAM(i), 0);
}
