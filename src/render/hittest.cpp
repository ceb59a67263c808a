// Z_AnnHitTest: the multi-selection frame first, then the objects of the tree
// from front to back in drawing order, each object's handles before its shape.
#include "render/hittest.h"

#include <algorithm>

#include "core/library.h"
#include "core/selection.h"
#include "core/tree.h"
#include "render/handle_find.h"
#include "zwann/hittest.h"

namespace {

bool isLocked(const AnnObject* obj) { return obj->lockKey != nullptr; }

bool inRect(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

// Visible, unlocked, and the point in its client bounds or its name label.
bool isCandidate(const AnnObject* obj, POINT p) {
    return obj->visible && !isLocked(obj) && (inRect(obj->clientBounds, p) || inRect(obj->nameRect, p));
}

AnnObject* lastChild(AnnObject* obj) {
    return annGetLastChild(obj);
}

// The front-most object at or below obj that the walk reaches next: a
// container (other than the root) with children is entered at its last child
// when it can be, else it is passed by; null when the walk has to go on.
AnnObject* descend(AnnObject* obj, AnnObject* root, POINT p) {
    while (obj != root && obj->type == ANN_TYPE_CONTAINER && obj->firstChild) {
        if (!isCandidate(obj, p)) return nullptr;
        obj = lastChild(obj);
    }
    return obj;
}

// The object drawn just below obj: its previous sibling, else the previous
// sibling of the nearest ancestor that has one (the ancestors themselves are
// passed by). A climb that reaches the root gives the root; after the root
// the walk ends (null).
AnnObject* behind(AnnObject* obj, AnnObject* root) {
    while (obj != root) {
        if (obj->prevSibling) return obj->prevSibling;
        obj = obj->parent;
        if (!obj || obj == root) return root;
    }
    return nullptr;
}

struct Hit {
    POINT* point;
    uint32_t* result;
    HANDLE* hObject;
    AnnHitTestInfo* info;
};

bool takeHandle(const Hit& h, AnnObject* obj, uint32_t code, int index, POINT at, uint32_t id) {
    *h.point = at;
    *h.result = code;
    *h.hObject = annObjectHandle(obj);
    if (h.info) {
        h.info->handleIndex = index;
        h.info->handleId = id;
    }
    return true;
}

bool hitListHandle(const Hit& h, AnnObject* obj, uint32_t code, const AnnUserHandleList* list) {
    const int i = annFindListHandleAtPoint(list, *h.point);
    if (i >= list->count) return false;
    return takeHandle(h, obj, code, i, list->points[i], list->handles ? uint32_t(list->handles[i].id) : 0);
}

// The handles of a selected object in design mode: rotate handles (with one
// selected object), then its own handles and its user handles (unless the
// multi-selection frame stands in for them).
bool hitObjectHandles(const Hit& h, AnnObject* obj, uint32_t selectedCount) {
    if (h.info) h.info->handleIndex = -1;
    const uint32_t options = annGetOptions();
    if ((options & ANN_OPT_ROTATE_HANDLES) && obj->showRotateHandles && selectedCount == 1 &&
        hitListHandle(h, obj, ANN_HIT_ROTATE_HANDLE, &obj->rotateHandles))
        return true;
    if ((options & ANN_OPT_MULTISELECT) && selectedCount != 1) return false;
    const int count = int(obj->defaultHandleCount);
    const int i = annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, count, *h.point, 0);
    if (i < count)
        return takeHandle(h, obj, ANN_HIT_HANDLE, i, obj->clientPoints[i],
                          obj->defaultHandles ? uint32_t(obj->defaultHandles[i].id) : 0);
    return hitListHandle(h, obj, ANN_HIT_USER_HANDLE, &obj->userHandles);
}

// The multi-selection frame of the tree's root: its resize handles (as many
// as rectangle-based objects have), its rotate handles and its border.
bool hitFrame(const Hit& h, AnnObject* container, AnnObject* root) {
    AnnUserHandleList resize = root->cont.multiSelHandles;
    resize.count = std::min(resize.count, int(annHandleCount()));
    if (annHitTestSelectionHandles(container, ANN_HIT_MULTI_HANDLE, &resize, h.info, h.point, h.result, h.hObject))
        return true;
    // The rotate handles answer only where they are drawn.
    if ((annGetOptions() & ANN_OPT_ROTATE_HANDLES) && root->cont.multiSelShowRotate &&
        annHitTestSelectionHandles(container, ANN_HIT_MULTI_ROTATE, &root->cont.multiSelRotateHandles, h.info,
                                   h.point, h.result, h.hObject))
        return true;
    if (annHitTestRectBorder(root, &root->toClient, &root->cont.multiSelFrame, *h.point, 1.0)) {
        *h.result = ANN_HIT_MULTI_FRAME;
        *h.hObject = annObjectHandle(container);
        return true;
    }
    return false;
}

}  // namespace

