// Selection queries and their exports.
#include "core/selection.h"

#include "zwann/tree.h"

namespace {
void visit(AnnObject* obj, uint32_t* count, HANDLE* items, RECT* rect) {
    if (!obj->selected) return;
    if (items) items[*count] = annObjectHandle(obj);
    if (rect) UnionRect(rect, rect, &obj->clientBounds);
    ++*count;
}

// Depth first over the chain starting at obj (one object without siblings)
// and all descendants.
void collect(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items, RECT* rect) {
    for (; obj; obj = obj->nextSibling) {
        visit(obj, count, items, rect);
        if (obj->firstChild) collect(obj->firstChild, count, 1, items, rect);
        if (!withSiblings) break;
    }
}
}  // namespace

int annCollectSelected(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items) {
    if (!obj || !count) return ANN_ERR_INVALID_PARAMETER;
    if (obj->firstChild) collect(obj->firstChild, count, 1, items, nullptr);
    if (withSiblings && obj->nextSibling) collect(obj->nextSibling, count, 1, items, nullptr);
    return ANN_SUCCESS;
}

uint32_t annSelectedCount(AnnObject* obj) {
    uint32_t count = 0;
    if (obj) collect(obj, &count, 0, nullptr, nullptr);
    return count;
}

extern "C" int ZWANN_API Z_AnnGetSelectCount(HANDLE object, uint32_t* count) {
    AnnObject* obj;
    if (!count || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *count = annSelectedCount(obj);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetSelectItems(HANDLE object, HANDLE* items) {
    AnnObject* obj;
    if (!items || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t count = 0;
    collect(obj, &count, 0, items, nullptr);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetSelectRect(HANDLE object, RECT* rect) {
    AnnObject* obj;
    if (!rect || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    SetRectEmpty(rect);
    uint32_t count = 0;
    collect(obj, &count, 0, nullptr, rect);
    return ANN_SUCCESS;
}
