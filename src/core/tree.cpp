// The object tree: links, queries, insertion and removal, z-order, and the
// tree exports that create containers and items.
#include "core/host_flags.h"
#include "core/tree.h"

#include <algorithm>

#include "core/fields.h"
#include "core/fields_internal.h"
#include "core/geometry.h"
#include "core/menu_items.h"
#include "core/multiselect.h"
#include "core/notify.h"
#include "core/rect.h"
#include "core/selection.h"
#include "core/type_lists.h"
#include "core/update.h"
#include "zwann/properties.h"
#include "zwann/tree.h"
#include "zwann/objects.h"

namespace {
void applyToSubtree(AnnObject* obj, HWND window, uint32_t userMode) {
    obj->window = window;
    obj->userMode = userMode;
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) applyToSubtree(c, window, userMode);
}

bool subtreeHasWindow(const AnnObject* obj) {
    if (obj->window) return true;
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling)
        if (subtreeHasWindow(c)) return true;
    return false;
}

void giveNewIdentities(AnnObject* obj) {
    obj->objectId = annNextObjectId();
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) giveNewIdentities(c);
}

// The container's last (front-most) child. Appending many objects one by one
// would otherwise walk the whole child chain each time.
AnnObject* lastChildOf(AnnObject* container) {
    AnnObject* hint = container->lastChild;
    if (hint && hint->parent == container && !hint->nextSibling) return hint;
    AnnObject* last = container->firstChild ? annGetLastSibling(container->firstChild) : nullptr;
    container->lastChild = last;
    return last;
}

// Appends a detached object after the container's last child.
void appendChild(AnnObject* container, AnnObject* obj) {
    AnnObject* last = lastChildOf(container);
    obj->prevSibling = last;
    obj->nextSibling = nullptr;
    if (last) last->nextSibling = obj;
    else container->firstChild = obj;
    obj->parent = container;
    container->lastChild = obj;
    annSelectionChanged();
}

// Where a container's children's coordinates start, in the coordinates of
// its root: the top-left corner of its rectangle plus those of all its
// containers. Read from the stored corners, so that it holds also before the
// derived document rectangle has been recomputed.
AnnPointD childOrigin(const AnnObject* container) {
    AnnPointD p = {0, 0};
    for (const AnnObject* c = container; c; c = c->parent) {
        AnnPointD q[4];
        annRectToQuad(nullptr, &c->rect3, q);
        p.x += std::min(std::min(q[0].x, q[1].x), std::min(q[2].x, q[3].x));
        p.y += std::min(std::min(q[0].y, q[1].y), std::min(q[2].y, q[3].y));
    }
    return p;
}

// Maps the stored geometry of one object (not its children, whose
// coordinates are relative to it) through the matrix.
void transformGeometry(AnnObject* obj, const AnnMatrix* m) {
    switch (obj->type) {
    case ANN_TYPE_AUTOMATION:
        return;
    case ANN_TYPE_POINTER:
        annTransformPoints(m, obj->pointerPoints, 2);
        break;
    case ANN_TYPE_TEXTPOINTER:
        annTransformRect3(m, &obj->rect3);
        break;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_RULER: case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_POINT: case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        break;
    default:  // the rectangle types
        annTransformRect3(m, &obj->rect3);
        return;
    }
    if (obj->points && obj->pointCount) annTransformPoints(m, obj->points, obj->pointCount);
}

// Re-bases from an explicit former container (null: none).
void rebase(AnnObject* obj, AnnObject* former, AnnObject* target) {
    if (!former || former == target) return;
    const AnnPointD from = childOrigin(former), to = childOrigin(target);
    const AnnMatrix m = {1, 0, 0, 1, from.x - to.x, from.y - to.y};
    if (!annIsIdentityMatrix(&m)) transformGeometry(obj, &m);
}

int updateMode(uint32_t flags) {
    return (flags & ANN_FLAG_NOREPAINT) ? ANN_UPDATE_RECALC : ANN_UPDATE_REPAINT;
}

