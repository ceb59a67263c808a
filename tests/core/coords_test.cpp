// Derived coordinates: matrices through nested, zoomed and fixed containers,
// client rectangles by type, handles, labels, update rectangles, rotate
// handles, the multi-selection frame and the repaint of modes 0 and 2.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/bounds.h"
#include "core/coords.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/multiselect.h"
#include "core/rect.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "core/update.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "shown_window.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

// Clears the three option bits that add handles or frames, so expected counts and rectangles come
// from the shape alone: a rectangle has 4 handles here, not 8. Tests that need one of the bits put
// it back with |.
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT);

// Takes the top of a tree. The tests never destroy a child of that tree separately.
void destroy(AnnObject* root) { Z_AnnDestroy(annObjectHandle(root), 0); }

// Replaces the point arrays as the point setter does: n points, and room for
// max(n, 9) window points and own handles.
void setPoints(AnnObject* obj, std::initializer_list<AnnPointD> pts) {
    const uint32_t n = uint32_t(pts.size()), room = n > 9 ? n : 9;
    // An object from make may already own arrays, so they go before the pointers are overwritten.
    if (obj->points) KRN_FREE(obj->points);
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    annFreeDefaultHandles(obj);
    obj->points = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
    // The window points are zeroed because a recalculation fills them later and n may be smaller
    // than room. The document points need no zeroing, as the loop below writes all n.
    obj->clientPoints = static_cast<POINT*>(KRN_ALLOCZ(room, sizeof(POINT)));
    obj->defaultHandles = static_cast<AnnHandle*>(KRN_ALLOC(room, sizeof(AnnHandle)));
    // The handle records come from plain KRN_ALLOC and hold garbage until this call. It covers the
    // whole room, not just n, since a shape can show more handles than it has points.
    annInitHandles(obj->defaultHandles, int(room));
    uint32_t i = 0;
    for (const AnnPointD& p : pts) obj->points[i++] = p;
    obj->pointCount = n;
    // A pointer keeps its two ends a second time in pointerPoints, so both copies have to be set
    // to the same values.
    if (obj->type == ANN_TYPE_POINTER && n >= 2) {
        obj->pointerPoints[0] = obj->points[0];
        obj->pointerPoints[1] = obj->points[1];
    }
}

// The size matters to the callers: update rectangles are clipped at 400 and 300, and the grid test
// expects exactly this area to be repainted.
AnnObject* rootOf400x300() {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 400, 300);
    return root;
}

// The list must hold six values in the order m11, m12, m21, m22, dx, dy, because they are read by
// position without a length check. With {2, 0, 0, 2, 10, 0} a point (x, y) lands at (2x + 10, 2y).
void expectMatrix(const AnnMatrix& m, std::initializer_list<double> v) {
    const double* e = v.begin();
    EXPECT_NEAR(m.m11, e[0], 1e-12);
    EXPECT_NEAR(m.m12, e[1], 1e-12);
    EXPECT_NEAR(m.m21, e[2], 1e-12);
    EXPECT_NEAR(m.m22, e[3], 1e-12);
    EXPECT_NEAR(m.dx, e[4], 1e-12);
    EXPECT_NEAR(m.dy, e[5], 1e-12);
}

void expectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

// Touching edges count as inside, so a rectangle contains itself. An empty rectangle at the origin
// gets no special treatment and fails against an outer rectangle that does not reach (0, 0).
bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

// --- matrices -------------------------------------------------------------------------

TEST(Recalc, MatricesOfNestedZoomedAndFixedObjects) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    setRect(root, 0, 0, 200, 100);
    // Root x maps to 2x + 10 and y to 2y. The group's corner (50, 40) therefore lands at (110,
    // 80), which is the shift expected in the child's matrix below.
    root->scalarX = root->scalarY = 2;
    root->offsetX = 10;
    AnnObject* group = make(ANN_TYPE_CONTAINER, root);
    setRect(group, 50, 40, 150, 90);
    AnnObject* child = make(ANN_TYPE_RECTANGLE, group);
    // The child, the fixed object and the root's own child share one rectangle, so their matrices
    // can differ only through the parent and the fixed flag.
    setRect(child, 10, 10, 20, 20);
    AnnObject* fixed = make(ANN_TYPE_RECTANGLE, group);
    setRect(fixed, 10, 10, 20, 20);
    fixed->fixed = 1;
    AnnObject* top = make(ANN_TYPE_RECTANGLE, root);
    setRect(top, 10, 10, 20, 20);
    annRecalcObjects(root, 0);

    expectMatrix(root->toClient, {2, 0, 0, 2, 10, 0});
    // A child of the root: (10, 10) lands at (30, 20).
    expectMatrix(top->toClient, {2, 0, 0, 2, 10, 0});
    EXPECT_EQ(top->clientPoints[0].x, 30);
    EXPECT_EQ(top->clientPoints[0].y, 20);
    // The inverse of the matrix above: window x 30 gives 0.5 * 30 - 5 = 10, the document x it came
    // from.
    expectMatrix(top->fromClient, {0.5, 0, 0, 0.5, -5, 0});
    // Inside the group its coordinates start at the group's corner (50, 40).
    expectMatrix(child->toClient, {2, 0, 0, 2, 110, 80});
    // The parent matrix lacks the group's corner. Applying it to (50, 40) gives 2 * 50 + 10 = 110
    // and 2 * 40 = 80, the shift of toClient.
    expectMatrix(child->parentMatrix, {2, 0, 0, 2, 10, 0});
    // A fixed object keeps the shift but not the zoom of its containers.
    expectMatrix(fixed->toClient, {1, 0, 0, 1, 50, 40});
    // For a fixed object the parent matrix is the identity. The root's scroll of 10 is in neither
    // matrix: dx above is 50, not 60.
    expectMatrix(fixed->parentMatrix, {1, 0, 0, 1, 0, 0});

    // The group zoomed to 0.5 and scrolled by (4, 6).
    group->scalarX = group->scalarY = 0.5;
    group->offsetX = 4;
    group->offsetY = 6;
    root->scalarX = root->scalarY = 1;
    // With the root back at zoom 1 and no scroll, the next figures come from the group alone.
    root->offsetX = 0;
    annRecalcObjects(root, 0);
    // The group's own shift takes its zoom on its corner, then the scroll: 50 * 0.5 + 4 = 29 and
    // 40 * 0.5 + 6 = 26.
    expectMatrix(group->toClient, {0.5, 0, 0, 0.5, 29, 26});
    // For the child the group's corner is not scaled by the group's zoom: 50 + 4 = 54 and 40 + 6 =
    // 46. Its point (10, 10) lands at x = 0.5 * 10 + 54 = 59.
    expectMatrix(child->toClient, {0.5, 0, 0, 0.5, 54, 46});
    // Copied by value, because the next recalculation writes the same field.
    const AnnMatrix fixedAtZoom1 = fixed->toClient;
    root->scalarX = root->scalarY = 2;
    annRecalcObjects(root, 0);
    // The root's zoom multiplies everything below it, the group's scroll included: 2 * 0.5 = 1, 2
    // * 54 = 108 and 2 * 46 = 92.
    expectMatrix(child->toClient, {1, 0, 0, 1, 108, 92});
    expectMatrix(fixed->toClient, {fixedAtZoom1.m11, 0, 0, fixedAtZoom1.m22, fixedAtZoom1.dx, fixedAtZoom1.dy});
    // Zoom 0.5 inside zoom 2: the child is drawn at its own size again.
    EXPECT_EQ(child->clientBounds.right - child->clientBounds.left, 10 + 2);
    destroy(root);
}

