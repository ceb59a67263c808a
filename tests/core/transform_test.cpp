// Transforms: each type's geometry before and after the five operations, the
// walk (flags, stops, the frame refresh), the handles that move with the
// objects, the pictures of stamps and redactions, and annTransformObject.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/geometry.h"
#include "core/handles.h"
#include "core/points.h"
#include "core/rect.h"
#include "core/transform.h"
#include "core/tree.h"
#include "core/update.h"
#include "krn_guard.h"
#include "zwann.h"
#include "object_fixture.h"
#include "zwkrn.h"
#include "zwpixels.h"

namespace {

// This is an absolute tolerance per coordinate. It is needed because a quarter turn goes through
// sines and cosines, and in double the cosine of 90 degrees comes out near 6e-17 instead of 0.
// Coordinates here stay in the hundreds, where rounding is far below 1e-9.
constexpr double kTol = 1e-9;

// The casts make each complement a 32-bit unsigned value before it is combined with the defaults.
// A test that needs one of these bits adds it back, as in kPlain | ANN_OPT_ROTATE_HANDLES.
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT);

HANDLE handleOf(const AnnObject* obj) { return annObjectHandle(obj); }

// The caller owns the returned root and ends the test with destroy(root), which takes the children
// along. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
AnnObject* page() {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    const AnnRectD r{0, 0, 400, 300};
    EXPECT_EQ(annSetObjectRect(root, &r), ANN_SUCCESS);
    return root;
}

void destroy(AnnObject* root) { Z_AnnDestroy(handleOf(root), 0); }

// ANN_TYPE_POINTER is left out on purpose: shape() also sets it through a rectangle, but it
// reports its two end points, not four corners.
bool takesRect(uint32_t type) {
    switch (type) {
    case ANN_TYPE_BUTTON: case ANN_TYPE_ELLIPSE: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE: case ANN_TYPE_RECTANGLE:
    case ANN_TYPE_REDACT: case ANN_TYPE_STAMP: case ANN_TYPE_TEXT: case ANN_TYPE_ENCRYPT:
        return true;
    default:
        return false;
    }
}

// Gives the object its geometry: a rectangle from two corners, else the points.
void shape(AnnObject* obj, std::initializer_list<AnnPointD> pts) {
    std::vector<AnnPointD> p(pts);
    // Here the first two points are read as left, top, right and bottom, so at least two must be
    // given. A flat pointer such as (0, 0)-(10, 0) goes in as a rectangle of height 0. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    if (obj->type == ANN_TYPE_POINTER || takesRect(obj->type)) {
        const AnnRectD r{p[0].x, p[0].y, p[1].x, p[1].y};
        ASSERT_EQ(annSetObjectRect(obj, &r), ANN_SUCCESS);
    } else {
        ASSERT_EQ(Z_AnnSetPoints(handleOf(obj), p.data(), uint32_t(p.size())), ANN_SUCCESS);
    }
}

// The first call, without a buffer, asks for the count, and the second fills a vector of that
// size. If the first fails the result is empty, which samePoints then rejects by size.
// Rectangle-like objects report p0, p1, p2 and the fourth corner; untouched, that is top-left,
// bottom-left, bottom-right, top-right.
std::vector<AnnPointD> geometry(const AnnObject* obj) {
    uint32_t n = 0;
    if (annGetObjectPoints(obj, nullptr, &n) != ANN_SUCCESS) return {};
    std::vector<AnnPointD> out(n);
    annGetObjectPoints(obj, out.data(), &n);
    return out;
}

::testing::AssertionResult samePoints(const std::vector<AnnPointD>& got, std::initializer_list<AnnPointD> want) {
    std::vector<AnnPointD> w(want);
    // The size is compared first, and the loop runs only while ok holds, so got is never read past
    // its end. Order counts: a square flipped or turned about its own centre covers the same area,
    // and only the order of its corners shows what happened.
    bool ok = got.size() == w.size();
    for (size_t i = 0; ok && i < w.size(); ++i)
        ok = std::fabs(got[i].x - w[i].x) <= kTol && std::fabs(got[i].y - w[i].y) <= kTol;
    if (ok) return ::testing::AssertionSuccess();
    auto f = ::testing::AssertionFailure();
    f << "got";
    for (const AnnPointD& p : got) f << " (" << p.x << ", " << p.y << ")";
    return f;
}

