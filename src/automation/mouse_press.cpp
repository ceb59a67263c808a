// The left-button press in the automation's window: run-mode clicks, the
// continuation of a multi-click drawing, the creation of a new object with a
// drawing tool, and the select tool's hit, selection and drags; also the end
// of a creation, the click test and the Shift constraint that the release
// shares.
#include <cmath>
#include <cstdlib>

#include "automation/commands.h"
#include "automation/define.h"
#include "automation/gesture.h"
#include "automation/handlers.h"
#include "automation/mouse_event.h"
#include "automation/mouse_handlers.h"
#include "automation/mouse_services.h"
#include "automation/point_moves.h"
#include "automation/snap.h"
#include "automation/subclass.h"
#include "automation/undo.h"
#include "core/activation.h"
#include "core/bounds.h"
#include "core/convert.h"
#include "core/features.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/name_options.h"
#include "core/notify.h"
#include "core/properties.h"
#include "core/rich_text.h"
#include "core/selection.h"
#include "core/services.h"
#include "core/text_table.h"
#include "core/tree.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "render/handle_find.h"
#include "render/hittest.h"
#include "render/text_properties.h"
#include "zwann.h"

namespace {

// Object types of the drawing tools 1 to 28 (entry 0: the select tool).
constexpr int kToolTypes[29] = {-1,
                                ANN_TYPE_LINE,          ANN_TYPE_RECTANGLE,   ANN_TYPE_ELLIPSE,
                                ANN_TYPE_POLYLINE,      ANN_TYPE_POLYGON,     ANN_TYPE_POINTER,
                                ANN_TYPE_FREEHAND,      ANN_TYPE_HILITE,      ANN_TYPE_REDACT,
                                ANN_TYPE_TEXT,          ANN_TYPE_NOTE,        ANN_TYPE_STAMP,
                                ANN_TYPE_BUTTON,        ANN_TYPE_HOTSPOT,     ANN_TYPE_AUDIO,
                                ANN_TYPE_RULER,         ANN_TYPE_CROSSPRODUCT, ANN_TYPE_POINT,
                                ANN_TYPE_PROTRACTOR,    ANN_TYPE_VIDEO,       ANN_TYPE_PUSHPIN,
                                ANN_TYPE_FREEHANDHOTSPOT, ANN_TYPE_CURVE,     ANN_TYPE_CLOSEDCURVE,
                                ANN_TYPE_ENCRYPT,       ANN_TYPE_TEXTPOINTER, ANN_TYPE_POLYRULER,
                                ANN_TYPE_RTF};

// The predefined picture of the hotspot, given to hotspots and to the last
// rubber stamp when their defaults gave them none.
constexpr int32_t kHotspotPicture = 26;
// Text-table entries of the sample content and of the new object's name.
constexpr int kSampleText = 166, kSampleRtf = 384, kNewName = 240;

// Both ends of the range count. These tools lie outside kToolTypes, so annToolObjectType asks here
// instead of indexing the table.
bool isStampTool(uint32_t tool) { return tool >= ANN_TOOL_STAMP_FIRST && tool <= ANN_TOOL_STAMP_LAST; }

// The press, as the other mouse handlers see their messages.
using Press = AnnMouseEvent;

// Posted, not sent: the host hears of it after the press handler has returned, so the call itself
// cannot take the object away in mid-press.
void postSelectionChanged(HWND window, AnnObject* container) {
    PostMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(annObjectHandle(container)));
}

// Sent by hand because Windows sends no WM_SETCURSOR while the mouse is captured, and the press is
// about to capture it. The cursor then fits the new selection at once.
void refreshCursor(HWND window) {
    SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
}

// --- run mode -------------------------------------------------------------------------

void runPress(Press& p) {
    POINT pt = p.point();
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    annHitTest(p.container, &pt, &code, &hit, nullptr);
    // Stored even when nothing was hit, so a press on empty ground clears the object of an earlier
    // press.
    p.a->currentObject = hit;
    AnnObject* obj;
    if (code == ANN_HIT_NONE || annLockObject(hit, &obj) != ANN_SUCCESS) return;
    switch (obj->type) {
    case ANN_TYPE_AUDIO:
        // The link runs on the press itself. Neither capture nor ANN_AUTO_DEFINING is set, so
        // later moves go straight to the host.
        annSetActiveState(obj, 1);
        annRunHyperlink(p.window, hit);
        break;
    case ANN_TYPE_BUTTON:
    case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_FREEHANDHOTSPOT:
        // The pressed look until the release; the hyperlink runs when the
        // release comes over the same object.
        annSetActiveState(obj, 1);
        p.a->autoFlags |= ANN_AUTO_DEFINING;
        SetCapture(p.window);
        break;
    case ANN_TYPE_VIDEO:
        if (annMediaKitAvailable()) {
            annSetActiveState(obj, 1);
            // Locked again after the state change, so the link runs only if the object still
            // exists.
            if (annLockObject(hit, &obj) == ANN_SUCCESS) annRunHyperlink(p.window, hit);
        } else {
            annServices().showMediaNotInstalled(p.window, p.automation);
        }
        break;
    case ANN_TYPE_PUSHPIN:
        // The state toggles: a press on an inactive pushpin activates it and the next press puts
        // it back.
        annSetActiveState(obj, obj->activeState ? 0 : 1);
        annRunHyperlink(p.window, hit);
        break;
    default:
        annRunHyperlink(p.window, hit);
        break;
    }
}

