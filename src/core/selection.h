// Selection queries: the selected objects of a subtree, in walk order.
#pragma once
#include <stdint.h>

#include <vector>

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
// The same count for the object behind a handle (Z_AnnGetSelectCount's
// work): -13 for a bad handle or a null out pointer.
int annGetSelectCount(HANDLE object, uint32_t* count);
// Moves the selection epoch and the layout epoch on: called where a record's
// lock changes (a lock clears its selected flag), and by every link, unlink,
// allocation and release of a record, so that no kept count outlives a change.
void annSelectionChanged();
// The selection epoch alone for a store of one object's selected or visible
// flag (wasSelected its selected flag before): the selected objects kept for
// a subtree follow the change where their order is plain instead of being
// walked again.
void annSelectionFlagStored(AnnObject* obj, uint32_t wasSelected);
// Copies to *out the selected objects among root and all its descendants, in
// walk order (each object before its children), from the list kept since the
// last change or by walking the subtree; false when there is no memory for it.
bool annSelectedObjects(AnnObject* root, std::vector<AnnObject*>* out);
// Whether an object taken from that list is still live, selected and inside
// root, for a caller whose host may have changed the tree since.
bool annStillSelectedIn(const AnnObject* obj, const AnnObject* root);
// The layout epoch: moved on by links, unlinks, records made and freed,
// visibility, locks and unlocks, and every stored field but the selected flag
// (the hit test reads that from the record), so that a hit test can keep a
// flat copy of a tree's bounds in drawing order for as long as the epoch
// stays the same. Looking a handle up does not move it.
uint32_t annLayoutEpoch();
void annLayoutChanged();
// An object whose client bounds or name label a recalculation changed, with
// both as they were before.
struct AnnLayoutMove {
    AnnObject* obj;
    RECT bounds;
    RECT name;
};
// Told by the recalculation for each object it moves: kept, so that the copy
// follows the few objects a press or a drag moves instead of being made
// again; past a few dozen since the epoch last moved, the epoch moves on.
void annLayoutObjectMoved(AnnObject* obj, const RECT& bounds, const RECT& name);
// The moves told since the epoch last moved, oldest first, and their count.
// Each object named is live: a record is freed only with an epoch move.
uint32_t annLayoutMoves(const AnnLayoutMove** moves);
