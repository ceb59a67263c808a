// Snapshots of a tree made of shared, counted record copies.
#include "core/snapshot.h"

#include <algorithm>
#include <atomic>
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
    annFreeUnregisteredCopy(f->record);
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
    if (s->root) annFreeUnregisteredCopy(s->root);
    KRN_FREE(s);
}

const Slot& slotAt(const AnnSnapshot* s, uint32_t i) {
    return s->runs[i / kRun]->slots[i % kRun];
}

struct IdAt {
    uint32_t objectId, index;
};

// An object of the live tree in order, with its depth below the root.
struct Met {
    const AnnObject* live;
    uint32_t depth;
};

// How far the walk of the live tree has got, for the threads that compare
// what it has met while it goes on.
struct Progress {
    std::atomic<uint32_t> walked{0};
    std::atomic<bool> done{false};
};

// The objects met in order: those that fit in the first block, which stays
// where it is for the threads reading it while the walk goes on, and the
// whole walk in `all` (the first block itself unless it grew out of it).
struct Walk {
    Met* first = nullptr;
    uint32_t firstCapacity = 0;
    Met* all = nullptr;
    uint32_t count = 0;
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        if (all && all != first) KRN_FREE(all);
        if (first) KRN_FREE(first);
    }
};

// Each object and then its descendants, published to progress (when there
// is one) as the count grows; false when out of memory.
bool walk(const AnnObject* root, Walk* w, Progress* progress) {
    constexpr uint32_t kPublish = 64;
    Met* met = w->first;
    uint32_t n = 0, capacity = w->firstCapacity, depth = 0;
    bool ok = true;
    for (const AnnObject* o = root->firstChild; o;) {
        if (n == capacity) {
            auto* grown = static_cast<Met*>(KRN_ALLOC(capacity * 2, sizeof(Met)));
            if (!grown) {
                ok = false;
                break;
            }
            std::memcpy(grown, met, n * sizeof(Met));
            if (met != w->first) KRN_FREE(met);
            met = grown;
            capacity *= 2;
        }
        met[n++] = Met{o, depth};
        if (progress && n % kPublish == 0) progress->walked.store(n, std::memory_order_release);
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
    w->all = met;
    w->count = ok ? n : 0;
    if (progress) {
        progress->walked.store(w->count, std::memory_order_release);
        progress->done.store(true, std::memory_order_release);
    }
    return ok;
}

// Which objects equal the previous snapshot's record at the same place: the
// one pass over the whole page that a snapshot costs, shared among a few
// threads (it only reads) that take chunks in order as soon as the walk has
// met them, the walking thread too once it has walked.
constexpr uint32_t kChunk = 256;

struct Compare {
    const Met* met;  // the walk's first block
    const AnnSnapshot* prev;
    uint8_t* same;  // one entry for each of prev's objects
    const Progress* progress;
    std::atomic<uint32_t> nextChunk{0};  // the first chunk no one has taken
};

// Takes chunks until none is left.
void compareChunks(Compare& c) {
    for (;;) {
        const uint32_t chunk = c.nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= (c.prev->count + kChunk - 1) / kChunk) return;
        const uint32_t from = chunk * kChunk;
        uint32_t to = std::min(from + kChunk, c.prev->count);
        for (;;) {
            const bool done = c.progress->done.load(std::memory_order_acquire);
            const uint32_t walked = c.progress->walked.load(std::memory_order_acquire);
            if (walked >= to) break;
            if (done) {
                to = walked;
                break;
            }
            SwitchToThread();
        }
        for (uint32_t i = from; i < to; ++i) {
            const Slot& slot = slotAt(c.prev, i);
            c.same[i] = slot.objectId == c.met[i].live->objectId && annSameAsCopy(c.met[i].live, slot.frozen->record);
        }
    }
}

DWORD WINAPI compareThread(void* context) {
    compareChunks(*static_cast<Compare*>(context));
    return 0;
}