// --- continuation -----------------------------------------------------------------------

void continuePress(Press& p) {
    // Reached when a press arrives while ANN_AUTO_DEFINING is still set, as between the clicks of
    // a polyline. Tools without a branch below ignore the press.
    AnnObject* obj;
    if (annLockObject(p.a->currentObject, &obj) != ANN_SUCCESS) return;
    const uint32_t tool = p.a->tool;
    POINT pt = p.point();
    if (annIsPolyTool(tool)) {
        // The first click of the pair came as a plain press and already appended its vertex, so
        // the second one just ends the drawing.
        if (p.mp.doubleClick) {
            annAutoEndCreate(p.window, p.automation, &pt);
            return;
        }
        // The vertex lands where the constrained rubber band showed it.
        annAutoConstrainPoint(p.automation, &p.mp);
        pt = p.point();
        annDefineAppend(obj, &pt);
        // Moves the origin of the Shift constraint to the new vertex, so the next segment is
        // measured from there and not from the first press.
        p.a->gesture.mouseDownPoint = pt;
    } else if (tool == ANN_TOOL_PROTRACTOR) {
        // With two points stored this press appends another; once three are stored the next press
        // finishes the protractor.
        if (obj->pointCount < 3)
            annDefineAppend(obj, &pt);
        else
            annAutoEndCreate(p.window, p.automation, &pt);
    } else if (tool == ANN_TOOL_TEXT_POINTER) {
        // A press in another phase changes nothing. The phase goes to 3 before the end, so
        // annAutoEndCreate works on an object whose phases are complete.
        if (obj->createPhase == 2) {
            obj->createPhase = 3;
            annAutoEndCreate(p.window, p.automation, &pt);
        }
    }
}

// --- creation -----------------------------------------------------------------------------

// Makes and inserts the tool's object, hidden until it is finished; null when
// it could not be made or the host refused its insertion.
AnnObject* makeObject(Press& p, uint32_t tool) {
    const int type = annToolObjectType(tool);
    // Set for the whole insertion and cleared on the single way out below, so no early return may
    // be added in between.
    p.a->autoFlags |= ANN_AUTO_INSERTING;
    HANDLE h = nullptr;
    AnnObject* obj = nullptr;
    // The type is tested first, so a tool without an object type (-1) never reaches annCreate and
    // the function returns null.
    if (type >= 0 && annCreate(uint32_t(type), &h) == ANN_SUCCESS && annLockObject(h, &obj) == ANN_SUCCESS) {
        p.a->currentObject = h;
        // While it is inserted the new object answers to the container's
        // automation and window, so that the host hears of the insertion
        // and may refuse it.
        obj->automation = p.container->automation;
        obj->window = p.window;
        const int rc = annInsertObject(p.container, obj, ANN_FLAG_NEW_IDS, ANN_MENU_NONE, nullptr);
        // Success alone is not enough: the host may have destroyed or moved the object while it
        // heard of the insertion. It counts as inserted only if its handle still locks and its
        // parent is the container.
        const bool inserted = rc == ANN_SUCCESS && annLockObject(h, &obj) == ANN_SUCCESS && obj->parent == p.container;
        if (annLockObject(h, &obj) == ANN_SUCCESS) obj->automation = nullptr;
        if (!inserted) {
            // Never inserted: nothing of the host's may keep it.
            if (annLockObject(h, &obj) == ANN_SUCCESS) {
                obj->window = nullptr;
                annDestroyObjects(obj, ANN_FLAG_SILENT, 0, ANN_MENU_NONE);
            }
            obj = nullptr;
        } else if (annLockObject(h, &obj) == ANN_SUCCESS) {
            // Hidden here; annAutoEndCreate sets the field back to 1 once the definition has
            // ended.
            annSetField(obj, ANN_TYPES_ALL, ANN_FIELD_OF(visible), 0, ANN_FIELD_FLAG, 0, 0, ANN_MENU_NONE, nullptr, 0);
        } else {
            obj = nullptr;
        }
    }
    p.a->autoFlags &= ~uint32_t(ANN_AUTO_INSERTING);
    // Without this, currentObject would keep the handle of an object that was refused or
    // destroyed.
    if (!obj) p.a->currentObject = nullptr;
    return obj;
}

