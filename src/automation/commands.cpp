// The command handler: the context menu's items, carried out while the menu
// exists, and the host's own items passed back to it as notifications.
#include "zwann/types.h"
#include "automation/commands.h"
#include "automation/gesture.h"
#include "automation/handlers.h"
#include "automation/subclass.h"
#include "automation/ui_commands.h"
#include "automation/undo.h"
#include "core/features.h"
#include "core/fields.h"
#include "core/group.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/properties.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "core/walk.h"
#include "property_ids.h"
#include "render/hittest.h"
#include "zwann/commands.h"
#include "zwann/values/text.h"

namespace {

// Runs the commands picked from the context menu against the state the menu build left in
// autoData: contextMenu, currentObject and menuPoint. annAutoOnCommand takes the id from
// WM_COMMAND and runCommand switches to the helper that carries it out. The helpers first ask
// whether currentObject is the automation's own handle: if so the command is for the container's
// selection or the automation's defaults, otherwise for that one object. Values set directly go
// through setDirect and end in annCommandNotifyDirect, while dialogs closed with 1 end in
// annCommandNotifyChanged; the menu must still exist, because toggle reads its check marks.
bool isOwnHandle(AnnObject* automation, HGLOBAL h) { return h == annObjectHandle(automation); }

// A value set straight by the handler on the menu's object, and on the
// selection or the automation's defaults.
void setDirect(HWND window, AnnObject* automation, AnnTypeList list, AnnFieldId field, uint32_t value, int menu) {
    AnnAutomationData* a = automation->autoData;
    AnnObject* container = annAutoContainer(automation);
    // The first write goes to currentObject, which may be the automation itself; in that case this
    // line changes the default that annApplyAutoDefaults later copies onto inserted objects.
    annSetProperty(a->currentObject, list, field, value, ANN_FIELD_FLAG, ANN_FLAG_MENU_ENABLED, menu);
    if (isOwnHandle(automation, a->currentObject)) {
        // With the automation as current object the selected objects below the container get the
        // value too. The container is null while the automation is not bound, and then the default
        // alone changes.
        if (container)
            annSetField(container, list, field, value, ANN_FIELD_FLAG,
                        ANN_FLAG_SELECTED | ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED, 0, menu, nullptr, 0);
    } else {
        // A single object was changed above, so the automation's own field follows it and the next
        // inserted object starts with the same value.
        annSetField(automation, list, field, value, ANN_FIELD_FLAG, 0, 0, menu, nullptr, 0);
    }
    annCommandNotifyDirect(window, automation);
}

// The new value is the opposite of the check mark the user saw, not of a field: a checked item
// gives 0, an unchecked one gives 1.
void toggle(HWND window, AnnObject* automation, UINT id, AnnTypeList list, AnnFieldId field, int menu) {
    HMENU m = automation->autoData->contextMenu;
    const UINT state = GetMenuState(m, id, MF_BYCOMMAND);
    // GetMenuState returns UINT(-1) for an item that is not in the menu. That value has the
    // MF_CHECKED bit set as well, so without the first test a missing item would count as checked
    // and give 0 instead of 1.
    const uint32_t value = (state != UINT(-1) && (state & MF_CHECKED)) ? 0 : 1;
    setDirect(window, automation, list, field, value, menu);
}

// Three ways to a dialog are tried in order: the tabbed dialog, a registered command that brings
// its whole dialog, then the table of plain property dialogs.
void propertyDialog(HWND window, AnnObject* automation, UINT id) {
    // In tabbed mode the command ends here whether or not a tabbed dialog is found; the single
    // dialogs are not a fallback.
    if (automation->autoData->autoFlags & ANN_AUTO_TABBED) {
        if (AnnTabDialogFn tab = annFindTabDialog()) tab(automation, window, id);
        return;
    }
    if (AnnUiCommandFn whole = annFindUiCommand(id)) {  // a template chosen by the options
        whole(window, automation, id);
        return;
    }
    const AnnPropertyDialog* dialog = annFindPropertyDialog(id);
    if (!dialog) return;
    UINT templateId = dialog->templateId;
    // The text dialog has a form of its own with the text options.
    if (id == ANN_CMD_TEXT && (annGetOptions() & ANN_OPT_TEXT_OPTIONS)) templateId = IDD_TEXT_OPTIONS;
    // The guard is set up before the dialog opens, because the dialog runs its own message loop
    // and the automation may be destroyed in it. loop.lives() is asked before the automation is
    // used again.
    const AnnModalLoop loop(window, automation);
    const INT_PTR r = DialogBoxParamW(annModuleInstance(), MAKEINTRESOURCEW(templateId), window,
                                      dialog->proc, LPARAM(automation));
    if (r == 1 && loop.lives()) annCommandNotifyChanged(window, automation);
}

void reorder(HWND window, AnnObject* automation, bool front) {
    AnnObject* obj;
    AnnObject* container = annAutoContainer(automation);
    if (!container || annLockObject(automation->autoData->currentObject, &obj) != ANN_SUCCESS) return;
    // The container itself and an object without a parent have no siblings to be ordered among.
    if (obj == container || !obj->parent) return;
    const uint32_t id = front ? ANN_EVENT_BRING_TO_FRONT : ANN_EVENT_SEND_TO_BACK;
    // The host may destroy the object, the tree or the automation, or unbind
    // it, while it hears: the command stops there.
    const HANDLE handle = annObjectHandle(obj);
    const auto lives = [&] {
        // Being alive is not enough: the automation must still be bound to the same container, and
        // the handle must still lead to the same record, before obj or container is used again.
        return annIsLiveObject(automation) && annAutoContainer(automation) == container &&
               annIsSameLiveObject(handle, obj);
    };
    // The host is asked before the undo snapshot is taken, so a vetoed command leaves neither a
    // snapshot nor a change.
    if (annNotifyCommand(obj, id, 0, 0) == ANN_NOTIFY_VETOED || !lives()) return;
    annAutoPushUndo(automation);
    if (!lives()) return;
    if (front) annBringToFront(obj);
    else annSendToBack(obj);
    if (!lives()) return;
    annNotifyObjects(container, ANN_FLAG_RECURSE, 0);
    if (!lives()) return;
    annAutoNotifyContainerChanged(window, automation);
    if (!lives()) return;
    // The same event as the question above, now with 1 as the last argument to say that the
    // reordering is done.
    annNotifyCommand(obj, id, 0, 1);
    if (annIsLiveObject(automation)) annNotifyChanged(automation);
}

void selectAll(HWND window, AnnObject* automation) {
    AnnObject* container = annAutoContainer(automation);
    if (!container) return;
    if (annNotifyCommand(automation, ANN_EVENT_SELECT_ALL, 0, 0) == ANN_NOTIFY_VETOED) return;
    annAutoPushUndo(automation);
    // The flags leave the container itself out and reach the objects at every depth below it.
    annSetSelected(container, 1, ANN_FLAG_NOCONTAINER | ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED);
    annSendNotify(window, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(automation->autoData->container));
    annNotifyChanged(automation);
    annNotifyCommand(automation, ANN_EVENT_SELECT_ALL, 0, 1);
}

// Node commands on the automation itself work on the object under the click.
void nodeCommand(HWND window, AnnObject* automation, bool add) {
    AnnAutomationData* a = automation->autoData;
    AnnObject* container = annAutoContainer(automation);
    if (container && isOwnHandle(automation, a->currentObject)) {
        POINT p = a->menuPoint;
        uint32_t code = 0;
        HANDLE hit = nullptr;
        // On a miss currentObject stays the automation's handle, and that handle is what the add
        // or delete below receives. On a hit currentObject is changed for good, so later steps see
        // the object that was hit.
        if (annHitTest(container, &p, &code, &hit, nullptr) == ANN_SUCCESS) a->currentObject = HGLOBAL(hit);
    }
    if (add) annAutoAddNode(window, automation, a->currentObject);
    else annAutoDeleteNode(window, automation, a->currentObject);
}

// options.mask names the part of the structure that applies: rebuilding for a reset, the show flag
// for show all and hide all. A reset goes to the selection or to the one current object.
void rotateHandles(AnnObject* automation, UINT id) {
    AnnAutomationData* a = automation->autoData;
    AnnObject* container = annAutoContainer(automation);
    AnnRotateOptions options = {};
    options.size = sizeof options;
    if (id == ANN_CMD_RESET_ROTATE_HANDLES) {
        options.mask = ANN_ROTATE_REBUILD;
        AnnObject* obj;
        if (isOwnHandle(automation, a->currentObject)) {
            if (container) annApplyRotateOptions(container, &options, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        } else if (annLockObject(a->currentObject, &obj) == ANN_SUCCESS) {
            annApplyRotateOptions(obj, &options, 0);
        }
    } else {
        options.mask = ANN_ROTATE_SHOW;
        options.show = id == ANN_CMD_SHOW_ALL_ROTATE_HANDLES ? 1 : 0;
        // Show all and hide all set the automation's own flag first, which decides which of the
        // two items the next menu offers and what inserted objects start with; the objects below
        // the container follow.
        annApplyRotateOptions(automation, &options, 0);
        if (container) annApplyRotateOptions(container, &options, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE);
    }
    annNotifyChanged(automation);
}

void toggleSnap(AnnObject* automation) {
    if (!(annGetOptions() & ANN_OPT_SNAP_TO_GRID)) return;
    AnnAutomationData* a = automation->autoData;
    a->gridOn = a->gridOn ? 0 : 1;
    AnnObject* container = annAutoContainer(automation);
    // Repaints without erasing the background, since the grid state changes no object and sends no
    // change notification here.
    if (container && container->window) InvalidateRect(container->window, &container->updateRect, FALSE);
}

// Lists the ids that runCommand may look up among the registered commands; an id outside the list
// is dropped there without a lookup.
bool isWholeCommand(UINT id) {
    switch (id) {
    case ANN_CMD_FORE_COLOR: case ANN_CMD_BACK_COLOR: case ANN_CMD_FONT: case ANN_CMD_FILE:
    case ANN_CMD_LOCK: case ANN_CMD_UNLOCK: case ANN_CMD_NOTE_BACK_COLOR: case ANN_CMD_HILITE_BACK_COLOR:
    case ANN_CMD_REDACT_BACK_COLOR: case ANN_CMD_BUTTON_FONT: case ANN_CMD_HOTSPOT_METAFILE:
    case ANN_CMD_ENCRYPT_METAFILE: case ANN_CMD_DECRYPT_METAFILE: case ANN_CMD_METAFILE:
    case ANN_CMD_SECONDARY_METAFILE: case ANN_CMD_SECONDARY_BITMAP: case ANN_CMD_TRANSPARENT_COLOR:
    case ANN_CMD_CAPTURE: case ANN_CMD_TEXT_COLOR:
        return true;
    default:
        return false;
    }
}

void runCommand(HWND window, AnnObject* automation, UINT id) {
    AnnAutomationData* a = automation->autoData;
    switch (id) {
    case ANN_CMD_CUT: annAutoCut(window, automation, 0); break;
    case ANN_CMD_COPY: annAutoCopy(automation, 0); break;
    case ANN_CMD_PASTE: annAutoPaste(window, automation); break;
    case ANN_CMD_DELETE: annAutoDelete(window, automation, 0); break;
    case ANN_CMD_BRING_TO_FRONT: reorder(window, automation, true); break;
    case ANN_CMD_SEND_TO_BACK: reorder(window, automation, false); break;
    case ANN_CMD_MENU_CLOSED:
        // The menu is kept until this command arrives, because a chosen item is carried out after
        // the menu has closed on screen and needs contextMenu to be set.
        if (a->contextMenu) DestroyMenu(a->contextMenu);
        a->contextMenu = nullptr;
        break;
    case ANN_CMD_LINE: case ANN_CMD_FILL: case ANN_CMD_TEXT: case ANN_CMD_ROP2: case ANN_CMD_RULER:
    case ANN_CMD_NODES: case ANN_CMD_PROTRACTOR: case ANN_CMD_NAME: case ANN_CMD_ENCRYPT: case ANN_CMD_POINT:
    case ANN_CMD_FIXED: case ANN_CMD_SNAP_TO_GRID_DIALOG:
        propertyDialog(window, automation, id);
        break;
    case ANN_CMD_SELECT_ALL: selectAll(window, automation); break;
    case ANN_CMD_UNDO: annAutoUndo(automation); break;
    case ANN_CMD_TRANSPARENT:
        toggle(window, automation, id, ANN_TYPES_TRANSPARENT, ANN_FIELD_OF(transparent), ANN_MENU_TRANSPARENT);
        break;
    case ANN_CMD_SHOW_STAMP_BORDER:
        toggle(window, automation, id, ANN_TYPES_STAMP_BORDER, ANN_FIELD_OF(showStampBorder),
               ANN_MENU_SHOW_STAMP_BORDER);
        break;
    case ANN_CMD_HYPERLINK: annSendNotify(window, ANN_NOTIFY_HYPERLINK_MENU, LPARAM(a->currentObject)); break;
    case ANN_CMD_GROUP:
    case ANN_CMD_UNGROUP:
        if (AnnObject* container = annAutoContainer(automation)) {
            const uint32_t flags = ANN_FLAG_SELECTED | ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED;
            // One snapshot covers the whole selection, so a single undo takes back the grouping or
            // ungrouping of all its objects.
            annAutoPushUndo(automation);
            if (id == ANN_CMD_GROUP) annGroupObjects(container, flags, nullptr);
            else annUngroupObjects(container, flags, nullptr);
            annAutoNotifyContainerChanged(window, automation);
        }
        break;
    case ANN_CMD_ADD_NODE: nodeCommand(window, automation, true); break;
    case ANN_CMD_DELETE_NODE: nodeCommand(window, automation, false); break;
    case ANN_CMD_RESET_ROTATE_HANDLES:
    case ANN_CMD_SHOW_ALL_ROTATE_HANDLES:
    case ANN_CMD_HIDE_ALL_ROTATE_HANDLES:
        rotateHandles(automation, id);
        break;
    case ANN_CMD_SNAP_TO_GRID: toggleSnap(automation); break;
    default:
        // The choosers, the password, transparent-colour and capture dialogs
        // live in the windows above; a command nobody registered does nothing.
        if (isWholeCommand(id))
            if (AnnUiCommandFn fn = annFindUiCommand(id)) fn(window, automation, id);
        break;
    }
}

}  // namespace

// Announces values that a dialog has already stored. The selection is told when the automation is
// the current object, otherwise the one object; the container notification follows in both cases.
void annCommandNotifyChanged(HWND window, AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    AnnObject* obj;
    if (isOwnHandle(automation, a->currentObject)) {
        if (AnnObject* container = annAutoContainer(automation))
            annNotifyObjects(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
    } else if (annLockObject(a->currentObject, &obj) == ANN_SUCCESS) {
        annNotifyObjects(obj, 0, 0);
    }
    annAutoNotifyContainerChanged(window, automation);
}

void annCommandNotifyDirect(HWND window, AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    if (isOwnHandle(automation, automation->autoData->currentObject)) {
        if (AnnObject* container = annAutoContainer(automation))
            annNotifyObjects(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
    } else {
        // Here the automation is announced, not the object: setDirect has just copied the value
        // into the automation's defaults.
        annNotifyObjects(automation, 0, 0);
    }
    annAutoNotifyContainerChanged(window, automation);
}

void annAutoOnCommand(HWND window, UINT id, LPARAM lParam, UINT code) {
    AnnObject* automation = annAutoPropertyOf(window);
    if (!automation) return;
    AnnAutomationData* a = automation->autoData;
    // Only the menu's own items are ours: without the menu, and for
    // accelerators and control notifications, the host gets the message.
    if (!a->contextMenu || code != 0 || lParam != 0) {
        // Host messages go on unchanged to the window procedure that was there before the
        // subclassing, with id and code packed back into one WPARAM.
        if (a->oldWndProc) CallWindowProcW(a->oldWndProc, window, WM_COMMAND, MAKEWPARAM(id, code), lParam);
        return;
    }
    if (id >= 100 && id <= 153) {
        runCommand(window, automation, id);
    } else if (id >= ANN_CMD_HOST_FIRST && id <= ANN_CMD_HOST_LAST) {
        // What the host will do with its own item is not known here, so the snapshot is taken
        // before the host hears of it.
        annAutoPushUndo(automation);
        annSendNotify(window, id, LPARAM(a->currentObject));
    }
}