// Walks root's tree into w and, given a previous snapshot, fills *same (one
// entry for each of its objects; null when there is no memory for it) at
// the same time in other threads. False when out of memory for the walk.
bool walkAndCompare(const AnnObject* root, const AnnSnapshot* prev, Walk* w, uint8_t** same) {
    constexpr uint32_t kMaxThreads = 8, kPerThread = 2048;
    w->firstCapacity = std::max(prev ? prev->count + 1 : 0u, 1024u);
    if (!(w->first = static_cast<Met*>(KRN_ALLOC(w->firstCapacity, sizeof(Met))))) return false;
    *same = prev && prev->count ? static_cast<uint8_t*>(KRN_ALLOCZ(prev->count, 1)) : nullptr;
    if (!*same) return walk(root, w, nullptr);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const uint32_t cpus = uint32_t(info.dwNumberOfProcessors);
    const uint32_t threads = std::max(1u, std::min({kMaxThreads, cpus > 1 ? cpus - 1 : 1u, prev->count / kPerThread}));
    Progress progress;
    Compare c{w->first, prev, *same, &progress};
    // Threads of its own compare while this thread walks; it joins them once
    // it has walked. A small page, or one processor: the compare follows the
    // walk. Threads of the system's pool would be kept after the snapshot,
    // each with its stack, which would count against the memory undo holds.
    HANDLE started[kMaxThreads];
    uint32_t count = 0;
    if (cpus > 1 && prev->count >= 2 * kChunk)
        for (uint32_t k = 0; k < threads; ++k)
            if (HANDLE t = CreateThread(nullptr, 0, compareThread, &c, 0, nullptr)) started[count++] = t;
    const bool ok = walk(root, w, &progress);
    compareChunks(c);
    if (count) WaitForMultipleObjects(count, started, TRUE, INFINITE);
    for (uint32_t k = 0; k < count; ++k) CloseHandle(started[k]);
    return ok;
}
// Fills a new snapshot object by object in tree order, taking each record
// from the previous snapshot when it is unchanged there.
class Builder {
public:
    // same: for each object, whether it equals the previous snapshot's record
    // at the same place (null: not known).
    Builder(AnnSnapshot* s, const AnnSnapshot* previous, const uint8_t* same)
        : s_(s), prev_(previous), same_(same) {}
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
        // An object found equal in place is taken without reading its record again.
        const uint32_t index = s_->count;
        const bool known = shift_ == 0 && same_ && index < prev_->count && same_[index];
        Frozen* f = known ? slotAt(prev_, index).frozen : reuse(live, index);
        const uint32_t objectId = known ? slotAt(prev_, index).objectId : live->objectId;
        if (!f) {
            AnnObject* copy;
            if (annCopyUnregistered(live, &copy) != ANN_SUCCESS) return false;
            if (!(f = static_cast<Frozen*>(KRN_ALLOC(1, sizeof(Frozen))))) {
                annFreeUnregisteredCopy(copy);
                return false;
            }
            *f = Frozen{copy, 0};
        }
        run_->slots[run_->count++] = Slot{f, objectId, depth};
        ++s_->count;
        s_->maxDepth = std::max(s_->maxDepth, depth);
        s_->maxId = std::max(s_->maxId, objectId);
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
            if (slot.objectId == live->objectId) {
                const bool known = same_ && shift_ == 0;
                return (known ? same_[index] : annSameAsCopy(live, slot.frozen->record)) ? slot.frozen : nullptr;
            }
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
            annFreeUnregisteredCopy(f->record);
            KRN_FREE(f);
        }
    }

    AnnSnapshot* s_;
    const AnnSnapshot* prev_;
    const uint8_t* same_;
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
    uint8_t* same = nullptr;
    bool ok;
    {
        Walk w;
        ok = walkAndCompare(root, previous, &w, &same);
        if (ok) {
            Builder b(s, previous, same);
            for (uint32_t i = 0; ok && i < w.count; ++i) ok = b.add(w.all[i].live, w.all[i].depth);
            ok = ok && b.finish();
        }
    }
    if (same) KRN_FREE(same);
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

uint32_t annSnapshotObjectId(const AnnSnapshot* s, uint32_t index) {
    return slotAt(s, index).objectId;
}