void expectPoint(const AnnPointD& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

// With centre (cx, cy), Flip maps y to 2cy - y and Reverse maps x to 2cx - x. Rotate by 90 takes
// an offset (dx, dy) to (-dy, dx), clockwise with y pointing down: about (20, 30), the corner (10,
// 20) goes to (30, 20). Resize scales the offset: factors 2 and 0.5 take the same corner to (0,
// 25).
enum class Op { Flip, Reverse, Rotate, Resize, Move };

// The initializer lists are views, not containers. ValuesIn copies the rows, and the copies still
// point at the arrays behind kCases, which live as long as the program. A Case filled from a
// shorter-lived list would be left pointing at nothing.
struct Case {
    const char* label;
    uint32_t type;
    std::initializer_list<AnnPointD> before;  // two corners for rectangles, else the points
    Op op;
    // Rotate reads only a. Resize and Move read both, x first. Flip and Reverse read neither, so
    // their rows hold zeros.
    double a, b;                               // degrees; factors; distances
    bool atOrigin;                             // centre (0, 0) instead of the object's own
    std::initializer_list<AnnPointD> after;    // as Z_AnnGetPoints reports them
};

int run(const Case& c, AnnObject* obj) {
    const AnnPointD origin{0, 0};
    // Move takes no centre, so atOrigin has no effect on a move row.
    const AnnPointD* centre = c.atOrigin ? &origin : nullptr;
    HANDLE h = handleOf(obj);
    switch (c.op) {
    case Op::Flip: return Z_AnnFlip(h, centre, 0);
    case Op::Reverse: return Z_AnnReverse(h, centre, 0);
    case Op::Rotate: return Z_AnnRotate(h, c.a, centre, 0);
    case Op::Resize: return Z_AnnResize(h, c.a, c.b, centre, 0);
    case Op::Move: return Z_AnnMove(h, c.a, c.b, 0);
    }
    return 0;
}

// A rectangle (10, 20)-(30, 40) has its centre at (20, 30).
const Case kCases[] = {
    {"rectangle move", ANN_TYPE_RECTANGLE, {{10, 20}, {30, 40}}, Op::Move, 5, -5, false,
     {{15, 15}, {15, 35}, {35, 35}, {35, 15}}},
    {"rectangle rotate 90", ANN_TYPE_RECTANGLE, {{10, 20}, {30, 40}}, Op::Rotate, 90, 0, false,
     {{30, 20}, {10, 20}, {10, 40}, {30, 40}}},
    {"rectangle flip", ANN_TYPE_RECTANGLE, {{10, 20}, {30, 40}}, Op::Flip, 0, 0, false,
     {{10, 40}, {10, 20}, {30, 20}, {30, 40}}},
    {"rectangle reverse about the origin", ANN_TYPE_RECTANGLE, {{10, 20}, {30, 40}}, Op::Reverse, 0, 0, true,
     {{-10, 20}, {-10, 40}, {-30, 40}, {-30, 20}}},
    {"rectangle resize", ANN_TYPE_RECTANGLE, {{10, 20}, {30, 40}}, Op::Resize, 2, 0.5, false,
     {{0, 25}, {0, 35}, {40, 35}, {40, 25}}},
    {"ellipse rotate about the origin", ANN_TYPE_ELLIPSE, {{10, 20}, {30, 40}}, Op::Rotate, 90, 0, true,
     {{-20, 10}, {-40, 10}, {-40, 30}, {-20, 30}}},
    // Text is relabelled after a reverse so that p0 stays top-left.
    {"text reverse", ANN_TYPE_TEXT, {{10, 20}, {30, 40}}, Op::Reverse, 0, 0, false,
     {{10, 20}, {10, 40}, {30, 40}, {30, 20}}},
    {"text reverse about the origin", ANN_TYPE_TEXT, {{10, 20}, {30, 40}}, Op::Reverse, 0, 0, true,
     {{-30, 20}, {-30, 40}, {-10, 40}, {-10, 20}}},
    {"stamp rotate", ANN_TYPE_STAMP, {{10, 20}, {30, 40}}, Op::Rotate, 90, 0, false,
     {{30, 20}, {10, 20}, {10, 40}, {30, 40}}},
    // Icon-like objects keep size and orientation and follow their centre.
    {"note rotate", ANN_TYPE_NOTE, {{10, 20}, {30, 40}}, Op::Rotate, 90, 0, false,
     {{10, 20}, {10, 40}, {30, 40}, {30, 20}}},
    {"note rotate about the origin", ANN_TYPE_NOTE, {{10, 20}, {30, 40}}, Op::Rotate, 90, 0, true,
     {{-40, 10}, {-40, 30}, {-20, 30}, {-20, 10}}},
    {"button flip about the origin", ANN_TYPE_BUTTON, {{10, 20}, {30, 40}}, Op::Flip, 0, 0, true,
     {{10, -40}, {10, -20}, {30, -20}, {30, -40}}},
    {"hotspot resize", ANN_TYPE_HOTSPOT, {{10, 20}, {30, 40}}, Op::Resize, 2, 2, false,
     {{0, 10}, {0, 50}, {40, 50}, {40, 10}}},
    {"unapplied encryptor reverse about the origin", ANN_TYPE_ENCRYPT, {{10, 20}, {30, 40}}, Op::Reverse, 0, 0, true,
     {{-30, 20}, {-30, 40}, {-10, 40}, {-10, 20}}},
    {"pointer move", ANN_TYPE_POINTER, {{0, 0}, {10, 0}}, Op::Move, 1, 2, false, {{1, 2}, {11, 2}}},
    {"line rotate", ANN_TYPE_LINE, {{0, 0}, {40, 0}}, Op::Rotate, 90, 0, false, {{20, -20}, {20, 20}}},
    {"polygon flip about the origin", ANN_TYPE_POLYGON, {{1, 2}, {3, 4}, {5, 0}}, Op::Flip, 0, 0, true,
     {{1, -2}, {3, -4}, {5, 0}}},
    {"freehand reverse", ANN_TYPE_FREEHAND, {{0, 0}, {10, 5}, {20, 0}}, Op::Reverse, 0, 0, false,
     {{20, 0}, {10, 5}, {0, 0}}},
    {"protractor resize about the origin", ANN_TYPE_PROTRACTOR, {{10, 0}, {0, 0}, {0, 10}}, Op::Resize, 3, 2, true,
     {{30, 0}, {0, 0}, {0, 20}}},
    {"ruler move", ANN_TYPE_RULER, {{0, 0}, {10, 10}}, Op::Move, -1, 1, false, {{-1, 1}, {9, 11}}},
    {"point move", ANN_TYPE_POINT, {{5, 5}}, Op::Move, 2, 3, false, {{7, 8}}},
    {"cross-product move", ANN_TYPE_CROSSPRODUCT, {{0, 0}, {20, 0}, {10, 0}, {10, -5}, {10, 5}}, Op::Move, 1, 1,
     false, {{1, 1}, {21, 1}, {11, 1}, {11, -4}, {11, 6}}},
    {"poly-ruler rotate about the origin", ANN_TYPE_POLYRULER, {{10, 0}, {20, 0}}, Op::Rotate, 90, 0, true,
     {{0, 10}, {0, 20}}},
    // Text pointer: box (0, 0)-(20, 10), tip (40, 30); reported as the box's
    // corners and the tip. Moving takes the tip along (pointerFixed is set by default).
    {"text pointer move", ANN_TYPE_TEXTPOINTER, {{0, 0}, {20, 10}, {40, 30}}, Op::Move, 10, 5, false,
     {{10, 5}, {10, 15}, {30, 15}, {30, 5}, {50, 35}}},
    {"text pointer resize about the origin", ANN_TYPE_TEXTPOINTER, {{0, 0}, {20, 10}, {40, 30}}, Op::Resize, 2, 2,
     true, {{0, 0}, {0, 20}, {40, 20}, {40, 0}, {80, 60}}},
    // Its own centre is the middle of (0, 0)-(40, 30): the box keeps its shape.
    {"text pointer flip", ANN_TYPE_TEXTPOINTER, {{0, 0}, {20, 10}, {40, 30}}, Op::Flip, 0, 0, false,
     {{0, 20}, {0, 30}, {20, 30}, {20, 20}, {40, 0}}},
    {"text pointer rotate", ANN_TYPE_TEXTPOINTER, {{0, 0}, {20, 10}, {40, 30}}, Op::Rotate, 180, 0, false,
     {{20, 20}, {20, 30}, {40, 30}, {40, 20}, {60, 50}}},
};

class TransformTable : public ::testing::TestWithParam<Case> {};

}  // namespace

