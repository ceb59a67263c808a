// A map from non-null pointers to small values in one open-addressed array:
// no allocation per entry, so inserting and erasing cost a hash and a probe
// or two. Its storage comes from an allocation function that may refuse;
// then the insertion fails and the map stays as it was.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zw {
template <class V>
class FlatPtrMap {
public:
    using AllocFn = void* (*)(size_t bytes);
    using FreeFn = void (*)(void* block);

    explicit FlatPtrMap(AllocFn alloc = std::malloc, FreeFn release = std::free) : alloc_(alloc), free_(release) {}
    FlatPtrMap(const FlatPtrMap&) = delete;
    FlatPtrMap& operator=(const FlatPtrMap&) = delete;
    ~FlatPtrMap() {
        if (slots_) free_(slots_);
    }

    size_t size() const { return count_; }

    // The value stored under the key, or null.
    V* find(const void* key) {
        if (!key || !count_) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }

    // Stores the value under the key, replacing an earlier one. False when
    // the key is null or the storage could not grow.
    bool insert(const void* key, const V& value) {
        if (!key) return false;
        if (V* v = find(key)) {
            *v = value;
            return true;
        }
        if ((count_ + 1) * 2 > capacity() && !grow()) return false;
        size_t i = home(key);
        while (slots_[i].key) i = (i + 1) & mask_;
        slots_[i].key = key;
        slots_[i].value = value;
        ++count_;
        return true;
    }

    // Removes the key; false when it was not there.
    bool erase(const void* key) {
        if (!key || !count_) return false;
        size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return false;
            i = (i + 1) & mask_;
        }
        // Backward-shift deletion: later entries of the same probe run move
        // up, so that no tombstones slow the lookups down.
        size_t hole = i;
        for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            const size_t h = home(slots_[j].key);
            // The entry at j may fill the hole when its home does not lie in
            // the cyclic range (hole, j].
            const bool between = hole <= j ? (h > hole && h <= j) : (h > hole || h <= j);
            if (!between) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole].key = nullptr;
        --count_;
        // A map that held many entries once gives its storage back as they
        // go: below an eighth full it halves (under a quarter full then), so that
        // inserting and erasing around one size never moves it back and forth.
        // Never while forEach runs: a callback that frees a tracked block
        // would have the storage being walked freed under it.
        if (bits_ > kFirstBits && count_ * 8 < capacity() && !walking_) rehash(bits_ - 1);
        return true;
    }

    // Calls fn(key, value) for every entry; fn must not insert, and an entry
    // it erases keeps the storage in place (entries may then be met twice
    // or not at all).
    template <class Fn>
    void forEach(Fn fn) const {
        ++walking_;
        for (size_t i = 0; slots_ && i <= mask_; ++i)
            if (slots_[i].key) fn(slots_[i].key, slots_[i].value);
        --walking_;
    }

private:
    struct Slot {
        const void* key;
        V value;
    };

    size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

    size_t home(const void* key) const {
        // Blocks are aligned, so the low bits say little; Fibonacci hashing
        // spreads the rest.
        const uint32_t p = uint32_t(reinterpret_cast<uintptr_t>(key) >> 3);
        return size_t((p * 2654435769u) >> (32 - bits_)) & mask_;
    }

    static constexpr unsigned kFirstBits = 6;

    bool grow() {
        const unsigned bits = slots_ ? bits_ + 1 : kFirstBits;
        return bits < 31 && rehash(bits);
    }

    // Moves the entries into storage of 2^bits slots; false, the map as it
    // was, when that storage cannot be had.
    bool rehash(unsigned bits) {
        const size_t cap = size_t(1) << bits;
        auto* fresh = static_cast<Slot*>(alloc_(cap * sizeof(Slot)));
        if (!fresh) return false;
        std::memset(static_cast<void*>(fresh), 0, cap * sizeof(Slot));
        Slot* old = slots_;
        const size_t oldCap = capacity();
        slots_ = fresh;
        bits_ = bits;
        mask_ = cap - 1;
        for (size_t i = 0; i < oldCap; ++i) {
            if (!old[i].key) continue;
            size_t j = home(old[i].key);
            while (slots_[j].key) j = (j + 1) & mask_;
            slots_[j] = old[i];
        }
        if (old) free_(old);
        return true;
    }

    AllocFn alloc_;
    FreeFn free_;
    Slot* slots_ = nullptr;
    size_t mask_ = 0;
    unsigned bits_ = 0;
    size_t count_ = 0;
    mutable unsigned walking_ = 0;  // forEach calls running
};
}  // namespace zw
