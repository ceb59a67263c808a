// What a host's window sees when objects change: the repainted area of a
// rectangle change, the rectangle exports and the snap grid exports.
#include <gtest/gtest.h>

#include <initializer_list>

#include "host_fixture.h"
#include "shown_window.h"
#include "zwann.h"

namespace {

// SnapGrid builds on this mask too: with it alone the snap grid calls return ANN_ERR_NO_SNAP_GRID,
// and adding ANN_OPT_SNAP_TO_GRID turns them on.
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT);

// A root container of 400 x 300 in a shown window with one rectangle.
struct Scene {
    // Declared before the handles, so the window exists when the constructor asks for its hwnd and
    // is still there when the destructor body destroys the root.
    ShownWindow window;
    HANDLE root = nullptr;
    HANDLE item = nullptr;
    // The checks here are EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in
    // a constructor. A failed step is reported and the set-up goes on.
    Scene() {
        const AnnRectD page{0, 0, 400, 300};
        EXPECT_EQ(Z_AnnCreateContainer(window.hwnd(), &page, 1, &root), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetRect(root, &page), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &item), ANN_SUCCESS);
        const AnnRectD r{10, 20, 110, 70};
        EXPECT_EQ(Z_AnnSetRect(item, &r), ANN_SUCCESS);
        // Clears what the set-up itself marked for repainting, so that a test sees only the area
        // its own change adds.
        window.validate();
    }
    ~Scene() { Z_AnnDestroy(root, 0); }
};

}  // namespace

TEST(Repaint, MoveRepaintsOldAndNewBoundsAndNothingElse) {
    // Options come before the scene, so the scene is both built and destroyed within their
    // lifetime.
    Options opt(kPlain);
    Scene s;
    // Far from the old place at 10,20 to 110,70, so the two areas do not touch. One joined area
    // from 9,19 to 301,151 would not pass.
    const AnnRectD moved{200, 100, 300, 150};
    ASSERT_EQ(Z_AnnSetRect(s.item, &moved), ANN_SUCCESS);
    // The bounds and a one-pixel margin of the one-pixel outline.
    EXPECT_TRUE(s.window.updateIs({{9, 19, 111, 71}, {199, 99, 301, 151}}));

    // Partly outside the page: only the part inside the container is repainted.
    s.window.validate();
    // With its margin this is 349,249 to 451,351, which the 400 x 300 page cuts to 349,249 to
    // 400,300. The old area lies fully inside the page and is expected whole.
    const AnnRectD out{350, 250, 450, 350};
    ASSERT_EQ(Z_AnnSetRect(s.item, &out), ANN_SUCCESS);
    EXPECT_TRUE(s.window.updateIs({{199, 99, 301, 151}, {349, 249, 400, 300}}));
}

TEST(Repaint, RectangleExports) {
    Options opt(kPlain);
    Scene s;
    // The name rectangle starts as ones, so the zeros checked below prove that the call wrote it.
    AnnRectD r{}, name{1, 1, 1, 1};
    ASSERT_EQ(Z_AnnGetRect(s.item, &r, &name), ANN_SUCCESS);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(name.left, 0);  // no name text: an empty label
    EXPECT_EQ(name.right, 0);
    // Bottom above top: the document rectangle is the bounds.
    const AnnRectD flipped{10, 20, 30, 5};
    // Top 20 and bottom 5 are accepted and come back exchanged, as 5 and 20. Left and right were
    // already in order and stay as they are.
    ASSERT_EQ(Z_AnnSetRect(s.item, &flipped), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetRect(s.item, &r, nullptr), ANN_SUCCESS);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);

    HANDLE poly = nullptr;
    ASSERT_EQ(Z_AnnCreateItem(s.root, ANN_TYPE_POLYLINE, 1, &poly), ANN_SUCCESS);
    // The handle and the rectangle are both good here. It is the polyline type that does not take
    // a rectangle.
    EXPECT_EQ(Z_AnnSetRect(poly, &flipped), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetRect(s.item, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetRect(nullptr, &flipped), ANN_ERR_INVALID_PARAMETER);
    // A made-up handle value must be refused with a status, just like null.
    EXPECT_EQ(Z_AnnGetRect(reinterpret_cast<HANDLE>(0x1234), &r, nullptr), ANN_ERR_INVALID_PARAMETER);
}