// Each row of kCases runs as a test of its own on a fresh page with one child, so no row depends
// on what an earlier one left behind.
TEST_P(TransformTable, GeometryAfterTheOperation) {
    const Case& c = GetParam();
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* obj = make(c.type, root);
    shape(obj, c.before);
    annUpdateObject(obj, ANN_UPDATE_RECALC);
    EXPECT_EQ(run(c, obj), ANN_SUCCESS);
    // The text pointer's rotate row shows that the tip is carried, not turned. The box's centre
    // (10, 5) turns 180 degrees about (20, 15) to (30, 25), a shift of (20, 20). The tip takes the
    // same shift, from (40, 30) to (60, 50), where a true turn would put it at (0, 0).
    EXPECT_TRUE(samePoints(geometry(obj), c.after));
    // A pointer holds its ends twice, in points and in pointerPoints. An operation that updated
    // one pair and not the other would pass the check above and fail here.
    if (c.type == ANN_TYPE_POINTER) {
        expectPoint(obj->pointerPoints[0], obj->points[0].x, obj->points[0].y);
        expectPoint(obj->pointerPoints[1], obj->points[1].x, obj->points[1].y);
    }
    if (c.type == ANN_TYPE_TEXTPOINTER) {
        // Points 0 and 1 stay the box's bounds, point 3 a corner of it.
        AnnRectD box;
        AnnPointD q[4];
        // The null matrix leaves the corners in the object's own coordinates, the same ones points
        // uses. After the flip row the box's bounds are (0, 20)-(20, 30), so point 0 must be (0,
        // 20) and point 1 (20, 30).
        annRectToQuad(nullptr, &obj->rect3, q);
        annPointsDocBounds(nullptr, q, 4, &box);
        expectPoint(obj->points[0], box.left, box.top);
        expectPoint(obj->points[1], box.right, box.bottom);
        const AnnPointD& k = obj->points[3];
        // These comparisons are exact, unlike the ones with kTol: point 3 has to hold the very
        // same values as the bounds. Any of the four corners will do, since the nearest one can
        // change with the operation.
        EXPECT_TRUE((k.x == box.left || k.x == box.right) && (k.y == box.top || k.y == box.bottom));
    }
    destroy(root);
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "rectangle rotate 90" becomes "rectangle_rotate_90". The names must
                             // also be unique, so two labels that differ only in spaces or
                             // punctuation would clash.
                             std::string name;
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(Transform, RotatedRectangleReportsItsAngleAndNoteRecordsTheTurn) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* note = make(ANN_TYPE_NOTE, root);
    shape(rect, {{10, 20}, {30, 40}});
    shape(note, {{10, 20}, {30, 40}});
    annRecalcObjects(root, 0);
    // With a null centre and a walk over the children, each child turns about its own centre, here
    // (20, 30), and not about the page's.
    EXPECT_EQ(Z_AnnRotate(handleOf(root), 90, nullptr, ANN_FLAG_CHILDREN), ANN_SUCCESS);
    double angle = 0;
    EXPECT_EQ(Z_AnnGetRotateAngle(handleOf(rect), &angle), ANN_SUCCESS);
    // The angle is set in degrees and read back in radians: 90 degrees is pi / 2. The tolerance is
    // wider than kTol because the literal is rounded to four decimals.
    EXPECT_NEAR(angle, 1.5708, 1e-4);
    // The note itself stays upright, as its row in kCases shows, so the turn is kept in
    // savedRect3. Its three points are the first three corners of a plain rectangle turned the
    // same way.
    EXPECT_EQ(note->rare->savedRect3Set, 1u);
    expectPoint(note->rare->savedRect3.p0, 30, 20);
    expectPoint(note->rare->savedRect3.p1, 10, 20);
    expectPoint(note->rare->savedRect3.p2, 10, 40);
    destroy(root);
}