TEST(Recalc, FixedObjectIgnoresZoomAndSiblingsDouble) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, root);
    setRect(a, 10, 10, 50, 30);
    setRect(b, 10, 10, 50, 30);
    b->fixed = 1;
    annRecalcObjects(root, 0);
    // Both rectangles are saved before the second pass overwrites them. They start out equal,
    // since the two objects differ only in the fixed flag.
    const RECT fixedAt1 = b->clientBounds, freeAt1 = a->clientBounds;
    root->scalarX = root->scalarY = 2;
    annRecalcObjects(root, 0);
    expectRect(b->clientBounds, fixedAt1.left, fixedAt1.top, fixedAt1.right, fixedAt1.bottom);
    // The free width at zoom 1 is 42, of which 2 is margin. Doubling only the shape gives 2 * 40 +
    // 2 = 82, not 84.
    EXPECT_EQ(a->clientShapeRect.right - a->clientShapeRect.left,
              2 * (freeAt1.right - freeAt1.left - 2) + 2);  // shape doubles, margin of 1 each side stays
    destroy(root);
}

TEST(Recalc, SingularMatrixLeavesFromClientEqualToClient) {
    AnnObject* root = rootOf400x300();
    // A zoom of 0 in x makes the determinant 0, so there is no inverse. fromClient then holds a
    // copy of toClient, and code that maps back to document units cannot count on it undoing
    // toClient.
    root->scalarX = 0;
    annRecalcObjects(root, 0);
    EXPECT_EQ(0, memcmp(&root->toClient, &root->fromClient, sizeof(AnnMatrix)));
    destroy(root);
}

TEST(Recalc, UpdateOfOneObjectLeavesItsSiblings) {
    AnnObject* root = rootOf400x300();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, root);
    setRect(a, 10, 10, 50, 30);
    setRect(b, 10, 10, 50, 30);
    // p2 is the corner opposite p0, here the bottom-right one, so this edit would move the right
    // edge from 50 to 90 once b is recalculated.
    b->rect3.p2.x = 90;  // changed without an update: b stays as it was computed
    annUpdateObject(a, ANN_UPDATE_RECALC);
    EXPECT_EQ(b->docRect.right, 50);
    // With 1 as the second argument the pass goes past a to its sibling b, and the pending edit
    // shows up. The update call above stops at a.
    annRecalcObjects(a, 1);
    EXPECT_EQ(b->docRect.right, 90);
    destroy(root);
}

// --- client rectangles by type -----------------------------------------------------------

