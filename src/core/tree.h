// Links of the object tree.
#pragma once
#include "core/object.h"

enum { ANN_INSERT_NEW_IDENTITY = 0x4000 };

// Takes the object out of its container's child list.
void annUnlinkObject(AnnObject* obj);
// Appends the object as the container's front-most child; the object and its
// subtree take the container's window and user mode. -13 when the target is
// not a container, the object is already in a tree, or the container lies in
// the object's own subtree.
int annInsertChild(AnnObject* container, AnnObject* obj, uint32_t flags);
// True when node is obj or one of its descendants.
bool annIsInSubtree(const AnnObject* obj, const AnnObject* node);
// Sets the window over a whole subtree.
void annSetWindowTree(AnnObject* obj, HWND window);
