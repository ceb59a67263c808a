// Registers the property dialogs, the tabbed dialog and the choosers with the
// engine's command registry, so that the context menu's commands open them.
#include <initializer_list>

#include "automation/commands.h"
#include "automation/settings.h"
#include "automation/ui_commands.h"
#include "core/notify.h"
#include "object_page_ids.h"
#include "property_ids.h"
#include "ui/choosers.h"
#include "ui/file_commands.h"
#include "ui/fill_page.h"
#include "ui/fixed_page.h"
#include "ui/line_page.h"
#include "ui/measure_pages.h"
#include "measure_ids.h"
#include "ui/name_page.h"
#include "ui/nodes_page.h"
#include "ui/password_dialog.h"
#include "ui/palette_picker.h"
#include "ui/point_page.h"
#include "ui/property_dialog.h"
#include "ui/snap_grid_page.h"
#include "ui/text_page.h"

namespace {

// Ties the context menu's commands to the code that carries them out. Property dialogs and pages
// are handed to the registry as template and dialog procedure, while the other commands go in as
// small adaptors that share one signature: window, automation, command. An adaptor turns the
// command id into the argument its chooser expects, runs the chooser and announces the change, in
// several cases through afterChooser. annInstallPropertyDialogs only fills the registry; the
// adaptors run later, when a command is picked.
int tabDialog(AnnObject* automation, HWND owner, UINT command) { return annShowTabDialog(automation, owner, command); }

// A chooser that changed something (not cancelled, its picture loaded) is
// followed by the announcement of what it changed.
void afterChooser(HWND window, AnnObject* automation, int result) {
    // The automation can be gone by the time a chooser returns, so it is tested again before it is
    // announced.
    if (result != 0 && annIsLiveObject(automation)) annCommandNotifyChanged(window, automation);
}

// The chooser takes a selector instead of the command: 0 for the fore colour, 2 for the text
// colour and 1 for anything else. ANN_CMD_BACK_COLOR therefore arrives as 1 by falling through.
void colorCommand(HWND window, AnnObject* automation, UINT command) {
    const int selector = command == ANN_CMD_FORE_COLOR ? 0 : command == ANN_CMD_TEXT_COLOR ? 2 : 1;
    afterChooser(window, automation, annChooseColorCmd(window, automation, selector));
}

// The default back colour of notes, hilites or redactions: chosen from a
// copy, set through the automation's setting, then announced.
void defaultBackColor(HWND window, AnnObject* automation, UINT command) {
    // The lines below read autoData, so an unusable automation has to be turned away first.
    if (!annIsPageAutomation(automation)) return;
    AnnAutomationData* a = automation->autoData;
    // The last branch takes every command that is neither note nor hilite. The choice of type
    // further down uses the same order, and the two must stay in step or one kind's colour would
    // be stored for another.
    COLORREF color = command == ANN_CMD_NOTE_BACK_COLOR     ? a->noteBackColor
                     : command == ANN_CMD_HILITE_BACK_COLOR ? a->hiliteBackColor
                                                            : a->redactBackColor;
    // The variable goes in holding the present colour and comes back holding the choice; on a
    // false result the setting is left alone and nothing is announced.
    if (!annChooseColorTo(window, automation, &color)) return;
    const uint32_t type = command == ANN_CMD_NOTE_BACK_COLOR     ? ANN_TYPE_NOTE
                          : command == ANN_CMD_HILITE_BACK_COLOR ? ANN_TYPE_HILITE
                                                                 : ANN_TYPE_REDACT;
    annSetAutoBackColor(automation, type, color);
    annCommandNotifyChanged(window, automation);
}

// Lock and unlock: a vetoable event around the Password dialog; a locking or
// unlocking that was carried out is announced.
void passwordCommand(HWND window, AnnObject* automation, UINT command) {
    if (!annIsPageAutomation(automation)) return;
    const uint32_t event = command == ANN_CMD_LOCK ? ANN_EVENT_LOCK_DIALOG : ANN_EVENT_UNLOCK_DIALOG;
    // The last argument tells the two calls of this event apart: 0 before the dialog, 1 after it.
    // A veto returns here, so the second call is then not made either.
    if (annNotifyCommand(automation, event, 0, 0) == ANN_NOTIFY_VETOED) return;
    const int done = annRunPasswordDialog(window, automation, command == ANN_CMD_LOCK ? 1 : 0);
    // Everything after the dialog uses the automation, which may not have outlived it.
    if (!annIsLiveObject(automation)) return;
    if (done == 1) annAutoNotifyContainerChanged(window, automation);
    // Sent whatever the dialog's result was, so a cancelled dialog also closes the pair of events;
    // the two change notices around it need a result of 1.
    annNotifyCommand(automation, event, 0, 1);
    if (done == 1) annNotifyChanged(automation);
}

// The button font command passes the address of the stored dialog font name, while the plain font
// command passes null. Forming that address reads autoData, hence the check first.
void fontCommand(HWND window, AnnObject* automation, UINT command) {
    if (!annIsPageAutomation(automation)) return;
    afterChooser(window, automation,
                 annChooseFontCmd(window, automation,
                                  command == ANN_CMD_BUTTON_FONT ? &automation->autoData->dialogFontName : nullptr));
}

void fileCommand(HWND window, AnnObject* automation, UINT command) {
    afterChooser(window, automation, annOpenFileCmd(window, automation, command));
}

void defaultPictureCommand(HWND window, AnnObject* automation, UINT command) {
    afterChooser(window, automation, annOpenMetafileCmd(window, automation, command));
}

// Only a result of exactly 1 counts here, where afterChooser accepts any value but 0, and the
// notice goes out through annCommandNotifyDirect.
void transparentColorCommand(HWND window, AnnObject* automation, UINT) {
    if (annTransparentColorCmd(window, automation) == 1 && annIsLiveObject(automation))
        annCommandNotifyDirect(window, automation);
}

}  // namespace

