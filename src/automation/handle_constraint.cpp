// The eight-handle constraint of a resize handle being dragged: an edge
// handle moves along the object's turned axis, a corner along the diagonal
// through the opposite corner.
#include <cmath>

#include "automation/define.h"
#include "automation/mouse_handlers.h"
#include "core/convert.h"
#include "core/library.h"
#include "core/tree.h"
#include "zwann.h"

// Rewrites the point in place. When the constraint does not apply (option off, no current object,
// unsuitable type, index outside 0 to 7) it reports success and leaves the point alone.
int annAutoConstrainHandle(AnnObject* automation, POINT* point) {
    if (!automation || !automation->autoData || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    if (!(annGetOptions() & ANN_OPT_EIGHT_HANDLES)) return ANN_SUCCESS;
    AnnObject* obj;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) return ANN_SUCCESS;
    if (!(annIsRectBasedType(obj) || obj->type == ANN_TYPE_TEXTPOINTER)) return ANN_SUCCESS;
    const int32_t i = a->gesture.dragHandleIndex;
    if (i < 0 || i > 7) return ANN_SUCCESS;
    // Indices 4 to 7 are the edge handles, constrained in client pixels about the drag anchor; 4
    // and 6 use one axis of the drag angle, 5 and 7 the other.
    if (i >= 4) {
        const AnnPointD anchor{double(a->gesture.dragAnchor.x), double(a->gesture.dragAnchor.y)};
        AnnPointD p{double(point->x), double(point->y)};
        const int rc = annAdjustPoint(&anchor, &p, a->gesture.dragAngle, (i == 4 || i == 6) ? 1 : 2);
        if (rc != ANN_SUCCESS) return rc;
        point->x = LONG(p.x);
        point->y = LONG(p.y);
        return ANN_SUCCESS;
    }
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return ANN_SUCCESS;
    AnnPointD dragged, opposite;
    // The corners run round the shape, so the opposite one is two further on: 0 pairs with 2, and
    // 3 gives 5 % 4 = 1.
    const int j = (i + 2) % 4;
    // When the container itself is current, the multiple selection's own handles supply the
    // corners.
    if (obj == container) {
        const AnnUserHandleList& list = container->cont->multiSelHandles;
        if (!list.handles || list.count <= (i > j ? i : j)) return ANN_SUCCESS;
        dragged = AnnPointD{list.handles[i].x, list.handles[i].y};
        opposite = AnnPointD{list.handles[j].x, list.handles[j].y};
    } else {
        if (!obj->clientPoints) return ANN_SUCCESS;
        dragged = annClientToDoc(obj, obj->clientPoints[i]);
        opposite = annClientToDoc(obj, obj->clientPoints[j]);
    }
    AnnPointD p = annClientToDoc(obj, *point);
    // The diagonal's direction, from the fixed corner to the dragged one: (0,0) to (30,30) gives
    // 45 degrees. Corners are worked in document units and converted back at the end.
    const double angle = std::atan2(dragged.y - opposite.y, dragged.x - opposite.x);
    const int rc = annAdjustPoint(&opposite, &p, angle, 1);
    if (rc != ANN_SUCCESS) return rc;
    *point = annDocToClient(obj, p);
    return ANN_SUCCESS;
}
