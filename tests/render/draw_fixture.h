// Small trees to draw: a root container whose document units are window
// pixels (at zoom 1), and children placed in those units.
#pragma once
#include <gtest/gtest.h>

#include "core/object.h"
#include "core/update.h"
#include "host_fixture.h"
#include "zwann.h"

namespace drawtest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

inline AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

inline AnnRect3 rect3(double l, double t, double r, double b) { return AnnRect3{{l, t}, {l, b}, {r, b}}; }

// A root container of w x h document units, destroyed with its tree.
class Tree {
public:
    Tree(double w = 200, double h = 100) {
        AnnRectD r{0, 0, w, h};
        EXPECT_EQ(Z_AnnCreateContainer(nullptr, &r, 1, &root_), ANN_SUCCESS);
        recalc();
    }
    ~Tree() {
        if (root_) Z_AnnDestroy(root_, 0);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    HANDLE root() const { return root_; }
    AnnObject* rootObj() const { return lock(root_); }

    // A child of `type` in `parent` (null: the root).
    HANDLE add(uint32_t type, HANDLE parent = nullptr) {
        HANDLE h = nullptr;
        EXPECT_EQ(Z_AnnCreateItem(parent ? parent : root_, type, 1, &h), ANN_SUCCESS);
        return h;
    }
    // A rectangle-based object filled opaquely in `fill`, outlined in `line`
    // (a null pen when line is CLR_INVALID).
    HANDLE addBox(uint32_t type, double l, double t, double r, double b, COLORREF fill, COLORREF line = CLR_INVALID,
                  HANDLE parent = nullptr) {
        HANDLE h = add(type, parent);
        AnnObject* o = lock(h);
        o->rect3 = rect3(l, t, r, b);
        o->fillMode = 2;
        o->fillPattern = 0;
        o->backColor = fill;
        o->lineStyle = line == CLR_INVALID ? 5 : 0;
        o->foreColor = line == CLR_INVALID ? 0 : line;
        o->lineWidth = 1;
        recalc();
        return h;
    }
    // A group container spanning (l, t, r, b) of its parent.
    HANDLE addGroup(double l, double t, double r, double b, HANDLE parent = nullptr) {
        HANDLE h = add(ANN_TYPE_CONTAINER, parent);
        AnnObject* o = lock(h);
        o->rect3 = rect3(l, t, r, b);
        o->docRect = AnnRectD{l, t, r, b};
        recalc();
        return h;
    }
    void setZoom(double z) {
        AnnObject* r = rootObj();
        r->scalarX = r->scalarY = z;
        recalc();
    }
    void recalc() { annRecalcObjects(rootObj(), 0); }

private:
    HANDLE root_ = nullptr;
};

}  // namespace drawtest
