// Snapshots of a tree made of shared, counted record copies.
#include "core/snapshot.h"

#include <algorithm>
#include <cstring>

#include "zwkrn.h"

namespace {
// Objects per run of the tree's order: a snapshot in which one object
// changed holds one run of its own and shares the others.
constexpr uint32_t kRun = 256;

// A record copy and the number of runs that list it.
struct Frozen {
    AnnObject* record;
    uint32_t owners;
};
struct Slot {
    Frozen* frozen;
    uint32_t objectId;
    uint32_t depth;  // 0 for a child of the root
};
struct Run {
    uint32_t owners;
    uint32_t count;
    Slot slots[kRun];
};

uint32_t lastSerial = 0;

void releaseFrozen(Frozen* f) {
    if (--f->owners) return;
    annFreeObject(f->record);
    KRN_FREE(f);
}

void releaseRun(Run* r) {
    if (--r->owners) return;
    for (uint32_t i = 0; i < r->count; ++i) releaseFrozen(r->slots[i].frozen);
    KRN_FREE(r);
}
}  // namespace

struct AnnSnapshot {
    uint32_t owners;
    uint32_t serial;
    AnnObject* root;  // a copy of its own
    uint32_t count;   // objects below the root
    uint32_t maxDepth;
    uint32_t maxId;
    uint32_t runCount, runCapacity;
    Run** runs;
};