TEST(Recalc, ClientRectanglesByType) {
    destroy(make(ANN_TYPE_POINT));  // loads the shared point picture before the guard
    KrnGuard guard;
    Options opt(kPlain);
    struct Case {
        uint32_t type;
        std::vector<AnnPointD> points;  // empty: the rectangle (10, 20)-(110, 70)
        RECT bounds;                    // clientBounds: shape plus the line-width margin
        uint32_t handles;
    };
    // The margin is 1 on each side, so 10 to 110 becomes 9 to 111. Fractions go outward first: in
    // the polygon 5.5 drops to 5 and then 4, while 40.5 rises to 41 and then 42. The point of
    // radius 9 has a box of 90 to 110 before the margin, hence 89 to 111.
    const Case cases[] = {
        {ANN_TYPE_RECTANGLE, {}, {9, 19, 111, 71}, 4},
        {ANN_TYPE_ELLIPSE, {}, {9, 19, 111, 71}, 4},
        {ANN_TYPE_HILITE, {}, {9, 19, 111, 71}, 4},  // null pen: width 1 still gives 1
        {ANN_TYPE_STAMP, {}, {9, 19, 111, 71}, 4},
        {ANN_TYPE_LINE, {{10, 10}, {50, 30}}, {9, 9, 51, 31}, 2},
        {ANN_TYPE_POLYLINE, {{5, 5}, {30, 40}, {60, 10}}, {4, 4, 61, 41}, 3},
        {ANN_TYPE_FREEHAND, {{5, 5}, {30, 40}, {60, 10}}, {4, 4, 61, 41}, 3},
        {ANN_TYPE_POLYGON, {{5.5, 5.2}, {30, 40.5}}, {4, 4, 31, 42}, 2},
        {ANN_TYPE_POINT, {{100, 100}}, {89, 89, 111, 111}, 1},
        {ANN_TYPE_TEXTPOINTER, {{10, 10}, {60, 40}, {100, 100}, {60, 40}}, {9, 9, 101, 101}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AnnObject* root = rootOf400x300();
        AnnObject* obj = make(c.type, root);
        if (c.type == ANN_TYPE_POINT) {
            // Without the picture the radius decides the size, which makes the expected box
            // independent of the bitmap.
            obj->pointUseBitmap = 0;
            obj->pointRadius = 9;
        }
        // setPoints fills only the point arrays, so the text box has to be set by hand. The point
        // (100, 100) lies outside it and pulls the bounds out to 101.
        if (c.type == ANN_TYPE_TEXTPOINTER) obj->rect3 = AnnRect3{{10, 10}, {10, 40}, {60, 40}};
        if (c.points.empty()) {
            setRect(obj, 10, 20, 110, 70);
        } else {
            const std::vector<AnnPointD>& p = c.points;
            // setPoints takes an initializer list, which cannot be built from a vector at run
            // time, so each length is spelled out. The default branch reads exactly four points,
            // so a longer row in the table needs a case of its own.
            switch (p.size()) {
            case 1: setPoints(obj, {p[0]}); break;
            case 2: setPoints(obj, {p[0], p[1]}); break;
            case 3: setPoints(obj, {p[0], p[1], p[2]}); break;
            default: setPoints(obj, {p[0], p[1], p[2], p[3]}); break;
            }
        }
        annRecalcObjects(root, 0);
        expectRect(obj->clientBounds, c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom);
        EXPECT_EQ(obj->defaultHandleCount, c.handles);
        // The same shape through the bounds export of other code paths.
        RECT r, name;
        // The direct query must agree with the bounds stored by the recalculation. The name
        // rectangle comes back as zeros because these objects have no label text.
        ASSERT_EQ(annGetObjectClientRect(obj, &obj->toClient, &r, &name, 0), ANN_SUCCESS);
        expectRect(r, c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom);
        expectRect(name, 0, 0, 0, 0);
        destroy(root);
    }
}

TEST(Recalc, PointRectangleIsTheRadiusBox) {
    AnnObject* root = rootOf400x300();
    AnnObject* p = make(ANN_TYPE_POINT, root);
    setPoints(p, {{100, 100}});
    p->pointUseBitmap = 0;
    p->pointRadius = 9;
    RECT r;
    // A null matrix leaves document units as pixels. The returned box is 100 - 10 to 100 + 10, one
    // wider than the radius, while the call also stores the bare box of 91 to 109 in the object's
    // rect3.
    annCalcPointRect(nullptr, p, &r);
    expectRect(r, 90, 90, 110, 110);
    EXPECT_EQ(p->rect3.p0.x, 91);
    EXPECT_EQ(p->rect3.p1.y, 109);
    // With a fixed size the unscaled radius decides, whatever the zoom.
    p->pointFixedSize = 1;
    const AnnMatrix zoom{2, 0, 0, 2, 0, 0};
    // The centre maps to 200, but the radius stays 9 instead of 18: 200 - 9 = 191 on the left and
    // 200 + 9 + 1 = 210 on the right.
    annCalcPointRect(&zoom, p, &r);
    expectRect(r, 191, 191, 210, 210);
    destroy(root);
}

TEST(Recalc, ApproximatedShapesCoverTheirGeometry) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    // A curve through points that bend: the bounds hold every point and the
    // chain's bulge past the extreme points.
    AnnObject* curve = make(ANN_TYPE_CURVE, root);
    setPoints(curve, {{20, 100}, {60, 20}, {140, 60}});
    AnnObject* closed = make(ANN_TYPE_CLOSEDCURVE, root);
    setPoints(closed, {{200, 50}, {250, 50}, {250, 100}});
    // A ruler with a gauge: the bars stand 15 pixels to either side.
    AnnObject* ruler = make(ANN_TYPE_RULER, root);
    setPoints(ruler, {{50, 200}, {150, 200}});
    ruler->showFlags = 2;
    AnnObject* cross = make(ANN_TYPE_CROSSPRODUCT, root);
    // The order is the two ends of one line, the crossing point, then the two ends of the other
    // line, which leaves index 4 at (250, 190).
    setPoints(cross, {{200, 150}, {300, 150}, {250, 150}, {250, 120}, {250, 190}});
    cross->showFlags = 0;
    annRecalcObjects(root, 0);
    // The ruler is left out because its rectangle is checked exactly below. For these three only
    // containment is required, as their outlines are approximated.
    for (AnnObject* o : {curve, closed, cross}) {
        RECT pts;
        annPointsClientRect(nullptr, o->points, o->pointCount, &pts);
        EXPECT_TRUE(contains(o->clientBounds, pts)) << o->type;
    }
    // The points plus the margin alone would give a top of 19, so the strict comparison fails if
    // the bulge is not measured.
    EXPECT_LT(curve->clientShapeRect.top, 20 - 1);  // the chain rises above (60, 20)
    // The bars span y 185 to 215 around the line at 200. One pixel is added at the left and top
    // and two at the right and bottom, giving 184 and 217, and 49 and 152 in x.
    expectRect(ruler->clientShapeRect, 49, 184, 152, 217);
    // The cross-product's arrays are replaced by five own handles.
    EXPECT_EQ(cross->defaultHandleCount, 5u);
    EXPECT_EQ(cross->clientPoints[4].y, 190);
    destroy(root);
}

TEST(Recalc, ProtractorArcAndAngleLabel) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, root);
    // The middle point is the vertex, the outer two are the ends of the arms.
    setPoints(p, {{50, 100}, {100, 100}, {100, 50}});
    annRecalcObjects(root, 0);
    // Without labels: the arms and the quarter arc of radius 30 between them.
    RECT r;
    ASSERT_EQ(annGetObjectClientRect(p, &p->toClient, &r, nullptr, ANN_BOUNDS_NO_LABELS), ANN_SUCCESS);
    // The arms decide this box: 50 to 100 plus the margin of 1. The arc of radius 30 reaches back
    // only to 70, inside them.
    expectRect(r, 49, 49, 101, 101);
    // The angle label stands below and right of the vertex, away from the arms.
    const RECT& label = p->measure->angleTextRect;
    // An empty label would make the position checks below meaningless, so the test stops here. The
    // text's extent depends on the font, so just the left and top are compared with numbers: 100 +
    // 3 = 103.
    ASSERT_GT(label.right - label.left, 0);
    EXPECT_EQ(label.left, 103);
    EXPECT_EQ(label.top, 103);
    EXPECT_TRUE(contains(p->clientBounds, label));
    destroy(root);
}

