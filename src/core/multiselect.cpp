// The multi-selection frame of a root container: one frame with eight resize
// and two rotate handles around two or more selected objects.
//
// The frame stands axis-aligned around the selected objects' corners and
// points; turning it to a common angle of the selection is left to the
// automation engine's frame work.
#include "core/multiselect.h"

#include <cmath>

#include "core/coords.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/rotate_handles.h"
#include "core/selection.h"
#include "core/tree.h"

namespace {

bool isContainer(const AnnObject* obj) { return obj && obj->type == ANN_TYPE_CONTAINER; }

// The frame's window rectangle (1.5 pixels beyond the rightmost and lowest
// corner, truncated); the handle lists' window points are refreshed.
void clientFrame(AnnObject* root, RECT* out) {
    AnnPointD q[4];
    annRectToQuad(&root->toClient, &root->cont.multiSelFrame, q);
    double l = q[0].x, t = q[0].y, r = q[0].x, b = q[0].y;
    for (int i = 1; i < 4; ++i) {
        l = std::fmin(l, q[i].x);
        t = std::fmin(t, q[i].y);
        r = std::fmax(r, q[i].x);
        b = std::fmax(b, q[i].y);
    }
    *out = RECT{LONG(l), LONG(t), LONG(r + 1.5), LONG(b + 1.5)};
    annMapUserHandles(root, &root->cont.multiSelHandles);
    annMapUserHandles(root, &root->cont.multiSelRotateHandles);
}

void invalidateFrame(AnnObject* root) {
    RECT r;
    clientFrame(root, &r);
    if (!root->window) return;
    InvalidateRect(root->window, &r, FALSE);
    annInvalidateUserHandles(root, &root->cont.multiSelHandles);
    annInvalidateUserHandles(root, &root->cont.multiSelRotateHandles);
}

struct Extent {
    bool first = true;
    AnnRectD r{0, 0, 0, 0};
    void take(const AnnPointD* p, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            if (first) {
                r = AnnRectD{p[i].x, p[i].y, p[i].x, p[i].y};
                first = false;
                continue;
            }
            r.left = std::fmin(r.left, p[i].x);
            r.top = std::fmin(r.top, p[i].y);
            r.right = std::fmax(r.right, p[i].x);
            r.bottom = std::fmax(r.bottom, p[i].y);
        }
    }
};

// The corners or points of the selected objects below obj, containers left out.
void selectionExtent(const AnnObject* obj, Extent* e) {
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling) {
        if (c->selected && c->type != ANN_TYPE_CONTAINER) {
            AnnPointD q[5];
            if (annIsRectBasedType(c->type)) {
                annRectToQuad(nullptr, &c->rect3, q);
                e->take(q, 4);
            } else if (c->type == ANN_TYPE_TEXTPOINTER) {
                annRectToQuad(nullptr, &c->rect3, q);
                e->take(q, 4);
                if (c->points && c->pointCount >= 3) e->take(&c->points[2], 1);
            } else if (c->type == ANN_TYPE_POINTER) {
                e->take(c->pointerPoints, 2);
            } else if (c->points) {
                e->take(c->points, c->pointCount);
            }
        }
        selectionExtent(c, e);
    }
}