// Whether the filtered move takes the object.
bool movesWithFilters(const AnnObject* obj, uint32_t flags, int menuItem, const wchar_t* userList) {
    if (!annPassesWalkFilters(obj, flags & (ANN_FLAG_SELECTED | ANN_FLAG_NOCONTAINER | ANN_FLAG_MENU_ENABLED),
                              menuItem, nullptr))
        return false;
    if (flags & ANN_FLAG_USER_LIST)
        return obj->type != ANN_TYPE_CONTAINER && annIsUserInList(obj->user, userList);
    return true;
}

// Moves one object (already out of its chain or still in it) to the end of
// the container's children.
void moveOne(AnnObject* container, AnnObject* obj, AnnObject* former, uint32_t flags) {
    if (!(flags & ANN_FLAG_KEEP_MATRIX)) rebase(obj, former, container);
    if (obj->parent || obj->prevSibling || obj->nextSibling) annUnlinkObject(obj);
    appendChild(container, obj);
    annUpdateObject(obj, updateMode(flags));
}

int setField(AnnObject* obj, AnnFieldId field, uintptr_t value, int kind, uint32_t flags, int menuItem) {
    return annSetField(obj, ANN_TYPES_ALL, field, value, kind, flags, 0, menuItem, nullptr, 0);
}
}  // namespace

// --- links and queries -------------------------------------------------------------

AnnObject* annGetRootContainer(AnnObject* obj) {
    while (obj && obj->parent) obj = obj->parent;
    return obj;
}

AnnObject* annGetLastSibling(AnnObject* obj) {
    while (obj && obj->nextSibling) obj = obj->nextSibling;
    return obj;
}

AnnObject* annGetLastChild(AnnObject* container) {
    return container ? lastChildOf(container) : nullptr;
}

AnnObject* annGetAutomation(AnnObject* obj) {
    if (!obj) return nullptr;
    if (obj->type == ANN_TYPE_AUTOMATION) return obj;
    AnnObject* root = annGetRootContainer(obj);
    AnnObject* automation = nullptr;
    if (!root->automation || annLockObject(root->automation, &automation) != ANN_SUCCESS) return nullptr;
    return automation && automation->type == ANN_TYPE_AUTOMATION ? automation : nullptr;
}

bool annIsInSubtree(const AnnObject* obj, const AnnObject* node) {
    for (; node; node = node->parent)
        if (node == obj) return true;
    return false;
}

void annUnlinkObject(AnnObject* obj) {
    AnnObject* parent = obj->parent;
    if (parent && parent->lastChild == obj) parent->lastChild = obj->prevSibling;
    if (parent && parent->firstChild == obj) parent->firstChild = obj->nextSibling;
    if (obj->prevSibling) obj->prevSibling->nextSibling = obj->nextSibling;
    if (obj->nextSibling) obj->nextSibling->prevSibling = obj->prevSibling;
    obj->parent = obj->prevSibling = obj->nextSibling = nullptr;
    annSelectionChanged();
}

int annInsertChild(AnnObject* container, AnnObject* obj, uint32_t flags) {
    if (!container || !obj || container->type != ANN_TYPE_CONTAINER || obj->parent) return ANN_ERR_INVALID_PARAMETER;
    // A container inside its own subtree would make every walk loop.
    if (annIsInSubtree(obj, container)) return ANN_ERR_INVALID_PARAMETER;
    appendChild(container, obj);
    applyToSubtree(obj, container->window, container->userMode);
    if (flags & ANN_FLAG_NEW_IDS) giveNewIdentities(obj);
    return ANN_SUCCESS;
}

void annSetWindowTree(AnnObject* obj, HWND window) {
    obj->window = window;
    for (AnnObject* c = obj->firstChild; c; c = c->nextSibling) annSetWindowTree(c, window);
}

// --- insertion and removal ----------------------------------------------------------

void annRebaseTransform(AnnObject* obj, AnnObject* newContainer) {
    if (obj && newContainer) rebase(obj, obj->parent, newContainer);
}

namespace {
bool subtreeHasSelected(const AnnObject* obj) {
    if (obj->selected) return true;
    for (const AnnObject* c = obj->firstChild; c; c = c->nextSibling)
        if (subtreeHasSelected(c)) return true;
    return false;
}
}  // namespace

