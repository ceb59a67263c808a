// The context-menu commands whose work lives in the dialog and media windows
// above the engine: those windows register themselves at start-up, and a
// command nobody registered does nothing.
#pragma once
#include <windows.h>

#include "core/object.h"

// A property dialog: its template id in the module and its procedure, which
// receives the automation record as the dialog's init parameter.
struct AnnPropertyDialog {
    UINT templateId;
    DLGPROC proc;
};

// A command carried out whole by the windows above (a chooser, the password
// dialog, the capture dialog, a dialog whose template depends on options).
using AnnUiCommandFn = void (*)(HWND window, AnnObject* automation, UINT command);
// The tabbed property dialog: 1, -13 when no page is registered, -100 when it
// ends in any way but OK.
using AnnTabDialogFn = int (*)(AnnObject* automation, HWND owner, UINT command);

// A page of the tabbed dialog: its template (another one while
// ANN_OPT_TEXT_OPTIONS is set, when optionsTemplateId is not 0), its
// procedure and the text-table entry of its tab title.
struct AnnPropertyPage {
    UINT templateId;
    UINT optionsTemplateId;
    DLGPROC proc;
    UINT titleTextId;
};

void annRegisterPropertyDialog(UINT command, UINT templateId, DLGPROC proc);
void annRegisterPropertyPage(UINT command, const AnnPropertyPage& page);
// Null when the command has no page registered.
const AnnPropertyPage* annFindPropertyPage(UINT command);
// The template of a registered page for the option word now (0 when none).
UINT annPropertyPageTemplate(UINT command);
// Null when the command has no dialog registered.
const AnnPropertyDialog* annFindPropertyDialog(UINT command);
void annRegisterUiCommand(UINT command, AnnUiCommandFn fn);
// Null when the command has no handler registered.
AnnUiCommandFn annFindUiCommand(UINT command);
void annRegisterTabDialog(AnnTabDialogFn fn);
// Null while the tabbed dialog is not registered.
AnnTabDialogFn annFindTabDialog();
// Forgets every registration (library shut-down, tests).
void annResetUiCommands();

// The step after a change made through a dialog or chooser: the changed
// objects (the selection when the menu's object is the automation itself,
// else that object) are announced, then the container.
void annCommandNotifyChanged(HWND window, AnnObject* automation);
// The step after a value the command set straight on the menu's object and
// on the selection (when the menu's object is the automation) or the
// automation's defaults: those are announced, then the container.
void annCommandNotifyDirect(HWND window, AnnObject* automation);