namespace {
void freeSnapshot(AnnSnapshot* s) {
    for (uint32_t i = 0; i < s->runCount; ++i) releaseRun(s->runs[i]);
    if (s->runs) KRN_FREE(s->runs);
    if (s->root) annFreeObject(s->root);
    KRN_FREE(s);
}

const Slot& slotAt(const AnnSnapshot* s, uint32_t i) {
    return s->runs[i / kRun]->slots[i % kRun];
}

struct IdAt {
    uint32_t objectId, index;
};

// Fills a new snapshot object by object in tree order, taking each record
// from the previous snapshot when it is unchanged there.
class Builder {
public:
    Builder(AnnSnapshot* s, const AnnSnapshot* previous) : s_(s), prev_(previous) {}
    ~Builder() {
        if (run_) {
            dropUnlisted();
            KRN_FREE(run_);
        }
        if (byId_) KRN_FREE(byId_);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool add(const AnnObject* live, uint32_t depth) {
        if (!run_) {
            if (!(run_ = static_cast<Run*>(KRN_ALLOC(1, sizeof(Run))))) return false;
            run_->count = 0;
        }
        Frozen* f = reuse(live, s_->count);
        if (!f) {
            AnnObject* copy;
            if (annCopyUnregistered(live, &copy) != ANN_SUCCESS) return false;
            if (!(f = static_cast<Frozen*>(KRN_ALLOC(1, sizeof(Frozen))))) {
                annFreeObject(copy);
                return false;
            }
            *f = Frozen{copy, 0};
        }
        run_->slots[run_->count++] = Slot{f, live->objectId, depth};
        ++s_->count;
        s_->maxDepth = std::max(s_->maxDepth, depth);
        s_->maxId = std::max(s_->maxId, live->objectId);
        return run_->count < kRun || closeRun();
    }

    bool finish() { return !run_ || run_->count == 0 || closeRun(); }

private:
    // The previous snapshot's record for live when it is equal: first the
    // one at the same place (allowing for the objects inserted or removed
    // before it so far), then any of its objectId.
    Frozen* reuse(const AnnObject* live, uint32_t index) {
        if (!prev_) return nullptr;
        const int64_t at = int64_t(index) + shift_;
        if (at >= 0 && at < int64_t(prev_->count)) {
            const Slot& slot = slotAt(prev_, uint32_t(at));
            if (slot.objectId == live->objectId)
                return annSameAsCopy(live, slot.frozen->record) ? slot.frozen : nullptr;
        }
        if (live->objectId > prev_->maxId || !indexPrevious()) return nullptr;
        const IdAt* end = byId_ + prev_->count;
        const IdAt* it = std::lower_bound(static_cast<const IdAt*>(byId_), end, live->objectId,
                                          [](const IdAt& e, uint32_t id) { return e.objectId < id; });
        for (; it != end && it->objectId == live->objectId; ++it) {
            Frozen* f = slotAt(prev_, it->index).frozen;
            if (annSameAsCopy(live, f->record)) {
                shift_ = int64_t(it->index) - int64_t(index);
                return f;
            }
        }
        return nullptr;
    }

    bool indexPrevious() {
        if (byId_) return true;
        if (!(byId_ = static_cast<IdAt*>(KRN_ALLOC(prev_->count ? prev_->count : 1, sizeof(IdAt))))) return false;
        for (uint32_t i = 0; i < prev_->count; ++i) byId_[i] = IdAt{slotAt(prev_, i).objectId, i};
        std::sort(byId_, byId_ + prev_->count, [](const IdAt& x, const IdAt& y) {
            return x.objectId != y.objectId ? x.objectId < y.objectId : x.index < y.index;
        });
        return true;
    }

    // The filled run joins the snapshot; the previous snapshot's run at the
    // same place is shared instead when it lists the same.
    bool closeRun() {
        if (s_->runCount == s_->runCapacity) {
            const uint32_t capacity = s_->runCapacity ? s_->runCapacity * 2 : 16;
            auto** runs = static_cast<Run**>(KRN_ALLOC(capacity, sizeof(Run*)));
            if (!runs) return false;
            if (s_->runs) {
                std::memcpy(runs, s_->runs, s_->runCount * sizeof(Run*));
                KRN_FREE(s_->runs);
            }
            s_->runs = runs;
            s_->runCapacity = capacity;
        }
        const uint32_t k = s_->runCount;
        Run* same = prev_ && k < prev_->runCount ? prev_->runs[k] : nullptr;
        if (same && same->count == run_->count &&
            std::memcmp(same->slots, run_->slots, run_->count * sizeof(Slot)) == 0) {
            ++same->owners;
            s_->runs[s_->runCount++] = same;
            run_->count = 0;
            return true;
        }
        run_->owners = 1;
        for (uint32_t i = 0; i < run_->count; ++i) ++run_->slots[i].frozen->owners;
        s_->runs[s_->runCount++] = run_;
        run_ = nullptr;
        return true;
    }

    // The copies made for a run that never joined the snapshot.
    void dropUnlisted() {
        for (uint32_t i = 0; i < run_->count; ++i) {
            Frozen* f = run_->slots[i].frozen;
            if (f->owners) continue;
            annFreeObject(f->record);
            KRN_FREE(f);
        }
    }

    AnnSnapshot* s_;
    const AnnSnapshot* prev_;
    Run* run_ = nullptr;
    IdAt* byId_ = nullptr;
    int64_t shift_ = 0;
};
}  // namespace

int annTakeSnapshot(const AnnObject* root, AnnSnapshot* previous, AnnSnapshot** out) {
    *out = nullptr;
    auto* s = static_cast<AnnSnapshot*>(KRN_ALLOCZ(1, sizeof(AnnSnapshot)));
    if (!s) return ANN_ERR_NO_MEMORY;
    s->owners = 1;
    if (annCopyUnregistered(root, &s->root) != ANN_SUCCESS) {
        freeSnapshot(s);
        return ANN_ERR_NO_MEMORY;
    }
    bool ok = true;
    {
        Builder b(s, previous);
        // Each object, then its descendants.
        uint32_t depth = 0;
        const AnnObject* o = root->firstChild;
        while (o && (ok = b.add(o, depth))) {
            if (o->firstChild) {
                o = o->firstChild;
                ++depth;
                continue;
            }
            while (o != root && !o->nextSibling) {
                o = o->parent;
                --depth;
            }
            o = o == root ? nullptr : o->nextSibling;
        }
        ok = ok && b.finish();
    }
    if (!ok) {
        freeSnapshot(s);
        return ANN_ERR_NO_MEMORY;
    }
    if (++lastSerial == 0) ++lastSerial;
    s->serial = lastSerial;
    *out = s;
    return ANN_SUCCESS;
}

void annShareSnapshot(AnnSnapshot* s) {
    ++s->owners;
}

void annReleaseSnapshot(AnnSnapshot* s) {
    if (s && --s->owners == 0) freeSnapshot(s);
}

int annRestoreSnapshot(const AnnSnapshot* s, AnnObject** out) {
    *out = nullptr;
    AnnObject* root;
    int rc = annCloneObject(s->root, &root);
    if (rc != ANN_SUCCESS) return rc;
    // The last object met at each depth: the parent of the next one deeper,
    // the previous sibling of the next one at that depth.
    auto** last = static_cast<AnnObject**>(KRN_ALLOCZ(s->maxDepth + 2, sizeof(AnnObject*)));
    if (!last) rc = ANN_ERR_NO_MEMORY;
    for (uint32_t i = 0; rc == ANN_SUCCESS && i < s->count; ++i) {
        const Slot& slot = slotAt(s, i);
        AnnObject* c;
        if ((rc = annCloneObject(slot.frozen->record, &c)) != ANN_SUCCESS) break;
        AnnObject* parent = slot.depth ? last[slot.depth - 1] : root;
        c->parent = parent;
        if (AnnObject* before = last[slot.depth]) {
            before->nextSibling = c;
            c->prevSibling = before;
        } else {
            parent->firstChild = c;
        }
        last[slot.depth] = c;
        last[slot.depth + 1] = nullptr;
    }
    if (last) KRN_FREE(last);
    if (rc != ANN_SUCCESS) {
        annDestroyTree(root);
        return rc;
    }
    *out = root;
    return ANN_SUCCESS;
}

uint32_t annSnapshotSerial(const AnnSnapshot* s) {
    return s->serial;
}

const AnnObject* annSnapshotRoot(const AnnSnapshot* s) {
    return s->root;
}

uint32_t annSnapshotCount(const AnnSnapshot* s) {
    return s->count;
}

const AnnObject* annSnapshotRecord(const AnnSnapshot* s, uint32_t index) {
    return slotAt(s, index).frozen->record;
}
