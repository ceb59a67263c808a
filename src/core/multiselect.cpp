// The multi-selection frame of a root container: one frame with eight resize
// and two rotate handles around two or more selected objects.
//
// The frame stands at the angle the selected objects share (upright when
// their angles differ or an object of fixed orientation is among them),
// enclosing their corners and points.
#include "core/multiselect.h"

#include <cmath>

#include "core/convert.h"
#include "core/coords.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/rotate_handles.h"
#include "core/selection.h"
#include "core/points.h"
#include "core/transform.h"
#include "core/tree.h"
#include "zwkrn.h"

namespace {

bool isContainer(const AnnObject* obj) { return obj && obj->type == ANN_TYPE_CONTAINER; }

// The frame's window rectangle (1.5 pixels beyond the rightmost and lowest
// corner, truncated); the handle lists' window points are refreshed.
void clientFrame(AnnObject* root, RECT* out) {
    AnnPointD q[4];
    annRectToQuad(&root->toClient, &root->cont->multiSelFrame, q);
    double l = q[0].x, t = q[0].y, r = q[0].x, b = q[0].y;
    for (int i = 1; i < 4; ++i) {
        l = std::fmin(l, q[i].x);
        t = std::fmin(t, q[i].y);
        r = std::fmax(r, q[i].x);
        b = std::fmax(b, q[i].y);
    }
    *out = RECT{LONG(l), LONG(t), LONG(r + 1.5), LONG(b + 1.5)};
    annMapUserHandles(root, &root->cont->multiSelHandles);
    annMapUserHandles(root, &root->cont->multiSelRotateHandles);
}

void invalidateFrame(AnnObject* root) {
    RECT r;
    clientFrame(root, &r);
    if (!root->window) return;
    InvalidateRect(root->window, &r, FALSE);
    annInvalidateUserHandles(root, &root->cont->multiSelHandles);
    annInvalidateUserHandles(root, &root->cont->multiSelRotateHandles);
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

// Types whose angle counts as 0 for the frame: they never turn.
bool fixedOrientation(uint32_t type) {
    switch (type) {
    case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE: case ANN_TYPE_VIDEO:
    case ANN_TYPE_PUSHPIN: case ANN_TYPE_RTF:
        return true;
    default:
        return false;
    }
}

struct AngleWalk {
    bool first = true;
    bool same = true;
    bool fixed = false;
    double angle = 0;
};

// The angle of the first selected object below obj (depth first) and
// whether every other one shares it.
void selectionAngle(const AnnObject* obj, AngleWalk* w) {
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling) {
        if (c->selected && c->type != ANN_TYPE_CONTAINER) {
            double a = 0;
            bool counted = true;
            if (fixedOrientation(c->type)) w->fixed = true;
            else counted = annGetRotation(c, &a, nullptr, nullptr) == ANN_SUCCESS;
            if (counted) {
                if (w->first) {
                    w->first = false;
                    w->angle = a;
                } else if (a < w->angle - 0.001 || a > w->angle + 0.001) {
                    w->same = false;
                }
            }
        }
        selectionAngle(c, w);
    }
}

// The corners or points of the selected objects below obj through the
// matrix, containers left out. -1 when a long point list finds no memory.
int selectionExtent(const AnnObject* obj, const AnnMatrix* m, Extent* e) {
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling) {
        if (c->selected && c->type != ANN_TYPE_CONTAINER) {
            if (annIsRectBasedType(c->type)) {
                AnnPointD q[4];
                annRectToQuad(m, &c->rect3, q);
                e->take(q, 4);
            } else {
                uint32_t n = 0;
                if (annGetObjectPoints(c, nullptr, &n) == ANN_SUCCESS && n > 0) {
                    AnnPointD local[100];
                    AnnPointD* p = n < 100 ? local : static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
                    if (!p) return ANN_ERR_NO_MEMORY;
                    if (annGetObjectPoints(c, p, &n) == ANN_SUCCESS) {
                        annTransformPoints(m, p, n);
                        e->take(p, n);
                    }
                    if (p != local) KRN_FREE(p);
                }
            }
        }
        const int rc = selectionExtent(c, m, e);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

// The eight resize handles: corners p0, p1, p2, p3, then the middles of the
// edges p0-p1, p1-p2, p2-p3, p3-p0; id i at list position i.
int buildResizeHandles(AnnObject* root) {
    AnnUserHandleList* list = &root->cont->multiSelHandles;
    annHandleListClear(list);
    annHandleListInit(list);
    AnnPointD q[8];
    annRectToQuad(nullptr, &root->cont->multiSelFrame, q);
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
    if (root->cont->multiSelShown) {
        if (repaint) invalidateFrame(root);
        root->cont->multiSelShown = 0;
    }
    const uint32_t selected = annSelectedCount(root);
    if (selected < 2) return ANN_SUCCESS;
    if (mode & ANN_MULTISEL_REBUILD) {
        AngleWalk aw;
        selectionAngle(root, &aw);
        // Objects at differing angles share no frame angle: it stands upright.
        const double theta = aw.fixed || aw.first || !aw.same ? 0.0 : aw.angle;
        const AnnRect3& f = root->cont->multiSelFrame;
        const AnnPointD k{(f.p0.x + f.p2.x) / 2, (f.p0.y + f.p2.y) / 2};
        AnnMatrix back;
        annRotateMatrix(&back, &k, -theta);
        Extent e;
        if (selectionExtent(root, &back, &e) != ANN_SUCCESS) e.r = AnnRectD{0, 0, 0, 0};
        const AnnRectD& x = e.r;
        root->cont->multiSelFrame = AnnRect3{{x.left, x.top}, {x.left, x.bottom}, {x.right, x.bottom}};
        buildResizeHandles(root);
        annMultiSelRotateHandles(root, 0);
        // The frame and its handles are turned into place.
        AnnMatrix turn = back;
        if (theta != 0 && annInvertMatrix(&turn)) {
            annTransformRect3(&turn, &root->cont->multiSelFrame);
            annTransformUserHandles(root, &turn, &root->cont->multiSelHandles);
            annTransformUserHandles(root, &turn, &root->cont->multiSelRotateHandles);
        }
    }
    root->cont->multiSelShown = 1;
    annMultiSelGetBounds(root, &root->cont->multiSelBounds);
    RECT r;
    clientFrame(root, &r);
    if (repaint) invalidateFrame(root);
    return ANN_SUCCESS;
}

int annMultiSelCopy(AnnObject* target, const AnnObject* source) {
    if (!isContainer(target) || !isContainer(source)) return ANN_ERR_INVALID_PARAMETER;
    target->cont->multiSelShown = source->cont->multiSelShown;
    target->cont->multiSelBounds = source->cont->multiSelBounds;
    int rc = copyList(&target->cont->multiSelHandles, &source->cont->multiSelHandles);
    if (rc != ANN_SUCCESS) return rc;
    rc = copyList(&target->cont->multiSelRotateHandles, &source->cont->multiSelRotateHandles);
    if (rc != ANN_SUCCESS) return rc;
    target->cont->multiSelFrame = source->cont->multiSelFrame;
    target->cont->multiSelHit = source->cont->multiSelHit;
    return ANN_SUCCESS;
}

int annMultiSelGetBounds(AnnObject* container, AnnRectD* bounds) {
    if (!isContainer(container) || !bounds) return ANN_ERR_INVALID_PARAMETER;
    BoundsWalk w;
    uniteSelectedBounds(container, &w);
    *bounds = w.r;
    container->cont->selectionHasFixed = w.fixed;
    return ANN_SUCCESS;
}

int annMultiSelRotateHandles(AnnObject* container, int invalidate) {
    if (!isContainer(container)) return ANN_ERR_INVALID_PARAMETER;
    AnnUserHandleList* list = &container->cont->multiSelRotateHandles;
    if (invalidate) annInvalidateUserHandles(container, list);
    annHandleListClear(list);
    annHandleListInit(list);
    AnnPointD centre, grip;
    annRectRotatePoints(&container->cont->multiSelFrame, &centre, &grip);
    const int rc = annAddRotateHandles(container, list, 0, &centre, &grip);
    if (invalidate) annInvalidateUserHandles(container, list);
    return rc;
}