void createPress(Press& p) {
    const uint32_t tool = p.a->tool;
    // Taken before the object exists, so undo leads back to the state without it. The result is
    // kept because dropping a snapshot that was never pushed would remove an older entry from the
    // history.
    const bool snapshot = annAutoPushUndo(p.automation) == ANN_SUCCESS;
    const int x = p.mp.x, y = p.mp.y;
    // A square of 5 by 5 pixels around the press. For x = 100 it runs from 98 to 103, and as the
    // right edge of a RECT is exclusive, it covers 98 to 102.
    p.a->gesture.clickRect = RECT{x - 2, y - 2, x + 3, y + 3};
    p.a->gesture.mouseDownPoint = POINT{x, y};
    AnnObject* obj = makeObject(p, tool);
    if (!obj) {
        // Nothing changed: the snapshot goes back rather than fill the history.
        if (snapshot) annAutoDropUndo(p.automation);
        // For these two tools a failed creation is reported to the user; the others fail without a
        // message.
        if (tool == ANN_TOOL_VIDEO) annServices().showMediaNotInstalled(p.window, p.automation);
        if (tool == ANN_TOOL_RICH_TEXT) annServices().warnNoRichEdit(p.window, p.automation);
        return;
    }
    const HANDLE h = annObjectHandle(obj);
    if (isStampTool(tool) && tool != ANN_TOOL_STAMP_LAST) {
        // The picture number is the tool's distance from the first stamp tool: the first gives 0,
        // the second 1. The last stamp tool is handled below, where a picture it already has is
        // kept.
        annSetMetafile(h, nullptr, int32_t(tool - ANN_TOOL_STAMP_FIRST), 0);
    } else if (tool == ANN_TOOL_STAMP_LAST || tool == ANN_TOOL_HOTSPOT || tool == ANN_TOOL_FREEHAND_HOTSPOT) {
        if (!obj->metafile.metafile) annSetMetafile(h, nullptr, kHotspotPicture, 0);
    }
    // Clears the old selection now, so that the new object ends up selected alone when
    // annAutoEndCreate selects it.
    annSetSelected(p.container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
    if (!p.lives(h)) return;
    annSendNotify(p.window, ANN_NOTIFY_CREATE_BEGIN, LPARAM(h));
    UpdateWindow(p.window);
    // The host heard the notification and UpdateWindow painted at once, so the pointer is fetched
    // again from the handle before it is used.
    if (!p.lives(h) || annLockObject(h, &obj) != ANN_SUCCESS) return;
    POINT pt = p.point();
    annDefine(obj, &pt, ANN_DEFINE_BEGIN_CREATE);
    if (!p.lives(h)) return;
    // Set after annDefine has begun: from here on moves extend the object and another press goes
    // to continuePress.
    p.a->autoFlags |= ANN_AUTO_DEFINING;
    SetCapture(p.window);
    annAutoClipCursor(p.window, p.a->container, nullptr, nullptr);
    p.passOn();
}

// --- select tool ------------------------------------------------------------------------

void beginCapture(Press& p, const RECT* limit) {
    // The common last step of the select tool's drags. It passes the message to the host itself,
    // so a caller must not pass it on again, and it reads p.a, so the caller must have checked
    // lives() beforehand.
    SetCapture(p.window);
    const POINT pt = p.point();
    annAutoClipCursor(p.window, p.a->container, limit, &pt);
    p.a->autoFlags |= ANN_AUTO_DEFINING;
    p.passOn();
}

// A null hit means that the press met nothing it could lock: the selection is still cleared, but
// no rectangle is begun.
void selectRect(Press& p, AnnObject* hit) {
    annAutoPushUndo(p.automation);
    annGestureNotePressSnapshot(p.automation);
    // With Shift held the old selection stays, so the rectangle adds to what is already selected.
    if (!(p.mp.keys & MK_SHIFT)) {
        // Counted before the deselection, because afterwards there would be nothing left to tell
        // whether the host has to hear of a change.
        const uint32_t selected = annSelectedCount(p.container);
        annSetSelected(p.container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        if (!p.lives()) return;
        if (selected) annNotifyChanged(p.container);
        if (!p.lives()) return;
    }
    POINT pt = p.point();
    if (hit == p.container) annDefineBeginSelectRect(p.container, &pt);
    if (!p.lives()) return;
    SetCapture(p.window);
    annAutoClipCursor(p.window, p.a->container, nullptr, nullptr);
    p.a->autoFlags |= ANN_AUTO_DEFINING;
    p.passOn();
}

// Types for which dragging a handle moves a point of the outline. The others are resized as a
// whole, so a new type built from free points belongs in this list.
bool isPointMoveType(uint32_t type) {
    switch (type) {
    case ANN_TYPE_POINTER: case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON:
    case ANN_TYPE_POLYLINE: case ANN_TYPE_RULER: case ANN_TYPE_PROTRACTOR: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_TEXTPOINTER: case ANN_TYPE_POLYRULER:
        return true;
    default:
        return false;
    }
}

// The press on a resize handle of the object or of the frame.
void handlePress(Press& p, AnnObject* obj, const AnnHitTestInfo& info, const POINT& press, uint32_t count) {
    // The handle outlives the pointer: after annDefine the object is checked by its handle, not
    // through obj.
    const HANDLE handle = annObjectHandle(obj);
    annAutoPushUndo(p.automation);
    annGestureNotePressSnapshot(p.automation);
    POINT pt = p.point();
    // The cursor sits on the handle, as the point now does.
    POINT cursor;
    // The hit test may have moved the point onto the handle. For a press at (100, 50) and a handle
    // at (102, 49) the cursor moves 2 right and 1 up, so the drag starts without a jump.
    if ((pt.x != press.x || pt.y != press.y) && GetCursorPos(&cursor))
        SetCursorPos(cursor.x + (pt.x - press.x), cursor.y + (pt.y - press.y));
    // annAutoOnLButtonDown reset the index to -1 and the angle to 0.0 for this press; the values
    // of the handle drag must be in place before the first move arrives.
    p.a->gesture.dragHandleIndex = info.handleIndex;
    p.a->gesture.dragAnchor = pt;
    double angle = 0.0;
    annGetRotation(obj, &angle, nullptr, nullptr);
    p.a->gesture.dragAngle = angle;
    RECT limit{};
    int rc;
    // Shift turns a resize handle into a rotation only while the rotate handles are switched off.
    // This test comes first, so it holds for one object and for a selection alike.
    if ((p.mp.keys & MK_SHIFT) && !(annGetOptions() & ANN_OPT_ROTATE_HANDLES)) {
        rc = annDefine(obj, &pt, count > 1 ? ANN_DEFINE_BEGIN_ROTATE_SELECTED : ANN_DEFINE_BEGIN_ROTATE);
    } else if (count > 1) {
        // In a selection of several, pressing the handle of a point object moves the selection
        // instead of resizing it.
        rc = annDefine(obj, &pt,
                       obj->type == ANN_TYPE_POINT ? ANN_DEFINE_BEGIN_MOVE_SELECTED : ANN_DEFINE_BEGIN_RESIZE_SELECTED);
    } else if (isPointMoveType(obj->type)) {
        rc = annDefine(obj, &pt, ANN_DEFINE_BEGIN_POINT_MOVE);
    } else {
        // The one case that fills limit. Otherwise it stays empty and beginCapture gets null, so
        // no extra rectangle goes to the cursor clip.
        if (obj->type == ANN_TYPE_CROSSPRODUCT && obj->clientPoints && obj->defaultHandles &&
            annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, int(obj->defaultHandleCount), pt, 0) == 2)
            annGetObjectClientRect(obj, &obj->toClient, &limit, nullptr, 1);
        rc = annDefine(obj, &pt, ANN_DEFINE_BEGIN_RESIZE);
    }
    if (!p.lives(handle)) return;
    // No operation was begun, so the mouse is not captured and the host just gets its message.
    if (rc != ANN_SUCCESS) {
        p.passOn();
        return;
    }
    beginCapture(p, IsRectEmpty(&limit) ? nullptr : &limit);
}

void objectPress(Press& p, AnnObject* obj, uint32_t count) {
    POINT pt = p.point();
    RECT limit{};
    // The limit is measured before annDefine begins the move: from the object's own rectangle when
    // it is the one selected, otherwise from that of the whole selection.
    if (count == 1) {
        uint32_t part = 1;
        if (obj->type == ANN_TYPE_CROSSPRODUCT && obj->defineMode == ANN_MODE_MOVE) {
            if (obj->defineHandleIndex == 5) part = 5;
            if (obj->defineHandleIndex == 6) part = 3;
        }
        annGetObjectClientRect(obj, &obj->toClient, &limit, nullptr, part);
    } else {
        annCalcSelectedClientRect(obj, &limit, 0);
    }
    const HANDLE handle = annObjectHandle(obj);
    // The same count picks the operation, so the limit and the objects that move belong together.
    const int rc = annDefine(obj, &pt, count > 1 ? ANN_DEFINE_BEGIN_MOVE_SELECTED : ANN_DEFINE_BEGIN_MOVE);
    if (!p.lives(handle)) return;
    if (rc != ANN_SUCCESS) {
        p.passOn();
        return;
    }
    beginCapture(p, IsRectEmpty(&limit) ? nullptr : &limit);
}

void selectPress(Press& p) {
    // Keeps the raw press point. annHitTest gets pt by address and may shift it, and handlePress
    // needs the difference between the two.
    const POINT press = p.point();
    POINT pt = press;
    AnnHitTestInfo info{sizeof(AnnHitTestInfo), -1, 0, 0};
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    annHitTest(p.container, &pt, &code, &hit, &info);
    p.a->currentObject = hit;
    // From here on the event carries the point the hit test returned, which is what the drags
    // start from and the host is passed.
    p.mp.x = pt.x;
    p.mp.y = pt.y;
    AnnObject* obj = nullptr;
    if (code == ANN_HIT_NONE || annLockObject(hit, &obj) != ANN_SUCCESS) {
        selectRect(p, nullptr);
        return;
    }
    // These codes belong to the frame around several selected objects. The hit object can then be
    // the container itself, which must not be taken for a press on empty ground.
    const bool frameCode = code == ANN_HIT_MULTI_HANDLE || code == ANN_HIT_MULTI_ROTATE || code == ANN_HIT_MULTI_FRAME;
    if (obj == p.container && !frameCode) {
        selectRect(p, obj);
        return;
    }
    if (code == ANN_HIT_OBJECT || code == ANN_HIT_NAME) {
        const bool wasSelected = obj->selected != 0;
        // Pushed before the selection changes, so undo can restore the old one. Presses on resize
        // and rotate handles skip this block and push their own snapshot further down.
        const bool snapshot = annAutoPushUndo(p.automation) == ANN_SUCCESS;
        if (p.mp.keys & MK_SHIFT) {
            // Toggles this object alone; the others keep their state.
            annSetSelected(obj, wasSelected ? 0 : 1, 0);
            if (!p.lives(hit)) return;
            postSelectionChanged(p.window, p.container);
            refreshCursor(p.window);
        } else if (!wasSelected) {
            // Everything is deselected before the object is selected, as the recursive deselection
            // would otherwise undo it. The host may react to either call, hence a check after
            // each.
            annSetSelected(p.container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
            if (!p.lives(hit)) return;
            annSetSelected(obj, 1, 0);
            if (!p.lives(hit)) return;
            postSelectionChanged(p.window, p.container);
            refreshCursor(p.window);
        } else if (!p.mp.doubleClick) {
            // A plain press on a selected object leaves the selection as it is, so that a drag can
            // move the selected objects together.
            refreshCursor(p.window);
        } else {
            // A double click on a selected object opens its editor; the press
            // itself changes nothing.
            if (snapshot) annAutoDropUndo(p.automation);
            switch (obj->type) {
            case ANN_TYPE_NOTE: case ANN_TYPE_TEXT: case ANN_TYPE_PUSHPIN: case ANN_TYPE_TEXTPOINTER:
                annBeginTextEdit(p.window, p.automation);
                // Posted, so the window gets a release for this press after the handler has
                // returned and the editor has been opened.
                PostMessageW(p.window, WM_LBUTTONUP, p.mp.keys, MAKELPARAM(p.mp.x, p.mp.y));
                break;
            case ANN_TYPE_RTF:
                annServices().openRtfEditor(p.automation, obj);
                break;
            default:
                break;
            }
            p.passOn();
            return;
        }
        if (!p.lives(hit)) return;
        if (snapshot) annGestureNotePressSnapshot(p.automation);
    }
    UpdateWindow(p.window);
    if (!p.lives(hit) || annLockObject(hit, &obj) != ANN_SUCCESS) return;
    // Counted after the selection was updated. With A and C selected, a press on A leaves 2 and
    // both move; a press on unselected B clears them, leaves 1, and B moves alone.
    const uint32_t count = annSelectedCount(p.container);
    switch (code) {
    case ANN_HIT_USER_HANDLE:
        // No annDefine operation is started for a user handle; the moves still reach the host as
        // notifications.
        beginCapture(p, nullptr);
        break;
    case ANN_HIT_ROTATE_HANDLE:
    case ANN_HIT_MULTI_ROTATE:
        annAutoPushUndo(p.automation);
        annGestureNotePressSnapshot(p.automation);
        // The begun operation's status is not used: the mouse is captured as long as the
        // automation and the object live.
        annAutoBeginRotateDrag(p.window, p.automation, &p.mp, code, &info, count);
        if (!p.lives(hit)) return;
        beginCapture(p, nullptr);
        break;
    case ANN_HIT_HANDLE:
    case ANN_HIT_MULTI_HANDLE:
        handlePress(p, obj, info, press, count);
        break;
    case ANN_HIT_NAME:
        annDefineBeginNameMove(obj, &pt);
        if (!p.lives(hit)) return;
        beginCapture(p, nullptr);
        break;
    case ANN_HIT_OBJECT:
        objectPress(p, obj, count);
        break;
    default:  // the frame's border: the selection moves with it
        objectPress(p, obj, count);
        break;
    }
}

}  // namespace

// The tool number indexes kToolTypes directly, so the tool constants from line to rich text and
// the table must keep the same order. The bounds test keeps other values away from the array.
int annToolObjectType(uint32_t tool) {
    if (tool >= ANN_TOOL_LINE && tool <= ANN_TOOL_RICH_TEXT) return kToolTypes[tool];
    if (isStampTool(tool)) return ANN_TYPE_STAMP;
    return -1;
}

// continuePress and annAutoEndCreate rely on this list. annAutoOnMouseMove has its own list of
// tools to track, so a new click-by-click tool must be added to both.
bool annIsPolyTool(uint32_t tool) {
    return tool == ANN_TOOL_POLYLINE || tool == ANN_TOOL_POLYGON || tool == ANN_TOOL_CURVE ||
           tool == ANN_TOOL_CLOSED_CURVE || tool == ANN_TOOL_POLYRULER;
}

bool annAutoClipCursor(HWND window, HANDLE container, const RECT* limit, const POINT* point) {
    AnnObject* automation = annAutoFromWindow(window);
    // Leaving the cursor free on request counts as success, so true does not prove that the cursor
    // is confined.
    if (automation && !automation->autoData->snapCursor) return true;
    return annClipCursorToContainer(window, container, limit, point, 1) != FALSE;
}

void annAutoConstrainPoint(AnnObject* automation, AnnMousePoint* mp) {
    if (!automation || !automation->autoData || !mp) return;
    AnnAutomationData* a = automation->autoData;
    // Shift is read from the message's keys, not from the keyboard. That lets annAutoOnKeyDown
    // apply the constraint at once by passing a move with MK_SHIFT.
    if (!(a->autoFlags & ANN_AUTO_DEFINING) || !(mp->keys & MK_SHIFT)) return;
    // createPress sets this origin and continuePress advances it with each vertex of a poly tool.
    const POINT s = a->gesture.mouseDownPoint;
    const int dx = mp->x - s.x, dy = mp->y - s.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const uint32_t tool = a->tool;
    switch (tool) {
    case ANN_TOOL_RECT: case ANN_TOOL_ELLIPSE: case ANN_TOOL_HILITE: case ANN_TOOL_REDACT: case ANN_TOOL_TEXT:
    case ANN_TOOL_NOTE: case ANN_TOOL_STAMP: case ANN_TOOL_BUTTON: case ANN_TOOL_HOTSPOT: case ANN_TOOL_AUDIO:
    case ANN_TOOL_VIDEO: case ANN_TOOL_PUSHPIN: case ANN_TOOL_ENCRYPT: case ANN_TOOL_TEXT_POINTER:
    case ANN_TOOL_RICH_TEXT:
        // Goes to the square below the switch, where the longer side wins: from (100, 100) to
        // (130, 150) the differences are 30 and 50, so the point becomes (150, 150). Equal sides
        // are left alone.
        break;
    case ANN_TOOL_LINE: case ANN_TOOL_POLYLINE: case ANN_TOOL_POLYGON: case ANN_TOOL_POINTER: case ANN_TOOL_RULER:
    case ANN_TOOL_PROTRACTOR: case ANN_TOOL_CURVE: case ANN_TOOL_CLOSED_CURVE: case ANN_TOOL_POLYRULER: {
        const double pi = 3.14159265358979323846;
        // The arguments are swapped, so the angle is measured from the vertical: 0 is straight up
        // or down, pi / 2 is level. Absolute values fold the four quadrants into one.
        const double angle = std::atan2(double(adx), double(ady));
        // Below 22.5 degrees the line becomes vertical, from 67.5 degrees horizontal, and in
        // between diagonal. A move of 10 across and 100 down lies at about 5.7 degrees, so x
        // returns to the origin.
        if (angle < pi / 8) {
            mp->x = s.x;
        } else if (angle >= 3 * pi / 8) {
            mp->y = s.y;
        } else {
            // Keeps the line's length on the diagonal: 30 across and 40 down is 50 long, and the
            // square root of 2500 / 2 gives 35 for both axes. Computing in double avoids an
            // integer overflow of the squares.
            const int d = int(std::sqrt((double(dx) * dx + double(dy) * dy) / 2));
            // The signs choose the diagonal's direction: a move of (-30, 40) ends 35 left of the
            // origin and 35 below it.
            if ((dx >= 0) == (dy >= 0)) {
                mp->x = s.x + (dx >= 0 ? d : -d);
                mp->y = s.y + (dx >= 0 ? d : -d);
            } else if (dx >= 0) {
                mp->x = s.x + d;
                mp->y = s.y - d;
            } else {
                mp->x = s.x - d;
                mp->y = s.y + d;
            }
        }
        return;
    }
    case ANN_TOOL_CROSSPRODUCT:
        // Holds the horizontal position, so with Shift this tool changes just vertically.
        mp->x = s.x;
        return;
    default:
        // The stamp tools are boxes too. Whatever else arrives here, such as the select tool,
        // keeps its point unchanged.
        if (!isStampTool(tool)) return;
        break;
    }
    // A box tool draws a square.
    if (adx < ady)
        mp->x = mp->x > s.x ? s.x + ady : s.x - ady;
    else if (adx > ady)
        mp->y = mp->y > s.y ? s.y + adx : s.y - adx;
}

bool annIsClickWithoutMove(AnnObject* automation, const AnnMousePoint* mp) {
    if (!automation || !automation->autoData || !mp) return false;
    AnnAutomationData* a = automation->autoData;
    AnnObject* obj;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) return false;
    // The comparison is exact: a release one pixel away from createStart already counts as a drag.
    if (obj->createStart.x != mp->x || obj->createStart.y != mp->y) return false;
    bool still;
    switch (obj->type) {
    // A point needs no drag, so a single click completes it and must not cancel it.
    case ANN_TYPE_POINT: still = false; break;
    case ANN_TYPE_STAMP: still = obj->pointCount == 1 || obj->pointCount == 2; break;
    case ANN_TYPE_CROSSPRODUCT: still = obj->pointCount == 5; break;
    default: still = obj->pointCount == 1; break;
    }
    // Besides answering, this marks the gesture as cancelled, so the function must not be called
    // as a mere query.
    if (still) a->holdFlag = 1;
    return still;
}

