// Fixed annotations: objects attached to the window rather than to the image.
// A fixed object's coordinates are window pixels relative to its container's
// document origin, so zooming or scrolling the container leaves it in place.
// Switching the state with adjustment converts the geometry so that the
// object does not jump; a per-object stack saves and restores the state.
#include <cmath>

#include "core/geometry.h"
#include "core/host_flags.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/reach_walk.h"
#include "core/transform.h"
#include "core/type_lists.h"
#include "core/update.h"
#include "core/walk.h"
#include "core/features.h"
#include "zwkrn.h"
#include "zwann/features.h"

namespace {
constexpr uint32_t kFilters = ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_MENU_ENABLED;

// The container whose matrix converts the object: its parent, or for the
// automation the container it is tied to.
AnnObject* convertingContainer(AnnObject* o) {
    if (o->type == ANN_TYPE_AUTOMATION) {
        AnnObject* c = nullptr;
        if (o->autoData && annLockObject(o->autoData->container, &c) == ANN_SUCCESS) return c;
        return nullptr;
    }
    return o->parent;
}

// The conversion of the object's coordinates (relative to the container's
// document origin) between document units and window pixels. The container's
// own matrices work on its parent's coordinates, so the origin is added
// before and taken off after: p' = C(p + origin) - origin. Without that, an
// object in a container that does not start at (0, 0) would jump by
// (zoom - 1) * origin.
AnnMatrix conversion(AnnObject* c, bool fixing) {
    AnnMatrix m;
    annSetIdentityMatrix(&m);
    if (!c) return m;
    const AnnMatrix in{1, 0, 0, 1, c->docRect.left, c->docRect.top};
    const AnnMatrix out{1, 0, 0, 1, -c->docRect.left, -c->docRect.top};
    annCombineMatrix(&m, &in, fixing ? &c->toClient : &c->fromClient);
    annCombineMatrix(&m, &m, &out);
    return m;
}

bool isGauge(uint32_t type) {
    return type == ANN_TYPE_RULER || type == ANN_TYPE_CROSSPRODUCT || type == ANN_TYPE_PROTRACTOR ||
           type == ANN_TYPE_POLYRULER;
}

void convertGeometry(AnnObject* o, bool fixing) {
    const AnnMatrix m = conversion(convertingContainer(o), fixing);
    annTransformObject(&m, o, 1, ANN_XFORM_MOVE_FIXED_TIP);
    if (annIsIdentityMatrix(&m)) return;
    const double s = std::sqrt(std::fabs(m.m11 * m.m22));
    o->nameFont.fontSize *= s;
    o->font.fontSize *= s;
    if (o->lineFixedWidth) return;
    o->nameOffset.x *= s;
    o->nameOffset.y *= s;
    o->lineWidth *= s;
    if (isGauge(o->type)) {
        o->gaugeLength *= s;
        o->gaugeLengthCopy *= s;
        o->ticMarkLength *= s;
        o->protractorRadius *= s;
    }
}

// Sets the state of one object: 1, or ANN_WALK_STOP when the host vetoed.
int applyOne(AnnObject* o, uint32_t fixed, uint32_t adjust, uint32_t flags) {
    if (!(flags & ANN_FLAG_NOREPAINT)) annUpdateObject(o, ANN_UPDATE_REPAINT);
    const int before = annNotifyFixedChange(o, fixed, adjust, ANN_NOTIFY_PHASE_BEFORE);
    if (before == ANN_NOTIFY_VETOED) return ANN_WALK_STOP;
    const bool changed = o->fixed != fixed;
    o->fixed = fixed;
    if (changed && adjust) convertGeometry(o, fixed != 0);
    if (flags & ANN_FLAG_NOREPAINT) annRecalcObjects(o, 0);
    else annUpdateObject(o, ANN_UPDATE_REPAINT);
    if (before == ANN_NOTIFY_SENT) annNotifyFixedChange(o, fixed, adjust, ANN_NOTIFY_PHASE_AFTER);
    return ANN_SUCCESS;
}

bool passes(const AnnObject* o, uint32_t flags) {
    return annPassesWalkFilters(o, flags & kFilters, ANN_MENU_FIXED, nullptr);
}

bool push(AnnObject* o) {
    if (!o->fixedStack) {
        o->fixedStack = static_cast<AnnFixedStack*>(KRN_ALLOCZ(1, sizeof(AnnFixedStack)));
        if (!o->fixedStack) return false;
    }
    AnnFixedStack* s = o->fixedStack;
    if (s->count == s->capacity) {
        auto* items = static_cast<uint32_t*>(KRN_ALLOC(s->capacity + 10, sizeof(uint32_t)));
        if (!items) return false;
        for (uint32_t i = 0; i < s->count; ++i) items[i] = s->items[i];
        if (s->items) KRN_FREE(s->items);
        s->items = items;
        s->capacity += 10;
    }
    s->items[s->count++] = o->fixed;
    return true;
}

// Push (true) or pop over the objects reached. An object outside the fixed
// types is refused with -16 unless the walk recurses; popping an empty stack
// leaves the object as it is.
int pushOrPop(HANDLE h, uint32_t flags, bool pushing) {
    AnnObject* obj;
    if (annLockObject(h, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    flags = annEffectiveWalkFlags(flags, ANN_MENU_FIXED);
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!passes(o, flags)) return ANN_SUCCESS;
        if (!annIsTypeInList(o, ANN_TYPES_FIXED)) return (flags & ANN_FLAG_RECURSE) ? ANN_SUCCESS : ANN_ERR_NOT_SUPPORTED;
        uint32_t state = 0;
        if (pushing) {
            if (!push(o)) return ANN_ERR_NO_MEMORY;
        } else {
            AnnFixedStack* s = o->fixedStack;
            if (!s || s->count == 0) return ANN_SUCCESS;
            state = s->items[--s->count];
        }
        if (!(flags & ANN_FLAG_NOREPAINT)) annUpdateObject(o, ANN_UPDATE_REPAINT);
        const int rc = applyOne(o, state, 1, flags | ANN_FLAG_NOREPAINT);
        if (!(flags & ANN_FLAG_NOREPAINT)) annUpdateObject(o, ANN_UPDATE_REPAINT);
        return rc;
    });
}
}  // namespace

