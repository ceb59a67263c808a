// Small helpers of the tests that work on object records directly.
#pragma once
#include <gtest/gtest.h>

#include "core/object.h"
#include "core/rect.h"
#include "core/tree.h"
#include "host_fixture.h"
#include "zwann.h"


// A new object of the type, inserted into the parent when one is given.
inline AnnObject* make(uint32_t type, AnnObject* parent = nullptr) {
    HANDLE h = nullptr;
    EXPECT_EQ(Z_AnnCreate(type, &h), ANN_SUCCESS);
    AnnObject* obj = nullptr;
    annLockObject(h, &obj);
    if (parent) {
        EXPECT_EQ(annInsertChild(parent, obj, 0), ANN_SUCCESS);
    }
    return obj;
}

// An object of a type with its defaults, released at the end.
class Obj {
public:
    explicit Obj(uint32_t type) { EXPECT_EQ(annAllocObject(type, &o_), ANN_SUCCESS); }
    ~Obj() {
        if (o_) annFreeObject(o_);
    }
    AnnObject* operator->() const { return o_; }
    AnnObject* get() const { return o_; }

private:
    AnnObject* o_ = nullptr;
};

inline void setRect(AnnObject* obj, double l, double t, double r, double b) {
    const AnnRectD rect{l, t, r, b};
    ASSERT_EQ(annSetObjectRect(obj, &rect), ANN_SUCCESS);
}
