// The walk of Z_AnnDraw over an object, its following siblings and their
// subtrees, in drawing order: each object before its children, its handles
// and lock mark before its children; the first child is the back-most.
#include "render/draw.h"
#include "render/marks.h"

namespace {

// The room the lock mark needs beyond the right and bottom of an object.
void widenForLockMark(RECT* r) {
    const AnnBitmap* icon = annLockIcon();
    if (!icon) return;
    r->right += icon->width;
    r->bottom += icon->height;
}

}  // namespace

// The widened rectangle is a local one: the object's stored updateRect stays
// what the coordinates gave it, so repeated paints do not make it (and the
// clip of later paints and the invalidations built on it) grow. The widening
// never reaches beyond the rectangle the caller asked to repaint.
int annDrawObjectList(HDC dc, const RECT* clip, AnnObject* obj, uint32_t selectionCount) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    const RECT c = clip ? *clip : obj->updateRect;
    for (; obj; obj = obj->nextSibling) {
        if (!obj->visible) continue;
        RECT r;
        if (!IntersectRect(&r, &c, &obj->updateRect)) continue;
        widenForLockMark(&r);
        if (clip) IntersectRect(&r, &r, clip);
        annDrawObject(dc, &r, obj, &obj->toClient, 0);
        const bool handles = obj->selected && obj->userMode == ANN_USERMODE_DESIGN;
        // What follows the object starts from the paint's own pen, brush and attributes.
        if (handles || obj->lockKey || obj->firstChild) AnnPaintScope::settle(dc);
        if (handles)
            annDrawHandles(dc, &r, obj, obj->clientPoints, obj->defaultHandleCount, selectionCount);
        if (obj->lockKey) annDrawLockedIcon(dc, &r, obj, &obj->toClient);
        if (obj->firstChild) {
            const int rc = annDrawObjectList(dc, &r, obj->firstChild, selectionCount);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    AnnPaintScope::settle(dc);
    return ANN_SUCCESS;
}
