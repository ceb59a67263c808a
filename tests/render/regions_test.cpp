// Regions and areas of objects and the region mapping, and drawing objects
// whose point arrays changed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/companions.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/points.h"
#include "core/rect.h"
#include "core/tree.h"
#include "core/update.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "page_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace pagefix;

// The array is checked by its tracked size, which is one AnnMeasurement per point rather than per
// segment: three points make two segments but need three entries. Code that copies or draws the
// ruler can then run over the point count without passing the end.
TEST(Points, PolyRulerSegmentLengthsFollowThePoints) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* pr = make(ANN_TYPE_POLYRULER, root);
    ASSERT_EQ(setPoints(pr, {{0, 0}, {10, 0}, {10, 10}}), ANN_SUCCESS);
    ASSERT_NE(pr->measure->segmentLengths, nullptr);
    EXPECT_EQ(trackedBytes(pr->measure->segmentLengths), 3 * sizeof(AnnMeasurement));
    std::vector<AnnPointD> many;
    // Replaces the three points with twelve, x running from 0 to 55 and y switching between 0 and
    // 1, so the array has to grow along with them.
    for (int i = 0; i < 12; ++i) many.push_back(AnnPointD{double(i * 5), double(i % 2)});
    ASSERT_EQ(setPoints(pr, many), ANN_SUCCESS);
    EXPECT_EQ(trackedBytes(pr->measure->segmentLengths), 12 * sizeof(AnnMeasurement));
    // A copy reads as many measurements as there are points.
    HANDLE copy = nullptr;
    ASSERT_EQ(Z_AnnCopy(handleOf(pr), &copy), ANN_SUCCESS);
    Z_AnnDestroy(copy, 0);
    // One point, then none: nothing is read beyond them, also when drawn.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ old = SelectObject(dc, canvas);
    // The memory DC and bitmap live on without the screen DC, so it can go back at once.
    ReleaseDC(nullptr, screen);
    pr->selected = 1;
    ASSERT_EQ(setPoints(pr, {{4, 4}}), ANN_SUCCESS);
    // A single point forms no segment, yet one entry remains, which keeps the count equal to the
    // points.
    EXPECT_EQ(trackedBytes(pr->measure->segmentLengths), sizeof(AnnMeasurement));
    annUpdateObject(root, ANN_UPDATE_RECALC);
    EXPECT_EQ(Z_AnnDraw(dc, nullptr, handleOf(root)), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnCopy(handleOf(pr), &copy), ANN_SUCCESS);
    Z_AnnDestroy(copy, 0);
    ASSERT_EQ(Z_AnnSetPoints(handleOf(pr), nullptr, 0), ANN_SUCCESS);
    // Without points there is no array at all, so the draw and the copy below must cope with a
    // null pointer.
    EXPECT_EQ(pr->measure->segmentLengths, nullptr);
    EXPECT_EQ(Z_AnnDraw(dc, nullptr, handleOf(root)), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnCopy(handleOf(pr), &copy), ANN_SUCCESS);
    Z_AnnDestroy(copy, 0);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    destroy(root);
}