TEST(Transform, AppliedDecryptorStopsRotateAndMoveButNotFlip) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* first = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* decryptor = make(ANN_TYPE_ENCRYPT, root);
    AnnObject* last = make(ANN_TYPE_RECTANGLE, root);
    for (AnnObject* o : {first, decryptor, last}) shape(o, {{10, 20}, {30, 40}});
    // The two fields are written directly to put the object in the applied state. The encryptor
    // row in kCases leaves them at their defaults and is transformed normally.
    decryptor->encryptor = 0;
    decryptor->neverEncrypted = 0;
    annRecalcObjects(root, 0);
    // The walk goes in child order and ends at the decryptor with its error. Nothing is rolled
    // back: first has already turned and stays turned, while last is never reached.
    EXPECT_EQ(Z_AnnRotate(handleOf(root), 90, nullptr, ANN_FLAG_CHILDREN), ANN_ERR_NOT_SUPPORTED);
    EXPECT_TRUE(samePoints(geometry(first), {{30, 20}, {10, 20}, {10, 40}, {30, 40}}));
    EXPECT_TRUE(samePoints(geometry(last), {{10, 20}, {10, 40}, {30, 40}, {30, 20}}));
    // Called on the decryptor itself, the refusal has another code than the one the walk returned.
    EXPECT_EQ(Z_AnnMove(handleOf(decryptor), 5, 5, 0), ANN_ERR_INVALID_PARAMETER);
    // These walks pass over the decryptor and still succeed, yet its own geometry does not change.
    // Had the resize applied, its corners would span (0, 10)-(40, 50).
    EXPECT_EQ(Z_AnnFlip(handleOf(root), nullptr, ANN_FLAG_CHILDREN), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnResize(handleOf(root), 2, 2, nullptr, ANN_FLAG_CHILDREN), ANN_SUCCESS);
    EXPECT_TRUE(samePoints(geometry(decryptor), {{10, 20}, {10, 40}, {30, 40}, {30, 20}}));
    destroy(root);
}

