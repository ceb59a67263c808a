// The figures of the benchmark, each beside its floor, for one workload size.
#pragma once
#include <vector>

#include "timing.h"
#include "workload.h"

namespace zwb {

struct Context {
    int objects;
    Repeat repeat;
    bool profile;                    // also time the phases inside the figures
    const std::vector<Spec>* specs;  // the workload
    Tree* tree;                      // built from it, kept between the figures
};

// Z_AnnCreateContainer + Z_AnnCreateItem for every object, then Z_AnnDestroy
// of the root; beside as many zero-filled movable global blocks of the
// object record's size, allocated, locked, unlocked and freed.
void benchCreate(const Context& c);
// Z_AnnSaveMemory beside pugixml writing the document tree the save builds;
// Z_AnnLoadMemory beside a bare pugixml parse of the saved bytes.
void benchFiles(const Context& c);
// Z_AnnDraw of the tree on a 2000 x 2000 32-bit DIB section beside the same
// shapes drawn with the same pens and brushes by plain GDI calls.
void benchDraw(const Context& c);
// Z_AnnHitTest at 1,000 points beside a loop over the objects' bounds.
void benchHitTest(const Context& c);

}  // namespace zwb
