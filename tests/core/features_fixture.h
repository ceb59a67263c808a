// Helpers of the object-feature tests: trees of object records, and a root
// tied to an automation whose events are on, so that a host can veto.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/tree.h"
#include "core/update.h"
#include "host_window.h"
#include "object_fixture.h"
#include "zwann.h"

namespace features {
inline constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT | ANN_OPT_CANCEL_EMPTY);

inline HANDLE H(const AnnObject* o) { return annObjectHandle(o); }

inline void destroy(AnnObject* root) { Z_AnnDestroy(H(root), 0); }

inline AnnObject* root400() {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 400, 300);
    return root;
}

inline void zoom(AnnObject* c, double s, double dx = 0, double dy = 0) {
    c->scalarX = c->scalarY = s;
    c->offsetX = dx;
    c->offsetY = dy;
    annRecalcObjects(annGetRootContainer(c), 0);
}

inline std::vector<AnnPointD> pointsOf(AnnObject* o) {
    uint32_t n = 0;
    Z_AnnGetPointCount(H(o), &n);
    std::vector<AnnPointD> p(n);
    if (n) Z_AnnGetPoints(H(o), p.data());
    return p;
}

inline bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Equal but for the rounding of a conversion through a zoom: one pixel.
inline ::testing::AssertionResult nearRect(const RECT& a, const RECT& b) {
    if (std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
        std::abs(a.bottom - b.bottom) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << ") vs (" << b.left << "," << b.top << "," << b.right << "," << b.bottom
                                         << ")";
}

// A root container on a message-only host window, tied to an automation whose
// events are on, so that the host can veto.
struct EventScene {
    HostWindow host;
    HANDLE root = nullptr, automation = nullptr;
    AnnObject* r = nullptr;
    EventScene() {
        AnnRectD rc{0, 0, 200, 200};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &rc, 1, &root));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        annLockObject(root, &r);
        AnnObject* a = nullptr;
        annLockObject(automation, &a);
        r->automation = automation;
        a->autoData->container = root;
        a->autoData->eventsEnabled = 1;
    }
    ~EventScene() {
        AnnObject* a = nullptr;
        annLockObject(automation, &a);
        r->automation = nullptr;
        a->autoData->container = nullptr;
        Z_AnnDestroy(root, 0);
        Z_AnnDestroy(automation, 0);
    }
    AnnObject* item(uint32_t type, double l, double t, double rr, double b) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &h));
        AnnObject* o = nullptr;
        annLockObject(h, &o);
        setRect(o, l, t, rr, b);
        host.clear();
        return o;
    }
};
}  // namespace features
