// The figures of the benchmark, each beside its floor, for one workload size.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "zwann.h"

#include "timing.h"
#include "workload.h"

namespace zwb {

// The library's option word for the life of the guard.
class OptionScope {
public:
    explicit OptionScope(uint32_t options) {
        Z_AnnGetOptions(&saved_);
        Z_AnnSetOptions(nullptr, options);
    }
    ~OptionScope() { Z_AnnSetOptions(nullptr, saved_); }
    OptionScope(const OptionScope&) = delete;
    OptionScope& operator=(const OptionScope&) = delete;

private:
    uint32_t saved_ = 0;
};

// The option word now.
inline uint32_t currentOptions() {
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    return options;
}

// The most committed private memory a page's object may take, built or loaded.
constexpr size_t kMemoryPerObject = 2560;

struct Context {
    int objects;
    Repeat repeat;
    bool profile;                    // also time the phases inside the figures
    const std::vector<Planned>* plan;  // the workload
    Tree* tree;                      // built from it, kept between the figures
    size_t committedBase;            // committed private memory with the workload planned, before any tree
};

// Z_AnnCreateContainer + Z_AnnCreateItem for every object, then Z_AnnDestroy
// of the root; beside as many zero-filled fixed global blocks of the object
// record's size, allocated and freed.
void benchCreate(const Context& c);
// Z_AnnSaveMemory beside pugixml writing the document tree the save builds;
// the saved bytes into *saved.
void benchSave(const Context& c, std::string* saved);
// Z_AnnLoadMemory of the saved bytes beside a bare pugixml parse of them.
// Run without the workload's tree, so that only one tree is alive at a time.
void benchLoad(const Context& c, const std::string& saved);
// Z_AnnDraw of the tree on a 2000 x 2000 32-bit DIB section beside the same
// shapes drawn with the same pens and brushes by plain GDI calls.
void benchDraw(const Context& c);
// Z_AnnHitTest at 1,000 points beside a loop over the objects' bounds.
void benchHitTest(const Context& c);
// The editor attached to the tree in a shown window, driven by real
// messages: hover, drag moves, presses and releases, beside their targets,
// without undo and at undo depth 4.
void benchEditor(const Context& c);
// Z_AnnDraw of one object holding hostile values (huge coordinates, widths
// and pictures, long texts) on a 2000 x 2000 DIB, each beside the budget of
// one object's draw.
void benchHostileDraws(const Repeat& repeat);

}  // namespace zwb
