// Creating and destroying the tree, beside bare global allocations of the
// object record's size. The profile takes Z_AnnCreateItem apart into the
// steps it is made of, and destroys once without the repaint work.
#include <string>
#include <vector>

#include "core/object.h"
#include "core/tree.h"
#include "figures.h"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

// A freed block given back the way the library gives back a record: held
// for the next 256 frees before it returns to the heap, so that its address
// (a record's handle) is not handed out again at once. The floor keeps its
// own ring, so that its heap is in the state the library's is in.
void retire(void* p, bool tracked) {
    constexpr size_t kHeld = 256;
    struct Held {
        void* p;
        bool tracked;
    };
    static Held ring[kHeld];
    static size_t next = 0;
    Held& slot = ring[next];
    if (slot.p) {
        if (slot.tracked) KRN_GFREEPTR(slot.p);
        else GlobalFree(GlobalHandle(slot.p));
    }
    slot = Held{p, tracked};
    next = (next + 1) % kHeld;
}

// What the library does for each object at the least: a zero-filled fixed
// block (records are fixed blocks, their own handles), and given back. What
// was made is freed also when an allocation fails.
double bareBlocks(int count, bool tracked) {
    std::vector<void*> blocks(size_t(count) + 1, nullptr);
    auto release = [&]() {
        for (void* p : blocks)
            if (p) retire(p, tracked);
    };
    Section whole;
    for (void*& p : blocks) {
        p = tracked ? KRN_GALLOCFIXEDZ(1, sizeof(AnnObject)) : GlobalAlloc(GPTR, sizeof(AnnObject));
        if (!p) {
            release();
            return -1;
        }
    }
    release();
    return whole.stop();
}

// The steps of Z_AnnCreateItem one after the other for every object: the
// object with its defaults, its insertion into the root, its visibility.
struct Steps {
    double create = 0, insert = 0, visible = 0, destroy = 0;
};

bool createInSteps(const std::vector<Planned>& plan, uint32_t destroyFlags, Steps* steps) {
    AnnRectD page{0, 0, double(kPage), double(kPage)};
    HANDLE root = nullptr;
    if (Z_AnnCreateContainer(nullptr, &page, 1, &root) != ANN_SUCCESS) return false;
    AnnObject* rootObj = nullptr;
    annLockObject(root, &rootObj);
    std::vector<HANDLE> items(plan.size());
    bool ok = true;
    {
        Section s;
        for (size_t i = 0; i < plan.size() && ok; ++i) ok = Z_AnnCreate(plan[i].type, &items[i]) == ANN_SUCCESS;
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

}  // namespace

void benchCreate(const Context& c) {
    const std::vector<Planned>& plan = *c.plan;
    Measure lib, floor;
    std::string why;
    measurePair(
        c.repeat,
        [&] {
            Tree t;
            Section s;
            const int rc = t.createOnly(plan);
            if (rc != ANN_SUCCESS) {
                t.destroy(ANN_FLAG_NOREPAINT);
                why = "creating returned " + std::to_string(rc);
                return -1.0;
            }
            t.destroy();
            return s.stop();
        },
        [&] {
            const double t = bareBlocks(c.objects, false);
            if (t < 0) why += (why.empty() ? "" : "; ") + std::string("a bare fixed block could not be had");
            return t;
        },
        &lib, &floor);
    printFigure(c.objects, "create + destroy", lib,
                "zero-filled fixed global blocks of the record's size, freed 256 frees late", floor);
    if (!why.empty()) printPhaseNote(c.objects, "create + destroy failed", ("(" + why + ")").c_str());
    if (!c.profile) return;

    const char* fig = "create + destroy";
    auto steps = [&](uint32_t destroyFlags, Steps* out) {
        std::vector<double> create, insert, visible, destroy;
        median(c.repeat, [&] {
            Steps st;
            if (!createInSteps(plan, destroyFlags, &st)) return -1.0;
            create.push_back(st.create);
            insert.push_back(st.insert);
            visible.push_back(st.visible);
            destroy.push_back(st.destroy);
            return st.create + st.insert + st.visible + st.destroy;
        });
        *out = Steps{middle(create), middle(insert), middle(visible), middle(destroy)};
    };
    Steps plain, quiet, single;
    steps(0, &plain);
    steps(ANN_FLAG_NOREPAINT, &quiet);
    {
        OptionScope noMultiSelect(currentOptions() & ~uint32_t(ANN_OPT_MULTISELECT));
        steps(0, &single);
    }
    const double sum = plain.create + plain.insert + plain.visible + plain.destroy;
    printPhase(c.objects, fig, "Z_AnnCreate of every object (record, defaults, handles)", plain.create, sum);
    printPhase(c.objects, fig, "annInsertObject of each into the root", plain.insert, sum);
    printPhase(c.objects, fig, "Z_AnnSetVisible of each", plain.visible, sum);
    printPhase(c.objects, fig, "Z_AnnDestroy of the root", plain.destroy, sum);
    printPhase(c.objects, fig, "  the insertions with ANN_OPT_MULTISELECT off", single.insert, sum);
    printPhase(c.objects, fig, "  the destruction with ANN_OPT_MULTISELECT off", single.destroy, sum);
    printPhase(c.objects, fig, "  the destruction with ANN_FLAG_NOREPAINT", quiet.destroy, sum);
    {
        // What walking the root's children to the last one before every
        // insertion costs: 1 + 2 + ... + n steps along the chain.
        Tree t;
        if (t.createOnly(plan) == ANN_SUCCESS) {
            AnnObject* root = nullptr;
            annLockObject(t.root(), &root);
            volatile uintptr_t sink = 0;
            const double walk = median(c.repeat, [&] {
                Section s;
                for (size_t n = 1; n <= plan.size(); ++n) {
                    AnnObject* o = root->firstChild;
                    for (size_t k = 1; k < n && o; ++k) o = o->nextSibling;
                    sink = sink + uintptr_t(o);
                }
                return s.stop();
            });
            printPhase(c.objects, fig, "  one walk to the end of the growing child chain per insertion", walk, sum);
            t.destroy(ANN_FLAG_NOREPAINT);
        }
    }
    const double tracked = median(c.repeat, [&] { return bareBlocks(c.objects, true); });
    printPhase(c.objects, fig, "floor through the kernel's tracked blocks", tracked, sum);
}

}  // namespace zwb