bool annHitTestSelectionHandles(AnnObject* container, uint32_t code, const AnnUserHandleList* list,
                                AnnHitTestInfo* info, POINT* point, uint32_t* result, HANDLE* hObject) {
    if (!container || container->type != ANN_TYPE_CONTAINER || !list || !list->handles || list->count <= 0 ||
        !point)
        return false;
    const int i = annFindListHandleAtPoint(list, *point);
    if (i >= list->count) return false;
    *point = list->points[i];
    if (result) *result = code;
    if (hObject) *hObject = annObjectHandle(container);
    AnnHitTestInfo& last = container->cont.multiSelHit;
    last.size = sizeof(AnnHitTestInfo);
    last.handleIndex = i;
    last.handleId = uint32_t(list->handles[i].id);
    last.reserved = 0;
    if (info) {
        info->handleIndex = last.handleIndex;
        info->handleId = last.handleId;
        info->reserved = 0;
    }
    return true;
}

int annHitTest(AnnObject* container, POINT* point, uint32_t* result, HANDLE* hObject, AnnHitTestInfo* info) {
    *result = ANN_HIT_NONE;
    *hObject = nullptr;
    const Hit h{point, result, hObject, info};
    const uint32_t selectedCount = annSelectedCount(container);
    AnnObject* root = annGetRootContainer(container);

    if (selectedCount >= 2 && (annGetOptions() & ANN_OPT_MULTISELECT) &&
        container->userMode == ANN_USERMODE_DESIGN && hitFrame(h, container, root))
        return ANN_SUCCESS;

    AnnObject* obj = root->firstChild ? lastChild(root) : root;
    while (obj) {
        AnnObject* candidate = descend(obj, root, *point);
        if (candidate) obj = candidate;
        if (candidate && isCandidate(obj, *point)) {
            if (obj->selected && obj->userMode == ANN_USERMODE_DESIGN && hitObjectHandles(h, obj, selectedCount))
                return ANN_SUCCESS;
            if (annHitTestObjectShape(obj, *point)) {
                *result = obj->showName && inRect(obj->nameRect, *point) ? ANN_HIT_NAME : ANN_HIT_OBJECT;
                *hObject = annObjectHandle(obj);
                return ANN_SUCCESS;
            }
        }
        obj = behind(obj, root);
    }
    *result = ANN_HIT_NONE;
    *hObject = nullptr;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnHitTest(HANDLE hContainer, POINT* point, uint32_t* result, HANDLE* hObject,
                                      AnnHitTestInfo* info, uint32_t infoSize) {
    AnnObject* container;
    if (annLockObject(hContainer, &container) != ANN_SUCCESS || container->type != ANN_TYPE_CONTAINER || !point ||
        !result || !hObject)
        return ANN_ERR_INVALID_PARAMETER;
    if (info) {
        if (infoSize != sizeof(AnnHitTestInfo)) return ANN_ERR_STRUCT_SIZE;
        info->size = sizeof(AnnHitTestInfo);
    }
    return annHitTest(container, point, result, hObject, info);
}