namespace {
int removeObject(AnnObject* obj, uint32_t flags, bool recalc) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* former = obj->parent;
    // Only a selected object (or one holding selected children) changes the
    // selection frame of the tree it leaves.
    const bool selectionChanges = former && subtreeHasSelected(obj);
    // A leaf without a window hears nothing (see annNotifyWindow): no host
    // code runs before it is unlinked.
    if (former && !(flags & ANN_FLAG_SILENT) && (obj->window || obj->firstChild)) {
        const bool registered = annIsLiveObject(obj), formerRegistered = annIsLiveObject(former);
        annNotifyWindow(obj, ANN_NOTIFY_REMOVED, 0);
        // The host may destroy the object, or its whole tree, while it hears.
        if (registered && !annIsLiveObject(obj)) return ANN_ERR_INVALID_PARAMETER;
        if (formerRegistered && !annIsLiveObject(former)) former = nullptr;
    }
    if (recalc && !(flags & ANN_FLAG_NOREPAINT)) annUpdateObject(obj, ANN_UPDATE_REPAINT);
    annUnlinkObject(obj);
    // Refreshed only now that the object is out, so that a selected object
    // taken away no longer counts in its former tree's selection frame.
    if (selectionChanges && former && !(flags & ANN_FLAG_NOREPAINT))
        annMultiSelUpdate(former, ANN_MULTISEL_REBUILD | ANN_MULTISEL_REPAINT);
    return ANN_SUCCESS;
}
}  // namespace

int annRemoveObject(AnnObject* obj, uint32_t flags) {
    return removeObject(obj, flags, true);
}

int annRemoveObjectToFree(AnnObject* obj, uint32_t flags) {
    // Without a window there is nothing to repaint, and the record's own
    // geometry goes with it: it is not worked out again.
    return removeObject(obj, flags, obj && (obj->window || obj->firstChild));
}

int annMoveObjectsIntoContainer(AnnObject* container, AnnObject* first, uint32_t flags, int withSiblings,
                                int menuItem, const wchar_t* userList) {
    for (AnnObject* obj = first; obj;) {
        AnnObject* next = obj->nextSibling;
        AnnObject* child = obj->firstChild;
        if (movesWithFilters(obj, flags, menuItem, userList)) moveOne(container, obj, obj->parent, flags);
        if ((flags & ANN_FLAG_RECURSE) && child) {
            int rc = annMoveObjectsIntoContainer(container, child, flags, 1, menuItem, userList);
            if (rc != ANN_SUCCESS) return rc;
        }
        if (!withSiblings) break;
        obj = next;
    }
    return ANN_SUCCESS;
}

