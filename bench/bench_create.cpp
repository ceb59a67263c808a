// Creating and destroying the tree, beside bare global allocations of the
// object record's size.
#include <algorithm>
#include <vector>

#include "core/object.h"
#include "figures.h"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

// What the library does for each object at the least: a zero-filled movable
// block, locked for its address, and given back.
double bareBlocks(int count, bool tracked) {
    std::vector<void*> blocks(size_t(count) + 1);
    Section whole;
    for (void*& p : blocks) {
        if (tracked) {
            p = KRN_GALLOCPTRZ(1, sizeof(AnnObject));
        } else {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(AnnObject));
            p = h ? GlobalLock(h) : nullptr;
        }
        if (!p) return -1;
    }
    for (void* p : blocks) {
        if (tracked) {
            KRN_GFREEPTR(p);
        } else {
            HGLOBAL h = GlobalHandle(p);
            GlobalUnlock(h);
            GlobalFree(h);
        }
    }
    return whole.stop();
}

}  // namespace

void benchCreate(const Context& c) {
    const std::vector<Spec>& specs = *c.specs;
    double createPart = 0;
    std::vector<double> creates;
    const double lib = median(c.repeat, [&] {
        Tree t;
        Section s;
        if (t.createOnly(specs) != ANN_SUCCESS) return -1.0;
        creates.push_back(s.stop());
        t.destroy();
        return s.stop();
    });
    const double floor = median(c.repeat, [&] { return bareBlocks(c.objects, false); });
    printFigure(c.objects, "create + destroy", lib, "zero-filled global blocks of the record's size", floor);
    if (!c.profile) return;

    std::sort(creates.begin(), creates.end());
    if (!creates.empty()) createPart = creates[creates.size() / 2];
    printPhase(c.objects, "create + destroy", "Z_AnnCreateContainer + Z_AnnCreateItem", createPart, lib);
    printPhase(c.objects, "create + destroy", "Z_AnnDestroy of the root", lib - createPart, lib);
    const double tracked = median(c.repeat, [&] { return bareBlocks(c.objects, true); });
    printPhase(c.objects, "create + destroy", "floor through the kernel's tracked blocks", tracked, lib);
    printPhase(c.objects, "create + destroy", "floor: bare global blocks", floor, lib);
}

}  // namespace zwb