void annAutoEndCreate(HWND window, AnnObject* automation, const POINT* point) {
    if (!automation || !automation->autoData || !point) return;
    AnnAutomationData* a = automation->autoData;
    AnnObject* obj;
    // A second end after the object was discarded finds nothing to finish.
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) return;
    const HANDLE h = a->currentObject;
    // Copied because the host may change the tool during the notifications below, while the object
    // must be finished as what it was begun as.
    const uint32_t tool = a->tool;
    AnnObject* root = nullptr;
    annFindObject(a->container, &root);
    // After the host heard something: false when the gesture ended because
    // the automation, its root or the window went away.
    auto lives = [&] {
        if (annGestureLives(window, automation, root)) return true;
        annGestureAbort(window, automation);
        return false;
    };
    POINT pt = *point;
    annDefineEnd(obj, &pt);
    if (!lives()) return;
    // The automation lives but the object is gone, so there is nothing to finish and the gesture
    // is aborted.
    if (annLockObject(h, &obj) != ANN_SUCCESS) {
        annGestureAbort(window, automation);
        return;
    }
    if (h == a->container) {
        // The container's gesture ends here: it is never finished as a new
        // drawing, nor discarded.
        ReleaseCapture();
        ClipCursor(nullptr);
        a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
        return;
    }
    // Drops one surplus last vertex: A, B, C, C from a double click and A, B, C, A from a closed
    // outline both become A, B, C. More than two points are required, so at least two remain.
    if (annIsPolyTool(tool) && obj->pointCount > 2 && obj->points) {
        const AnnPointD& last = obj->points[obj->pointCount - 1];
        const AnnPointD& first = obj->points[0];
        const AnnPointD& before = obj->points[obj->pointCount - 2];
        if ((last.x == first.x && last.y == first.y) || (last.x == before.x && last.y == before.y)) --obj->pointCount;
    }
    // Makes visible what makeObject hid; the object is selected after that.
    annSetField(obj, ANN_TYPES_ALL, ANN_FIELD_OF(visible), 1, ANN_FIELD_FLAG, 0, 0, ANN_MENU_NONE, nullptr, 0);
    if (!lives()) return;
    if (annLockObject(h, &obj) == ANN_SUCCESS) annSetSelected(obj, 1, 0);
    if (!lives()) return;
    // The mouse is let go before the sample content, the notifications and the editors, so that
    // the host can open a window of its own with the cursor free.
    ReleaseCapture();
    ClipCursor(nullptr);
    a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);

    if (tool == ANN_TOOL_RICH_TEXT) {
        // The font and colours are applied only when the sample was set and the object still
        // locks, as they format that text.
        if (annSetTextRTF(h, 2, annEffectiveAutoText(automation, kSampleRtf), 0) == ANN_SUCCESS &&
            annLockObject(h, &obj) == ANN_SUCCESS) {
            AnnFontChange change{ANN_FONTCHANGE_FACE | ANN_FONTCHANGE_BOLD | ANN_FONTCHANGE_ITALIC |
                                     ANN_FONTCHANGE_STRIKEOUT | ANN_FONTCHANGE_UNDERLINE | ANN_FONTCHANGE_SIZE,
                                 automation->font};
            annRtfApplyFont(obj, &change);
            // A default colour of 0xFFFFFFFF is skipped, which leaves the colour the sample
            // already has.
            if (automation->rtfDefaultTextColor != 0xFFFFFFFF)
                annRtfApplyColors(obj, ANN_TEXTOPT_COLOR | ANN_TEXTOPT_RICHTEXT, automation->rtfDefaultTextColor, 0);
            if (automation->rtfDefaultBackColor != 0xFFFFFFFF)
                annRtfApplyColors(obj, ANN_TEXTOPT_BACKCOLOR | ANN_TEXTOPT_RICHTEXT, 0, automation->rtfDefaultBackColor);
        }
    } else if (!isStampTool(tool)) {
        // Stamp tools get no sample text here.
        annSetText(h, annEffectiveAutoText(automation, kSampleText), 0);
    }
    if (!lives()) return;
    if (annLockObject(h, &obj) == ANN_SUCCESS) {
        AnnNameOptions name;
        annInitNameOptions(&name);
        // The mask must name the fields filled in below: show, text, offset and the restriction to
        // the container.
        name.mask = ANN_NAME_SHOW | ANN_NAME_TEXT | ANN_NAME_OFFSET | ANN_NAME_RESTRICT;
        name.show = automation->showName;
        name.text = const_cast<wchar_t*>(annEffectiveAutoText(automation, kNewName));
        name.offset = automation->nameOffset;
        name.restrictToContainer = automation->nameAutoAdjust;
        annApplyNameOptions(obj, &name, 0);
        if (!lives()) return;
    }
    // Sent once the object is visible and has its content and name, so the host meets it complete.
    // The host may destroy things in response, hence the check after each notification.
    annSendNotify(window, ANN_NOTIFY_CREATE_END, LPARAM(h));
    if (!lives()) return;
    if (annLockObject(h, &obj) == ANN_SUCCESS) annNotifyObjects(obj, 0, 0);
    if (!lives()) return;
    annSendNotify(window, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(a->container));
    if (!lives()) return;
    if (annLockObject(h, &obj) != ANN_SUCCESS) {
        // The host deleted the object while it was told of it. Clearing the field keeps the dead
        // handle from being used by a later message.
        a->currentObject = nullptr;
        return;
    }
    // A cancelled drawing is discarded only after ANN_NOTIFY_CREATE_END, so the host still gets an
    // end for the beginning it heard of.
    if (annGetAutomationHoldFlag(obj)) {
        annRemoveObject(obj, 0);
        if (!lives()) return;
        // Removal may already have cost the object its life, so it is destroyed only if the handle
        // still locks.
        if (annLockObject(h, &obj) == ANN_SUCCESS) annDestroyObjects(obj, ANN_FLAG_SILENT, 0, ANN_MENU_NONE);
        if (!lives()) return;
        a->currentObject = nullptr;
        return;
    }
    // Editors open last and not for a cancelled drawing, since the branch above has returned by
    // then.
    if (tool == ANN_TOOL_TEXT || tool == ANN_TOOL_NOTE || tool == ANN_TOOL_PUSHPIN || tool == ANN_TOOL_TEXT_POINTER)
        annBeginTextEdit(window, automation);
    else if (tool == ANN_TOOL_RICH_TEXT)
        annServices().openRtfEditor(automation, obj);
}

