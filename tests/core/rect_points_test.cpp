// Points, conversions and rotation angles of objects: what the point exports
// take and report, the room the point arrays keep, and the cross-product and
// text pointer fix-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/companions.h"
#include "core/handles.h"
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

namespace {
// The room of an object's own handle records: its tracked block's, or that
// of the shared defaults it starts with.
uint32_t handleRoomBytes(const AnnObject* o) {
    // The shared array is sized from its constant; the other branch asks trackedBytes for the size
    // of the object's own block.
    if (annHasSharedDefaultHandles(o)) return ANN_SHARED_DEFAULT_HANDLES * sizeof(AnnHandle);
    return trackedBytes(o->defaultHandles);
}
}  // namespace

// --- point counts and points ------------------------------------------------------------

TEST(Points, CountsByType) {
    Options opt(kPlain);
    struct Row {
        uint32_t type;
        int result;
        uint32_t count;
    };
    // A count of 0 with success is not a refusal: a new polygon takes points but has none yet. The
    // text pointer reports 5 even before any points are set.
    const Row rows[] = {
        {ANN_TYPE_CONTAINER, ANN_ERR_NOT_SUPPORTED, 0}, {ANN_TYPE_AUTOMATION, ANN_ERR_NOT_SUPPORTED, 0},
        {ANN_TYPE_STAMP, ANN_SUCCESS, 4},               {ANN_TYPE_ENCRYPT, ANN_SUCCESS, 4},
        {ANN_TYPE_TEXTPOINTER, ANN_SUCCESS, 5},         {ANN_TYPE_POLYGON, ANN_SUCCESS, 0},
    };
    for (const Row& row : rows) {
        AnnObject* obj = make(row.type);
        uint32_t count = 99;
        EXPECT_EQ(Z_AnnGetPointCount(handleOf(obj), &count), row.result) << row.type;
        // The zeros in the unsupported rows are placeholders, because the count is compared only
        // after a success.
        if (row.result == ANN_SUCCESS) {
            EXPECT_EQ(count, row.count) << row.type;
        }
        // The null output pointer is reported even for the types that refuse the query, so this
        // check wins over the type's own error.
        EXPECT_EQ(Z_AnnGetPointCount(handleOf(obj), nullptr), ANN_ERR_INVALID_PARAMETER);
        destroy(obj);
    }
    AnnObject* line = make(ANN_TYPE_LINE);
    // Z_AnnGetPoints gets no array length, so the caller must bring enough room. Five is the
    // largest count in the table above.
    AnnPointD out[5];
    EXPECT_EQ(Z_AnnGetPoints(handleOf(line), out), ANN_ERR_NO_POINTS);
    // The line still has no points here, yet the null array is the error that is reported.
    EXPECT_EQ(Z_AnnGetPoints(handleOf(line), nullptr), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(setPoints(line, {{1, 2}, {3, 4}}), ANN_SUCCESS);
    uint32_t count = 0;
    ASSERT_EQ(Z_AnnGetPointCount(handleOf(line), &count), ANN_SUCCESS);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(Z_AnnGetPoints(handleOf(line), out), ANN_SUCCESS);
    expectPoint(out[1], 3, 4);
    destroy(line);
}

// Some types demand an exact number of points, others such as freehand take the number they are
// given. A refused count is an error, not a cue to drop or pad points.
TEST(Points, SetPointsTakesTheTypesCount) {
    Options opt(kPlain);
    struct Row {
        uint32_t type;
        uint32_t n;
        int result;
    };
    const Row rows[] = {
        {ANN_TYPE_LINE, 3, ANN_ERR_INVALID_PARAMETER},       {ANN_TYPE_LINE, 2, ANN_SUCCESS},
        {ANN_TYPE_POINTER, 2, ANN_SUCCESS},                  {ANN_TYPE_RULER, 1, ANN_ERR_INVALID_PARAMETER},
        {ANN_TYPE_CROSSPRODUCT, 4, ANN_ERR_INVALID_PARAMETER}, {ANN_TYPE_POINT, 2, ANN_ERR_INVALID_PARAMETER},
        {ANN_TYPE_PROTRACTOR, 3, ANN_SUCCESS},               {ANN_TYPE_TEXTPOINTER, 4, ANN_ERR_INVALID_PARAMETER},
        {ANN_TYPE_FREEHAND, 7, ANN_SUCCESS},                 {ANN_TYPE_CLOSEDCURVE, 1, ANN_SUCCESS},
        // Objects whose geometry is a rectangle have no point list to replace.
        {ANN_TYPE_RECTANGLE, 2, ANN_ERR_NOT_SUPPORTED},      {ANN_TYPE_NOTE, 4, ANN_ERR_NOT_SUPPORTED},
        {ANN_TYPE_AUTOMATION, 1, ANN_ERR_NOT_SUPPORTED},     {ANN_TYPE_CONTAINER, 1, ANN_ERR_NOT_SUPPORTED},
    };
    std::vector<AnnPointD> pts;
    // Eight points, (0, 0), (3, 1), (6, 4) and so on, cover the largest count in the rows, which
    // is 7.
    for (int i = 0; i < 8; ++i) pts.push_back(AnnPointD{double(3 * i), double(i * i)});
    for (const Row& row : rows) {
        AnnObject* obj = make(row.type);
        EXPECT_EQ(Z_AnnSetPoints(handleOf(obj), pts.data(), row.n), row.result) << row.type << " " << row.n;
        destroy(obj);
    }
    AnnObject* poly = make(ANN_TYPE_POLYLINE);
    // A null array is an error as long as the count claims points; the same null with a count of
    // 0, further down, is a valid way to clear the object.
    EXPECT_EQ(Z_AnnSetPoints(handleOf(poly), nullptr, 3), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetPoints(nullptr, pts.data(), 3), ANN_ERR_INVALID_PARAMETER);
    // No points at all: the object is left without points.
    ASSERT_EQ(setPoints(poly, {{0, 0}, {5, 5}}), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetPoints(handleOf(poly), nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(poly->points, nullptr);
    EXPECT_EQ(poly->pointCount, 0u);
    destroy(poly);
}

// Three points go in, four are stored and five come out. The stored list includes a derived
// corner, and the reported list spells out all four box corners before the tip, so pointCount must
// not be used to size the array for Z_AnnGetPoints.
TEST(Points, TextPointerGetsItsBoxTipAndCorner) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* tp = make(ANN_TYPE_TEXTPOINTER);
    // Given the box's corners in any order, then the tip.
    ASSERT_EQ(setPoints(tp, {{30, 20}, {10, 5}, {0, 40}}), ANN_SUCCESS);
    ASSERT_EQ(tp->pointCount, 4u);
    // The box is put in order by the smaller and larger coordinates: (30, 20) and (10, 5) become
    // (10, 5) and (30, 20).
    expectPoint(tp->points[0], 10, 5);
    expectPoint(tp->points[1], 30, 20);
    // Squared distances to the tip (0, 40) are 500 from (10, 20), 1300 from (30, 20), 1325 from
    // (10, 5) and 2125 from (30, 5).
    expectPoint(tp->points[3], 10, 20);  // the corner nearest to the tip
    expectPoint(tp->rect3.p0, 10, 5);
    expectPoint(tp->rect3.p2, 30, 20);
    AnnPointD out[5];
    ASSERT_EQ(Z_AnnGetPoints(handleOf(tp), out), ANN_SUCCESS);
    expectPoint(out[3], 30, 5);
    expectPoint(out[4], 0, 40);
    EXPECT_EQ(tp->defaultHandleCount, 5u);  // four corners and the tip
    // Five handles are in use, but both arrays must hold at least nine entries.
    EXPECT_GE(handleRoomBytes(tp), 9 * sizeof(AnnHandle));
    EXPECT_GE(trackedBytes(tp->clientPoints), 9 * sizeof(POINT));
    destroy(tp);
}

TEST(Points, CrossProductIsMadePerpendicular) {
    Options opt(kPlain);
    AnnObject* cp = make(ANN_TYPE_CROSSPRODUCT);
    // Slanted line 1, line 2 not perpendicular to it.
    ASSERT_EQ(setPoints(cp, {{0, 0}, {20, 10}, {0, 0}, {10, 0}, {12, 9}}), ANN_SUCCESS);
    const AnnPointD* p = cp->points;
    // Perpendicular lines have a dot product of zero, here (-20)(-2) + (-10)(4) = 40 - 40.
    const double dot = (p[0].x - p[1].x) * (p[3].x - p[4].x) + (p[0].y - p[1].y) * (p[3].y - p[4].y);
    EXPECT_LT(std::fabs(dot), 1e-9);
    expectPoint(p[3], 10, 0);
    EXPECT_NEAR(p[4].x, 12, kTol);
    expectPoint(p[4], 12, -4);
    // p2 where line 2 crosses line 1.
    expectPoint(p[2], 8, 4);

    // A horizontal line 1: line 2 turns vertical and keeps its height.
    ASSERT_EQ(setPoints(cp, {{0, 0}, {20, 0}, {0, 0}, {10, -5}, {14, 5}}), ANN_SUCCESS);
    // Keeping x cannot work here, since the perpendicular is vertical. Point 4 keeps y = 5 and
    // takes x = 10 from point 3.
    expectPoint(cp->points[4], 10, 5);
    expectPoint(cp->points[2], 10, 0);
    // Line 2 parallel to a horizontal line 1: rebuilt across it with its length.
    ASSERT_EQ(setPoints(cp, {{0, 0}, {20, 0}, {0, 0}, {0, 5}, {10, 5}}), ANN_SUCCESS);
    // Keeping y = 5 would drop point 4 onto point 3. The old length of 10 is laid off downwards
    // instead: 5 + 10 = 15.
    expectPoint(cp->points[4], 0, 15);
    expectPoint(cp->points[2], 0, 0);
    destroy(cp);
}

TEST(Points, ArraysKeepRoomForTheOwnHandles) {
    KrnGuard guard;
    Options opt(kPlain | ANN_OPT_EIGHT_HANDLES);
    AnnObject* root = page();
    AnnObject* poly = make(ANN_TYPE_POLYLINE, root);
    // With nodes shown, the handle count follows the points: 12 for twelve points, 2 for two.
    poly->showNodes = 1;
    std::vector<AnnPointD> many;
    for (int i = 0; i < 12; ++i) many.push_back(AnnPointD{double(i), double(i)});
    ASSERT_EQ(setPoints(poly, many), ANN_SUCCESS);
    EXPECT_EQ(poly->defaultHandleCount, 12u);
    EXPECT_GE(handleRoomBytes(poly), 12 * sizeof(AnnHandle));
    ASSERT_EQ(setPoints(poly, {{0, 0}, {1, 1}}), ANN_SUCCESS);
    EXPECT_EQ(poly->defaultHandleCount, 2u);
    // The room has a floor that does not shrink with the count: two handles still leave space for
    // eight, and the client points for nine.
    EXPECT_GE(handleRoomBytes(poly), 8 * sizeof(AnnHandle));
    EXPECT_GE(trackedBytes(poly->clientPoints), 9 * sizeof(POINT));
    // A handle's style survives the replacement.
    ASSERT_TRUE(annOwnDefaultHandles(poly, 8));
    // The object must own its handles before this write, as the array could otherwise be the
    // defaults shared with other objects.
    poly->defaultHandles[1].fill = 0x112233;
    ASSERT_EQ(setPoints(poly, {{0, 0}, {2, 2}, {4, 0}}), ANN_SUCCESS);
    EXPECT_EQ(poly->defaultHandles[1].fill, 0x112233u);
    // Handle 2 is new with the third point and starts with the default fill, while handle 1 keeps
    // its colour.
    EXPECT_EQ(poly->defaultHandles[2].fill, 0xFFFFFFu);

    // Out of memory: -1, no points, and the object is still recomputed safely.
    Z_KrnDebugFailAt(2);
    EXPECT_EQ(setPoints(poly, many), ANN_ERR_NO_MEMORY);
    Z_KrnDebugFailAt(0);
    // A failed replacement does not roll back: the three earlier points are gone as well, and
    // pointer and counts agree on an empty object.
    EXPECT_EQ(poly->points, nullptr);
    EXPECT_EQ(poly->pointCount, 0u);
    EXPECT_EQ(poly->defaultHandleCount, 0u);
    annUpdateObject(root, ANN_UPDATE_HANDLES);
    destroy(root);
}

// --- conversion, angle and adjusted points ---------------------------------------------------

TEST(Convert, ModesCountsAndRounding) {
    Options opt(kPlain);
    AnnObject* root = page(2, 10);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 0, 0, 10, 10);
    HANDLE h = handleOf(rect);
    POINT client[2] = {{50, 21}, {-5, 0}};
    // The 99s show whether a call wrote anything; a count of 0 succeeds and leaves them alone.
    AnnPointD doc[2] = {{99, 99}, {99, 99}};
    EXPECT_EQ(Z_AnnConvert(h, client, doc, 2, 3), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnConvert(h, nullptr, doc, 2, 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnConvert(h, client, nullptr, 2, 2), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnConvert(h, client, doc, 0, 1), ANN_SUCCESS);
    EXPECT_EQ(doc[0].x, 99);
    ASSERT_EQ(Z_AnnConvert(h, client, doc, 2, ANN_CONVERT_TO_DOCUMENT), ANN_SUCCESS);
    // The page has scale 2 and an x offset of 10, so x is (50 - 10) / 2 = 20 and (-5 - 10) / 2 =
    // -7.5. No offset applies to y: 21 / 2 = 10.5.
    expectPoint(doc[0], 20, 10.5);
    expectPoint(doc[1], -7.5, 0);
    // Back, rounded half away from zero: 2 * 2.25 + 10 = 14.5 -> 15; 2 * -7.25 + 10 = -4.5 -> -5.
    doc[0] = AnnPointD{2.25, 0.25};
    doc[1] = AnnPointD{-7.25, -0.25};
    ASSERT_EQ(Z_AnnConvert(h, client, doc, 2, ANN_CONVERT_TO_CLIENT), ANN_SUCCESS);
    EXPECT_EQ(client[0].x, 15);
    // Without an offset, y gives 0.5 -> 1 and -0.5 -> -1; rounding halves to even would give 0 for
    // both.
    EXPECT_EQ(client[0].y, 1);
    EXPECT_EQ(client[1].x, -5);
    EXPECT_EQ(client[1].y, -1);
    destroy(root);
}

TEST(Convert, RotateAngleFollowsTheRotations) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* line = make(ANN_TYPE_LINE, root);
    AnnObject* poly = make(ANN_TYPE_POLYGON, root);
    setRect(rect, 100, 100, 160, 140);
    ASSERT_EQ(setPoints(line, {{0, 0}, {10, 10}}), ANN_SUCCESS);
    ASSERT_EQ(setPoints(poly, {{0, 0}, {10, 0}, {5, 5}}), ANN_SUCCESS);
    double angle = 1;
    EXPECT_EQ(Z_AnnGetRotateAngle(handleOf(rect), &angle), ANN_SUCCESS);
    EXPECT_EQ(angle, 0);
    double total = 0;
    // Rotations add up to 30, -15 and 179 degrees. Z_AnnRotate takes degrees, the reported angle
    // is in units where ANN_HALF_TURN is 180 degrees, and a negative total stays negative rather
    // than becoming 345.
    for (double step : {30.0, -45.0, 194.0}) {
        total += step;
        ASSERT_EQ(Z_AnnRotate(handleOf(rect), step, nullptr, 0), ANN_SUCCESS);
        ASSERT_EQ(Z_AnnGetRotateAngle(handleOf(rect), &angle), ANN_SUCCESS);
        EXPECT_NEAR(angle, total * ANN_HALF_TURN / 180, 1e-9) << total;
    }
    ASSERT_EQ(Z_AnnGetRotateAngle(handleOf(line), &angle), ANN_SUCCESS);
    // A line needs no rotation to have an angle: it comes from its direction, and (0, 0) to (10,
    // 10) is 45 degrees, a quarter of a half turn.
    EXPECT_NEAR(angle, ANN_HALF_TURN / 4, 1e-9);
    ASSERT_EQ(Z_AnnRotate(handleOf(poly), 30, nullptr, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetRotateAngle(handleOf(poly), &angle), ANN_SUCCESS);
    // A polygon reports 0 even after being turned by 30 degrees.
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(Z_AnnGetRotateAngle(handleOf(rect), nullptr), ANN_ERR_INVALID_PARAMETER);
    destroy(root);
}

TEST(Convert, ShearedRectangleGetsItsSkewAndAnUprightingMatrix) {
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    // The base from p1 to p2 is level, so the angle is 0. The side leans 5 across a height of 10,
    // which gives the skew of 0.5.
    rect->rect3 = AnnRect3{{5, 0}, {0, 10}, {20, 10}};
    double angle = 1, skew = 0;
    AnnMatrix m;
    ASSERT_EQ(annGetRotation(rect, &angle, &skew, &m), ANN_SUCCESS);
    EXPECT_EQ(angle, 0);
    EXPECT_NEAR(skew, 0.5, kTol);
    // The matrix is applied to a copy, because annTransformRect3 changes the rectangle in place.
    AnnRect3 r = rect->rect3;
    annTransformRect3(&m, &r);
    EXPECT_NEAR(r.p0.x, r.p1.x, kTol);  // p0 straight above p1
    EXPECT_NEAR(r.p1.y, r.p2.y, kTol);
    EXPECT_EQ(annGetRotation(nullptr, &angle, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
    destroy(rect);
}

TEST(Convert, AdjustPointConstrainsToTheTurnedAxes) {
    const AnnPointD anchor{0, 0};
    struct Row {
        double angle;
        uint32_t mode;
        AnnPointD expect;
    };
    // Each row starts from (3, 4) around the origin. A quarter turn makes the horizontal axis
    // vertical, so that row keeps 4 instead of 3. The two diagonal modes differ in which
    // coordinate wins: x gives (3, 3), y gives (4, 4). The unknown mode 9 succeeds and changes
    // nothing.
    const Row rows[] = {
        {0, ANN_ADJUST_HORIZONTAL, {3, 0}},
        {0, ANN_ADJUST_VERTICAL, {0, 4}},
        {ANN_HALF_TURN / 2, ANN_ADJUST_HORIZONTAL, {0, 4}},
        {0, ANN_ADJUST_DIAGONAL, {3, 3}},
        {0, ANN_ADJUST_DIAGONAL_X, {4, 4}},
        {0, 9, {3, 4}},
    };
    for (const Row& row : rows) {
        AnnPointD p{3, 4};
        ASSERT_EQ(Z_AnnAdjustPoint(&anchor, &p, row.angle, row.mode), ANN_SUCCESS);
        EXPECT_NEAR(p.x, row.expect.x, 1e-9) << row.mode;
        EXPECT_NEAR(p.y, row.expect.y, 1e-9) << row.mode;
    }
    AnnPointD p{1, 1};
    EXPECT_EQ(Z_AnnAdjustPoint(nullptr, &p, 0, 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnAdjustPoint(&anchor, nullptr, 0, 1), ANN_ERR_INVALID_PARAMETER);
}

TEST(Convert, MapBetweenObjectAndContainer) {
    Options opt(kPlain);
    AnnObject* root = page(2);
    AnnObject* group = make(ANN_TYPE_CONTAINER, root);
    setRect(group, 50, 40, 150, 90);
    AnnObject* child = make(ANN_TYPE_RECTANGLE, group);
    setRect(child, 10, 10, 20, 20);
    annRecalcObjects(root, 0);
    AnnPointD p[2] = {{10, 10}, {20, 20}};
    // The points are mapped in place, so the second call undoes the first: (20, 20) goes to (70,
    // 60) and back. The page scale of 2 plays no part in the result.
    ASSERT_EQ(annMapRectToBitmap(child, p, ANN_MAP_TO_CONTAINER), ANN_SUCCESS);
    expectPoint(p[0], 60, 50);  // the group's children start at its corner (50, 40)
    ASSERT_EQ(annMapRectToBitmap(child, p, ANN_MAP_TO_OBJECT), ANN_SUCCESS);
    expectPoint(p[1], 20, 20);
    EXPECT_EQ(annMapRectToBitmap(child, p, 2), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annGetRotateKind(child), 2);
    EXPECT_EQ(annGetRotateKind(group), 3);
    // Null is answered like a container, with 3, and not with an error code.
    EXPECT_EQ(annGetRotateKind(nullptr), 3);
    destroy(root);
}