int annApplyFixed(AnnObject* obj, uint32_t fixed, uint32_t adjust, uint32_t flags) {
    flags = annEffectiveWalkFlags(flags, ANN_MENU_FIXED);
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!passes(o, flags) || !annIsTypeInList(o, ANN_TYPES_FIXED)) return ANN_SUCCESS;
        return applyOne(o, fixed, adjust, flags);
    });
}

int annFindFixedInRect(AnnObject* obj, const RECT* rect, uint32_t* found, uint32_t flags) {
    if (flags & ANN_FLAG_MENU_ENABLED) return ANN_SUCCESS;  // no object matches then
    return annWalkReached(obj, flags, [&](AnnObject* o) -> int {
        if (!annPassesWalkFilters(o, flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER), ANN_MENU_NONE, nullptr) ||
            !annIsTypeInList(o, ANN_TYPES_FIXED) || !o->fixed)
            return ANN_SUCCESS;
        bool counts = !rect;
        if (rect) {
            RECT area = o->clientBounds, hit;
            UnionRect(&area, &area, &o->nameRect);
            counts = IntersectRect(&hit, &area, rect) != FALSE;
        }
        if (!counts) return ANN_SUCCESS;
        *found = 1;
        return ANN_WALK_STOP;
    });
}

extern "C" {
int ZWANN_API Z_AnnSetFixed(HANDLE object, uint32_t fixed, uint32_t adjust, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annApplyFixed(obj, fixed ? 1 : 0, adjust ? 1 : 0, flags);
}

int ZWANN_API Z_AnnPushFixedState(HANDLE object, uint32_t flags) {
    return pushOrPop(object, annHostFlags(flags), true);
}

int ZWANN_API Z_AnnPopFixedState(HANDLE object, uint32_t flags) {
    return pushOrPop(object, annHostFlags(flags), false);
}

int ZWANN_API Z_AnnIsFixedInRect(HANDLE object, const RECT* rect, uint32_t* found, uint32_t flags) {
    flags = annHostFlags(flags);
    if (!found) return ANN_ERR_INVALID_PARAMETER;
    *found = 0;
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    annFindFixedInRect(obj, rect, found, flags);
    return ANN_SUCCESS;
}
}
