// The property dialogs and the tabbed dialog that shows them as pages.
//
// Every property dialog procedure serves its stand-alone dialog and its page
// alike. Its init parameter is the automation record, which it keeps in
// DWLP_USER. It shows the values of the automation's currentObject (the
// automation itself stands for its defaults or a selection of several
// objects), and its Apply button (26100, hidden on a page) is its changed
// flag: any edit enables it, initialisation and each successful Apply
// disable it. OK and Apply of a page that changed something check every
// value, take one undo snapshot and write each value twice: to the current
// object with ANN_FLAG_MENU_ENABLED, then to the selection of the container
// (ANN_FLAG_MENU_ENABLED | ANN_FLAG_RECURSE | ANN_FLAG_SELECTED) when the
// current object is the automation, else to the automation's defaults.
//
// A new page plugs in with the helpers below: annPageInit and
// annPageFinishInit for the common start, annPageCommandAutomation at the
// head of each command, annPageChanged for change tracking,
// annPageEndsUnchanged and annPageWriteTwice for OK and Apply, annPageApplied
// to finish an Apply.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "automation/gesture.h"
#include "core/object.h"
#include "core/strip_ampersands.h"
#include "zwann/commands.h"
#include "zwann/types.h"

// Walk flags of the second write to a selection.
enum : uint32_t {
    ANN_WRITE_SELECTION = ANN_FLAG_SELECTED | ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED,
    ANN_WRITE_MENU_ENABLED = ANN_FLAG_MENU_ENABLED
};

// The parameter of one run of the tabbed dialog.
struct AnnTabDlgParams {
    AnnObject* automation;
    UINT commandId;
    HWND currentPage;
};

// Runs the tabbed dialog over the pages that the last context menu
// registered, with the command's page in front: 1 after OK (the edited
// objects are then announced to the owner), -13 with no page registered,
// ANN_ERR_CANCELLED when it ends any other way.
int annShowTabDialog(AnnObject* automation, HWND owner, UINT command);
INT_PTR CALLBACK annTabDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the page of the selected tab and hides the others.
void annTabDlgShowPage(HWND dialog, AnnTabDlgParams* params);
// True when the automation is tabbed and the window is the page of the tab
// selected now in its parent's tab control.
bool annIsCurrentTabPage(const AnnObject* automation, HWND dialog);

// EnumChildWindows callback: WM_SETFONT with the font in lParam, redraw on.
BOOL CALLBACK annSetChildFontProc(HWND child, LPARAM font);
// The control's whole text as an integer (annParseWholeInt: an unsigned
// value comes back as its bits); on failure beeps, focuses the control,
// selects its text and returns 0.
int annGetDlgItemIntChecked(HWND dialog, int id, BOOL isSigned, int* out);
// Size or move a control (id 0: the dialog itself) without repainting; 0
// when it does not exist.
int annGrowDlgItem(HWND dialog, int id, int dx, int dy);
int annShiftDlgItemDown(HWND dialog, int id, int dy);
int annOffsetDlgItem(HWND dialog, int id, int dx, int dy);
// Fills an owner-drawn colour swatch (WM_DRAWITEM) with the colour.
void annPaintSwatch(const DRAWITEMSTRUCT* item, COLORREF color);

// --- helpers of the pages ---------------------------------------------------------
// The automation kept in the dialog's user data.
AnnObject* annPageAutomation(HWND dialog);
// True when the automation record can be used by a page.
bool annIsPageAutomation(const AnnObject* automation);
// The automation a page's WM_COMMAND works on (with needsCurrent, only while
// its current object is valid too); null when it is gone, and then OK and
// Cancel end the dialog (2) and the command writes nothing.
AnnObject* annPageCommandAutomation(HWND dialog, WPARAM wParam, bool needsCurrent = false);
// Stores the automation, sends the dialog font to the children and sets the
// caption and the OK, Cancel and Apply labels from the text table.
void annPageInit(HWND dialog, AnnObject* automation, int caption, int ok, int cancel, int apply);
// Shows a stand-alone dialog and disables Apply (last step of initialisation).
void annPageFinishInit(HWND dialog, AnnObject* automation);
// Enables the page's Apply and, when tabbed, the tab dialog's.
void annPageChanged(HWND dialog, AnnObject* automation);
// Disables the page's Apply and, when tabbed, the tab dialog's.
void annPageApplied(HWND dialog, AnnObject* automation);
// True when the page has something to write (Apply enabled, or the current
// page of a tabbed dialog that edits the defaults or a selection).
bool annPageHasChanges(HWND dialog, AnnObject* automation);
// The start of OK and Apply: a page with nothing to write ends its dialog
// (1) at once and gives true; false when it goes on to write.
bool annPageEndsUnchanged(HWND dialog, AnnObject* automation);
// A refused value: beep, focus (and select the text when asked),
// dialogError -13.
void annPageRefuse(HWND dialog, AnnObject* automation, int id, bool select);
// True when the current object is the automation's own handle.
bool annEditsDefaults(const AnnObject* automation);
// The object record of the current object, null when it is not valid.
AnnObject* annPageCurrent(const AnnObject* automation);
// Writes through a setter twice: current object with ANN_FLAG_MENU_ENABLED,
// then the container's selection or the automation's defaults. The host may
// destroy anything while it hears of a write: once the automation, or what
// its dialog was opened for, is gone, nothing more is written (a page's
// later writes included).
template <typename Setter>
void annPageWriteTwice(AnnObject* automation, Setter set) {
    if (!annModalOpenLives(automation)) return;
    set(HANDLE(automation->autoData->currentObject), ANN_WRITE_MENU_ENABLED);
    if (!annModalOpenLives(automation)) return;
    if (annEditsDefaults(automation))
        set(HANDLE(automation->autoData->container), ANN_WRITE_SELECTION);
    else
        set(HANDLE(automation), 0u);
}
// The label text of a text-table entry for the automation.
const wchar_t* annPageText(const AnnObject* automation, int entry);
// Sets a control's label from the text table; an empty text disables the
// control and its partner (partner 0: none).
void annSetDlgItemAutoText(HWND dialog, AnnObject* automation, int id, int partner, int entry);
// Adds the entry's text with the item data unless the text is empty.
void annComboAddAutoText(HWND dialog, AnnObject* automation, int combo, int entry, LPARAM data);
// Selects the item of a combo box whose data is the value (none when absent).
void annComboSelectData(HWND dialog, int combo, LPARAM data);
// The data of the selected item, CB_ERR without a selection.
LPARAM annComboSelectedData(HWND dialog, int combo);

// Registers the dialogs and choosers of this floor with the engine's command
// registry.
void annInstallPropertyDialogs();
