// The define state machine: Z_AnnDefine's dispatch by state and define mode,
// the drag events around each step, and the select rectangle, which always
// works on the root container.
#include "automation/define.h"

#include "automation/define_create.h"
#include "automation/define_feedback.h"
#include "automation/move_object.h"
#include "automation/move_selection.h"
#include "automation/point_moves.h"
#include "core/convert.h"
#include "core/cursors.h"
#include "core/fields.h"
#include "core/multiselect.h"
#include "core/notify.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "render/select.h"

namespace {

// Separates the events that report an offset from those that report the whole matrix and a value.
bool isMoveEvent(uint32_t id) {
    return id == ANN_EVENT_NAME_MOVE || id == ANN_EVENT_MOVE || id == ANN_EVENT_POINT_MOVE;
}

// Sends one drag event in the form its id calls for. Move events carry the matrix offsets cut to
// integers, so 12.7 becomes 12 and -3.8 becomes -3, and value is not sent with them. The other
// events carry the matrix itself and a pointer to value.
int sendDrag(AnnObject* obj, uint32_t id, uint32_t stage, int phase, double value) {
    const AnnMatrix& m = obj->defineMatrix;
    if (isMoveEvent(id)) {
        const AnnPointD* point = nullptr;
        const AnnPointD zero{0, 0};
        const uint32_t i = obj->defineHandleIndex;
        // A point move reports the dragged point, or (0, 0) when the handle index is outside the
        // points; the other two moves pass null.
        if (id == ANN_EVENT_POINT_MOVE) point = obj->points && i < obj->pointCount ? &obj->points[i] : &zero;
        return annNotifyHandleEvent(obj, id, int32_t(m.dx), int32_t(m.dy), point, int32_t(i), stage, phase);
    }
    return annNotifyTransformEvent(obj, id, &obj->defineMatrix, stage, phase, &value);
}

}  // namespace

// Asks the host before a step and returns false when it vetoes or destroys the object. After false
// the caller must not touch obj without checking it, as it may be gone.
bool annDragBefore(AnnObject* obj, uint32_t id, uint32_t stage, double value) {
    // Noted before the event, because an object that was not registered to begin with would fail
    // the check afterwards without having been destroyed.
    const bool registered = annIsLiveObject(obj);
    const int sent = sendDrag(obj, id, stage, ANN_NOTIFY_PHASE_BEFORE, value);
    // An object the host destroyed when it was asked takes no step.
    if (registered && !annIsLiveObject(obj)) return false;
    return sent != ANN_NOTIFY_VETOED;
}

// The step is already done here, so the host's answer is ignored.
void annDragAfter(AnnObject* obj, uint32_t id, uint32_t stage, double value) {
    sendDrag(obj, id, stage, ANN_NOTIFY_PHASE_AFTER, value);
}

// --- select rectangle ---------------------------------------------------------------

int annDefineBeginSelectRect(AnnObject* obj, const POINT* point) {
    // The last valid point is cleared on the object passed in; the rest of the state goes to the
    // root container.
    obj->lastValidPoint = POINT{0, 0};
    obj->lastValidPointSet = 0;
    AnnObject* root = annGetRootContainer(obj);
    // Both corners start at the press, so the first rectangle is empty.
    root->defineStart = root->defineCurrent = *point;
    annDrawSelectRectFeedback(root);
    // The scale and offset at the start are kept in the container data, which a root of another
    // type is not assumed to have.
    if (root->type == ANN_TYPE_CONTAINER) {
        root->cont->viewSnapshot[0] = root->scalarX;
        root->cont->viewSnapshot[1] = root->scalarY;
        root->cont->viewSnapshot[2] = root->offsetX;
        root->cont->viewSnapshot[3] = root->offsetY;
    }
    // The mode is set on the root, not on obj, and the later steps dispatch on the mode of the
    // object they are given, so they must be sent to the root.
    root->defineMode = ANN_MODE_SELECT_RECT;
    return ANN_SUCCESS;
}