int annInsertObject(AnnObject* container, AnnObject* obj, uint32_t flags, int menuItem, const wchar_t* userList) {
    if (!container || !obj || container == obj || container->type != ANN_TYPE_CONTAINER)
        return ANN_ERR_INVALID_PARAMETER;
    // A target inside the object's subtree would make the tree circular: the
    // root search and every recursive walk would never end.
    if (annIsInSubtree(obj, container)) return ANN_ERR_INVALID_PARAMETER;
    if (obj->parent == container) return ANN_SUCCESS;
    flags = annEffectiveWalkFlags(flags, menuItem);
    const uintptr_t target = uintptr_t(annObjectHandle(container));
    // The host may destroy either when it hears of the insertion: nothing
    // more is done then.
    const bool registered = annIsLiveObject(container) && annIsLiveObject(obj);
    auto gone = [&] { return registered && !(annIsLiveObject(container) && annIsLiveObject(obj)); };
    if (annNotifyCommand(obj, ANN_EVENT_INSERT, target, 0) == ANN_NOTIFY_VETOED) return ANN_SUCCESS;
    if (gone()) return ANN_ERR_INVALID_PARAMETER;

    const bool takeChildren = flags & (ANN_FLAG_NOCONTAINER | ANN_FLAG_CHILDREN);
    const bool filtered = flags & (ANN_FLAG_SELECTED | ANN_FLAG_RECURSE | ANN_FLAG_MENU_ENABLED | ANN_FLAG_USER_LIST);
    const bool objMoves = !takeChildren && (!filtered || movesWithFilters(obj, flags, menuItem, userList));

    // The object leaves its former tree first, while it still has that tree's
    // window, so that ANN_NOTIFY_REMOVED and the repaint go to the window it
    // was shown in.
    AnnObject* former = objMoves ? obj->parent : nullptr;
    if (former) {
        int rc = annRemoveObject(obj, flags & (ANN_FLAG_NOREPAINT | ANN_FLAG_SILENT));
        if (rc != ANN_SUCCESS) return rc;
    }

    // The object and its subtree take the container's window and user mode
    // (these fields have no property event).
    if (!filtered && !takeChildren && !container->window && !subtreeHasWindow(obj)) {
        // Nothing to repaint anywhere, and the subtree's geometry is worked
        // out once it is linked in below: the values are stored directly.
        applyToSubtree(obj, nullptr, container->userMode);
        annLayoutChanged();
    } else {
        const uint32_t setFlags = (flags & (ANN_FLAG_SELECTED | ANN_FLAG_MENU_ENABLED)) | ANN_FLAG_RECURSE;
        setField(obj, ANN_FIELD_OF(window), uintptr_t(container->window), ANN_FIELD_HANDLE, setFlags, menuItem);
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
        setField(obj, ANN_FIELD_OF(userMode), container->userMode, ANN_FIELD_ENUM, setFlags, menuItem);
        if (gone()) return ANN_ERR_INVALID_PARAMETER;
    }

    if (obj->type == ANN_TYPE_CONTAINER) annMultiSelCopy(container, obj);
    if (flags & ANN_FLAG_NEW_IDS) giveNewIdentities(obj);

    AnnObject* lastBefore = lastChildOf(container);
    if (!filtered) {
        AnnObject* chain = takeChildren ? obj->firstChild : obj;
        AnnObject* source = takeChildren ? obj : former;
        if (takeChildren) {
            obj->firstChild = nullptr;
            obj->lastChild = nullptr;
        }
        for (AnnObject* o = chain; o;) {
            AnnObject* next = takeChildren ? o->nextSibling : nullptr;
            if (!(flags & ANN_FLAG_KEEP_MATRIX)) rebase(o, source, container);
            o->parent = nullptr;
            o->prevSibling = o->nextSibling = nullptr;
            appendChild(container, o);
            annUpdateObject(o, updateMode(flags));
            o = next;
        }
    } else if (objMoves) {
        moveOne(container, obj, former, flags);
        if ((flags & ANN_FLAG_RECURSE) && obj->firstChild) {
            int rc = annMoveObjectsIntoContainer(container, obj->firstChild, flags, 1, menuItem, userList);
            if (rc != ANN_SUCCESS) return rc;
        }
    } else {
        int rc = takeChildren ? annMoveObjectsIntoContainer(container, obj->firstChild, flags, 1, menuItem, userList)
                              : annMoveObjectsIntoContainer(container, obj, flags, 0, menuItem, userList);
        if (rc != ANN_SUCCESS) return rc;
    }
    AnnObject* firstMoved = lastBefore ? lastBefore->nextSibling : container->firstChild;

    if (flags & ANN_FLAG_NOCONTAINER) {
        annNotifyCommand(obj, ANN_EVENT_INSERT, target, 1);
        if (!obj->firstChild) annDestroyObjects(obj, 0, 0, ANN_MENU_NONE);
    }
    if (!(flags & ANN_FLAG_SILENT) && firstMoved) annNotifyWindow(firstMoved, ANN_NOTIFY_INSERTED, 1);
    return ANN_SUCCESS;
}

// --- z-order -----------------------------------------------------------------------

int annBringToFront(AnnObject* obj) {
    if (!obj || !obj->parent) return ANN_ERR_NOT_SUPPORTED;
    for (AnnObject* o = obj; o->parent; o = o->parent) {
        if (!o->nextSibling) continue;
        AnnObject* container = o->parent;
        annUnlinkObject(o);
        appendChild(container, o);
        annUpdateObject(o, ANN_UPDATE_REPAINT);
    }
    return ANN_SUCCESS;
}

