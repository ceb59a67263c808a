// The object tree: links, insertion and removal, z-order, enumeration,
// selection lists and grouping. Sibling order is drawing order: a container's
// first child is drawn first (back-most), its last child last (front-most).
// Every export refuses a null, unknown or destroyed handle with -13.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// The object's container, or null when it has none. The handles these
// getters give are lent: they stay the tree's, valid until the object is
// destroyed; never destroy them to release them.
ZWANN_IMPORT int ZWANN_API Z_AnnGetContainer(HANDLE object, HANDLE* out);
// The root of the object's tree (the object itself when it has no container).
ZWANN_IMPORT int ZWANN_API Z_AnnGetTopContainer(HANDLE object, HANDLE* out);
// The first (back-most) child, or null (lent, as above). Z_AnnEnumerate
// walks the others.
ZWANN_IMPORT int ZWANN_API Z_AnnGetItem(HANDLE container, HANDLE* out);
// Appends the object as the container's front-most child, taking it out of
// the container it was in. With moveChildren the object's children are moved
// instead, in their order, and the emptied object is destroyed. 1 (also when
// the host vetoed the insertion, or the object already is in the container);
// -13 bad handles, the same handle twice, a target that is not a container,
// or a target inside the object's own subtree.
ZWANN_IMPORT int ZWANN_API Z_AnnInsert(HANDLE container, HANDLE object, uint32_t moveChildren);
// Takes the object out of its container without destroying it.
ZWANN_IMPORT int ZWANN_API Z_AnnRemove(HANDLE object);
// Raise (lower) the object and each of its containers to the front (back) of
// their sibling chains; -16 when the object has no container.
ZWANN_IMPORT int ZWANN_API Z_AnnBringToFront(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnSendToBack(HANDLE object);
// Calls the callback for each object the walk flags reach from the object
// (ANN_FLAG_SELECTED, ANN_FLAG_NOCONTAINER, ANN_FLAG_CHILDREN, ANN_FLAG_RECURSE,
// ANN_FLAG_USER_LIST with the comma-separated user list). An object that fails
// a filter is skipped; with ANN_FLAG_RECURSE its children are still visited.
ZWANN_IMPORT int ZWANN_API Z_AnnEnumerate(HANDLE object, AnnEnumerateProc callback, void* userData, uint32_t flags,
                                          const wchar_t* userList);
// The first object reached by the walk flags whose tag is the tag; -140 and a
// null handle when there is none.
ZWANN_IMPORT int ZWANN_API Z_AnnGetObjectFromTag(HANDLE object, uint32_t flags, uint32_t tag, HANDLE* out);
// The number of selected objects among the object and all its descendants.
ZWANN_IMPORT int ZWANN_API Z_AnnGetSelectCount(HANDLE object, uint32_t* count);
// Their handles: the object first, then its descendants depth first, each
// before its children. The array must hold Z_AnnGetSelectCount entries.
ZWANN_IMPORT int ZWANN_API Z_AnnGetSelectItems(HANDLE object, HANDLE* items);
// The union of the window bounds of the same objects; empty when none.
ZWANN_IMPORT int ZWANN_API Z_AnnGetSelectRect(HANDLE object, RECT* rect);
// Gathers the container's children that the walk flags select into a new
// group container appended to it (with grouping set); -13 when the handle is
// not a container.
ZWANN_IMPORT int ZWANN_API Z_AnnGroup(HANDLE container, uint32_t flags, const wchar_t* userList);
// Moves every annotation inside the selected group containers back into the
// container and destroys the emptied groups.
ZWANN_IMPORT int ZWANN_API Z_AnnUngroup(HANDLE container, uint32_t flags, const wchar_t* userList);

#ifdef __cplusplus
}
#endif