namespace {

// Each rectangle drawn is drawn a second time with the same corners before defineCurrent changes:
// the first call here pairs with the previous step's last one. Moving the assignment above it
// would break the pairs.
int trackSelectRect(AnnObject* root, const POINT* point) {
    annDrawSelectRectFeedback(root);
    root->defineCurrent = *point;
    annDrawSelectRectFeedback(root);
    return ANN_SUCCESS;
}

// Completes the last feedback pair, then selects what the rectangle covers and tells the host.
int endSelectRect(AnnObject* root, const POINT* point) {
    annDrawSelectRectFeedback(root);
    root->defineCurrent = *point;
    const POINT a = root->defineStart, b = root->defineCurrent;
    // The drag may run in any direction, so the corners are sorted: from (50, 80) to (20, 100)
    // gives left 20, top 80, right 50, bottom 100.
    const RECT r{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    // The mode goes back first: a host that answers the selection events by
    // starting something new finds the root idle.
    root->defineMode = ANN_MODE_IDLE;
    uint32_t found = 0;
    // The root is tested on its own because the walk below starts at its first child. The flag is
    // read back after the set, so found reflects what the root really holds.
    if (annIsInSelectRect(root, &r)) {
        annSetField(root, ANN_TYPES_ALL, ANN_FIELD_OF(selected), 1, ANN_FIELD_FLAG, 0, 0, ANN_MENU_NONE, nullptr, 0);
        found = root->selected;
    }
    uint32_t inner = 0;
    if (root->firstChild) annSelectInRect(root->firstChild, &r, 1, &inner);
    // The multi-selection is rebuilt even if nothing was found, and before the change notice, so a
    // host answering that notice sees the new state.
    annMultiSelUpdate(root, ANN_MULTISEL_REPAINT | ANN_MULTISEL_REBUILD);
    if (found || inner) annNotifyChanged(root);
    return ANN_SUCCESS;
}

// These are the modes trackSelection can handle; its default branch takes resizing for granted, so
// it must be called after this test.
bool isSelectionMode(int32_t mode) {
    return mode == ANN_MODE_MOVE_SELECTED || mode == ANN_MODE_ROTATE_SELECTED || mode == ANN_MODE_RESIZE_SELECTED;
}

int trackSelection(AnnObject* obj, const POINT* point) {
    switch (obj->defineMode) {
    case ANN_MODE_MOVE_SELECTED: return annDefineTrackMoveSelected(obj, point);
    case ANN_MODE_ROTATE_SELECTED: return annDefineTrackRotateSelected(obj, point);
    default: return annDefineTrackResizeSelected(obj, point);
    }
}

}  // namespace

// --- states 5, 6, 7 -------------------------------------------------------------------

int annDefineAppend(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const int32_t mode = obj->defineMode;
    switch (mode) {
    case ANN_MODE_CREATE: return annDefineAppendCreate(obj, point);
    case ANN_MODE_MOVE: return annDefineTrackMove(obj, point);
    case ANN_MODE_ROTATE: return annDefineTrackRotate(obj, point, nullptr, nullptr);
    case ANN_MODE_RESIZE: return annDefineTrackResize(obj, point, nullptr);
    case ANN_MODE_SELECT_RECT: return trackSelectRect(obj, point);
    case ANN_MODE_POINT_MOVE:
        // Rectangle-based types have their own point tracking; for the others the step is the same
        // as for a whole move.
        return annIsRectBasedType(obj) ? annDefineTrackRectPointMove(obj, point) : annDefineTrackMove(obj, point);
    case ANN_MODE_NAME_MOVE: return annDefineTrackNameMove(obj, point);
    default:
        // Idle and the rotate-centre mode end up here too and are refused, since neither has a
        // step between begin and end.
        if (isSelectionMode(mode)) return trackSelection(obj, point);
        return ANN_ERR_INVALID_PARAMETER;
    }
}

// Differs from annDefineAppend for creation alone, where following the mouse and adding a point
// are separate steps. The other accepted modes are handed over unchanged.
int annDefineTrack(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    switch (obj->defineMode) {
    case ANN_MODE_CREATE: return annDefineTrackCreate(obj, point);
    // A point or name drag follows the mouse on either step: both take the
    // same point and recompute the matrix from the start point.
    case ANN_MODE_POINT_MOVE:
    case ANN_MODE_NAME_MOVE:
    case ANN_MODE_MOVE:
    case ANN_MODE_ROTATE:
    case ANN_MODE_RESIZE:
    case ANN_MODE_SELECT_RECT:
    case ANN_MODE_MOVE_SELECTED:
    case ANN_MODE_ROTATE_SELECTED:
    case ANN_MODE_RESIZE_SELECTED:
        return annDefineAppend(obj, point);
    default:
        return ANN_ERR_INVALID_PARAMETER;
    }
}

// Finishes the drag by the mode that the begin step stored, so an end without a begin is refused
// as an invalid parameter.
int annDefineEnd(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    switch (obj->defineMode) {
    case ANN_MODE_CREATE: return annDefineEndCreate(obj, point);
    case ANN_MODE_MOVE: return annDefineEndMove(obj, point);
    case ANN_MODE_ROTATE: return annDefineEndRotate(obj, point, nullptr, nullptr);
    case ANN_MODE_RESIZE: return annDefineEndResize(obj, point, nullptr);
    case ANN_MODE_SELECT_RECT: return endSelectRect(obj, point);
    case ANN_MODE_MOVE_SELECTED: return annDefineEndMoveSelected(obj, point);
    case ANN_MODE_ROTATE_SELECTED: return annDefineEndRotateSelected(obj, point);
    case ANN_MODE_RESIZE_SELECTED: return annDefineEndResizeSelected(obj, point);
    case ANN_MODE_POINT_MOVE:
        // Unlike tracking, the end of a point move has its own function for the types that are not
        // rectangle-based.
        return annIsRectBasedType(obj) ? annDefineEndRectPointMove(obj, point) : annDefineEndPointMove(obj, point);
    case ANN_MODE_NAME_MOVE: return annDefineEndNameMove(obj, point);
    // The centre is moved in one go at the end point; no tracking step comes before it.
    case ANN_MODE_ROTATE_CENTRE: return annMoveRotateCentre(obj, point);
    default: return ANN_ERR_INVALID_PARAMETER;
    }
}

// --- dispatch -----------------------------------------------------------------------------

int annDefine(AnnObject* obj, const POINT* point, uint32_t state) {
    // Both tests rely on the numeric order of the states: ANN_DEFINE_BEGIN_ROTATE_CENTRE is the
    // highest, and those up to ANN_DEFINE_SET_ANCHOR need a point. A new state must be placed with
    // this in mind.
    if (!obj || state > ANN_DEFINE_BEGIN_ROTATE_CENTRE) return ANN_ERR_INVALID_PARAMETER;
    if (state <= ANN_DEFINE_SET_ANCHOR && !point) return ANN_ERR_INVALID_PARAMETER;
    switch (state) {
    case ANN_DEFINE_BEGIN_CREATE: return annDefineBeginCreate(obj, point);
    case ANN_DEFINE_BEGIN_MOVE: return annDefineBeginMove(obj, point);
    case ANN_DEFINE_BEGIN_ROTATE: return annDefineBeginRotate(obj, point, nullptr);
    case ANN_DEFINE_BEGIN_RESIZE: return annDefineBeginResize(obj, point, nullptr);
    case ANN_DEFINE_BEGIN_SELECT_RECT: return annDefineBeginSelectRect(obj, point);
    case ANN_DEFINE_APPEND: return annDefineAppend(obj, point);
    case ANN_DEFINE_TRACK: return annDefineTrack(obj, point);
    case ANN_DEFINE_END: return annDefineEnd(obj, point);
    case ANN_DEFINE_BEGIN_MOVE_SELECTED: return annDefineBeginMoveSelected(obj, point);
    case ANN_DEFINE_BEGIN_ROTATE_SELECTED: return annDefineBeginRotateSelected(obj, point);
    case ANN_DEFINE_BEGIN_RESIZE_SELECTED: return annDefineBeginResizeSelected(obj, point);
    case ANN_DEFINE_BEGIN_POINT_MOVE: return annDefineBeginPointMove(obj, point);
    case ANN_DEFINE_BEGIN_NAME_MOVE: return annDefineBeginNameMove(obj, point);
    case ANN_DEFINE_SET_ANCHOR: {
        // The point is converted when it is set, using the view of that moment; anchorSet marks it
        // as present, so an anchor at (0, 0) still counts.
        obj->anchor = annClientToDoc(obj, *point);
        obj->anchorSet = 1;
        return ANN_SUCCESS;
    }
    case ANN_DEFINE_PREVIEW_BEGIN: return annDefineExtBegin(obj);
    case ANN_DEFINE_PREVIEW_DRAW: return annDefineExtDraw(obj);
    case ANN_DEFINE_PREVIEW_REFRESH: return annDefineExtRefresh(obj, 1);
    case ANN_DEFINE_PREVIEW_APPLY: return annDefineExtEnd(obj, 1);
    default:  // ANN_DEFINE_BEGIN_ROTATE_CENTRE
        // Just the mode is stored here, which is why a null point is accepted; the position
        // arrives with ANN_DEFINE_END.
        obj->defineMode = ANN_MODE_ROTATE_CENTRE;
        return ANN_SUCCESS;
    }
}

// Turns the handle into an object and dispatches; a failed lock is reported as an invalid
// parameter, not with its own code.
extern "C" int ZWANN_API Z_AnnDefine(HANDLE object, const POINT* point, uint32_t state) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annDefine(obj, point, state);
}

// --- a definition ended from outside ------------------------------------------------------

void annDefineEndOnView(AnnObject* automation, AnnObject* root) {
    // Gives the mouse and cursor back when a definition is cut short. The root may be null, in
    // which case just the rectangle step is skipped.
    if (!automation || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    if (root && root->defineMode == ANN_MODE_SELECT_RECT) {
        // Ending at the start point shrinks the rectangle to nothing: a start of (50, 80) gives
        // 50, 80, 50, 80. The normal end still runs, so the feedback is completed and the root
        // returns to idle.
        const POINT start = root->defineStart;
        annDefineEnd(root, &start);
    }
    // Windows sends WM_CAPTURECHANGED from within this call, so a handler for it still sees
    // ANN_AUTO_DEFINING set.
    ReleaseCapture();
    ClipCursor(nullptr);
    a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
    // Falls back from the automation's own cursor to the process cursor and then to the system
    // arrow, as SetCursor with null would hide the cursor.
    HCURSOR cursor = a->cursors[0];
    if (!cursor) cursor = annGetProcessCursor(ANN_CURSOR_DEFAULT);
    if (!cursor) cursor = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(cursor);
}
