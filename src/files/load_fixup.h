// Finishing trees that a reader has built, and the test by which
// the writers decide whether a container has anything to write.
#pragma once
#include <stdint.h>

#include "core/object.h"

// 1 when the object (and with walkSiblings its following siblings) holds a
// non-container object, a selected one with selectedOnly, at any depth; else 0.
int annTreeHasSavable(const AnnObject* obj, uint32_t selectedOnly, uint32_t walkSiblings);

// Makes the objects a page read into the tree a load hands back: the first
// top-level object must be a container (else the whole page is freed and -7
// returned); further top-level objects become its last children, so that the
// tree is one root the host can destroy. The tree's derived fields are then
// recomputed. A null root (an empty page) is 1.
int annFinishLoadedTree(AnnObject* root);