void annAutoOnLButtonDown(HWND window, int dblclk, int x, int y, UINT keys) {
    AnnObject* automation = annAutoFromWindow(window);
    if (!automation) return;
    AnnAutomationData* a = automation->autoData;
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return;
    // Clears an Esc or an unmoved click from before; left set, it would cancel the drawing that
    // starts now.
    a->holdFlag = 0;
    a->gesture.rotateDragHandleId = 0;
    a->gesture.dragHandleIndex = -1;
    a->gesture.dragAngle = 0.0;
    // While the rich-text editor's window is open the press is swallowed: neither the automation
    // nor the host acts on it.
    if (a->rtfEditor.frame && IsWindow(a->rtfEditor.frame)) return;
    // Built by hand because annMouseLookUp fills in doubleClick as 0, which continuePress and
    // selectPress need to know.
    Press p{window, automation, a, container, a->oldWndProc, UINT(dblclk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN),
            AnnMousePoint{dblclk ? 1u : 0u, x, y, keys, 0}};
    if (!container->visible) {
        p.passOn();
        return;
    }
    if (container->userMode == ANN_USERMODE_RUN) {
        runPress(p);
        p.passOn();
        return;
    }
    if (a->snapCursor) {
        // Confining the cursor moves it inside the container: the press is
        // taken where the cursor now is.
        RECT saved;
        // The old clip is saved because the confinement is only a probe: it pushes the cursor
        // inside, the position is read back, and the clip is restored before the press goes on.
        const BOOL hadClip = GetClipCursor(&saved);
        annAutoClipCursor(window, a->container, nullptr, nullptr);
        POINT c;
        if (GetCursorPos(&c) && ScreenToClient(window, &c)) {
            p.mp.x = c.x;
            p.mp.y = c.y;
        }
        ClipCursor(hadClip ? &saved : nullptr);
    }
    // Applied before the host hears of the press. The poly tools get theirs in continuePress,
    // after the grid.
    if (a->tool == ANN_TOOL_PROTRACTOR) annAutoConstrainPoint(automation, &p.mp);
    annGestureBegin(window, automation, container);
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_DOWN, &p.mp, p.mp.x, p.mp.y);
    if (!p.lives()) {
        // Still possible when the gesture was aborted: passOn uses the window and the procedure
        // copied into the event and does not touch the automation.
        p.passOn();
        return;
    }
    annSnapToGrid(automation, &p.mp, 1);
    // Tested before ANN_AUTO_DRAW, so a drawing already begun can be continued even if that flag
    // has been cleared since.
    if (a->autoFlags & ANN_AUTO_DEFINING) {
        continuePress(p);
        // continuePress does not pass the press on itself, unlike the drags of selectPress and a
        // successful createPress, so it is done here.
        p.passOn();
        return;
    }
    if (!(a->autoFlags & ANN_AUTO_DRAW)) {
        p.passOn();
        return;
    }
    // The select tool works on what is there, tools up to the last stamp create an object, and
    // higher numbers are the host's own tools, so the press goes to it.
    if (a->tool == ANN_TOOL_SELECT)
        selectPress(p);
    else if (a->tool <= ANN_TOOL_STAMP_LAST)
        createPress(p);
    else
        p.passOn();
}
