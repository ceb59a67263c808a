// Selection queries: the selected objects of a subtree, in walk order.
#pragma once
#include <stdint.h>

#include "core/object.h"

// Adds to *count the selected objects among the descendants of obj and,
// withSiblings, among obj's following siblings and their descendants (obj
// itself is not counted), depth first with each object before its children;
// with an array each handle is stored at items[*count] as it is counted.
int annCollectSelected(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items);
// The number of selected objects among obj and all its descendants. The
// count of a subtree is kept until the selection epoch moves on, so hit tests
// and selection refreshes on an unchanged tree do not walk it again.
uint32_t annSelectedCount(AnnObject* obj);
// Moves the selection epoch on: called by every write of a selected flag, of
// a record's visibility or lock (which clear it), and by every link, unlink,
// allocation and release of a record, so that no kept count outlives a change.
void annSelectionChanged();
// The layout epoch: moved on by every selection-epoch change (links, unlinks,
// records made and freed, visibility, locks and unlocks), every stored field
// and every recalculation of an object's client geometry, so that a hit test
// can keep a flat copy of a tree's bounds in drawing order for as long as the
// epoch stays the same. Looking a handle up does not move it.
uint32_t annLayoutEpoch();
void annLayoutChanged();
