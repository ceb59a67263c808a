// The tree painter, Z_AnnPrint and the render mode of encryptors.
#include "render/print.h"

#include <algorithm>
#include <cstdlib>

#include "core/fields.h"
#include "core/geometry.h"
#include "core/host_flags.h"
#include "core/menu_items.h"
#include "core/type_lists.h"
#include "render/draw.h"
#include "zwann/print.h"

namespace {

// Paints an object tree into a DC, fitted to a destination rectangle. Z_AnnPrint locks the handle
// and calls annPaintTree, which checks the rectangle, builds a matrix when the caller gives none
// and passes an upright clip to the recursive paintList. That walk applies the filter and sends
// each accepted object through drawOne, which combines the object's own matrix with the print
// matrix. Z_AnnSetRenderMode stands apart and only sets a field.
bool tooSmall(const RECT* r) {
    // Height may run either way, but a right edge left of the left edge counts as too small.
    return r->right - r->left < 1 || std::abs(r->bottom - r->top) < 1;
}

RECT normalised(const RECT* r) {
    RECT n = *r;
    if (n.bottom < n.top) std::swap(n.top, n.bottom);
    return n;
}

bool passes(const AnnObject* o, const AnnPaintFilter& f) {
    if (f.selectedOnly && !o->selected) return false;
    if (f.redactOnly && o->type != ANN_TYPE_REDACT) return false;
    if (f.menuFilter && !annIsAutoItemEnabled(o, f.menuItem)) return false;
    return true;
}

// Draws one object through the combined matrix. The drawers keep a few
// window-scale values in the object as they draw (a container's client
// rectangle, a pointer's arrow size); a print at another scale must not leave
// its values there for the screen.
void drawOne(HDC dc, const RECT* clip, AnnObject* o, const AnnMatrix* m, int realize) {
    AnnMatrix combined;
    annCombineMatrix(&combined, &o->toClient, m);
    const RECT containerRect = o->containerClientRect;
    const double arrow[2] = {o->pointerArrowSize[0], o->pointerArrowSize[1]};
    annDrawObject(dc, clip, o, &combined, realize);
    o->containerClientRect = containerRect;
    o->pointerArrowSize[0] = arrow[0];
    o->pointerArrowSize[1] = arrow[1];
}

int paintList(HDC dc, const RECT* clip, AnnObject* obj, const AnnMatrix* m, const AnnPaintFilter& f) {
    for (AnnObject* o = obj; o; o = f.siblings ? o->nextSibling : nullptr) {
        // A hidden object takes its whole subtree with it, whereas one that merely fails the
        // filter still has its children visited.
        if (!o->visible) continue;
        if (passes(o, f)) drawOne(dc, clip, o, m, f.realize);
        if (o->firstChild) {
            const int rc = paintList(dc, clip, o->firstChild, m, f);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

}  // namespace

AnnObject* annTopObject(AnnObject* obj) {
    while (obj && obj->parent) obj = obj->parent;
    return obj;
}

// Maps ref onto dest by scale and offset. With ref x 100 to 300, y 50 to 150 and dest x 0 to 400,
// y 0 to 50, m11 is 2, m22 0.5, dx -200 and dy -25, so (300, 150) lands on (400, 50).
int annRectToRectMatrix(AnnMatrix* out, const RECT* dest, const RECT* ref) {
    const double refW = double(ref->right) - ref->left;
    const double refH = std::abs(double(ref->bottom) - ref->top);
    if (refW <= 0 || refH <= 0) return ANN_ERR_INVALID_PARAMETER;
    const double destH = std::abs(double(dest->bottom) - dest->top);
    out->m11 = (double(dest->right) - dest->left) / refW;
    out->m22 = destH / refH;
    out->m12 = out->m21 = 0;
    out->dx = out->m11 * -double(ref->left) + dest->left;
    // Upright also when the destination's bottom lies above its top.
    out->dy = out->m22 * -double(std::min(ref->top, ref->bottom)) + std::min(dest->top, dest->bottom);
    return ANN_SUCCESS;
}

int annContainerToRectMatrix(AnnMatrix* out, const RECT* dest, const AnnObject* obj) {
    const AnnObject* refObj = obj;
    // An object inside a container is measured against its parent's bounds; one without a parent
    // uses its own.
    if (obj->type != ANN_TYPE_CONTAINER && obj->parent) refObj = obj->parent;
    const RECT* ref = &refObj->clientBounds;
    return annRectToRectMatrix(out, dest ? dest : ref, ref);
}

int annPaintTree(HDC dc, const RECT* dest, AnnObject* obj, const AnnMatrix* m, const AnnPaintFilter& filter) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    if (dest && tooSmall(dest)) return ANN_ERR_INVALID_PARAMETER;
    const RECT* target = dest ? dest : &obj->clientBounds;
    AnnMatrix own;
    // A caller's matrix is used as it is, and dest then only sets the clip. Otherwise obj's
    // clientBounds are fitted to the target, at scale 1 when dest is null.
    if (!m) {
        const int rc = annRectToRectMatrix(&own, target, &obj->clientBounds);
        if (rc != ANN_SUCCESS) return rc;
        m = &own;
    }
    const RECT clip = normalised(target);
    return paintList(dc, &clip, obj, m, filter);
}

extern "C" int ZWANN_API Z_AnnPrint(HDC dc, const RECT* destination, HANDLE object) {
    AnnObject* obj = nullptr;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    // The zeroed filter restricts nothing, so visible objects are drawn whether selected or not.
    AnnPaintFilter f{};
    f.menuItem = ANN_MENU_NONE;
    f.siblings = obj->type == ANN_TYPE_CONTAINER;
    return annPaintTree(dc, destination, obj, nullptr, f);
}

extern "C" int ZWANN_API Z_AnnSetRenderMode(HANDLE object, uint32_t mode, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj = nullptr;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(obj, ANN_TYPES_ENCRYPT_ONLY, ANN_FIELD_OF(renderMode), mode, ANN_FIELD_VALUE, flags, 0,
                       ANN_MENU_NONE, nullptr, 0);
}
