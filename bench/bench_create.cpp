// Creating and destroying the tree, beside bare global allocations of the
// object record's size. The profile takes Z_AnnCreateItem apart into the
// steps it is made of, and destroys once without the repaint work.
#include <vector>

#include "core/object.h"
#include "core/tree.h"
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

// The steps of Z_AnnCreateItem one after the other for every object: the
// object with its defaults, its insertion into the root, its visibility.
struct Steps {
    double create = 0, insert = 0, visible = 0, destroy = 0;
};

bool createInSteps(const std::vector<Spec>& specs, uint32_t destroyFlags, Steps* steps) {
    AnnRectD page{0, 0, double(kPage), double(kPage)};
    HANDLE root = nullptr;
    if (Z_AnnCreateContainer(nullptr, &page, 1, &root) != ANN_SUCCESS) return false;
    AnnObject* rootObj = nullptr;
    annLockObject(root, &rootObj);
    std::vector<HANDLE> items(specs.size());
    bool ok = true;
    {
        Section s;
        for (size_t i = 0; i < specs.size() && ok; ++i) ok = Z_AnnCreate(specs[i].type, &items[i]) == ANN_SUCCESS;
        steps->create = s.stop();
    }
    {
        Section s;
        for (HANDLE h : items) {
            AnnObject* o = nullptr;
            if (ok && annLockObject(h, &o) == ANN_SUCCESS)
                ok = annInsertObject(rootObj, o, ANN_FLAG_NEW_IDS, -1, nullptr) == ANN_SUCCESS;
        }
        steps->insert = s.stop();
    }
    {
        Section s;
        for (HANDLE h : items)
            if (ok) ok = Z_AnnSetVisible(h, 1, 0, nullptr) == ANN_SUCCESS;
        steps->visible = s.stop();
    }
    Section s;
    Z_AnnDestroy(root, destroyFlags);
    steps->destroy = s.stop();
    return ok;
}

double middle(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

}  // namespace

void benchCreate(const Context& c) {
    const std::vector<Spec>& specs = *c.specs;
    Measure lib, floor;
    measurePair(
        c.repeat,
        [&] {
            Tree t;
            Section s;
            if (t.createOnly(specs) != ANN_SUCCESS) return -1.0;
            t.destroy();
            return s.stop();
        },
        [&] { return bareBlocks(c.objects, false); }, &lib, &floor);
    printFigure(c.objects, "create + destroy", lib, "zero-filled global blocks of the record's size", floor);
    if (!c.profile) return;

    const char* fig = "create + destroy";
    for (uint32_t flags : {0u, uint32_t(ANN_FLAG_NOREPAINT)}) {
        std::vector<double> create, insert, visible, destroy;
        median(c.repeat, [&] {
            Steps st;
            if (!createInSteps(specs, flags, &st)) return -1.0;
            create.push_back(st.create);
            insert.push_back(st.insert);
            visible.push_back(st.visible);
            destroy.push_back(st.destroy);
            return st.create + st.insert + st.visible + st.destroy;
        });
        if (flags == 0) {
            printPhase(c.objects, fig, "Z_AnnCreate of every object (record, defaults, handles)", middle(create),
                       lib.seconds);
            printPhase(c.objects, fig, "annInsertObject of each into the root", middle(insert), lib.seconds);
            printPhase(c.objects, fig, "Z_AnnSetVisible of each", middle(visible), lib.seconds);
            printPhase(c.objects, fig, "Z_AnnDestroy of the root", middle(destroy), lib.seconds);
        } else {
            printPhase(c.objects, fig, "Z_AnnDestroy of the root with ANN_FLAG_NOREPAINT", middle(destroy),
                       lib.seconds);
        }
    }
    const double tracked = median(c.repeat, [&] { return bareBlocks(c.objects, true); });
    printPhase(c.objects, fig, "floor through the kernel's tracked blocks", tracked, lib.seconds);
}

}  // namespace zwb
