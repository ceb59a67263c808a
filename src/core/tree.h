// The object tree: links and their queries, insertion and removal with the
// move of children and the re-basing of geometry, and z-order.
//
// Links: parent, firstChild, prevSibling, nextSibling. Sibling order is
// drawing order: firstChild is the back-most child, the last sibling the
// front-most. Only containers have children.
#pragma once
#include "core/object.h"
#include "core/walk.h"

// Kept for callers of the first tree code: the same bit as ANN_FLAG_NEW_IDS.
enum { ANN_INSERT_NEW_IDENTITY = ANN_FLAG_NEW_IDS };

// --- links and queries -------------------------------------------------------------
// Follows parent to the end; the record itself when it has no parent.
AnnObject* annGetRootContainer(AnnObject* obj);
// Follows nextSibling to the end.
AnnObject* annGetLastSibling(AnnObject* obj);
// The container's last (front-most) child, or null; remembered between calls.
AnnObject* annGetLastChild(AnnObject* container);
// The automation that decides on the object's events and menus: the record
// itself when it is an automation, else the automation whose handle the root
// container holds (null when none or not a live automation).
AnnObject* annGetAutomation(AnnObject* obj);
// True when node is obj or one of its descendants.
bool annIsInSubtree(const AnnObject* obj, const AnnObject* node);

// Takes the object out of its container's child list (neighbours joined, the
// container's firstChild follows) and clears its three links. No
// notification, no repaint.
void annUnlinkObject(AnnObject* obj);
// Appends a detached object as the container's front-most child; the object
// and its subtree take the container's window and user mode; with
// ANN_FLAG_NEW_IDS they get new identities. No notification, no repaint, no
// re-basing (a plain link used while building trees). -13 when the target is
// not a container, the object is already in a tree, or the container lies in
// the object's own subtree.
int annInsertChild(AnnObject* container, AnnObject* obj, uint32_t flags);
// Sets the window over a whole subtree.
void annSetWindowTree(AnnObject* obj, HWND window);

// --- insertion and removal ----------------------------------------------------------
// Moves the object (or, with ANN_FLAG_NOCONTAINER / ANN_FLAG_CHILDREN, its
// children) to the end of the container's children.
//   flags: the walk flags (SELECTED, NOCONTAINER, CHILDREN, RECURSE, NOREPAINT,
//   MENU_ENABLED with menuItem, USER_LIST with userList) plus
//   ANN_FLAG_KEEP_MATRIX, ANN_FLAG_NEW_IDS and ANN_FLAG_SILENT.
// With ANN_FLAG_NOCONTAINER the emptied source is destroyed afterwards.
// 1 (also when the host vetoes ANN_EVENT_INSERT, and when the object already
// is a child of the container); -13 for a null record, the same record twice,
// a target that is not a container, or a target that is the object or lies
// in its subtree (that would make the tree circular).
int annInsertObject(AnnObject* container, AnnObject* obj, uint32_t flags, int menuItem, const wchar_t* userList);
// The filtered move of annInsertObject: each object of the chain starting at
// first (with siblings: and its following siblings) that passes SELECTED,
// NOCONTAINER, MENU_ENABLED and, for non-containers, USER_LIST (with
// USER_LIST containers never move) is unlinked, re-based unless
// ANN_FLAG_KEEP_MATRIX, appended to the container and repainted; with RECURSE
// the children of every object of the chain are walked the same way.
int annMoveObjectsIntoContainer(AnnObject* container, AnnObject* first, uint32_t flags, int withSiblings,
                                int menuItem, const wchar_t* userList);
// Re-bases the object from its present container to newContainer so that it
// keeps its place in the document: a child's coordinates start at its
// container's top-left corner, so the stored geometry is shifted by the
// difference between where the two containers' child coordinates start. The
// view (zoom and scroll) takes no part, so a move through a detached working
// container comes back to the same place. An object without a container
// keeps its geometry.
void annRebaseTransform(AnnObject* obj, AnnObject* newContainer);
// Takes the object out of its container without freeing it: unless
// ANN_FLAG_SILENT, ANN_NOTIFY_REMOVED for it and each descendant (when it has
// a container); unless ANN_FLAG_NOREPAINT its area is repainted and, after the
// unlink, the former tree's multi-selection frame refreshed. The object keeps
// its window and user mode. 1; -13 for a null record.
int annRemoveObject(AnnObject* obj, uint32_t flags);
// annRemoveObject for a record that is freed next: its geometry is not
// worked out again when it has no window to repaint.
int annRemoveObjectToFree(AnnObject* obj, uint32_t flags);

// --- z-order -----------------------------------------------------------------------
// The object and each of its containers become the last (front-most) of
// their sibling chains; -16 when the object has no container.
int annBringToFront(AnnObject* obj);
// The same towards the start (back-most).
int annSendToBack(AnnObject* obj);
