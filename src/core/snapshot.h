// A root container and its tree as they were at one moment, kept for undo.
// The records are copies that no export reaches and nothing writes to, so
// consecutive snapshots of one page share every record (and every run of the
// tree's order) that did not change between them: a snapshot holds what
// changed since the one before it.
#pragma once
#include "core/object.h"

// Takes a snapshot of root and its tree. Records equal (annSameAsCopy) to
// those of previous, an earlier snapshot of the same page or null, are shared
// with it instead of copied. 1, or ANN_ERR_NO_MEMORY with nothing kept.
int annTakeSnapshot(const AnnObject* root, AnnSnapshot* previous, AnnSnapshot** out);
// One more owner; the snapshot goes with its last.
void annShareSnapshot(AnnSnapshot* s);
void annReleaseSnapshot(AnnSnapshot* s);
// Live records made from it: a copy of the root with copies of its tree
// linked below, registered, as annCloneObjects would have made them when the
// snapshot was taken. 1, or ANN_ERR_NO_MEMORY with nothing made.
int annRestoreSnapshot(const AnnSnapshot* s, AnnObject** out);
// Differs for every snapshot taken while the library is loaded.
uint32_t annSnapshotSerial(const AnnSnapshot* s);
// The root's record, and the objects below it in tree order (each object,
// then its descendants): count and record by index. Read only.
const AnnObject* annSnapshotRoot(const AnnSnapshot* s);
uint32_t annSnapshotCount(const AnnSnapshot* s);
const AnnObject* annSnapshotRecord(const AnnSnapshot* s, uint32_t index);
// The objectId of the record at index, read without reading the record.
uint32_t annSnapshotObjectId(const AnnSnapshot* s, uint32_t index);
