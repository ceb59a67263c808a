// A guard that fails the running test when the kernel library's live counts of
// tracked resources differ at its end from its start, listing what was added.
//
//   TEST(X, Y) {
//       KrnGuard guard;
//       ...           // everything tracked here must be released by the end
//   }
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "zwkrn.h"

class KrnGuard {
public:
    KrnGuard() { snapshot(start_, counts_); }
    ~KrnGuard() {
        if (checked_) return;
        const std::string d = differences();
        if (!d.empty()) ADD_FAILURE() << "kernel tracking differs at the end of the guard:\n" << d;
    }
    KrnGuard(const KrnGuard&) = delete;
    KrnGuard& operator=(const KrnGuard&) = delete;

    // True when the counts are those of the start.
    bool clean() const { return differences().empty(); }

    // Empty when clean; else the counts by kind and the resources tracked since the start.
    std::string differences() const {
        std::set<void*> now;
        int counts[ZWKRN_KIND_COUNT] = {};
        snapshot(now, counts);
        std::ostringstream out;
        bool differ = false;
        for (int k = 1; k < ZWKRN_KIND_COUNT; ++k) {
            if (counts[k] != counts_[k]) {
                differ = true;
                out << "  kind " << k << " (" << kindName(k) << "): " << counts_[k] << " -> " << counts[k] << "\n";
            }
        }
        if (!differ) return std::string();
        Added added{&start_, &out};
        Z_KrnDebugReport(&Added::report, &added);
        return out.str();
    }

    // Checks now (failing the test on a difference) and not again at the end.
    void check() {
        const std::string d = differences();
        if (!d.empty()) ADD_FAILURE() << "kernel tracking differs:\n" << d;
        checked_ = true;
    }

    static const char* kindName(int kind) {
        switch (kind) {
        case ZWKRN_KIND_GLOBAL: return "global";
        case ZWKRN_KIND_HEAP: return "heap";
        case ZWKRN_KIND_HANDLE: return "handle";
        case ZWKRN_KIND_OBJECT: return "GDI object";
        case ZWKRN_KIND_ARRAY: return "array";
        case ZWKRN_KIND_DC: return "DC";
        case ZWKRN_KIND_WINDOW: return "window";
        case ZWKRN_KIND_METAFILE: return "metafile";
        default: return "?";
        }
    }

private:
    struct Snapshot {
        std::set<void*>* handles;
        int* counts;
        static void ZWKRN_API report(int kind, void* handle, uint32_t, int, const char*, void* ctx) {
            auto* s = static_cast<Snapshot*>(ctx);
            s->handles->insert(handle);
            if (kind > 0 && kind < ZWKRN_KIND_COUNT) ++s->counts[kind];
        }
    };
    struct Added {
        const std::set<void*>* start;
        std::ostringstream* out;
        static void ZWKRN_API report(int kind, void* handle, uint32_t bytes, int line, const char* file, void* ctx) {
            auto* a = static_cast<Added*>(ctx);
            if (a->start->count(handle)) return;
            *a->out << "  added: " << kindName(kind) << " " << handle << " (" << bytes << " bytes) at "
                    << (file ? file : "?") << ":" << line << "\n";
        }
    };

    static void snapshot(std::set<void*>& handles, int* counts) {
        handles.clear();
        for (int k = 0; k < ZWKRN_KIND_COUNT; ++k) counts[k] = 0;
        Snapshot s{&handles, counts};
        Z_KrnDebugReport(&Snapshot::report, &s);
    }

    std::set<void*> start_;
    int counts_[ZWKRN_KIND_COUNT] = {};
    bool checked_ = false;
};