int annSendToBack(AnnObject* obj) {
    if (!obj || !obj->parent) return ANN_ERR_NOT_SUPPORTED;
    for (AnnObject* o = obj; o->parent; o = o->parent) {
        AnnObject* container = o->parent;
        if (container->firstChild == o) continue;
        annUnlinkObject(o);
        o->parent = container;
        o->nextSibling = container->firstChild;
        container->firstChild->prevSibling = o;
        container->firstChild = o;
        annUpdateObject(o, ANN_UPDATE_REPAINT);
    }
    return ANN_SUCCESS;
}

// --- exports -----------------------------------------------------------------------

namespace {
HANDLE handleOf(const AnnObject* obj) {
    return obj ? annObjectHandle(obj) : nullptr;
}
}  // namespace

extern "C" int ZWANN_API Z_AnnGetContainer(HANDLE object, HANDLE* out) {
    AnnObject* obj;
    if (!out || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = handleOf(obj->parent);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetTopContainer(HANDLE object, HANDLE* out) {
    AnnObject* obj;
    if (!out || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = handleOf(annGetRootContainer(obj));
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetItem(HANDLE container, HANDLE* out) {
    AnnObject* obj;
    if (!out || annLockObject(container, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *out = handleOf(obj->firstChild);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnInsert(HANDLE container, HANDLE object, uint32_t moveChildren) {
    AnnObject* target;
    AnnObject* obj;
    if (annLockObject(container, &target) != ANN_SUCCESS || annLockObject(object, &obj) != ANN_SUCCESS)
        return ANN_ERR_INVALID_PARAMETER;
    uint32_t flags = ANN_FLAG_KEEP_MATRIX | (moveChildren ? ANN_FLAG_NOCONTAINER : 0);
    return annInsertObject(target, obj, flags, ANN_MENU_NONE, nullptr);
}

extern "C" int ZWANN_API Z_AnnRemove(HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annRemoveObject(obj, 0);
}

extern "C" int ZWANN_API Z_AnnBringToFront(HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annBringToFront(obj);
}

extern "C" int ZWANN_API Z_AnnSendToBack(HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSendToBack(obj);
}

extern "C" int ZWANN_API Z_AnnDestroy(HANDLE object, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annDestroyObjects(obj, flags, 0, ANN_MENU_DELETE);
}

extern "C" int ZWANN_API Z_AnnCreateContainer(HWND window, const AnnRectD* rect, uint32_t visible, HANDLE* out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;  // refused before anything is made
    HANDLE h;
    int rc = Z_AnnCreate(ANN_TYPE_CONTAINER, &h);
    if (rc != ANN_SUCCESS) return rc;
    // A new detached container takes any window and rectangle; the setters'
    // results are not needed.
    if (window) Z_AnnSetWnd(h, window);
    if (rect) annSetRect(h, rect);
    Z_AnnSetVisible(h, visible, 0, nullptr);
    *out = h;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnCreateItem(HANDLE container, uint32_t type, uint32_t visible, HANDLE* out) {
    AnnObject* parent;
    if (!out || annLockObject(container, &parent) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    HANDLE h;
    AnnObject* obj;
    int rc = annCreate(type, &h, &obj);
    if (rc != ANN_SUCCESS) return rc;
    rc = annInsertObject(parent, obj, ANN_FLAG_NEW_IDS, ANN_MENU_NONE, nullptr);
    if (rc != ANN_SUCCESS) {
        Z_AnnDestroy(h, 0);
        return rc;
    }
    if (obj->window || obj->parent != parent) {
        Z_AnnSetVisible(h, visible, 0, nullptr);
    } else {
        // In a tree without a window nothing is repainted and no host hears of
        // the change, and the geometry the insertion just worked out does not
        // depend on visibility: only the flag is stored.
        bool stored = false;
        annStoreField(obj, ANN_FIELD_OF(visible), visible, ANN_FIELD_FLAG, 0, &stored);
    }
    *out = h;
    return ANN_SUCCESS;
}