TEST(Recalc, ProtractorAngleAndLabelText) {
    AnnObject* root = rootOf400x300();
    AnnObject* p = make(ANN_TYPE_PROTRACTOR, root);
    setPoints(p, {{10, 0}, {0, 0}, {0, 10}});
    annRecalcObjects(root, 0);
    EXPECT_NEAR(p->measure->angle, 90.0, 1e-9);
    ASSERT_NE(p->measure->angleText, nullptr);
    EXPECT_STREQ(p->measure->angleText, L"90.00\u00B0");
    // Clearing this flag measures the other way round: 360 - 90 = 270. The precision of 1 then
    // leaves one decimal, where two were shown before.
    p->protractorAcute = 0;
    p->protractorPrecision = 1;
    annRecalcObjects(root, 0);
    EXPECT_STREQ(p->measure->angleText, L"270.0\u00B0");
    // The arc turns outside the arms: the bounds reach the radius on the far side.
    EXPECT_LE(p->clientShapeRect.left, -30);
    destroy(root);
}

TEST(Recalc, ArcBoxes) {
    const AnnPointD c{100, 100};
    struct Case {
        AnnPointD a, b;
        uint32_t acute;
        RECT box;
    } cases[] = {
        {{100, 70}, {70, 100}, 1, {70, 70, 100, 100}},   // top to left: quadrant 2 only
        {{130, 100}, {100, 70}, 1, {100, 70, 130, 100}}, // right (quadrant 4) to top: passes the right
        {{120, 80}, {110, 75}, 1, {110, 75, 120, 80}},   // same quadrant, short arc
        {{120, 80}, {110, 75}, 0, {70, 70, 130, 130}},   // same quadrant, full circle
        {{100, 70}, {100, 130}, 1, {70, 70, 100, 130}},  // top through left to bottom
    };
    for (const Case& k : cases) {
        RECT r;
        // The box is that of the two given points, widened to the radius on the axes the arc
        // crosses, with no margin. (120, 80) and (110, 75) do not lie on the circle of radius 30
        // and are used as they are: the short arc gives just their box, the long one 70 to 130
        // both ways.
        annArcClientRect(&k.a, &c, &k.b, k.acute, 30, &r);
        expectRect(r, k.box.left, k.box.top, k.box.right, k.box.bottom);
    }
}

// --- handles --------------------------------------------------------------------------------

TEST(Recalc, EightHandlesAddEdgeMiddles) {
    Options opt(kPlain | ANN_OPT_EIGHT_HANDLES);
    AnnObject* root = rootOf400x300();
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    setRect(r, 10, 20, 110, 70);
    annRecalcObjects(root, 0);
    ASSERT_EQ(r->defaultHandleCount, 8u);
    // The four corners run from the top-left by way of the bottom-left, and the middle of the edge
    // from corner i to the next is at i + 4. Index 4 is thus (10, (20 + 70) / 2) = (10, 45), and
    // index 7 closes the ring from corner 3 to corner 0.
    const POINT expected[8] = {{10, 20}, {10, 70}, {110, 70}, {110, 20}, {10, 45}, {60, 70}, {110, 45}, {60, 20}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r->clientPoints[i].x, expected[i].x) << i;
        EXPECT_EQ(r->clientPoints[i].y, expected[i].y) << i;
    }
    destroy(root);
}

TEST(Recalc, NodeHandlesFollowShowNodesAndGap) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* p = make(ANN_TYPE_POLYLINE, root);
    setPoints(p, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 5}});
    // A gap of 3 skips three nodes between handles, which picks indices 0, 4 and 8. The end point
    // 9 is added although it is off the step, so there are four handles, with x 40 at index 1 and
    // y 5 at index 3.
    p->nodeGap = 3;
    annRecalcObjects(root, 0);
    ASSERT_EQ(p->defaultHandleCount, 4u);
    EXPECT_EQ(p->clientPoints[1].x, 40);
    EXPECT_EQ(p->clientPoints[3].y, 5);
    // Hiding the nodes drops the handle count to 0 on the next recalculation.
    p->showNodes = 0;
    annRecalcObjects(root, 0);
    EXPECT_EQ(p->defaultHandleCount, 0u);
    destroy(root);
}

TEST(Recalc, HandleGivenInPixelsFollowsTheDocumentAfterwards) {
    KrnGuard guard;
    AnnObject* root = rootOf400x300();
    root->scalarX = root->scalarY = 2;
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    setRect(r, 10, 10, 50, 30);
    AnnHandle h;
    annInitHandles(&h, 1);
    // Only the pixel position is filled in. The first recalculation divides it by the zoom of 2,
    // giving document position (20, 10), and leaves flags at 4, so from then on the document
    // position is the source.
    h.clientX = 40;
    h.clientY = 20;
    ASSERT_EQ(annHandleListAppend(&r->userHandles, &h, nullptr, 2), ANN_SUCCESS);
    annRecalcObjects(root, 0);
    EXPECT_EQ(r->userHandles.handles[0].flags, 4u);
    EXPECT_DOUBLE_EQ(r->userHandles.handles[0].x, 20);
    EXPECT_DOUBLE_EQ(r->userHandles.handles[0].y, 10);
    // The new zoom tells the two sources apart: 20 * 3 = 60 and 10 * 3 = 30, whereas a handle
    // still tied to pixels would stay at (40, 20).
    root->scalarX = root->scalarY = 3;
    annRecalcObjects(root, 0);
    EXPECT_EQ(r->userHandles.points[0].x, 60);
    EXPECT_EQ(r->userHandles.points[0].y, 30);
    // Its visible square widens the handles rectangle, not the shape.
    EXPECT_EQ(r->clientShapeRect.top, 28);
    // The handle sits at y 30 and its square starts 3 pixels above, at 27, one pixel beyond the
    // shape's top of 28.
    EXPECT_EQ(r->clientShapeHandlesRect.top, 27);
    EXPECT_EQ(annMapUserHandles(nullptr, &r->userHandles), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annMapUserHandles(r, nullptr), ANN_ERR_INVALID_PARAMETER);
    destroy(root);
}