TEST(Regions, ShapesMappingsAndArea) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 0, 0, 10, 20);
    HANDLE h = handleOf(rect);
    uint32_t area = 0;
    ASSERT_EQ(Z_AnnGetArea(h, &area), ANN_SUCCESS);
    EXPECT_EQ(area, 200u);

    HRGN rgn = nullptr;
    ASSERT_EQ(Z_AnnGetRgnHandle(h, nullptr, &rgn), ANN_SUCCESS);
    RECT box;
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 20);
    DeleteObject(rgn);  // the host's: not tracked by the library

    // Scaled by 2 and moved by (5, 5).
    AnnRgnXform x{ANN_RGN_NONE, 2, 1, 2, 1, 5, 5};
    // The scale is given as a ratio for each axis, and the move is applied after it: right is 10 *
    // 2 / 1 + 5 = 25 and bottom 20 * 2 / 1 + 5 = 45. Moving first would put left at 10 instead of
    // 5.
    ASSERT_EQ(Z_AnnGetRgnHandle(h, &x, &rgn), ANN_SUCCESS);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 25);
    EXPECT_EQ(box.bottom, 45);
    DeleteObject(rgn);
    // A quarter turn about the middle of the rectangle: 20 wide, 10 high.
    x = AnnRgnXform{ANN_RGN_QUARTER, 1, 1, 1, 1, 0, 0};
    // The middle (5, 10) stays in place while the sides swap, giving about -5 to 15 across and 5
    // to 15 down. One pixel of rounding is allowed.
    ASSERT_EQ(Z_AnnGetRgnHandle(h, &x, &rgn), ANN_SUCCESS);
    GetRgnBox(rgn, &box);
    EXPECT_NEAR(box.right - box.left, 20, 1);
    EXPECT_NEAR(box.bottom - box.top, 10, 1);
    EXPECT_NEAR((box.left + box.right) / 2.0, 5, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 10, 1);
    DeleteObject(rgn);

    x.orientation = 5;
    EXPECT_EQ(Z_AnnGetRgnHandle(h, &x, &rgn), ANN_ERR_INVALID_PARAMETER);
    // The second number of a ratio divides, so 0 there has to be refused as a parameter error.
    x = AnnRgnXform{ANN_RGN_NONE, 1, 0, 1, 1, 0, 0};
    EXPECT_EQ(Z_AnnGetRgnHandle(h, &x, &rgn), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetRgnHandle(h, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetArea(h, nullptr), ANN_ERR_INVALID_PARAMETER);
    for (uint32_t type : {ANN_TYPE_LINE, ANN_TYPE_AUDIO, ANN_TYPE_POINTER, ANN_TYPE_CONTAINER}) {
        AnnObject* other = make(type, root);
        EXPECT_EQ(Z_AnnGetRgnHandle(handleOf(other), nullptr, &rgn), ANN_ERR_INVALID_PARAMETER) << type;
        // A refused call also nulls the output, so a host is not left holding a handle from an
        // earlier call.
        EXPECT_EQ(rgn, nullptr);
    }
    // A polygon is a type that can have a region, so lacking points gets its own status instead of
    // the invalid parameter above.
    AnnObject* empty = make(ANN_TYPE_POLYGON, root);
    EXPECT_EQ(Z_AnnGetRgnHandle(handleOf(empty), nullptr, &rgn), ANN_ERR_NO_POINTS);
    destroy(root);
}

TEST(Regions, EllipseRingUnlessFilledAndPolygonArea) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* ellipse = make(ANN_TYPE_ELLIPSE, root);
    setRect(ellipse, 0, 0, 40, 40);
    ellipse->fillMode = 0;
    ellipse->fillPattern = 0;
    HRGN rgn = nullptr;
    ASSERT_EQ(Z_AnnGetRgnHandle(handleOf(ellipse), nullptr, &rgn), ANN_SUCCESS);
    // The centre lies in the hole, while (20, 1) lies on the ring just under the top edge. Setting
    // fillMode alone then closes the hole.
    EXPECT_FALSE(PtInRegion(rgn, 20, 20));
    EXPECT_TRUE(PtInRegion(rgn, 20, 1));
    DeleteObject(rgn);
    ellipse->fillMode = 1;
    ASSERT_EQ(Z_AnnGetRgnHandle(handleOf(ellipse), nullptr, &rgn), ANN_SUCCESS);
    EXPECT_TRUE(PtInRegion(rgn, 20, 20));
    DeleteObject(rgn);

    AnnObject* triangle = make(ANN_TYPE_POLYGON, root);
    ASSERT_EQ(setPoints(triangle, {{0, 0}, {20, 0}, {0, 20}}), ANN_SUCCESS);
    uint32_t area = 0;
    ASSERT_EQ(Z_AnnGetArea(handleOf(triangle), &area), ANN_SUCCESS);
    EXPECT_NEAR(double(area), 200, 25);  // half of 20 x 20, give or take the edge pixels
    destroy(root);
}

TEST(Regions, AreaNeedsTheDisplayLibrary) {
    Options opt(kPlain);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    setRect(rect, 0, 0, 10, 10);
    // Unloading drops a copy that is already loaded, and the missing folder keeps it from being
    // loaded again during the call.
    annUnloadCompanions();
    annSetCompanionFolder(L"C:\\no-such-folder");
    uint32_t area = 7;
    const int rc = Z_AnnGetArea(handleOf(rect), &area);
    // The default folder is restored and the state unloaded again before the result is checked, so
    // later tests can load the library afresh.
    annSetCompanionFolder(nullptr);
    annUnloadCompanions();
    EXPECT_EQ(rc, ANN_ERR_DISPLAY_UNAVAILABLE);
    destroy(rect);
}
