// Moving, rotating and resizing the selection: every selected object of the
// tree takes the one-object step, the multi-selection frame goes along, and
// one selection event brackets the whole drag for the host.
#include "automation/move_selection.h"

#include "automation/define.h"
#include "automation/move_object.h"
#include "automation/selection_frame.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/notify.h"
#include "core/transform.h"
#include "core/tree.h"
#include "core/geometry.h"
#include "core/update.h"

namespace {

// Turns one drag into the same step on the selected objects of a tree. Begin sends the before
// event on the object it was given, stores the frame or start point it will need and walks the
// tree; track only repeats the walk; end transforms the multi-selection frame, finishes the
// objects and sends the after event. The geometry is left to the one-object functions, so this
// code supplies the frame, the modes and the order. A rotation keeps its frame on the root and a
// resize on the passed object, so the three steps of a drag need the same object. Begin and track
// leave out applied decryptors.
bool takesPart(const AnnObject* obj) { return obj->selected && !annIsAppliedDecryptor(obj); }

// Visits obj and its descendants, each object before its children; a
// callback result below 1 stops the walk with that result.
template <class F>
int walk(AnnObject* obj, F&& f) {
    // Callbacks return 1 to go on. A lower result is handed up through all levels of the
    // recursion, so neither children nor later siblings are visited after it.
    int rc = f(obj);
    if (rc < 1) return rc;
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) {
        rc = walk(c, f);
        if (rc < 1) return rc;
    }
    return ANN_SUCCESS;
}

// Only a veto counts as a refusal; a notification that was not sent lets the drag go on.
bool before(AnnObject* obj, uint32_t id) {
    return annNotifyCommand(obj, id, 0, ANN_NOTIFY_PHASE_BEFORE) != ANN_NOTIFY_VETOED;
}
void after(AnnObject* obj, uint32_t id) {
    // If the record was not sent, the command's busy mark is cleared here; with any other result
    // it is left alone.
    if (annNotifyCommand(obj, id, 0, ANN_NOTIFY_PHASE_AFTER) == ANN_NOTIFY_NOT_SENT) annClearCommandBusy(obj, id);
}

// Run at begin so that the keep-inside rule cannot fall back to a point left over from an earlier
// drag.
void clearLastValid(AnnObject* obj) {
    obj->lastValidPoint = POINT{0, 0};
    obj->lastValidPointSet = 0;
}

// A cancelled drag: the feedback is repainted away, every object of the
// drag is idle again, and the host gets the after record of its before.
int cancelDrag(AnnObject* obj, AnnObject* root, uint32_t id) {
    // Set by itself because the walk resets only selected objects, and obj may be an unselected
    // container.
    obj->defineMode = ANN_MODE_IDLE;
    walk(root, [](AnnObject* o) {
        if (o->selected) o->defineMode = ANN_MODE_IDLE;
        return 1;
    });
    if (root->window) InvalidateRect(root->window, nullptr, TRUE);
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    after(obj, id);
    return ANN_SUCCESS;
}

// The root's own matrix for the frame, its defineMatrix kept around it.
template <class F>
AnnMatrix rootMatrix(AnnObject* root, F&& compute) {
    // The computation leaves its result in root->defineMatrix. The former value is put back
    // because the root may be selected too, and its own end step comes later.
    const AnnMatrix kept = root->defineMatrix;
    compute();
    const AnnMatrix m = root->defineMatrix;
    root->defineMatrix = kept;
    return m;
}

void unionSelectedBounds(AnnObject* obj, RECT* out, bool* any) {
    if (obj->selected) {
        // The first selected object sets the rectangle and later ones widen it: (10,10)-(50,40)
        // and (40,30)-(100,80) give (10,10)-(100,80). With nothing selected, out and any stay as
        // they were.
        if (!*any) *out = obj->clientBounds;
        else UnionRect(out, out, &obj->clientBounds);
        *any = true;
    }
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) unionSelectedBounds(c, out, any);
}

}  // namespace

// --- move -------------------------------------------------------------------------------

int annDefineBeginMoveSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_MOVE_SELECTED;
    clearLastValid(obj);
    if (!before(obj, ANN_EVENT_MOVE_SELECTED)) return ANN_SUCCESS;
    AnnObject* root = annGetRootContainer(obj);
    // An unselected root gets no start point from a one-object step, yet the end computes the
    // frame's matrix from it.
    if (obj == root && root->type == ANN_TYPE_CONTAINER) root->defineStart = *point;
    walk(root, [&](AnnObject* o) {
        if (takesPart(o)) {
            annDefineBeginMove(o, point);
            // The selection mode is set after the one-object begin, so that it is the mode that
            // stays during the drag.
            o->defineMode = ANN_MODE_MOVE_SELECTED;
        }
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineTrackMoveSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    walk(annGetRootContainer(obj), [&](AnnObject* o) {
        if (takesPart(o)) annDefineTrackMove(o, point);
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineEndMoveSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(obj);
    if (annGetAutomationHoldFlag(obj)) return cancelDrag(obj, root, ANN_EVENT_MOVE_SELECTED);
    obj->defineMode = ANN_MODE_IDLE;
    if (root->type == ANN_TYPE_CONTAINER && root->cont->multiSelShown) {
        // The frame ends at the same point as the objects, but with a matrix computed for the root
        // from the start point stored at begin.
        const AnnMatrix m = rootMatrix(root, [&] { annDefineComputeMove(root, point); });
        annMultiSelTransform(&m, root, 1, ANN_MULTISEL_REPAINT);
    }
    walk(root, [&](AnnObject* o) {
        if (o->selected) {
            // Each object finishes as in a plain move: the one-object mode is set just before its
            // end step and idle right after.
            o->defineMode = ANN_MODE_MOVE;
            annDefineEndMove(o, point);
            o->defineMode = ANN_MODE_IDLE;
        }
        return 1;
    });
    after(obj, ANN_EVENT_MOVE_SELECTED);
    return ANN_SUCCESS;
}

// --- rotate --------------------------------------------------------------------------------

int annDefineBeginRotateSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_ROTATE_SELECTED;
    clearLastValid(obj);
    if (!before(obj, ANN_EVENT_ROTATE_SELECTED)) return ANN_SUCCESS;
    AnnObject* root = annGetRootContainer(obj);
    // With the rotate handles option the frame covers the passed object and its descendants,
    // otherwise the whole tree.
    AnnObject* start = (annGetOptions() & ANN_OPT_ROTATE_HANDLES) ? obj : root;
    if (start == root && obj == root) root->defineStart = *point;
    RECT u{0, 0, 0, 0};
    bool any = false;
    unionSelectedBounds(start, &u, &any);
    // The right and bottom of a RECT lie one past the last pixel, so one is taken off:
    // (10,10)-(100,80) becomes the frame 10, 10, 99, 79.
    start->defineSelectionRect = AnnRectD{double(u.left), double(u.top), double(u.right - 1), double(u.bottom - 1)};
    // Track and end read the frame from the root, whichever object begin started at.
    if (start != root) root->defineSelectionRect = start->defineSelectionRect;
    const AnnRectD frame = start->defineSelectionRect;
    // An anchor set on the start object reaches every object of the walk.
    walk(start, [&](AnnObject* o) {
        // Copied ahead of the selection test, so unselected descendants get the anchor too, and
        // ahead of the begin step, so that this step finds it in place.
        if (o != start) {
            o->anchor = start->anchor;
            o->anchorSet = start->anchorSet;
        }
        if (takesPart(o)) {
            annDefineBeginRotate(o, point, &frame);
            o->defineMode = ANN_MODE_ROTATE_SELECTED;
        }
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineTrackRotateSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(obj);
    const AnnRectD frame = root->defineSelectionRect;
    walk(root, [&](AnnObject* o) {
        if (takesPart(o)) annDefineTrackRotate(o, point, &frame, nullptr);
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineEndRotateSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(obj);
    obj->defineMode = ANN_MODE_IDLE;
    if (annGetAutomationHoldFlag(obj)) return cancelDrag(obj, root, ANN_EVENT_ROTATE_SELECTED);
    // The frame is turned as a whole only when the root itself was dragged, the same case in which
    // begin stored the root's start point.
    if (obj == root && root->type == ANN_TYPE_CONTAINER && root->cont->multiSelShown) {
        const AnnMatrix m = rootMatrix(root, [&] { annDefineComputeRotate(root, point, nullptr, nullptr); });
        annMultiSelTransform(&m, root, 0, ANN_MULTISEL_REPAINT);
    }
    const AnnRectD frame = root->defineSelectionRect;
    int last = ANN_SUCCESS;
    walk(root, [&](AnnObject* o) {
        if (!takesPart(o)) return 1;
        o->defineMode = ANN_MODE_ROTATE;
        last = annDefineEndRotate(o, point, &frame, nullptr);
        o->defineMode = ANN_MODE_IDLE;
        // The result steers the walk: a value below 1 stops it at this object and becomes the
        // return value, while the after event still goes out.
        return last;
    });
    // Done after the walk, so that the frame is rebuilt around the objects in their turned state.
    if (!(annGetOptions() & ANN_OPT_ROTATE_HANDLES))
        annMultiSelUpdate(root, ANN_MULTISEL_REPAINT | ANN_MULTISEL_REBUILD);
    after(obj, ANN_EVENT_ROTATE_SELECTED);
    return last;
}

// --- resize ---------------------------------------------------------------------------------

int annDefineBeginResizeSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_RESIZE_SELECTED;
    clearLastValid(obj);
    if (!before(obj, ANN_EVENT_RESIZE_SELECTED)) return ANN_SUCCESS;
    AnnRectD box = obj->docRect;
    // A container that shows the multi-selection frame is resized by that frame, another object by
    // its own document rectangle.
    if (obj->type == ANN_TYPE_CONTAINER && obj->cont->multiSelShown) {
        box = obj->cont->multiSelBounds;
        obj->defineStart = *point;
    }
    AnnPointD q[2] = {{box.left, box.top}, {box.right, box.bottom}};
    // Two opposite corners are enough for the frame. They go to client coordinates, like the mouse
    // point: at a plain scale of 2, the box 10, 20, 60, 40 becomes 20, 40, 120, 80.
    annTransformPoints(&obj->toClient, q, 2);
    obj->defineSelectionRect = AnnRectD{q[0].x, q[0].y, q[1].x, q[1].y};
    const AnnRectD frame = obj->defineSelectionRect;
    walk(annGetRootContainer(obj), [&](AnnObject* o) {
        if (takesPart(o)) {
            annDefineBeginResize(o, point, &frame);
            o->defineMode = ANN_MODE_RESIZE_SELECTED;
        }
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineTrackResizeSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnRectD frame = obj->defineSelectionRect;
    walk(annGetRootContainer(obj), [&](AnnObject* o) {
        if (takesPart(o)) annDefineTrackResize(o, point, &frame);
        return 1;
    });
    return ANN_SUCCESS;
}

int annDefineEndResizeSelected(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(obj);
    obj->defineMode = ANN_MODE_IDLE;
    if (annGetAutomationHoldFlag(obj)) return cancelDrag(obj, root, ANN_EVENT_RESIZE_SELECTED);
    const AnnRectD frame = obj->defineSelectionRect;
    if (obj == root && root->type == ANN_TYPE_CONTAINER) {
        const AnnMatrix m = rootMatrix(root, [&] { annDefineComputeResize(root, point, nullptr); });
        annMultiSelTransform(&m, root, 1, ANN_MULTISEL_REPAINT);
    }
    walk(root, [&](AnnObject* o) {
        if (o->selected) {
            o->defineMode = ANN_MODE_RESIZE;
            annDefineEndResize(o, point, &frame);
            o->defineMode = ANN_MODE_IDLE;
        }
        return 1;
    });
    // Sent last, so that the host's handler finds the selected objects past their end steps and
    // idle.
    after(obj, ANN_EVENT_RESIZE_SELECTED);
    return ANN_SUCCESS;
}