// --- labels and update rectangles ----------------------------------------------------------

TEST(Recalc, SelectedObjectUpdateRectReachesFourFurther) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    setRect(r, 10, 20, 110, 70);
    r->selected = 1;
    annRecalcObjects(root, 0);
    // Selected with nodes shown: the margin is that of a 7-pixel line.
    expectRect(r->clientBounds, 6, 16, 114, 74);
    // Only the right and bottom move, 114 + 4 and 74 + 4. The left and top stay those of the
    // bounds.
    expectRect(r->updateRect, 6, 16, 118, 78);
    destroy(root);
}

TEST(Recalc, ChildUpdateRectIsClippedToItsContainer) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    setRect(r, 350, 250, 500, 400);
    annRecalcObjects(root, 0);
    // The bounds themselves are not clipped. Only the update rectangle below is cut, 501 to 400
    // and 401 to 300, so code that needs the true extent has to read clientBounds.
    expectRect(r->clientBounds, 349, 249, 501, 401);
    expectRect(r->updateRect, 349, 249, 400, 300);
    destroy(root);
}

TEST(Recalc, NameLabelSitsOnTheTopLeftCorner) {
    Options opt(kPlain);
    AnnObject* root = rootOf400x300();
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    setRect(r, 50, 60, 150, 100);
    // Turning the label on is not enough: without text its rectangle stays empty and adds nothing
    // to the update rectangle.
    r->showName = 1;
    annRecalcObjects(root, 0);
    expectRect(r->nameRect, 0, 0, 0, 0);  // no name text
    expectRect(r->updateRect, 49, 59, 151, 101);
    ASSERT_TRUE(annDupString(L"Box", &r->nameText));
    annRecalcObjects(root, 0);
    const RECT& n = r->nameRect;
    // The label stands on the object, its bottom on the top of the bounds and its left one pixel
    // outside. Its size depends on the font, so it is only checked to be positive.
    EXPECT_EQ(n.left, r->clientBounds.left - 1);
    EXPECT_EQ(n.bottom, r->clientBounds.top);
    EXPECT_GT(n.bottom - n.top, 0);
    EXPECT_GT(n.right - n.left, 2);
    EXPECT_TRUE(contains(r->updateRect, n));
    EXPECT_TRUE(contains(r->clientShapeNameRect, n));
    // The offset moves it through the container's zoom.
    r->nameOffset = AnnPointD{10, 5};
    // The offset is in document units, so at zoom 2 (10, 5) moves the label by 20 and 10 pixels.
    root->scalarX = root->scalarY = 2;
    annRecalcObjects(root, 0);
    EXPECT_EQ(r->nameRect.left, r->clientBounds.left - 1 + 20);
    EXPECT_EQ(r->nameRect.bottom, r->clientBounds.top + 10);
    // The rectangle export gives the label in document units...
    AnnRectD name;
    // The object's own rectangle is not asked for, which the call accepts as null. Dividing by 2
    // is the whole conversion here, since the root has no scroll yet.
    ASSERT_EQ(Z_AnnGetRect(annObjectHandle(r), nullptr, &name), ANN_SUCCESS);
    EXPECT_DOUBLE_EQ(name.left, r->nameRect.left / 2.0);
    EXPECT_DOUBLE_EQ(name.bottom, r->nameRect.bottom / 2.0);
    // ...and nothing for a label without text, also in a scrolled view.
    annFreeString(&r->nameText);
    // Mapping an empty rectangle back through this view would give (0 - 10) / 2 = -5. Expecting 0
    // shows that an empty label is not mapped at all.
    root->offsetX = 10;
    annRecalcObjects(root, 0);
    ASSERT_EQ(Z_AnnGetRect(annObjectHandle(r), nullptr, &name), ANN_SUCCESS);
    EXPECT_EQ(name.left, 0);
    EXPECT_EQ(name.right, 0);
    destroy(root);
}

TEST(Recalc, NameLabelKeptInsideTheContainer) {
    AnnObject* root = rootOf400x300();
    AnnObject* r = make(ANN_TYPE_RECTANGLE, root);
    // At the corner (0, 0) the label's normal place is above the container and one pixel to its
    // left, so it has to be pushed back on both axes.
    setRect(r, 0, 0, 100, 40);
    ASSERT_TRUE(annDupString(L"Box", &r->nameText));
    annRecalcObjects(root, 0);
    EXPECT_EQ(r->nameRect.top, 0);
    EXPECT_EQ(r->nameRect.left, 0);
    EXPECT_EQ(r->nameOffset.y, 0);  // not being dragged: the offset stays
    // While the user drags the object, the offset follows the moved label.
    r->defineMode = 1;
    annRecalcObjects(root, 0);
    EXPECT_GT(r->nameOffset.y, 0);
    // With the adjustment off the label may leave the container again. The offset is cleared too,
    // because the previous pass wrote into it and would otherwise keep the label lower.
    r->nameAutoAdjust = 0;
    r->nameOffset = AnnPointD{0, 0};
    annRecalcObjects(root, 0);
    EXPECT_LT(r->nameRect.top, 0);
    destroy(root);
}

// --- rotate handles ---------------------------------------------------------------------------

