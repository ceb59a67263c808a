// Cursor confinement, the selection's window area and the mouse
// notifications that the mouse handlers share.
#include "automation/mouse_services.h"

#include <algorithm>
#include <climits>

#include "core/bounds.h"
#include "core/tree.h"
#include "zwann/window.h"

namespace {

// The overlap of two rectangles. An axis on which they do not overlap keeps
// one pixel inside `within` (the confinement in force), near where the
// ranges meet, so that the cursor is never sent to an unrelated place.
RECT overlap(const RECT& a, const RECT& within) {
    RECT r{std::max(a.left, within.left), std::max(a.top, within.top), std::min(a.right, within.right),
           std::min(a.bottom, within.bottom)};
    auto keepOne = [](LONG& lo, LONG& hi, LONG min, LONG max) {
        if (hi > lo) return;
        LONG mid = lo + (hi - lo) / 2;
        if (mid > max - 1) mid = max - 1;
        if (mid < min) mid = min;
        lo = mid;
        hi = mid + 1;
    };
    keepOne(r.left, r.right, within.left, within.right);
    keepOne(r.top, r.bottom, within.top, within.bottom);
    return r;
}

void intersectInto(RECT& r, const RECT& with) {
    r.left = std::max(r.left, with.left);
    r.top = std::max(r.top, with.top);
    r.right = std::min(r.right, with.right);
    r.bottom = std::min(r.bottom, with.bottom);
}

}  // namespace

BOOL annClipCursorToContainer(HWND window, HANDLE containerHandle, const RECT* limit, const POINT* point,
                              int useVisible) {
    AnnObject* container;
    if (!window || !IsWindow(window) || annLockObject(containerHandle, &container) != ANN_SUCCESS) return FALSE;
    RECT r = container->clientBounds;
    if (useVisible) {
        RECT client;
        GetClientRect(window, &client);
        r = container->updateRect;
        intersectInto(r, client);
        intersectInto(r, container->clientBounds);
    }
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    if (limit && !IsRectEmpty(limit)) {
        if (point) {
            // The limit rectangle follows the cursor from the point: the
            // cursor may go only as far as keeps the whole limit inside.
            r.left += point->x - limit->left;
            r.right += point->x - limit->right;
            r.top += point->y - limit->top;
            r.bottom += point->y - limit->bottom;
        } else {
            RECT l = *limit;
            MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&l), 2);
            intersectInto(r, l);
        }
    }
    RECT current;
    if (!GetClipCursor(&current)) current = RECT{LONG_MIN / 2, LONG_MIN / 2, LONG_MAX / 2, LONG_MAX / 2};
    r = overlap(r, current);
    return ClipCursor(&r);
}

extern "C" int ZWANN_API Z_AnnRestrictCursor(HANDLE object, const RECT* limit, const POINT* point, RECT* previous,
                                             uint32_t useVisible) {
    RECT saved;
    const BOOL hadClip = GetClipCursor(&saved);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj->window) return 0;
    const BOOL clipped = annClipCursorToContainer(obj->window, object, limit, point, useVisible ? 1 : 0);
    if (previous && hadClip) *previous = saved;
    return clipped ? 1 : 0;
}

void annCalcSelectedClientRect(AnnObject* obj, RECT* out, int recurse) {
    if (!obj || !out) return;
    if (!recurse) {
        obj = annGetRootContainer(obj);
        SetRectEmpty(out);
    }
    for (AnnObject* o = obj; o; o = recurse ? o->nextSibling : nullptr) {
        if (o->selected) {
            RECT r;
            if (annGetObjectClientRect(o, &o->toClient, &r, nullptr, 0) == ANN_SUCCESS) UnionRect(out, out, &r);
        }
        if (o->firstChild) annCalcSelectedClientRect(o->firstChild, out, 1);
    }
}

LRESULT annNotifyMousePoint(HWND window, uint32_t code, AnnMousePoint* point, int xBefore, int yBefore) {
    if (!window || !point) return 0;
    const LRESULT r = SendMessageW(window, ANN_MSG_NOTIFY, code, reinterpret_cast<LPARAM>(point));
    if (point->moved && (point->x != xBefore || point->y != yBefore)) {
        POINT p{point->x, point->y};
        ClientToScreen(window, &p);
        SetCursorPos(p.x, p.y);
    }
    return r;
}