TEST(Transform, WalkFlagsSelectTheObjects) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, root);
    shape(a, {{0, 0}, {10, 10}});
    shape(b, {{0, 0}, {10, 10}});
    b->selected = 1;
    annRecalcObjects(root, 0);
    // The root is not selected, but it is only where the walk starts, so that does not stop its
    // selected child b from moving.
    EXPECT_EQ(Z_AnnMove(handleOf(root), 5, 0, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED), ANN_SUCCESS);
    EXPECT_NEAR(a->rect3.p0.x, 0, kTol);
    EXPECT_NEAR(b->rect3.p0.x, 5, kTol);
    // Without CHILDREN the container itself moves; its children keep their
    // coordinates, which start at its corner.
    EXPECT_EQ(Z_AnnMove(handleOf(root), 0, 7, 0), ANN_SUCCESS);
    EXPECT_NEAR(root->rect3.p0.y, 7, kTol);
    EXPECT_NEAR(a->rect3.p0.y, 0, kTol);
    destroy(root);
}

TEST(Transform, PointObjectIsResizedOnlyInsideAWalk) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* point = make(ANN_TYPE_POINT, root);
    shape(point, {{10, 10}});
    annRecalcObjects(root, 0);
    const AnnPointD origin{0, 0};
    // A single point has no extent to scale, so the direct call is refused and the point stays
    // put. Inside a walk its position scales with the rest: (10, 10) with factors 2 and 3 about
    // the origin gives (20, 30).
    EXPECT_EQ(Z_AnnResize(handleOf(point), 2, 2, &origin, 0), ANN_ERR_INVALID_PARAMETER);
    expectPoint(point->points[0], 10, 10);
    EXPECT_EQ(Z_AnnResize(handleOf(root), 2, 3, &origin, ANN_FLAG_CHILDREN), ANN_SUCCESS);
    expectPoint(point->points[0], 20, 30);
    EXPECT_EQ(Z_AnnMove(nullptr, 1, 1, 0), ANN_ERR_INVALID_PARAMETER);
    destroy(root);
}

TEST(Transform, AutomationIsLeftAlone) {
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    // No geometry is compared here. The point is that both calls report success, so a caller need
    // not sort automations out first.
    EXPECT_EQ(Z_AnnMove(handleOf(automation), 5, 5, 0), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnRotate(handleOf(automation), 45, nullptr, 0), ANN_SUCCESS);
    destroy(automation);
}

TEST(Transform, UserAndRotateHandlesFollowTheObject) {
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    AnnObject* root = page();
    // The scale of 2 makes document and client values differ, so a handle whose client point was
    // not refreshed after the move shows up.
    root->scalarX = root->scalarY = 2;
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    shape(rect, {{0, 0}, {20, 10}});
    // This comes after shape() because the handles are placed from the rectangle: the centre of
    // (0, 0)-(20, 10) is (10, 5), and the grip stands 30 above the top edge.
    annBuildRotateHandles(rect, 0);
    annRecalcObjects(root, 0);
    AnnHandle h;
    annInitHandles(&h, 1);
    h.x = 5;
    h.y = 5;
    // The flags say that x and y are given and are document coordinates. The move takes (5, 5) to
    // (8, 9), and the scale of 2 then gives the client point (16, 18).
    h.flags = ANN_HANDLE_POSITION | ANN_HANDLE_DOCUMENT;
    ASSERT_EQ(Z_AnnAddUserHandle(handleOf(rect), &h), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnMove(handleOf(rect), 3, 4, 0), ANN_SUCCESS);
    AnnHandle got;
    ASSERT_EQ(Z_AnnGetUserHandle(handleOf(rect), 0, &got), ANN_SUCCESS);
    EXPECT_NEAR(got.x, 8, kTol);
    EXPECT_NEAR(got.y, 9, kTol);
    EXPECT_EQ(got.clientX, 16);
    EXPECT_EQ(got.clientY, 18);
    // Centre (10, 5) and grip (10, -30) moved by (3, 4).
    ASSERT_EQ(rect->rotateHandles.count, 2);
    EXPECT_NEAR(rect->rotateHandles.handles[0].x, 13, kTol);
    EXPECT_NEAR(rect->rotateHandles.handles[1].y, -26, kTol);
    // The grip's client value is twice its document value: -26 * 2 = -52.
    EXPECT_EQ(rect->rotateHandles.points[1].y, -52);
    destroy(root);
}