TEST(RotateHandles, PlacementByType) {
    KrnGuard guard;
    // The usual grip stands 30 above the shape: the rectangle's top at 0 gives -30, and the
    // polyline, spanning (0, 0) to (40, 60), turns about (20, 30) with its grip at (20, -30). The
    // protractor's is 60 from the vertex, away from the arms, so each part is -60 / sqrt(2) =
    // -42.426. The cross-product also uses 60, up and to the right.
    struct Case {
        uint32_t type;
        std::vector<AnnPointD> points;
        AnnPointD centre, grip;
        // An error does not mean missing handles. Coinciding points give no direction, so the grip
        // goes 30 straight up, and the count of 2 is still required.
        int result;
    } cases[] = {
        {ANN_TYPE_RECTANGLE, {}, {10, 5}, {10, -30}, ANN_SUCCESS},
        {ANN_TYPE_LINE, {{0, 0}, {40, 0}}, {20, 0}, {20, -30}, ANN_SUCCESS},
        {ANN_TYPE_LINE, {{40, 0}, {0, 0}}, {20, 0}, {20, -30}, ANN_SUCCESS},  // grip stays above
        {ANN_TYPE_LINE, {{5, 5}, {5, 5}}, {5, 5}, {5, -25}, ANN_ERR_INVALID_PARAMETER},
        {ANN_TYPE_POLYLINE, {{0, 0}, {40, 20}, {10, 60}}, {20, 30}, {20, -30}, ANN_SUCCESS},
        {ANN_TYPE_PROTRACTOR, {{10, 0}, {0, 0}, {0, 10}}, {0, 0}, {-42.42640687, -42.42640687}, ANN_SUCCESS},
        {ANN_TYPE_PROTRACTOR, {{0, 0}, {0, 0}, {0, 0}}, {0, 0}, {0, -30}, ANN_ERR_INVALID_PARAMETER},
        {ANN_TYPE_CROSSPRODUCT, {{0, 50}, {100, 50}, {50, 50}, {50, 0}, {50, 100}}, {50, 50},
         {50 + 60 / std::sqrt(2.0), 50 - 60 / std::sqrt(2.0)}, ANN_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AnnObject* obj = make(c.type);
        if (c.points.empty()) {
            obj->rect3 = AnnRect3{{0, 0}, {0, 10}, {20, 10}};
        } else {
            const std::vector<AnnPointD>& p = c.points;
            // The last branch reads five points, so a row of the table must have none, two, three
            // or five.
            if (p.size() == 2) setPoints(obj, {p[0], p[1]});
            else if (p.size() == 3) setPoints(obj, {p[0], p[1], p[2]});
            else setPoints(obj, {p[0], p[1], p[2], p[3], p[4]});
        }
        EXPECT_EQ(annBuildRotateHandles(obj, 0), c.result);
        // Checked before indexing. The centre is entry 0 and the grip entry 1 for each shape that
        // turns.
        ASSERT_EQ(obj->rotateHandles.count, 2);
        const AnnHandle& centre = obj->rotateHandles.handles[0];
        const AnnHandle& grip = obj->rotateHandles.handles[1];
        EXPECT_EQ(centre.id, 100);
        EXPECT_EQ(centre.shape, 6u);
        EXPECT_EQ(grip.id, 101);
        EXPECT_EQ(grip.shape, 2u);
        EXPECT_EQ(grip.fill, 0x00FF00u);
        EXPECT_EQ(grip.flags, 4u);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-6);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-6);
        EXPECT_NEAR(grip.x, c.grip.x, 1e-6);
        EXPECT_NEAR(grip.y, c.grip.y, 1e-6);
        destroy(obj);
    }
    // Objects that do not turn have none after a rebuild.
    for (uint32_t type : {ANN_TYPE_NOTE, ANN_TYPE_BUTTON, ANN_TYPE_CONTAINER, ANN_TYPE_POINT}) {
        AnnObject* obj = make(type);
        // A proper rectangle is given so that the empty list comes from the type and not from
        // missing geometry. Having no handles is reported as success.
        obj->rect3 = AnnRect3{{0, 0}, {0, 10}, {20, 10}};
        EXPECT_EQ(annBuildRotateHandles(obj, 0), ANN_SUCCESS);
        EXPECT_EQ(obj->rotateHandles.count, 0) << type;
        destroy(obj);
    }
}

TEST(RotateHandles, MirroredRectangleKeepsTheGripOutside) {
    // p1 at the top-right: the rectangle is mirrored, the top edge runs p3 -> p0.
    const AnnRect3 r{{0, 10}, {20, 10}, {20, 0}};
    AnnPointD centre, grip;
    // The centre is the middle of p0 and p2: (10, 5). The missing corner p3 is p0 + p2 - p1 = (0,
    // 0), so the edge's middle is (0, 5), and 30 further from the centre gives (-30, 5).
    EXPECT_EQ(annRectRotatePoints(&r, &centre, &grip), ANN_SUCCESS);
    EXPECT_DOUBLE_EQ(centre.x, 10);
    EXPECT_DOUBLE_EQ(centre.y, 5);
    EXPECT_DOUBLE_EQ(grip.x, -30);  // beyond the edge p0-p3 (x = 0), away from the box
    EXPECT_DOUBLE_EQ(grip.y, 5);
    EXPECT_EQ(annRectRotatePoints(nullptr, &centre, &grip), ANN_ERR_INVALID_PARAMETER);
}

// --- multi-selection frame ---------------------------------------------------------------------

