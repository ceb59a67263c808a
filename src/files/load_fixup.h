// Finishing trees that a reader has built, and the test by which
// the writers decide whether a container has anything to write.
#pragma once
#include <stdint.h>

#include "core/object.h"

// 1 when the object (and with walkSiblings its following siblings) holds a
// non-container object, a selected one with selectedOnly, at any depth; else 0.
int annTreeHasSavable(const AnnObject* obj, uint32_t selectedOnly, uint32_t walkSiblings);

// Makes the objects a page read into the tree a load hands back. A page of
// one top-level object gives that object, whatever its type. When more
// follow, they are kept reachable from the one handle a host gets (and
// destroys): after a leading container they become its last children; after
// any other object a new visible root container holds them all in page order,
// its rectangle from the origin to the farthest object. No object is dropped.
// The tree's derived fields are then recomputed. *tree may change; an empty
// page (null) is 1; -1 when the new root cannot be made (the objects are freed).
int annFinishLoadedTree(AnnObject** tree);
