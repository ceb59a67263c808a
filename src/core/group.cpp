// Grouping and ungrouping, and their exports.
#include "core/host_flags.h"
#include "core/group.h"

#include "core/fields.h"
#include "core/tree.h"
#include "core/type_lists.h"
#include "core/walk.h"
#include "zwann/tree.h"
#include "zwann/objects.h"

namespace {
// A visible working or group container covering the container's area in its
// children's coordinates (which start at the container's top-left corner),
// so that objects moved into it without re-basing keep their place.
int createWorkContainer(AnnObject* container, AnnObject** out) {
    // Only the size is taken over: a docRect of (10, 20, 110, 70) gives local (0, 0, 100, 50).
    const AnnRectD& r = container->docRect;
    const AnnRectD local = {0, 0, r.right - r.left, r.bottom - r.top};
    HANDLE h;
    int rc = Z_AnnCreateContainer(container->window, &local, 1, &h);
    if (rc != ANN_SUCCESS) return rc;
    return annLockObject(h, out);
}

// Works from the bottom up: the children are cleaned before the container's own test on the last
// line, so a group whose only child was an empty group is then seen as empty too. isTop spares the
// container the walk began at.
void removeEmpty(AnnObject* container, bool isTop) {
    for (AnnObject* c = container->firstChild; c;) {
        // Read before the recursion, because the call may destroy c and its links with it.
        AnnObject* next = c->nextSibling;
        if (c->type == ANN_TYPE_CONTAINER) removeEmpty(c, false);
        c = next;
    }
    if (!isTop && container->grouping && !container->firstChild) annDestroyObjects(container, 0, 0, ANN_MENU_NONE);
}
}  // namespace

void annRemoveEmptyContainers(AnnObject* container) {
    if (container && container->type == ANN_TYPE_CONTAINER) removeEmpty(container, true);
}

// Works in two moves: the selected children go into a new container outside the tree, then that
// container goes into the original one. A failure of either move is undone below.
int annGroupObjects(AnnObject* container, uint32_t flags, const wchar_t* userList) {
    if (!container || container->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* group;
    int rc = createWorkContainer(container, &group);
    if (rc != ANN_SUCCESS) return rc;
    // KEEP_MATRIX goes with both moves, since the work container covers the same area in the
    // children's coordinates and nothing has to be re-based.
    const uint32_t move = (flags & ~uint32_t(ANN_FLAG_NOCONTAINER)) | ANN_FLAG_CHILDREN | ANN_FLAG_NOREPAINT |
                          ANN_FLAG_KEEP_MATRIX | ANN_FLAG_SILENT;
    // Taken while the pointer is known to be good, so that the failure path can test whether it
    // still denotes the same object.
    const HANDLE groupHandle = annObjectHandle(group);
    rc = annInsertObject(group, container, move, ANN_MENU_GROUP, userList);
    if (rc == ANN_SUCCESS)
        rc = annInsertObject(container, group, ANN_FLAG_KEEP_MATRIX | ANN_FLAG_NOREPAINT, ANN_MENU_NONE, nullptr);
    if (rc != ANN_SUCCESS) {
        // Whatever was gathered goes back where it came from.
        annInsertObject(container, group, ANN_FLAG_NOCONTAINER | ANN_FLAG_KEEP_MATRIX | ANN_FLAG_SILENT, ANN_MENU_NONE,
                        nullptr);
        // The live test must come first, as group->parent may be read only from an object that
        // still exists. A group that has a parent belongs to that tree and is left there.
        if (annIsSameLiveObject(groupHandle, group) && !group->parent)
            annDestroyObjects(group, ANN_FLAG_SILENT, 0, ANN_MENU_NONE);
        return rc;
    }
    // Set before the clean-up, which destroys only containers marked as grouping. A new group that
    // received no children therefore goes as well, and the result is still success.
    annSetField(group, ANN_TYPES_CONTAINER, ANN_FIELD_OF(grouping), 1, ANN_FIELD_FLAG, 0, 0, ANN_MENU_NONE, nullptr, 0);
    annRemoveEmptyContainers(container);
    return ANN_SUCCESS;
}

// Also two moves through a working container, but without KEEP_MATRIX in either.
int annUngroupObjects(AnnObject* container, uint32_t flags, const wchar_t* userList) {
    if (!container || container->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* work;
    int rc = createWorkContainer(container, &work);
    if (rc != ANN_SUCCESS) return rc;
    const uint32_t move =
        (flags & ~uint32_t(ANN_FLAG_NOCONTAINER)) | ANN_FLAG_CHILDREN | ANN_FLAG_NOREPAINT | ANN_FLAG_SILENT;
    const HANDLE workHandle = annObjectHandle(work);
    rc = annInsertObject(work, container, move, ANN_MENU_UNGROUP, userList);
    // Every annotation, at any depth, becomes a direct child of the container;
    // the emptied groups stay behind in the working container.
    if (rc == ANN_SUCCESS)
        rc = annInsertObject(container, work, ANN_FLAG_NOCONTAINER | ANN_FLAG_RECURSE | ANN_FLAG_NOREPAINT,
                             ANN_MENU_NONE, nullptr);
    // Runs after a failed move too; rc keeps the result of the moves.
    annRemoveEmptyContainers(container);
    if (annIsSameLiveObject(workHandle, work)) annDestroyObjects(work, ANN_FLAG_NOREPAINT, 0, ANN_MENU_NONE);
    return rc;
}

// The host's bits are filtered first, so KEEP_MATRIX and SILENT can come only from annGroupObjects
// itself.
extern "C" int ZWANN_API Z_AnnGroup(HANDLE container, uint32_t flags, const wchar_t* userList) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    // Every failure to lock is reported as an invalid parameter, whatever code the lock returned.
    if (annLockObject(container, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGroupObjects(obj, flags, userList);
}

extern "C" int ZWANN_API Z_AnnUngroup(HANDLE container, uint32_t flags, const wchar_t* userList) {
    flags = annHostFlags(flags);
    AnnObject* obj;
    if (annLockObject(container, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annUngroupObjects(obj, flags, userList);
}