TEST(MultiSelect, BoundsFrameAndCopy) {
    KrnGuard guard;
    Options opt(kPlain | ANN_OPT_MULTISELECT);
    AnnObject* root = rootOf400x300();
    AnnObject* group = make(ANN_TYPE_CONTAINER, root);
    // The group's corner is at (0, 0) with no zoom set, so the coordinates of b inside it are the
    // root's as well.
    setRect(group, 0, 0, 400, 300);
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    setRect(a, 10, 20, 50, 60);
    AnnObject* b = make(ANN_TYPE_LINE, group);
    setRect(b, 100, 5, 140, 80);
    AnnObject* c = make(ANN_TYPE_RECTANGLE, root);
    setRect(c, 300, 200, 350, 250);  // not selected
    a->selected = 1;
    group->selected = 1;  // a selected container adds nothing itself
    annRecalcObjects(root, 0);

    AnnRectD bounds;
    ASSERT_EQ(annMultiSelGetBounds(root, &bounds), ANN_SUCCESS);
    EXPECT_EQ(bounds.left, 10);
    // Only a counts at this point, although the group is selected too.
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(root->cont->selectionHasFixed, 0u);
    b->selected = 1;
    // Marking b as fixed changes the flag in the container, which each bounds call works out
    // again. The union is now left 10 from a, and top 5, right 140 and bottom 80 from b.
    b->fixed = 1;
    ASSERT_EQ(annMultiSelGetBounds(root, &bounds), ANN_SUCCESS);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 140);
    EXPECT_EQ(bounds.bottom, 80);
    EXPECT_EQ(root->cont->selectionHasFixed, 1u);
    EXPECT_EQ(annMultiSelGetBounds(a, &bounds), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annMultiSelGetBounds(root, nullptr), ANN_ERR_INVALID_PARAMETER);

    // The call starts at b, inside the group, yet the result is kept in the root's container data.
    // Two objects count as selected, a and b, which is enough to show the frame.
    ASSERT_EQ(annMultiSelUpdate(b, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    EXPECT_EQ(root->cont->multiSelShown, 1u);
    ASSERT_EQ(root->cont->multiSelHandles.count, 8);
    EXPECT_EQ(root->cont->multiSelHandles.handles[2].x, 140);  // p2, bottom-right
    EXPECT_EQ(root->cont->multiSelHandles.handles[2].y, 80);
    // The handles follow the order of a rectangle's eight: index 7 is the middle of the top edge,
    // (10 + 140) / 2 = 75.
    EXPECT_EQ(root->cont->multiSelHandles.handles[7].x, 75);  // middle of the top edge
    EXPECT_EQ(root->cont->multiSelRotateHandles.count, 2);
    EXPECT_EQ(root->cont->multiSelBounds.right, 140);

    // A copy gets handle lists of its own.
    AnnObject* other = make(ANN_TYPE_CONTAINER);
    // A marker value: the copy takes over the frame and its handles but must leave this setting of
    // the target alone.
    other->cont->multiSelShowRotate = 7;
    ASSERT_EQ(annMultiSelCopy(other, root), ANN_SUCCESS);
    EXPECT_EQ(other->cont->multiSelShown, 1u);
    ASSERT_EQ(other->cont->multiSelHandles.count, 8);
    // Both containers are destroyed at the end, so a shared array would be freed twice.
    EXPECT_NE(other->cont->multiSelHandles.handles, root->cont->multiSelHandles.handles);
    EXPECT_EQ(other->cont->multiSelHandles.handles[5].y, 80);
    EXPECT_EQ(other->cont->multiSelFrame.p2.x, 140);
    EXPECT_EQ(other->cont->multiSelShowRotate, 7u);
    // Copying again into a container that has lists of its own frees them.
    ASSERT_EQ(annMultiSelCopy(other, root), ANN_SUCCESS);
    EXPECT_EQ(annMultiSelCopy(other, a), ANN_ERR_INVALID_PARAMETER);

    // One selected object: the frame is hidden.
    a->selected = 0;
    group->selected = 0;
    // Only b is still selected. Its container is not counted, so the selection falls below two.
    ASSERT_EQ(annMultiSelUpdate(root, ANN_MULTISEL_REBUILD | 1), ANN_SUCCESS);
    EXPECT_EQ(root->cont->multiSelShown, 0u);
    EXPECT_EQ(annMultiSelUpdate(nullptr, 1), ANN_ERR_INVALID_PARAMETER);
    // An object with no container above it has nowhere to keep a frame, which is an error.
    AnnObject* lone = make(ANN_TYPE_RECTANGLE);
    EXPECT_EQ(annMultiSelUpdate(lone, 1), ANN_ERR_INVALID_PARAMETER);
    destroy(lone);
    destroy(other);
    destroy(root);
}

// --- repaint on a shown window ------------------------------------------------------------------

namespace {


// The 7 by 7 pixel square of a handle, with the right and bottom exclusive: 100 gives 97 to 104.
RECT square(LONG x, LONG y) { return RECT{x - 3, y - 3, x + 4, y + 4}; }

// The window is declared first and so destroyed last. The destructor's body removes the object
// tree while the window still exists.
struct RepaintScene {
    ShownWindow window;
    AnnObject* root = nullptr;
    AnnObject* rect = nullptr;
    RepaintScene() {
        root = rootOf400x300();
        root->visible = 1;
        rect = make(ANN_TYPE_RECTANGLE, root);
        rect->visible = 1;
        setRect(rect, 100, 100, 200, 150);
        annSetWindowTree(root, window.hwnd());
        annRecalcObjects(root, 0);
        // Showing the window and attaching the tree may leave areas to be painted. They are
        // cleared so that a test sees only what its own call invalidates.
        window.validate();
    }
    ~RepaintScene() { destroy(root); }
    // Changes the stored corners only. The client rectangles keep the old place until
    // annUpdateObject runs, which lets it invalidate the old area as well.
    void moveBy(double dx, double dy) {
        AnnRect3& r = rect->rect3;
        for (AnnPointD* p : {&r.p0, &r.p1, &r.p2}) {
            p->x += dx;
            p->y += dy;
        }
    }
};

}  // namespace

TEST(UpdateObject, RepaintModeCoversOldAndNewArea) {
    Options opt(kPlain);
    RepaintScene s;
    s.moveBy(150, 50);
    ASSERT_EQ(annUpdateObject(s.rect, ANN_UPDATE_REPAINT), ANN_SUCCESS);
    // The first rectangle is the old place, 100 to 200 plus the margin. The second is that shifted
    // by (150, 50).
    EXPECT_TRUE(s.window.updateIs({{99, 99, 201, 151}, {249, 149, 351, 201}}));
}

TEST(UpdateObject, HandleModeInvalidatesOnlyHandleSquares) {
    KrnGuard guard;
    Options opt(kPlain);
    RepaintScene s;
    AnnHandle h;
    annInitHandles(&h, 1);
    h.x = 150;
    h.y = 50;
    ASSERT_EQ(annHandleListAppend(&s.rect->userHandles, &h, nullptr, 2 | 4), ANN_SUCCESS);
    annHandleListAppend(&s.rect->userHandles, &h, nullptr, 2 | 4 | 8);  // hidden (visible 0 from the record)
    s.rect->userHandles.handles[1].visible = 0;
    // Moved to x 10 so that the hidden handle, if it were drawn, would add a square that no
    // visible handle covers.
    s.rect->userHandles.handles[1].x = 10;
    // The centre is the middle of the rectangle, (150, 125), and the grip is 30 above its top edge
    // at 100, so (150, 70).
    ASSERT_EQ(annBuildRotateHandles(s.rect, 0), ANN_SUCCESS);
    ASSERT_TRUE(annOwnDefaultHandles(s.rect, 8));
    s.rect->defaultHandles[3].visible = 0;  // the top-right corner is hidden
    // Places the added handles in window pixels. Without this pass the squares from before the
    // move would not include them.
    annRecalcObjects(s.root, 0);
    s.window.validate();

    s.moveBy(20, 10);
    ASSERT_EQ(annUpdateObject(s.rect, ANN_UPDATE_HANDLES), ANN_SUCCESS);
    EXPECT_TRUE(s.window.updateIs({// before: own corners, the user handle, the rotate centre and grip
                                   square(100, 100), square(100, 150), square(200, 150), square(150, 50),
                                   square(150, 125), square(150, 70),
                                   // after: the own corners only
                                   square(120, 110), square(120, 160), square(220, 160)}));
}

TEST(UpdateObject, RecalcModeAndHiddenObjectsInvalidateNothing) {
    Options opt(kPlain);
    RepaintScene s;
    s.moveBy(10, 10);
    ASSERT_EQ(annUpdateObject(s.rect, ANN_UPDATE_RECALC), ANN_SUCCESS);
    EXPECT_TRUE(s.window.updateIs({}));
    // The geometry is updated even though nothing is invalidated: 100 + 10 - 1 = 109. The hidden
    // object below is likewise recalculated, to 119.
    EXPECT_EQ(s.rect->clientBounds.left, 109);
    s.rect->visible = 0;
    s.moveBy(10, 10);
    ASSERT_EQ(annUpdateObject(s.rect, ANN_UPDATE_REPAINT), ANN_SUCCESS);
    EXPECT_TRUE(s.window.updateIs({}));
    EXPECT_EQ(s.rect->clientBounds.left, 119);
    EXPECT_EQ(annUpdateObject(nullptr, ANN_UPDATE_REPAINT), ANN_ERR_INVALID_PARAMETER);
}

TEST(UpdateObject, ShownSnapGridRepaintsTheWholeContainer) {
    Options opt(kPlain | ANN_OPT_SNAP_TO_GRID);
    RepaintScene s;
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    s.root->automation = annObjectHandle(automation);
    // The grid is still off here, so only the corner handles are expected.
    ASSERT_EQ(annUpdateObject(s.root, ANN_UPDATE_HANDLES), ANN_SUCCESS);
    // The container's own corner handles (the window's client area clips them).
    const RECT corners[] = {square(0, 0), square(0, 300), square(400, 300), square(400, 0)};
    EXPECT_TRUE(s.window.updateIs({corners[0], corners[1], corners[2], corners[3]}));  // grid off
    ASSERT_EQ(Z_AnnSetSnapToGrid(annObjectHandle(automation), 1, nullptr), ANN_SUCCESS);
    s.window.validate();
    ASSERT_EQ(annUpdateObject(s.root, ANN_UPDATE_HANDLES), ANN_SUCCESS);
    // The corner squares stay in the list because they reach 3 or 4 pixels past the container's
    // edges, beyond the full repaint.
    EXPECT_TRUE(s.window.updateIs({{0, 0, 400, 300}, corners[0], corners[1], corners[2], corners[3]}));
    s.window.validate();
    ASSERT_EQ(annUpdateObject(s.root, ANN_UPDATE_RECALC), ANN_SUCCESS);
    EXPECT_TRUE(s.window.updateIs({}));
    // The scene destroys the root only when the test ends, after the automation object is gone, so
    // the root must let go of its handle first.
    s.root->automation = nullptr;
    destroy(automation);
}

TEST(SetRect, CornersKeepTheRectanglesOrientation) {
    KrnGuard guard;
    Options opt(kPlain);
    // p0 is (left, top) and p2 is (right, bottom) as given. p1 is (left, bottom) if neither or
    // both directions are reversed, and (right, top) if just one is. That keeps the path p0, p1,
    // p2 turning the same way in all four rows.
    struct Case {
        AnnRectD in;
        AnnRect3 out;
    } cases[] = {
        {{10, 5, 30, 20}, {{10, 5}, {10, 20}, {30, 20}}},
        {{10, 20, 30, 5}, {{10, 20}, {30, 20}, {30, 5}}},  // bottom above top
        {{30, 5, 10, 20}, {{30, 5}, {10, 5}, {10, 20}}},   // right left of left
        {{30, 20, 10, 5}, {{30, 20}, {30, 5}, {10, 5}}},   // both reversed
    };
    for (const Case& c : cases) {
        AnnObject* r = make(ANN_TYPE_RECTANGLE);
        ASSERT_EQ(annSetObjectRect(r, &c.in), ANN_SUCCESS);
        EXPECT_EQ(0, memcmp(&r->rect3, &c.out, sizeof(AnnRect3))) << c.in.left << " " << c.in.top;
        ASSERT_EQ(r->pointCount, 2u);
        // The points keep the input as given, reversed or not, while docRect is put in order: left
        // 10 and bottom 20 hold for each row.
        EXPECT_EQ(r->points[1].x, c.in.right);
        EXPECT_EQ(r->docRect.left, 10);
        EXPECT_EQ(r->docRect.bottom, 20);
        destroy(r);
    }
    // The pointer takes the rectangle as tip and tail.
    AnnObject* p = make(ANN_TYPE_POINTER);
    const AnnRectD tipTail{5, 6, 50, 60};
    ASSERT_EQ(annSetObjectRect(p, &tipTail), ANN_SUCCESS);
    EXPECT_EQ(p->pointerPoints[0].x, 5);
    EXPECT_EQ(p->pointerPoints[1].y, 60);
    EXPECT_EQ(p->defaultHandleCount, 2u);
    destroy(p);
    // Arrays that cannot be made leave the object as it was.
    AnnObject* r = make(ANN_TYPE_RECTANGLE);
    const uint32_t before = r->pointCount;
    // Makes the next allocation fail. The setting is put back to 0 right after the call, before
    // the object is read and destroyed.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(annSetObjectRect(r, &tipTail), ANN_ERR_NO_MEMORY);
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(r->pointCount, before);
    // The old arrays may be released only once the new ones exist, otherwise a failure would leave
    // the object without its window points.
    EXPECT_NE(r->clientPoints, nullptr);
    destroy(r);
}
