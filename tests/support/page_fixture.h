// A page to put objects on and the small helpers of the tests that work on
// object records directly: handles, the option word without the handle and
// frame options, points set through the export, and tracked block sizes.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "object_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

namespace pagefix {

constexpr double kTol = 1e-9;

// The default options without eight handles, rotate handles, the
// multi-selection frame and cancel-empty.
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT | ANN_OPT_CANCEL_EMPTY);

inline HANDLE handleOf(const AnnObject* obj) { return annObjectHandle(obj); }

// A root container of 400 x 300 at the zoom, scrolled by offsetX.
inline AnnObject* page(double zoom = 1, double offsetX = 0) {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    root->scalarX = root->scalarY = zoom;
    root->offsetX = offsetX;
    setRect(root, 0, 0, 400, 300);
    return root;
}

inline void destroy(AnnObject* root) { Z_AnnDestroy(handleOf(root), 0); }

inline int setPoints(AnnObject* obj, std::vector<AnnPointD> p) {
    return Z_AnnSetPoints(handleOf(obj), p.data(), uint32_t(p.size()));
}

// The size of a tracked block, 0 when the kernel does not know it.
inline uint32_t trackedBytes(const void* block) {
    struct Find {
        const void* block;
        uint32_t bytes;
        static void ZWKRN_API report(int, void* handle, uint32_t bytes, int, const char*, void* ctx) {
            auto* f = static_cast<Find*>(ctx);
            if (handle == f->block) f->bytes = bytes;
        }
    } find{block, 0};
    Z_KrnDebugReport(&Find::report, &find);
    return find.bytes;
}

inline void expectPoint(const AnnPointD& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

}  // namespace pagefix