// The eight resize handles: corners p0, p1, p2, p3, then the middles of the
// edges p0-p1, p1-p2, p2-p3, p3-p0; id i at list position i.
int buildResizeHandles(AnnObject* root) {
    AnnUserHandleList* list = &root->cont.multiSelHandles;
    annHandleListClear(list);
    annHandleListInit(list);
    AnnPointD q[8];
    annRectToQuad(nullptr, &root->cont.multiSelFrame, q);
    for (int i = 0; i < 4; ++i)
        q[4 + i] = AnnPointD{(q[i].x + q[(i + 1) % 4].x) / 2, (q[i].y + q[(i + 1) % 4].y) / 2};
    for (int i = 0; i < 8; ++i) {
        AnnHandle h;
        annInitHandles(&h, 1);
        h.id = i;
        h.x = q[i].x;
        h.y = q[i].y;
        h.shape = 2;
        POINT client;
        annPointsToClient(&root->toClient, &q[i], &client, 1);
        const int rc = annHandleListAppend(list, &h, &client, 127);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

struct BoundsWalk {
    bool first = true;
    AnnRectD r{0, 0, 0, 0};
    uint32_t fixed = 0;
};

void uniteSelectedBounds(const AnnObject* obj, BoundsWalk* w) {
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling) {
        if (c->selected && c->type != ANN_TYPE_CONTAINER) {
            if (c->fixed) w->fixed = 1;
            const AnnRectD& d = c->docRect;
            if (w->first) {
                w->r = d;
                w->first = false;
            } else {
                w->r.left = std::fmin(w->r.left, d.left);
                w->r.top = std::fmin(w->r.top, d.top);
                w->r.right = std::fmax(w->r.right, d.right);
                w->r.bottom = std::fmax(w->r.bottom, d.bottom);
            }
        }
        uniteSelectedBounds(c, w);
    }
}

// A copied record shares the source's arrays: its header is reset, never
// freed. A target with arrays of its own (a container receiving another's
// frame) has them freed by the copy, so nothing leaks.
int copyList(AnnUserHandleList* dst, const AnnUserHandleList* src) {
    if (dst->handles == src->handles || dst->points == src->points || dst->size != sizeof(AnnUserHandleList))
        annHandleListInit(dst);
    return annHandleListCopy(dst, src);
}

}  // namespace

int annMultiSelUpdate(AnnObject* obj, int mode) {
    if (!(annGetOptions() & ANN_OPT_MULTISELECT)) return ANN_SUCCESS;
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(obj);
    if (!isContainer(root)) return ANN_ERR_INVALID_PARAMETER;
    const bool repaint = (mode & (ANN_MULTISEL_REPAINT | ANN_MULTISEL_HANDLES)) != 0;
    if (root->cont.multiSelShown) {
        if (repaint) invalidateFrame(root);
        root->cont.multiSelShown = 0;
    }
    const uint32_t selected = annSelectedCount(root);
    if (selected < 2) return ANN_SUCCESS;
    if (mode & ANN_MULTISEL_REBUILD) {
        Extent e;
        selectionExtent(root, &e);
        const AnnRectD& x = e.r;
        root->cont.multiSelFrame = AnnRect3{{x.left, x.top}, {x.left, x.bottom}, {x.right, x.bottom}};
        buildResizeHandles(root);
        annMultiSelRotateHandles(root, 0);
    }
    root->cont.multiSelShown = 1;
    annMultiSelGetBounds(root, &root->cont.multiSelBounds);
    RECT r;
    clientFrame(root, &r);
    if (repaint) invalidateFrame(root);
    return ANN_SUCCESS;
}

int annMultiSelCopy(AnnObject* target, const AnnObject* source) {
    if (!isContainer(target) || !isContainer(source)) return ANN_ERR_INVALID_PARAMETER;
    target->cont.multiSelShown = source->cont.multiSelShown;
    target->cont.multiSelBounds = source->cont.multiSelBounds;
    int rc = copyList(&target->cont.multiSelHandles, &source->cont.multiSelHandles);
    if (rc != ANN_SUCCESS) return rc;
    rc = copyList(&target->cont.multiSelRotateHandles, &source->cont.multiSelRotateHandles);
    if (rc != ANN_SUCCESS) return rc;
    target->cont.multiSelFrame = source->cont.multiSelFrame;
    target->cont.multiSelHit = source->cont.multiSelHit;
    return ANN_SUCCESS;
}

int annMultiSelGetBounds(AnnObject* container, AnnRectD* bounds) {
    if (!isContainer(container) || !bounds) return ANN_ERR_INVALID_PARAMETER;
    BoundsWalk w;
    uniteSelectedBounds(container, &w);
    *bounds = w.r;
    container->cont.selectionHasFixed = w.fixed;
    return ANN_SUCCESS;
}

int annMultiSelRotateHandles(AnnObject* container, int invalidate) {
    if (!isContainer(container)) return ANN_ERR_INVALID_PARAMETER;
    AnnUserHandleList* list = &container->cont.multiSelRotateHandles;
    if (invalidate) annInvalidateUserHandles(container, list);
    annHandleListClear(list);
    annHandleListInit(list);
    AnnPointD centre, grip;
    annRectRotatePoints(&container->cont.multiSelFrame, &centre, &grip);
    const int rc = annAddRotateHandles(container, list, 0, &centre, &grip);
    if (invalidate) annInvalidateUserHandles(container, list);
    return rc;
}