TEST(SnapGrid, StatusesAndStoredFields) {
    HANDLE automation = nullptr, rect = nullptr;
    ASSERT_EQ(Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnCreate(ANN_TYPE_RECTANGLE, &rect), ANN_SUCCESS);
    // Size and mask are inputs even when reading: the size is checked and the mask chooses the
    // fields that get filled.
    AnnSnapGrid g = {};
    g.size = sizeof g;
    g.mask = ANN_GRID_ALL;
    uint32_t on = 7;
    {
        Options opt(kPlain);
        // The automation and the record are both valid, so the status comes from the missing
        // option alone.
        EXPECT_EQ(Z_AnnGetSnapToGrid(automation, &on, &g), ANN_ERR_NO_SNAP_GRID);
        EXPECT_EQ(Z_AnnSetSnapToGrid(automation, 1, nullptr), ANN_ERR_NO_SNAP_GRID);
    }
    Options opt(kPlain | ANN_OPT_SNAP_TO_GRID);
    // A new automation has the default grid, switched off.
    ASSERT_EQ(Z_AnnGetSnapToGrid(automation, &on, &g), ANN_SUCCESS);
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(g.color, 0xFF0000u);
    EXPECT_EQ(g.gridLength, 20u);
    EXPECT_EQ(g.lineSpacing, 5u);
    EXPECT_EQ(g.lineStyle, 0u);
    EXPECT_EQ(g.snap, 1u);
    EXPECT_EQ(g.show, 1u);
    EXPECT_EQ(g.changeOnZoom, 1u);

    // Each row departs from an acceptable call in one value only, so its status can be traced to
    // that value. The rows also mark limits: a length of 4 or 1000, a spacing of 0 or 101, a style
    // of 6 and an enable flag of 2 are all out of range.
    struct Bad {
        uint32_t size, mask, length, spacing, style, reserved, enable;
        int status;
    } bad[] = {
        {36, ANN_GRID_ALL, 20, 5, 0, 0, 1, ANN_ERR_STRUCT_SIZE},
        {40, ANN_GRID_ALL, 20, 5, 0, 1, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_LENGTH, 4, 5, 0, 0, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_LENGTH, 1000, 5, 0, 0, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_SPACING, 20, 0, 0, 0, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_SPACING, 20, 101, 0, 0, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_STYLE, 20, 5, 6, 0, 1, ANN_ERR_INVALID_PARAMETER},
        {40, ANN_GRID_ALL, 20, 5, 0, 0, 2, ANN_ERR_INVALID_PARAMETER},
    };
    for (const Bad& b : bad) {
        AnnSnapGrid s = {};
        s.size = b.size;
        s.mask = b.mask;
        s.gridLength = b.length;
        s.lineSpacing = b.spacing;
        s.lineStyle = b.style;
        s.reserved = b.reserved;
        EXPECT_EQ(Z_AnnSetSnapToGrid(automation, b.enable, &s), b.status) << b.size << " " << b.mask;
    }
    // A null record is allowed when only the on/off state is wanted.
    ASSERT_EQ(Z_AnnGetSnapToGrid(automation, &on, nullptr), ANN_SUCCESS);
    EXPECT_EQ(on, 0u);  // refused calls changed nothing

    // Only the masked fields are stored; flags are stored as 0 or 1.
    AnnSnapGrid s = {};
    s.size = sizeof s;
    s.mask = ANN_GRID_LENGTH | ANN_GRID_SHOW | ANN_GRID_COLOR;
    // The largest length accepted, since the table above shows 1000 refused.
    s.gridLength = 999;
    s.show = 5;
    s.color = 0x123456;
    // 77 would be a valid spacing, but its mask bit is not set, so the default of 5 must survive.
    s.lineSpacing = 77;
    ASSERT_EQ(Z_AnnSetSnapToGrid(automation, 1, &s), ANN_SUCCESS);
    AnnSnapGrid read = {};
    read.size = sizeof read;
    read.mask = ANN_GRID_ALL;
    ASSERT_EQ(Z_AnnGetSnapToGrid(automation, &on, &read), ANN_SUCCESS);
    EXPECT_EQ(on, 1u);
    EXPECT_EQ(read.gridLength, 999u);
    EXPECT_EQ(read.show, 1u);
    EXPECT_EQ(read.color, 0x123456u);
    EXPECT_EQ(read.lineSpacing, 5u);
    // Reading: only the masked fields are written.
    AnnSnapGrid part = {};
    part.size = sizeof part;
    part.mask = ANN_GRID_SPACING;
    // The automation holds 999 by now, so a 3 that is still here after the call shows that the
    // unmasked field was left alone.
    part.gridLength = 3;
    ASSERT_EQ(Z_AnnGetSnapToGrid(automation, nullptr, &part), ANN_SUCCESS);
    EXPECT_EQ(part.lineSpacing, 5u);
    EXPECT_EQ(part.gridLength, 3u);
    part.reserved = 1;
    EXPECT_EQ(Z_AnnGetSnapToGrid(automation, nullptr, &part), ANN_ERR_INVALID_PARAMETER);
    // Put back to zero so that the next call can fail on its size only.
    part.reserved = 0;
    // A larger record is refused as well as the smaller one of 36 bytes: the size has to match
    // exactly.
    part.size = 44;
    EXPECT_EQ(Z_AnnGetSnapToGrid(automation, nullptr, &part), ANN_ERR_STRUCT_SIZE);
    EXPECT_EQ(Z_AnnGetSnapToGrid(rect, &on, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetSnapToGrid(rect, 1, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetSnapToGrid(nullptr, &on, nullptr), ANN_ERR_INVALID_PARAMETER);
    Z_AnnDestroy(rect, 0);
    Z_AnnDestroy(automation, 0);
}
