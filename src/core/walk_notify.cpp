// Walks that tell the host's windows about objects: insertion and removal of
// whole subtrees, and "changed" notices for the objects a walk reaches.
#include "core/notify.h"
#include "core/selection.h"
#include "core/walk.h"

void annNotifyWindow(AnnObject* obj, uint32_t code, int withSiblings) {
    for (; obj; obj = obj->nextSibling) {
        // A leaf without a window is told nothing, so no host code runs for
        // it and there is nothing to look up again.
        if (!obj->window && !obj->firstChild) {
            if (!withSiblings) return;
            continue;
        }
        // The host may destroy what it hears of: the walk ends there.
        const bool registered = annIsLiveObject(obj);
        annNotifyObject(obj, code);
        if (registered && !annIsLiveObject(obj)) return;
        if (obj->firstChild) annNotifyWindow(obj->firstChild, code, 1);
        if ((registered && !annIsLiveObject(obj)) || !withSiblings) return;
    }
}

namespace {
// The selected objects of obj's subtree told from the kept list rather than
// by walking every object; false when the list could not be had.
bool notifySelected(AnnObject* obj, uint32_t flags) {
    std::vector<AnnObject*> items;
    if (!annSelectedObjects(obj, &items)) return false;
    const uint32_t filters = flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER);
    const HANDLE self = annObjectHandle(obj);
    if (obj->window && annPassesWalkFilters(obj, filters, ANN_MENU_NONE, nullptr))
        annNotifyObject(obj, ANN_NOTIFY_OBJECT_CHANGED);
    if (!annIsSameLiveObject(self, obj)) return true;
    if (obj->selected || obj->type == ANN_TYPE_CONTAINER) annNotifyObject(obj, ANN_NOTIFY_CHANGES_DONE);
    for (AnnObject* o : items) {
        // A host told about one object may release or change the others.
        if (o == obj || !annIsSameLiveObject(self, obj) || !annStillSelectedIn(o, obj)) continue;
        if (o->window && annPassesWalkFilters(o, filters, ANN_MENU_NONE, nullptr))
            annNotifyObject(o, ANN_NOTIFY_OBJECT_CHANGED);
    }
    return true;
}
}  // namespace

int annNotifyObjects(AnnObject* obj, uint32_t flags, int withSiblings) {
    const bool top = !withSiblings;
    if (top && obj && (flags & (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE | ANN_FLAG_CHILDREN)) ==
                          (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE) &&
        notifySelected(obj, flags))
        return ANN_SUCCESS;
    if (top && !obj) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* start = obj;
    const bool children = top && (flags & ANN_FLAG_CHILDREN);
    if (children) {
        obj = obj->firstChild;
        withSiblings = 1;
    }
    const uint32_t filters = flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER);
    for (; obj; obj = obj->nextSibling) {
        // The host may destroy what it hears of: the walk ends there.
        const bool registered = annIsLiveObject(obj);
        auto gone = [&] { return registered && !annIsLiveObject(obj); };
        if (obj->window && annPassesWalkFilters(obj, filters, ANN_MENU_NONE, nullptr))
            annNotifyObject(obj, ANN_NOTIFY_OBJECT_CHANGED);
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
        if (top && !children && obj == start &&
            !((flags & ANN_FLAG_SELECTED) && !obj->selected && obj->type != ANN_TYPE_CONTAINER))
            annNotifyObject(obj, ANN_NOTIFY_CHANGES_DONE);
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
        if ((flags & ANN_FLAG_RECURSE) && obj->firstChild &&
            (annNotifyObjects(obj->firstChild, flags, 1) != ANN_SUCCESS || gone()))
            return ANN_ERR_INVALID_PARAMETER;
        if (!withSiblings) break;
    }
    return ANN_SUCCESS;
}