void annInstallPropertyDialogs() {
    annRegisterTabDialog(tabDialog);
    annRegisterPropertyDialog(ANN_CMD_LINE, IDD_LINE, annLineDlgProc);
    annRegisterPropertyDialog(ANN_CMD_FILL, IDD_FILL, annFillDlgProc);
    annRegisterPropertyDialog(ANN_CMD_ROP2, IDD_ROP2, annRop2DlgProc);
    annRegisterPropertyDialog(ANN_CMD_NODES, IDD_NODES, annNodesDlgProc);
    annRegisterPropertyDialog(ANN_CMD_RULER, IDD_RULER, annRulerDlgProc);
    annRegisterPropertyDialog(ANN_CMD_PROTRACTOR, IDD_PROTRACTOR, annProtractorDlgProc);
    annRegisterPropertyDialog(ANN_CMD_ENCRYPT, IDD_ENCRYPT, annEncryptDlgProc);
    // A page uses the same dialog procedure as the stand-alone dialog of its command, so a change
    // to a procedure affects both. The last number of the protractor's entry, 212, is also the
    // caption entry its procedure gives to annPageInit.
    annRegisterPropertyPage(ANN_CMD_RULER, {IDD_RULER_PAGE, 0, annRulerDlgProc, 183});
    annRegisterPropertyPage(ANN_CMD_PROTRACTOR, {IDD_PROTRACTOR_PAGE, 0, annProtractorDlgProc, 212});
    annRegisterPropertyPage(ANN_CMD_ENCRYPT, {IDD_ENCRYPT_PAGE, 0, annEncryptDlgProc, 274});
    annRegisterPropertyPage(ANN_CMD_LINE, {IDD_LINE_PAGE, 0, annLineDlgProc, 104});
    annRegisterPropertyPage(ANN_CMD_FILL, {IDD_FILL_PAGE, 0, annFillDlgProc, 116});
    // The one page here with a second template. ANN_CMD_TEXT has no stand-alone registration
    // beside it, because annTextCommand opens that dialog.
    annRegisterPropertyPage(ANN_CMD_TEXT, {IDD_TEXT_PAGE, IDD_TEXT_OPTIONS_PAGE, annTextDlgProc, 135});
    annRegisterPropertyPage(ANN_CMD_ROP2, {IDD_ROP2_PAGE, 0, annRop2DlgProc, 167});
    annRegisterPropertyPage(ANN_CMD_NODES, {IDD_NODES_PAGE, 0, annNodesDlgProc, 206});
    annRegisterPropertyDialog(ANN_CMD_NAME, IDD_NAME, annNameDlgProc);
    annRegisterPropertyDialog(ANN_CMD_POINT, IDD_POINT, annPointDlgProc);
    annRegisterPropertyDialog(ANN_CMD_FIXED, IDD_FIXED, annFixedDlgProc);
    annRegisterPropertyDialog(ANN_CMD_SNAP_TO_GRID_DIALOG, IDD_SNAP_GRID, annSnapToGridDlgProc);
    annRegisterPropertyPage(ANN_CMD_NAME, {IDD_NAME_PAGE, 0, annNameDlgProc, 223});
    annRegisterPropertyPage(ANN_CMD_POINT, {IDD_POINT_PAGE, 0, annPointDlgProc, 260});
    annRegisterPropertyPage(ANN_CMD_FIXED, {IDD_FIXED_PAGE, 0, annFixedDlgProc, 286});
    annRegisterPropertyPage(ANN_CMD_SNAP_TO_GRID_DIALOG, {IDD_SNAP_GRID_PAGE, 0, annSnapToGridDlgProc, 474});
    // The three ids share one adaptor that tells them apart by value, so a further colour command
    // added here would be treated as the back colour unless colorCommand learns of it.
    annRegisterUiCommand(ANN_CMD_FORE_COLOR, colorCommand);
    annRegisterUiCommand(ANN_CMD_BACK_COLOR, colorCommand);
    annRegisterUiCommand(ANN_CMD_TEXT_COLOR, colorCommand);
    annRegisterUiCommand(ANN_CMD_NOTE_BACK_COLOR, defaultBackColor);
    annRegisterUiCommand(ANN_CMD_HILITE_BACK_COLOR, defaultBackColor);
    annRegisterUiCommand(ANN_CMD_REDACT_BACK_COLOR, defaultBackColor);
    // The Text dialog's template follows the option word when it opens.
    annRegisterUiCommand(ANN_CMD_TEXT, annTextCommand);
    annRegisterUiCommand(ANN_CMD_FONT, fontCommand);
    annRegisterUiCommand(ANN_CMD_BUTTON_FONT, fontCommand);
    for (UINT c : std::initializer_list<UINT>{ANN_CMD_FILE, ANN_CMD_METAFILE, ANN_CMD_SECONDARY_METAFILE, ANN_CMD_SECONDARY_BITMAP})
        annRegisterUiCommand(c, fileCommand);
    for (UINT c : std::initializer_list<UINT>{ANN_CMD_HOTSPOT_METAFILE, ANN_CMD_ENCRYPT_METAFILE, ANN_CMD_DECRYPT_METAFILE})
        annRegisterUiCommand(c, defaultPictureCommand);
    annRegisterUiCommand(ANN_CMD_TRANSPARENT_COLOR, transparentColorCommand);
    annRegisterUiCommand(ANN_CMD_LOCK, passwordCommand);
    annRegisterUiCommand(ANN_CMD_UNLOCK, passwordCommand);
}
