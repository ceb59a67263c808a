// Finding the handle under a window point.
#include "render/handle_find.h"

// Finds a handle by scanning seven-pixel square boxes in index order, so where boxes overlap the
// lowest index wins.
bool annIsPointInHandleBox(POINT handle, POINT p) {
    return handle.x - 3 <= p.x && p.x < handle.x + 4 && handle.y - 3 <= p.y && p.y < handle.y + 4;
}

int annFindHandleAtPoint(const POINT* points, const AnnHandle* handles, int count, POINT p, int any) {
    // A negative count also gives 0, so a caller's test of index >= count still reads as a miss.
    if (count <= 0) return 0;
    if (!points) return count;
    for (int i = 0; i < count; ++i) {
        if (!any && handles && !handles[i].visible) continue;
        if (annIsPointInHandleBox(points[i], p)) return i;
    }
    return count;
}

int annFindListHandleAtPoint(const AnnUserHandleList* list, POINT p) {
    if (!list) return 0;
    return annFindHandleAtPoint(list->points, list->handles, list->count, p, 0);
}
