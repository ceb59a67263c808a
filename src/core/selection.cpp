// Selection queries and their exports.
#include "core/selection.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/walk.h"
#include "zwann/tree.h"

namespace {
void visit(AnnObject* obj, uint32_t* count, HANDLE* items, RECT* rect) {
    if (!obj->selected) return;
    if (items) items[*count] = annObjectHandle(obj);
    if (rect) UnionRect(rect, rect, &obj->clientBounds);
    ++*count;
}

// Depth first over the chain starting at obj (one object without siblings)
// and all descendants.
void collect(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items, RECT* rect) {
    for (; obj; obj = obj->nextSibling) {
        visit(obj, count, items, rect);
        if (obj->firstChild) collect(obj->firstChild, count, 1, items, rect);
        if (!withSiblings) break;
    }
}
}  // namespace

int annCollectSelected(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items) {
    if (!obj || !count) return ANN_ERR_INVALID_PARAMETER;
    if (obj->firstChild) collect(obj->firstChild, count, 1, items, nullptr);
    if (withSiblings && obj->nextSibling) collect(obj->nextSibling, count, 1, items, nullptr);
    return ANN_SUCCESS;
}

namespace {
// A few subtrees' counts, each with the epoch it was taken in. The epoch
// starts at 1 so that an empty slot (epoch 0) never matches.
struct CountSlot {
    const AnnObject* obj;
    uint32_t epoch;
    uint32_t count;
};
uint32_t g_selectionEpoch = 1;
CountSlot g_counts[4];
uint32_t g_nextSlot = 0;
}  // namespace

namespace {
void moveSelectionEpoch() {
    if (++g_selectionEpoch == 0) g_selectionEpoch = 1;
}
}  // namespace

void annSelectionChanged() {
    moveSelectionEpoch();
    annLayoutChanged();
}

namespace {
// The selected objects of one subtree in walk order, kept for as long as the
// selection epoch stays where it was stamped. A flag store on one object
// keeps it up to date where the order is plain: a deselected object leaves
// the list, and an object selected while nothing else is becomes the list.
// Every other change drops it, and the next query walks the subtree again.
struct SelectedIndex {
    const AnnObject* root = nullptr;
    uint32_t epoch = 0;
    std::vector<AnnObject*> items;
};
SelectedIndex g_index;

bool indexValid() {
    return g_index.root && g_index.epoch == g_selectionEpoch;
}

bool isInside(const AnnObject* o, const AnnObject* root) {
    for (; o; o = o->parent)
        if (o == root) return true;
    return false;
}

void gather(AnnObject* obj, bool withSiblings, std::vector<AnnObject*>& out) {
    for (; obj; obj = obj->nextSibling) {
        if (obj->selected) out.push_back(obj);
        if (obj->firstChild) gather(obj->firstChild, true, out);
        if (!withSiblings) break;
    }
}
}  // namespace

void annSelectionFlagStored(AnnObject* obj, uint32_t wasSelected) {
    const bool kept = indexValid();
    // The hit-test layout reads the selected flag from the record, so the
    // flag alone leaves it as it is; a visibility store moves it in the field
    // store.
    moveSelectionEpoch();
    if (!kept) return;
    const bool now = obj->selected != 0;
    if (now != (wasSelected != 0) && isInside(obj, g_index.root)) {
        std::vector<AnnObject*>& items = g_index.items;
        if (!now) {
            auto it = std::find(items.begin(), items.end(), obj);
            if (it == items.end()) return;
            items.erase(it);
        } else if (items.empty()) {
            try {
                items.push_back(obj);
            } catch (const std::bad_alloc&) {
                return;
            }
        } else {
            return;  // its place among the others would take a walk
        }
    }
    g_index.epoch = g_selectionEpoch;
}

bool annSelectedObjects(AnnObject* root, std::vector<AnnObject*>* out) {
    if (!root) return false;
    try {
        if (!indexValid() || g_index.root != root) {
            g_index.root = nullptr;
            g_index.items.clear();
            gather(root, false, g_index.items);
            g_index.root = root;
            g_index.epoch = g_selectionEpoch;
        }
        *out = g_index.items;
    } catch (const std::bad_alloc&) {
        g_index.root = nullptr;
        return false;
    }
    return true;
}

bool annStillSelectedIn(const AnnObject* obj, const AnnObject* root) {
    return annIsLiveObject(obj) && obj->selected && isInside(obj, root);
}

namespace {
uint32_t g_layoutEpoch = 1;
// The objects moved since the epoch last moved, oldest first; a move past
// the last slot moves the epoch instead.
constexpr uint32_t kMovesKept = 64;
AnnLayoutMove g_moves[kMovesKept];
uint32_t g_moveCount = 0;
}  // namespace

uint32_t annLayoutEpoch() {
    return g_layoutEpoch;
}

void annLayoutChanged() {
    if (++g_layoutEpoch == 0) g_layoutEpoch = 1;
    g_moveCount = 0;
}

void annLayoutObjectMoved(AnnObject* obj, const RECT& bounds, const RECT& name) {
    if (g_moveCount == kMovesKept) {
        annLayoutChanged();
        return;
    }
    g_moves[g_moveCount++] = AnnLayoutMove{obj, bounds, name};
}

uint32_t annLayoutMoves(const AnnLayoutMove** moves) {
    *moves = g_moves;
    return g_moveCount;
}

uint32_t annSelectedCount(AnnObject* obj) {
    if (!obj) return 0;
    if (indexValid() && g_index.root == obj) return uint32_t(g_index.items.size());
    for (const CountSlot& s : g_counts)
        if (s.obj == obj && s.epoch == g_selectionEpoch) return s.count;
    uint32_t count = 0;
    collect(obj, &count, 0, nullptr, nullptr);
    g_counts[g_nextSlot] = CountSlot{obj, g_selectionEpoch, count};
    g_nextSlot = (g_nextSlot + 1) % 4;
    return count;
}

int annGetSelectCount(HANDLE object, uint32_t* count) {
    AnnObject* obj;
    if (!count || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *count = annSelectedCount(obj);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetSelectCount(HANDLE object, uint32_t* count) {
    return annGetSelectCount(object, count);
}

extern "C" int ZWANN_API Z_AnnGetSelectItems(HANDLE object, HANDLE* items) {
    AnnObject* obj;
    if (!items || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t count = 0;
    collect(obj, &count, 0, items, nullptr);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetSelectRect(HANDLE object, RECT* rect) {
    AnnObject* obj;
    if (!rect || annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    SetRectEmpty(rect);
    uint32_t count = 0;
    collect(obj, &count, 0, nullptr, rect);
    return ANN_SUCCESS;
}