TEST(Transform, TransformUserHandlesRefusesBadArguments) {
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    // The matrix is a plain shift by (1, 1); the last two values are the offsets.
    const AnnMatrix m{1, 0, 0, 1, 1, 1};
    AnnUserHandleList empty;
    annHandleListInit(&empty);
    EXPECT_EQ(annTransformUserHandles(rect, nullptr, &empty), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annTransformUserHandles(rect, &m, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annTransformUserHandles(rect, &m, &empty), ANN_SUCCESS);
    // The copy claims one handle while none was ever added. It has to be refused before anything
    // tries to read that handle, whereas a list with count 0 is accepted as nothing to do.
    AnnUserHandleList broken = empty;
    broken.count = 1;
    EXPECT_EQ(annTransformUserHandles(rect, &m, &broken), ANN_ERR_INVALID_PARAMETER);
    destroy(rect);
}

// --- pictures -----------------------------------------------------------------------

namespace {

// The library's record and the kernel's are two views of the same memory. The size passed along
// with it is that of AnnBitmap, the record that is really there.
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// A 24-bit picture of w x h whose pixel (x, y) is x + 16 * y + 1.
void givePicture(AnnObject* obj, int w, int h) {
    // The values tell position and row apart: a 3 x 2 picture holds 1 2 3 over 17 18 19. They stay
    // unique up to a width of 16, and adding 1 keeps the first pixel from being 0. Writing by
    // stored row works because the picture is allocated top-down, where stored and shown rows
    // agree.
    ZwBitmap* b = zw(&obj->bitmap);
    ASSERT_EQ(Z_KrnAllocBitmap(b, sizeof(AnnBitmap), w, h, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) zwpix::writeRaw(zwpix::storedRow(b, y), x, 24, uint32_t(x + 16 * y + 1));
}

// x and y are places in the picture as shown. They go through the view perspective because a
// picture can be turned or mirrored by changing that alone, with the stored pixels left in place.
uint32_t pixel(AnnObject* obj, int x, int y) {
    ZwBitmap* b = zw(&obj->bitmap);
    int c, r;
    zwpix::toStored(b->viewPerspective, b->width, b->height, x, y, &c, &r);
    return zwpix::readRaw(zwpix::storedRow(b, r), c, b->bitsPerPixel);
}

}  // namespace

TEST(TransformPictures, StampFlipsItsPictureButDoesNotMirrorIt) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* stamp = make(ANN_TYPE_STAMP, root);
    shape(stamp, {{0, 0}, {30, 20}});
    givePicture(stamp, 3, 2);
    annRecalcObjects(root, 0);
    // The reverse succeeds and changes the stamp's corners, but the top row still reads 1 to 3
    // from left to right. The flip that follows does swap the rows, so 17 comes to the top and 3
    // ends at the bottom right.
    ASSERT_EQ(Z_AnnReverse(handleOf(stamp), nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(pixel(stamp, 0, 0), 1u);
    EXPECT_EQ(pixel(stamp, 2, 0), 3u);
    ASSERT_EQ(Z_AnnFlip(handleOf(stamp), nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(pixel(stamp, 0, 0), 17u);
    EXPECT_EQ(pixel(stamp, 2, 1), 3u);
    destroy(root);
}

TEST(TransformPictures, RedactMirrorsAndTurnsItsPictureWithItsRegion) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* redact = make(ANN_TYPE_REDACT, root);
    shape(redact, {{0, 0}, {20, 10}});
    givePicture(redact, 2, 1);
    annRecalcObjects(root, 0);
    // The two pixels start as 1 and 2 and swap. The turns below therefore start from 2 on the
    // left.
    ASSERT_EQ(Z_AnnReverse(handleOf(redact), nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(pixel(redact, 0, 0), 2u);
    EXPECT_EQ(pixel(redact, 1, 0), 1u);
    // A quarter turn clockwise: the 2 x 1 picture stands 1 x 2, its left pixel on top.
    ASSERT_EQ(Z_AnnRotate(handleOf(redact), 90, nullptr, 0), ANN_SUCCESS);
    // This points at the record inside the object, not at the image data, so it can be used again
    // after the second turn.
    ZwBitmap* b = zw(&redact->bitmap);
    EXPECT_EQ(zwpix::displayWidth(b), 1);
    EXPECT_EQ(zwpix::displayHeight(b), 2);
    EXPECT_EQ(pixel(redact, 0, 0), 2u);
    EXPECT_EQ(pixel(redact, 0, 1), 1u);
    // The region made before the turn covers the whole turned picture.
    ASSERT_NE(b->region, nullptr);
    RECT box;
    // The right and bottom of a region's box are exclusive, so (0, 0)-(1, 2) is exactly one pixel
    // wide and two high.
    GetRgnBox(b->region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 1);
    EXPECT_EQ(box.bottom, 2);
    // A quarter turn the other way is exact too.
    ASSERT_EQ(Z_AnnRotate(handleOf(redact), -90, nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(zwpix::displayWidth(b), 2);
    EXPECT_EQ(zwpix::displayHeight(b), 1);
    EXPECT_EQ(pixel(redact, 0, 0), 2u);
    destroy(root);
}

TEST(TransformPictures, OddAngleGrowsThePictureAndFillsTheCornersBlack) {
    KrnGuard guard;
    // This bitmap belongs to no object, so destroying a tree would not release it; the test sets
    // it up and frees it itself.
    AnnBitmap bitmap;
    Z_KrnInitBitmap(zw(&bitmap), sizeof bitmap);
    ZwBitmap* b = zw(&bitmap);
    ASSERT_EQ(Z_KrnAllocBitmap(b, sizeof bitmap, 10, 10, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    ASSERT_EQ(Z_KrnFillBitmap(b, sizeof bitmap, RGB(255, 255, 255)), 1);
    // The angle is in hundredths of a degree, so 4500 is 45 degrees and 9000 below is a quarter
    // turn.
    ASSERT_EQ(annRotatePicture(&bitmap, 4500), ANN_SUCCESS);
    EXPECT_EQ(b->width, 15);  // ceil(10 * sqrt(2))
    EXPECT_EQ(b->height, 15);
    // Pixel (0, 0) lies outside the turned square and has the fill colour. Pixel (7, 7) is the
    // middle of the 15 x 15 result and still shows the white picture.
    EXPECT_EQ(zwpix::readRaw(zwpix::storedRow(b, 0), 0, 24), 0u);
    EXPECT_EQ(zwpix::readRaw(zwpix::storedRow(b, 7), 7, 24), 0xFFFFFFu);
    // A record without image data is left as it is.
    Z_KrnFreeBitmap(b, sizeof bitmap);
    EXPECT_EQ(annFlipPicture(&bitmap), ANN_SUCCESS);
    EXPECT_EQ(annRotatePicture(&bitmap, 9000), ANN_SUCCESS);
}

// --- annTransformObject ------------------------------------------------------------------

TEST(TransformObject, TextPointerTipStaysWhileFixedUnlessAskedToMove) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* tp = make(ANN_TYPE_TEXTPOINTER, root);
    shape(tp, {{0, 0}, {20, 10}, {40, 30}});
    // The expectations below rest on this default, so the test stops at once if it ever changes.
    ASSERT_EQ(tp->pointerFixed, 1u);
    const AnnMatrix move{1, 0, 0, 1, 10, 0};
    // Without the flag only the box moves, from x = 0 to x = 10, and the tip stays at (40, 30).
    // Z_AnnMove behaves otherwise: its row in kCases carries the tip along although pointerFixed
    // is set.
    EXPECT_EQ(annTransformObject(&move, tp, 0, 0), ANN_SUCCESS);
    EXPECT_TRUE(samePoints(geometry(tp), {{10, 0}, {10, 10}, {30, 10}, {30, 0}, {40, 30}}));
    // The flag counts for one call and leaves pointerFixed as it was. Box and tip now both move by
    // 10.
    EXPECT_EQ(annTransformObject(&move, tp, 0, ANN_XFORM_MOVE_FIXED_TIP), ANN_SUCCESS);
    EXPECT_TRUE(samePoints(geometry(tp), {{20, 0}, {20, 10}, {40, 10}, {40, 0}, {50, 30}}));
    EXPECT_EQ(tp->pointerFixed, 1u);
    destroy(root);
}

TEST(TransformObject, CrossProductLineDragMovesOnlyThatLine) {
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    AnnObject* root = page();
    AnnObject* cp = make(ANN_TYPE_CROSSPRODUCT, root);
    shape(cp, {{0, 0}, {20, 0}, {10, 0}, {10, -5}, {10, 5}});
    const double gripY = cp->rotateHandles.handles[1].y;
    cp->defineMode = 1;
    // While defineMode is 1 this index selects what the matrix acts on. Points 2 to 4 form the
    // second line and go from x = 10 to 14, while points 0 and 1 keep their places.
    cp->defineHandleIndex = 6;  // line 2
    const AnnMatrix right{1, 0, 0, 1, 4, 0};
    EXPECT_EQ(annTransformObject(&right, cp, 0, 0), ANN_SUCCESS);
    EXPECT_TRUE(samePoints(geometry(cp), {{0, 0}, {20, 0}, {14, 0}, {14, -5}, {14, 5}}));
    EXPECT_EQ(cp->rotateHandles.handles[1].y, gripY);
    // Outside define mode the same matrix moves the whole object, so the first line moves by 4 as
    // well and the second goes on from 14 to 18.
    cp->defineMode = -1;
    EXPECT_EQ(annTransformObject(&right, cp, 0, 0), ANN_SUCCESS);
    EXPECT_TRUE(samePoints(geometry(cp), {{4, 0}, {24, 0}, {18, 0}, {18, -5}, {18, 5}}));
    destroy(root);
}

TEST(TransformObject, KeepRectangularAndHoldFlag) {
    Options opt(kPlain | ANN_OPT_CANCEL_EMPTY);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    shape(rect, {{0, 0}, {20, 10}});
    // A folded rectangle (p2 on p0, side p0-p1 horizontal) kept rectangular:
    // its side follows the matrix, p2 stays below p0; a plain transform moves p2 too.
    const AnnRect3 folded{{0, 0}, {10, 0}, {0, 0}};
    const AnnMatrix shift{1, 0, 0, 1, 5, 5};
    rect->rect3 = folded;
    EXPECT_EQ(annTransformObject(&shift, rect, 1, 0), ANN_SUCCESS);
    expectPoint(rect->rect3.p1, 15, 5);
    expectPoint(rect->rect3.p2, 5, 0);
    // The first call has changed the rectangle, so it is folded again to give both calls the same
    // start. The shift is the same too; only p2 differs, (5, 0) before and (5, 5) now.
    rect->rect3 = folded;
    EXPECT_EQ(annTransformObject(&shift, rect, 0, 0), ANN_SUCCESS);
    expectPoint(rect->rect3.p2, 5, 5);

    // While the automation holds (a cancel under way) nothing moves.
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    // Object and automation are linked in both directions by hand. The hold flag is then found
    // from rect, a child, by way of its root.
    root->automation = handleOf(automation);
    automation->autoData->container = handleOf(root);
    automation->autoData->holdFlag = 1;
    EXPECT_EQ(annGetAutomationHoldFlag(rect), 1u);
    const AnnMatrix move{1, 0, 0, 1, 100, 100};
    const AnnRect3 before = rect->rect3;
    // A held transform reports success, so the return code does not tell whether anything moved.
    // The bytes are compared because the rectangle must be untouched, not merely close.
    EXPECT_EQ(annTransformObject(&move, rect, 0, ANN_XFORM_REPAINT), ANN_SUCCESS);
    EXPECT_EQ(std::memcmp(&before, &rect->rect3, sizeof before), 0);
    {
        // holdFlag is still 1 here; with the option off it no longer counts.
        Options off(kPlain & ~uint32_t(ANN_OPT_CANCEL_EMPTY));
        EXPECT_EQ(annGetAutomationHoldFlag(rect), 0u);
    }
    // The link is cut before the automation goes, so the root never refers to a destroyed object.
    root->automation = nullptr;
    destroy(automation);
    destroy(root);
}

// Children are placed relative to their container: moving a group with the
// walk going into it moves its members once, not once with the group and
// once more on their own.
TEST(TransformWalk, MovingAGroupMovesItsMembersOnce) {
    Options options(kPlain);
    for (uint32_t flags : {0u, uint32_t(ANN_FLAG_RECURSE)}) {
        AnnObject* root = page();
        AnnObject* group = make(ANN_TYPE_CONTAINER, root);
        const AnnRectD g{50, 40, 250, 200};
        // The group's rectangle is relative to the page and the box's to the group, so the box
        // starts at (60, 50) on the page.
        ASSERT_EQ(annSetObjectRect(group, &g), ANN_SUCCESS);
        AnnObject* box = make(ANN_TYPE_RECTANGLE, group);
        const AnnRectD b{10, 10, 60, 40};
        ASSERT_EQ(annSetObjectRect(box, &b), ANN_SUCCESS);
        annRecalcObjects(root, 0);
        const RECT before = box->clientShapeRect;
        ASSERT_EQ(Z_AnnMove(handleOf(group), 12, 7, flags | ANN_FLAG_NOREPAINT), ANN_SUCCESS);
        annRecalcObjects(root, 0);
        // Moved once, the box is 12 further right and 7 further down; moved with the group and
        // again by the walk, it would be off by 24 and 14. Whole distances keep the rounding to
        // integer client coordinates out of the comparison.
        EXPECT_EQ(before.left + 12, box->clientShapeRect.left) << "flags " << flags;
        EXPECT_EQ(before.top + 7, box->clientShapeRect.top) << "flags " << flags;
        destroy(root);
    }
}
