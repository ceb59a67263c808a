// Geometry kernel: tables of cases with their numbers before and
// after. Exact comparisons where the arithmetic is exact in doubles; where
// the computation involves trigonometry or division the tolerance is kTol.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/object.h"
#include "zwkrn.h"

namespace {

// The limit is absolute and holds for each coordinate on its own. The coordinates compared here
// stay within a few hundred, where double rounding is far smaller than 1e-9. A case with much
// larger numbers would need a relative limit instead.
constexpr double kTol = 1e-9;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The elements are used as x' = m11 x + m12 y + dx and y' = m21 x + m22 y + dy. For example,
// M(0.5, 0, 0, 2, 1, -1) takes (-3, 4) to (-0.5, 7). Swapping m12 and m21 in a case turns a
// rotation the other way.
AnnMatrix M(double m11, double m12, double m21, double m22, double dx, double dy) {
    return AnnMatrix{m11, m12, m21, m22, dx, dy};
}
AnnMatrix translation(double dx, double dy) { return M(1, 0, 0, 1, dx, dy); }
const AnnMatrix kIdentity = M(1, 0, 0, 1, 0, 0);

// The point comes in by value because annTransformPoints overwrites its array. The caller's point
// stays as it was, so calls can be nested to apply one matrix after another.
AnnPointD apply(const AnnMatrix& m, AnnPointD p) {
    annTransformPoints(&m, &p, 1);
    return p;
}

// A byte comparison tells -0.0 from 0.0 and finds two NaNs with the same bits equal, while == does
// the opposite in both cases. That is what the identity and aliasing checks need.
bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// A NaN coordinate makes the <= comparison false, so it counts as a failure and cannot slip
// through.
testing::AssertionResult PointNear(const AnnPointD& p, double x, double y) {
    if (std::fabs(p.x - x) <= kTol && std::fabs(p.y - y) <= kTol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

// The comparison is exact, since the edges are integers. All four edges go into one message, so a
// failing label case shows the whole rectangle and not just its first wrong edge.
testing::AssertionResult RectEq(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
    if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                       << ") is not (" << l << ", " << t << ", " << rt << ", " << b << ")";
}

// Both stream further messages like the EXPECT macros.
#define EXPECT_POINT_NEAR(p, ex, ey) EXPECT_TRUE(PointNear((p), (ex), (ey)))
// These are macros and not functions so that a failure is reported at the line of the case that
// uses them.
#define EXPECT_RECT_EQ(r, l, t, rt, b) EXPECT_TRUE(RectEq((r), (l), (t), (rt), (b)))

}  // namespace

// --- constants and rounding -----------------------------------------------------------

TEST(GeometryConstants, AreTheLiteralValues) {
    // EXPECT_EQ on doubles is exact, so a change in the last digit of a constant fails here. The
    // three turns are consistent with each other: twice the quarter is the half, and twice the
    // half is the full turn.
    EXPECT_EQ(ANN_QUARTER_TURN, 1.570796326794895);
    EXPECT_EQ(ANN_HALF_TURN, 3.14159265358979);
    EXPECT_EQ(ANN_FULL_TURN, 6.28318530717958);
    EXPECT_EQ(ANN_SIDE_TOLERANCE, 0.9);
    EXPECT_EQ(ANN_PERPENDICULAR_TOLERANCE, 0.01);
    EXPECT_EQ(ANN_SNAP_TOLERANCE, 0.000001);
    // Not the exact mathematical values.
    EXPECT_NE(ANN_HALF_TURN, std::numbers::pi);
    // The 15-digit literals fall a few 1e-15 short of the true multiples of pi. The sine and
    // cosine of a turn are therefore not exactly 0 or 1, which is why rotated points are compared
    // with kTol.
    EXPECT_NE(ANN_FULL_TURN, 2 * std::numbers::pi);
}

// One input of annRound and the integer it must give.
struct RoundCase {
    double v;
    int expected;
};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding to even
// would give 2 and -2. INT_MIN is ambiguous as a result: it is the proper rounding of
// -2147483647.6, and also what 1e10, -1e10 and NaN give.
TEST(GeometryRound, HalfAwayFromZero) {
    const RoundCase cases[] = {
        {0.0, 0},       {-0.0, 0},      {0.4, 0},        {0.5, 1},          {1.49, 1},
        {2.5, 3},       {3.5, 4},       {1e6 + 0.5, 1000001},
        {-0.4, 0},      {-0.5, -1},     {-1.49, -1},     {-1.5, -2},        {-2.5, -3},
        {7.0, 7},       {-7.0, -7},     {2147483646.4, 2147483646},         {-2147483647.6, -2147483648},
        // Outside the 32-bit range and NaN: the x86 integer-indefinite value.
        {1e10, INT_MIN}, {-1e10, INT_MIN}, {kNaN, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(annRound(c.v), c.expected) << "v = " << c.v;
}

// --- identity -------------------------------------------------------------------------

TEST(GeometryIdentity, LeavesInputsBitForBit) {
    // A null matrix counts as the identity throughout these functions, so callers without a
    // transformation pass null.
    EXPECT_TRUE(annIsIdentityMatrix(nullptr));
    EXPECT_TRUE(annIsIdentityMatrix(&kIdentity));
    AnnMatrix nearly = kIdentity;
    // The identity test has no tolerance: even a shift of 1e-300 makes the matrix count as a real
    // transformation.
    nearly.dx = 1e-300;
    EXPECT_FALSE(annIsIdentityMatrix(&nearly));
    // Filling the matrix with nines first shows that all six elements are written, not only the
    // diagonal.
    AnnMatrix set = M(9, 9, 9, 9, 9, 9);
    annSetIdentityMatrix(&set);
    EXPECT_TRUE(sameBits(&set, &kIdentity, sizeof set));

    // NaN and -0.0 coordinates would change under arithmetic (NaN payload, -0 + 0 = +0).
    const AnnPointD before[2] = {{kNaN, -0.0}, {-0.0, 1e308}};
    // Null and an explicit identity must both skip the arithmetic altogether. Multiplying by 1 and
    // adding 0 is not neutral for these inputs, as -0.0 + 0 gives +0.0.
    for (const AnnMatrix* m : {static_cast<const AnnMatrix*>(nullptr), &kIdentity}) {
        AnnPointD p[2] = {before[0], before[1]};
        annTransformPoints(m, p, 2);
        EXPECT_TRUE(sameBits(p, before, sizeof p));

        AnnRect3 r{before[0], before[1], {-0.0, kNaN}};
        const AnnRect3 r0 = r;
        annTransformRect3(m, &r);
        EXPECT_TRUE(sameBits(&r, &r0, sizeof r));
        // The identity also wins over a keep-axis value of 1, and in the next call over a second
        // matrix that is itself the identity. The corners are not rearranged in either case.
        annTransformRectOrtho(m, &r, nullptr, 1);
        EXPECT_TRUE(sameBits(&r, &r0, sizeof r));
        annTransformRectOrtho(m, &r, &kIdentity, 0);
        EXPECT_TRUE(sameBits(&r, &r0, sizeof r));
        AnnRect3 saved{};
        // The 7 is neither 0 nor 1, so it shows whether the flag was written at all. With an
        // identity nothing has moved, and the flag for a saved rectangle must keep its earlier
        // value.
        uint32_t savedSet = 7;
        annMoveRect3ByCentre(m, &r, &saved, &savedSet);
        EXPECT_TRUE(sameBits(&r, &r0, sizeof r));
        EXPECT_EQ(savedSet, 7u);

        AnnRect3 buffer{};
        // With nothing to transform the function returns the input pointer and not the buffer.
        // Callers must go on with the returned pointer.
        EXPECT_EQ(annTransformRect3Copy(m, &r, &buffer), &r);

        AnnPointD two[2] = {before[0], before[1]};
        AnnPointD arr[2] = {};
        // The points themselves stay as they are, but the copy into the second array is still
        // made, even for an identity.
        annTransform2Points(m, two, arr, 2);
        EXPECT_TRUE(sameBits(two, before, sizeof two));
        EXPECT_TRUE(sameBits(arr, before, sizeof arr));

        AnnPointD d[1];
        const POINT ip{-3, 4};
        // Here the identity skips only the matrix step. The integers still have to be converted,
        // so the output is written in either case.
        annPointsToDouble(m, &ip, d, 1);
        EXPECT_EQ(d[0].x, -3.0);
        EXPECT_EQ(d[0].y, 4.0);
    }
    // An identity operand of a product leaves the other one bit for bit.
    const AnnMatrix odd = M(-0.0, kNaN, 3, 4, -0.0, 6);
    // Running the product formula here would spread the NaN: its terms include NaN * 0, which is
    // NaN and not 0. An identity or null operand therefore has to be handled by copying the other
    // matrix.
    AnnMatrix out;
    annCombineMatrix(&out, &odd, &kIdentity);
    EXPECT_TRUE(sameBits(&out, &odd, sizeof out));
    annCombineMatrix(&out, nullptr, &odd);
    EXPECT_TRUE(sameBits(&out, &odd, sizeof out));
    annCombineMatrix(&out, nullptr, nullptr);
    EXPECT_TRUE(sameBits(&out, &kIdentity, sizeof out));
}

// --- combine ----------------------------------------------------------------------------

struct CombineCase {
    // The case name, streamed into the failure message.
    const char* name;
    // The order matters: first is applied to the point before second.
    AnnMatrix first, second;
    AnnPointD in, out;  // in mapped by the product
};

// The first two cases are the same pair in both orders. Translating first takes (1, 1) to (11, 1)
// and then to (22, 3); scaling first takes it to (2, 3) and then to (12, 3). Mixing up the
// operands of annCombineMatrix fails at least one of them.
TEST(GeometryCombine, AppliesFirstThenSecond) {
    AnnMatrix rot90;
    annRotateMatrix(&rot90, nullptr, ANN_QUARTER_TURN);
    const CombineCase cases[] = {
        {"translate then scale", translation(10, 0), M(2, 0, 0, 3, 0, 0), {1, 1}, {22, 3}},
        {"scale then translate", M(2, 0, 0, 3, 0, 0), translation(10, 0), {1, 1}, {12, 3}},
        {"rotate then translate", rot90, translation(5, 0), {1, 0}, {5, 1}},
        {"translate then rotate", translation(5, 0), rot90, {1, 0}, {0, 6}},
        {"flip then reverse", M(1, 0, 0, -1, 0, 10), M(-1, 0, 0, 1, 4, 0), {1, 2}, {3, 8}},
    };
    for (const auto& c : cases) {
        AnnMatrix out;
        annCombineMatrix(&out, &c.first, &c.second);
        EXPECT_POINT_NEAR(apply(out, c.in), c.out.x, c.out.y) << c.name;
        // The same as applying the two in turn.
        const AnnPointD twice = apply(c.second, apply(c.first, c.in));
        // This checks the expected point without the product. If only the check above fails, the
        // product is wrong; if both fail, the table or the matrices are.
        EXPECT_POINT_NEAR(twice, c.out.x, c.out.y) << c.name;
    }
    // A general pair against applying the two in turn.
    const AnnMatrix g1 = M(1, 2, 3, 4, 5, 6), g2 = M(-1, 0.5, 2, 1, -3, 7);
    // g1 takes (2, -1) to (5, 8), and g2 takes that to (-4, 25). With no zero among the elements,
    // every term of the product takes part.
    AnnMatrix g;
    annCombineMatrix(&g, &g1, &g2);
    const AnnPointD in{2, -1};
    const AnnPointD expected = apply(g2, apply(g1, in));
    EXPECT_POINT_NEAR(apply(g, in), expected.x, expected.y);
    // The product formula, element by element.
    AnnMatrix out;
    // The elements 1 to 12 all differ, so a swapped index changes a sum: m11 is 7 + 24 = 31 and dx
    // is 35 + 48 + 11 = 94. Small integers are exact in doubles, so EXPECT_EQ is right here.
    const AnnMatrix A = M(1, 2, 3, 4, 5, 6), B = M(7, 8, 9, 10, 11, 12);
    annCombineMatrix(&out, &A, &B);
    EXPECT_EQ(out.m11, 7 * 1 + 8 * 3);
    EXPECT_EQ(out.m12, 7 * 2 + 8 * 4);
    EXPECT_EQ(out.m21, 9 * 1 + 10 * 3);
    EXPECT_EQ(out.m22, 9 * 2 + 10 * 4);
    EXPECT_EQ(out.dx, 7 * 5 + 8 * 6 + 11);
    EXPECT_EQ(out.dy, 9 * 5 + 10 * 6 + 12);
    // The output may be an operand.
    AnnMatrix a = A;
    // Here the output is the first operand, and below it is the second. Writing the sums straight
    // into the output would overwrite elements that later sums still read, so the result must
    // match the product into a separate matrix bit for bit.
    annCombineMatrix(&a, &a, &B);
    EXPECT_TRUE(sameBits(&a, &out, sizeof a));
    AnnMatrix b = B;
    annCombineMatrix(&b, &A, &b);
    EXPECT_TRUE(sameBits(&b, &out, sizeof b));
}

// --- invert -----------------------------------------------------------------------------

TEST(GeometryInvert, SingularIsRefusedAndLeftUnchanged) {
    // Each determinant m11 m22 - m12 m21 is zero, for instance 1 * 4 - 2 * 2. In the last matrix
    // it comes out as -0.0, which must count as zero too.
    const AnnMatrix singular[] = {M(1, 2, 2, 4, 0, 0), M(0, 0, 0, 0, 5, 5), M(2, 0, 7, 0, 1, 1), M(-0.0, 1, 0, 3, 9, 9)};
    for (const auto& s : singular) {
        AnnMatrix m = s;
        EXPECT_EQ(annInvertMatrix(&m), 0);
        // A caller that ignores the 0 returned goes on with the matrix it had, not with one half
        // overwritten.
        EXPECT_TRUE(sameBits(&m, &s, sizeof m));
    }
}

// The first matrix means x' = 2x + 6 and y' = 4y + 8, so its inverse is x = x'/2 - 3 and y = y'/4
// - 2. The checks against -0.0 also accept +0.0, since == does not tell them apart.
TEST(GeometryInvert, InvertsAndANaNDeterminantProceeds) {
    AnnMatrix m = M(2, 0, 0, 4, 6, 8);
    EXPECT_EQ(annInvertMatrix(&m), 1);
    EXPECT_EQ(m.m11, 0.5);
    EXPECT_EQ(m.m12, -0.0);
    EXPECT_EQ(m.m21, -0.0);
    EXPECT_EQ(m.m22, 0.25);
    EXPECT_EQ(m.dx, -3.0);
    EXPECT_EQ(m.dy, -2.0);

    // Rotation by 30 degrees about (5, 7), then a scale (2, 0.5); its inverse maps back.
    AnnMatrix rot, scale, both;
    const AnnPointD c{5, 7};
    annRotateMatrix(&rot, &c, 30 * ANN_HALF_TURN / 180);
    annScaleMatrix(&scale, nullptr, 2, 0.5);
    // The rotation is applied first and the scale second, so the inverse must undo the scale
    // before the rotation. The three points then have to come back to where they started.
    annCombineMatrix(&both, &rot, &scale);
    AnnMatrix inv = both;
    ASSERT_EQ(annInvertMatrix(&inv), 1);
    for (AnnPointD p : {AnnPointD{0, 0}, AnnPointD{13.25, -4}, AnnPointD{-100, 250.5}}) {
        const AnnPointD back = apply(inv, apply(both, p));
        EXPECT_POINT_NEAR(back, p.x, p.y);
    }

    // A NaN determinant is not equal to zero, so it is not taken for singular. A return value of 1
    // therefore does not promise finite elements.
    AnnMatrix n = M(kNaN, 0, 0, 1, 0, 0);
    EXPECT_EQ(annInvertMatrix(&n), 1);
    EXPECT_TRUE(std::isnan(n.m11));
}

// --- the matrix makers -------------------------------------------------------------------

struct MakerCase {
    // Describes the matrix and its centre; it ends up in the failure message.
    const char* name;
    AnnMatrix m;
    // The point in, mapped by m, must give the point out.
    AnnPointD in, out;
};

// Worked values: the flip about y 5 is y' = 10 - y, so 1 becomes 9. The scale about (10, 10) is x'
// = 2x - 10 and y' = 3y - 20, so (11, 11) becomes (12, 13) and the centre maps to itself.
TEST(GeometryMatrices, FlipReverseRotateScale) {
    AnnMatrix flip, flipO, reverse, rot90, rotAbout, rotNeg, scale, scaleO;
    const AnnPointD p5{0, 5}, q5{5, 0}, c{10, 20}, s{10, 10};
    annFlipMatrix(&flip, &p5);
    annFlipMatrix(&flipO, nullptr);
    annReverseMatrix(&reverse, &q5);
    annRotateMatrix(&rot90, nullptr, ANN_QUARTER_TURN);
    annRotateMatrix(&rotAbout, &c, ANN_HALF_TURN);
    annRotateMatrix(&rotNeg, nullptr, -ANN_QUARTER_TURN);
    annScaleMatrix(&scale, &s, 2, 3);
    annScaleMatrix(&scaleO, nullptr, 2, 3);
    const MakerCase cases[] = {
        {"flip about y 5", flip, {3, 1}, {3, 9}},
        {"flip about origin", flipO, {3, 1}, {3, -1}},
        {"reverse about x 5", reverse, {1, 3}, {9, 3}},
        {"rotate +quarter: clockwise in y-down", rot90, {1, 0}, {0, 1}},
        {"rotate -quarter", rotNeg, {1, 0}, {0, -1}},
        {"rotate half about (10, 20)", rotAbout, {12, 25}, {8, 15}},
        {"rotation keeps its centre", rotAbout, {10, 20}, {10, 20}},
        {"scale about (10, 10)", scale, {11, 11}, {12, 13}},
        {"scale keeps its centre", scale, {10, 10}, {10, 10}},
        {"scale about origin", scaleO, {11, 11}, {22, 33}},
    };
    for (const auto& k : cases) EXPECT_POINT_NEAR(apply(k.m, k.in), k.out.x, k.out.y) << k.name;

    // The expected element values.
    const AnnMatrix flipExpected = M(1, 0, 0, -1, 0, 10);
    // The byte comparison also requires the zeros of the flip to be +0.0.
    EXPECT_TRUE(sameBits(&flip, &flipExpected, sizeof flip));
    EXPECT_EQ(reverse.m11, -1.0);
    EXPECT_EQ(reverse.dx, 10.0);
    EXPECT_EQ(reverse.dy, 0.0);
    // The minus sign sits on m12 and not on m21. That takes (1, 0) to (0, 1), a clockwise turn
    // where y grows downwards.
    EXPECT_EQ(rot90.m12, -std::sin(ANN_QUARTER_TURN));
    EXPECT_EQ(rot90.m21, std::sin(ANN_QUARTER_TURN));
    // The shift is the centre minus the factor times the centre: -10 for x and -20 for y. Without
    // it the centre would move away from the origin.
    EXPECT_EQ(scale.dx, 10 - 2 * 10.0);
    EXPECT_EQ(scale.dy, 10 - 3 * 10.0);
}

// The results fit the square root of |m11 m22|: for 2 and -8 that is the square root of 16, or 4,
// where the mean of the sizes would be 5. A matrix that only swaps the axes has a zero diagonal
// and gives 0, so callers must cope with a factor of 0.
TEST(GeometryMatrices, ScaleOfLineWidths) {
    EXPECT_EQ(1.0, annMatrixScale(nullptr));
    const AnnMatrix id = M(1, 0, 0, 1, 0, 0);
    EXPECT_EQ(1.0, annMatrixScale(&id));
    // Only the diagonal counts, whatever its signs; translation and shear do not.
    const AnnMatrix flipped = M(2, 5, 7, -8, 30, 40);
    EXPECT_EQ(4.0, annMatrixScale(&flipped));
    const AnnMatrix shifted = M(1, 0, 0, 1, 3, 0);
    EXPECT_EQ(1.0, annMatrixScale(&shifted));
    const AnnMatrix flat = M(0, 1, 1, 0, 0, 0);
    EXPECT_EQ(0.0, annMatrixScale(&flat));
}

// --- lines and vectors ---------------------------------------------------------------------

struct AngleCase {
    // The direction is measured from a to b.
    AnnPointD a, b;
    double expected;
};

// Points with the same x give the quarter-turn literal with the sign of the y difference, and
// coinciding points give the positive one. The exact comparison tells this literal from the
// slightly larger value that atan2 returns for a vertical line.
TEST(GeometryLines, LineAngle) {
    const AngleCase cases[] = {
        {{0, 0}, {0, 5}, 1.570796326794895},
        {{0, 0}, {0, -5}, -1.570796326794895},
        {{3, 3}, {3, 3}, 1.570796326794895},  // coinciding points
        {{0, 0}, {1, 1}, std::atan2(1.0, 1.0)},
        {{0, 0}, {-1, 0}, std::atan2(0.0, -1.0)},
        {{2, 5}, {7, 0}, std::atan2(-5.0, 5.0)},
    };
    for (const auto& c : cases) EXPECT_EQ(annLineAngle(&c.a, &c.b), c.expected);
}

// The matrix takes the first point towards the second in one of three ways, depending on which of
// the two lies close to the origin. Close means that each coordinate is at most 0.9 in size, the
// limit itself included, as the point (0.9, -0.9) shows.
TEST(GeometryLines, AlignMatrix) {
    AnnMatrix m;
    // A within 0.9 of the origin: the translation by B - A.
    const AnnPointD a0{0.9, -0.9}, b0{10, 20};
    annAlignMatrix(&m, &a0, &b0);
    EXPECT_EQ(m.m11, 1.0);
    EXPECT_EQ(m.m12, 0.0);
    EXPECT_EQ(m.m21, 0.0);
    EXPECT_EQ(m.m22, 1.0);
    EXPECT_EQ(m.dx, 10 - 0.9);
    EXPECT_EQ(m.dy, 20 + 0.9);
    // B within 0.9: the collapse onto B.
    const AnnPointD a1{10, 20}, b1{0.5, -0.25};
    annAlignMatrix(&m, &a1, &b1);
    // With a zero diagonal and the shift equal to the second point, a1 lands on b1. This matrix
    // cannot be inverted.
    EXPECT_EQ(m.m11, 0.0);
    EXPECT_EQ(m.m22, 0.0);
    EXPECT_EQ(m.dx, 0.5);
    EXPECT_EQ(m.dy, -0.25);
    // Otherwise the rotation by angle(B) - angle(A).
    const AnnPointD a2{10, 0}, b2{0, 10};
    // Both points are 10 from the origin, so the rotation carries one exactly onto the other.
    annAlignMatrix(&m, &a2, &b2);
    EXPECT_POINT_NEAR(apply(m, a2), 0, 10);
    EXPECT_EQ(m.dx, 0.0);
    const AnnPointD a3{0, 5}, b3{5, 0};  // A.x exactly 0: +quarter turn
    annAlignMatrix(&m, &a3, &b3);
    EXPECT_POINT_NEAR(apply(m, a3), 5, 0);
    // The points are 5 and 10 from the origin. A rotation keeps lengths, so a4 ends up in the
    // direction of b4 but still at distance 5; it does not land on b4.
    const AnnPointD a4{3, 4}, b4{-8, 6};
    annAlignMatrix(&m, &a4, &b4);
    const AnnPointD t = apply(m, a4);
    EXPECT_NEAR(std::atan2(t.y, t.x), std::atan2(6.0, -8.0), kTol);
    EXPECT_NEAR(std::hypot(t.x, t.y), 5.0, kTol);
}

struct FootCase {
    // The case name, shared by the messages for the foot and for the snap matrix.
    const char* name;
    // a and b give the line, p is the point dropped onto it, and foot is where it must land.
    AnnPointD a, b, p, foot;
};

// For the slanted line the share along a to b is (0 * 10 + 10 * 5) / 125 = 0.4, which gives (4,
// 2). A line whose ends differ by at most 0.9 in x or in y is treated as exactly vertical or
// horizontal through its first point, so the foot there takes the coordinate of a.
TEST(GeometryLines, PerpendicularFootAndSnap) {
    const FootCase cases[] = {
        {"vertical within 0.9", {5, 0}, {5.5, 10}, {20, 3}, {5, 3}},
        {"horizontal within 0.9", {0, 2}, {10, 2.8}, {4, 9}, {4, 2}},
        {"diagonal", {0, 0}, {10, 10}, {10, 0}, {5, 5}},
        {"slanted", {0, 0}, {10, 5}, {0, 10}, {4, 2}},
        {"point on the line", {1, 1}, {11, 6}, {5, 3}, {5, 3}},
    };
    for (const auto& c : cases) {
        AnnPointD foot;
        annPerpendicularFoot(&c.a, &c.b, &c.p, &foot);
        EXPECT_POINT_NEAR(foot, c.foot.x, c.foot.y) << c.name;
        AnnMatrix snap;
        // The snap matrix is a plain shift that moves the end b, not the point p, onto the foot.
        // In the slanted case it shifts by (4 - 10, 2 - 5) = (-6, -3).
        annSnapToLineMatrix(&snap, &c.a, &c.b, &c.p);
        EXPECT_EQ(snap.m11, 1.0);
        EXPECT_EQ(snap.m12, 0.0);
        EXPECT_EQ(snap.m21, 0.0);
        EXPECT_EQ(snap.m22, 1.0);
        EXPECT_POINT_NEAR(apply(snap, c.b), c.foot.x, c.foot.y) << c.name;
    }
}

TEST(GeometryLines, PerpendicularPointLiesAcrossTheLine) {
    AnnPointD out;
    // The ends differ by 0.9 in y, which still counts as horizontal. The new point is then one
    // unit from p along y; for a vertical line it is one unit along x.
    const AnnPointD horizontal[2] = {{0, 0}, {10, 0.9}};
    const AnnPointD p{3, 4};
    annPerpendicularPoint(horizontal, &p, &out);
    EXPECT_EQ(out.x, 3.0);
    EXPECT_EQ(out.y, 5.0);
    const AnnPointD vertical[2] = {{0, 0}, {0, 10}};
    annPerpendicularPoint(vertical, &p, &out);
    EXPECT_EQ(out.x, 4.0);
    EXPECT_EQ(out.y, 4.0);
    // A slanted line: the direction to the new point is at right angles to it.
    const AnnPointD slanted[][2] = {{{0, 0}, {10, 10}}, {{0, 0}, {4, 10}}, {{2, 3}, {-6, 7}}};
    const AnnPointD o{1, 2};
    for (auto& line : slanted) {
        // The new point is always one unit to the right, and its y follows from the slope. For the
        // line with differences (4, 10) it is (2, 1.6), and the dot product is 4 * 1 + 10 * -0.4 =
        // 0.
        annPerpendicularPoint(line, &o, &out);
        const double dot = (line[1].x - line[0].x) * (out.x - o.x) + (line[1].y - line[0].y) * (out.y - o.y);
        EXPECT_NEAR(0.0, dot, 1e-12);
        EXPECT_EQ(out.x, o.x + 1);
    }
}

// --- point arrays ----------------------------------------------------------------------------

TEST(GeometryPoints, ToDoubleAndToClient) {
    // The matrix is x' = x / 2 + 1 and y' = 2y - 1, so (10, -20) becomes (6, -41).
    const POINT in[3] = {{0, 0}, {-3, 4}, {10, -20}};
    AnnPointD d[3];
    const AnnMatrix m = M(0.5, 0, 0, 2, 1, -1);
    annPointsToDouble(&m, in, d, 3);
    const AnnPointD expected[3] = {{1, -1}, {-0.5, 7}, {6, -41}};
    for (int i = 0; i < 3; ++i) EXPECT_POINT_NEAR(d[i], expected[i].x, expected[i].y);

    // Each coordinate is rounded by itself: 1e10 turns x into INT_MIN while the 3 beside it
    // survives. An overflowing point is neither dropped nor clamped to the nearest limit.
    const AnnPointD pts[6] = {{0.5, -0.5}, {1.49, -1.49}, {2.5, -2.5}, {-0.4, 0.4}, {1e10, 3}, {7, 7}};
    const POINT rounded[6] = {{1, -1}, {1, -1}, {3, -3}, {0, 0}, {INT_MIN, 3}, {7, 7}};
    POINT out[6];
    annPointsToClient(nullptr, pts, out, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i].x, rounded[i].x) << i;
        EXPECT_EQ(out[i].y, rounded[i].y) << i;
    }
    // Through a matrix: transformed first, then rounded.
    const AnnMatrix half = M(0.5, 0, 0, 0.5, 0, 0);
    const AnnPointD odd[2] = {{5, -5}, {3, 1}};
    annPointsToClient(&half, odd, out, 2);
    EXPECT_EQ(out[0].x, 3);   // 2.5
    EXPECT_EQ(out[0].y, -3);  // -2.5
    EXPECT_EQ(out[1].x, 2);   // 1.5
    EXPECT_EQ(out[1].y, 1);   // 0.5
    // Count 0 writes nothing.
    POINT sentinel{12345, 678};
    annPointsToClient(&half, odd, &sentinel, 0);
    EXPECT_EQ(sentinel.x, 12345);
    EXPECT_EQ(sentinel.y, 678);
}

struct StrideCase {
    // n is the number of points given, and step is how many points are left out between two that
    // are kept.
    uint32_t n, step;
    // The source indices that must be kept, in order.
    std::vector<int> indices;
};

// With 10 points and step 3 every fourth one is kept, 0, 4 and 8, and then the last, 9, so that
// the line still reaches its end. If the stride already hits the last point, as with 5 points and
// step 1, it is not added twice.
TEST(GeometryPoints, StridedConversion) {
    const StrideCase cases[] = {
        {10, 3, {0, 4, 8, 9}},
        {10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 5, {0, 1}},
        {1, 3, {0}},
        {0, 3, {}},
        {5, 1, {0, 2, 4}},
        {6, 1, {0, 2, 4, 5}},
        {4, 100, {0, 3}},
    };
    std::vector<AnnPointD> pts;
    // All coordinates end in .5, so the conversion has to round each of them away from zero.
    for (int i = 0; i < 10; ++i) pts.push_back(AnnPointD{i * 10.0 + 0.5, -i - 0.5});
    for (const auto& c : cases) {
        POINT out[12];
        // Each slot starts with a value that no expected point has, so a slot left unwritten
        // cannot match by chance.
        std::memset(out, 0x7F, sizeof out);
        // The count goes in as the number of source points and comes back as the number of points
        // written.
        uint32_t count = c.n;
        annPointsToClientStrided(nullptr, pts.data(), out, &count, c.step);
        // This has to stop the test when it fails, because the loop below reads as many output
        // slots as the table lists.
        ASSERT_EQ(count, c.indices.size()) << "n " << c.n << " step " << c.step;
        for (size_t k = 0; k < c.indices.size(); ++k) {
            EXPECT_EQ(out[k].x, annRound(pts[c.indices[k]].x));
            EXPECT_EQ(out[k].y, annRound(pts[c.indices[k]].y));
        }
    }
    // Through a matrix.
    const AnnMatrix t = translation(0.25, 100);
    POINT out[4];
    uint32_t count = 10;
    annPointsToClientStrided(&t, pts.data(), out, &count, 3);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(out[3].x, 91);   // 90.75
    EXPECT_EQ(out[3].y, 91);   // 90.5
}

namespace {
// Carries the address to look for into the report callback, and the answer back out.
struct BlockSearch {
    void* block;
    uint32_t bytes;
    bool found;
};
// The report hands its context pointer through to this callback. Blocks with another address are
// passed over, so other allocations still alive do not disturb the search.
void ZWKRN_API findBlock(int, void* handle, uint32_t bytes, int, const char*, void* ctx) {
    auto* s = static_cast<BlockSearch*>(ctx);
    if (handle == s->block) {
        s->found = true;
        s->bytes = bytes;
    }
}
}  // namespace

// The returned array belongs to the caller, who gives it back with Z_KrnFree. Null means either
// that there were no points or that the allocation failed, so a caller that needs the difference
// has to look at the count.
TEST(GeometryPoints, AllocClientPoints) {
    const AnnPointD pts[3] = {{0.5, 1.5}, {-2.5, 3.4}, {9, -9}};
    // The live count is compared with this starting value and not with zero, so blocks that were
    // already there do not matter. The check after the allocation also shows that the call with no
    // points allocated nothing.
    const int before = Z_KrnDebugCount(0);
    EXPECT_EQ(annAllocClientPoints(nullptr, pts, 0), nullptr);
    const AnnMatrix twice = M(2, 0, 0, 2, 0, 0);
    POINT* out = annAllocClientPoints(&twice, pts, 3);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Z_KrnDebugCount(0), before + 1);
    BlockSearch s{out, 0, false};
    Z_KrnDebugReport(findBlock, &s);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.bytes, 24u);  // count x 8 bytes, tracked
    EXPECT_EQ(out[0].x, 1);
    EXPECT_EQ(out[0].y, 3);
    EXPECT_EQ(out[1].x, -5);
    EXPECT_EQ(out[1].y, 7);  // 6.8
    EXPECT_EQ(out[2].x, 18);
    EXPECT_EQ(out[2].y, -18);
    Z_KrnFree(out, __LINE__, __FILE__);
    EXPECT_EQ(Z_KrnDebugCount(0), before);
    // A failing allocation gives null.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(annAllocClientPoints(nullptr, pts, 3), nullptr);
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(Z_KrnDebugCount(0), before);
}

// --- bounds ------------------------------------------------------------------------------------

struct ClientRectCase {
    const char* name;
    // In document coordinates, before m is applied.
    std::vector<AnnPointD> pts;
    AnnMatrix m;
    // The minima are rounded down and the maxima up, so the rectangle covers the points entirely.
    RECT expected;
};

// In the matrix case y is negated and doubled, giving -0.4 and -2, so the extremes must be taken
// after the transformation: top is -2, and bottom is -0.4 rounded up to 0. Fewer than two points
// give (0, 0, 0, 0), not a rectangle at the point.
TEST(GeometryBounds, PointsClientRect) {
    const ClientRectCase cases[] = {
        {"no point", {}, kIdentity, {0, 0, 0, 0}},
        {"one point is empty", {{5.5, 7.5}}, kIdentity, {0, 0, 0, 0}},
        {"floor and ceiling", {{0.2, 0.2}, {3.7, 1.0}}, kIdentity, {0, 0, 4, 1}},
        {"negative", {{-0.5, -1.2}, {2, 3}, {1, -0.1}}, kIdentity, {-1, -2, 2, 3}},
        {"integers stay", {{1, 2}, {3, 4}}, kIdentity, {1, 2, 3, 4}},
        {"through a matrix", {{0.2, 0.2}, {3.7, 1.0}}, M(2, 0, 0, -2, 0, 0), {0, -2, 8, 0}},
    };
    for (const auto& c : cases) {
        // The nines show that the rectangle is written even when there is no point.
        RECT r{9, 9, 9, 9};
        annPointsClientRect(&c.m, c.pts.data(), uint32_t(c.pts.size()), &r);
        EXPECT_RECT_EQ(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom) << c.name;
    }
}

// Unlike the client rectangle, these bounds are not rounded, and a single point gives a rectangle
// without size at that point. Only a count of 0 gives zeros.
TEST(GeometryBounds, PointsDocBounds) {
    AnnRectD r{9, 9, 9, 9};
    const AnnPointD pts[3] = {{3, -1}, {-2, 4}, {0.5, 0.5}};
    annPointsDocBounds(nullptr, pts, 0, &r);
    EXPECT_EQ(r.left, 0.0);
    EXPECT_EQ(r.top, 0.0);
    EXPECT_EQ(r.right, 0.0);
    EXPECT_EQ(r.bottom, 0.0);
    annPointsDocBounds(nullptr, pts, 3, &r);
    EXPECT_EQ(r.left, -2.0);
    EXPECT_EQ(r.top, -1.0);
    EXPECT_EQ(r.right, 3.0);
    EXPECT_EQ(r.bottom, 4.0);
    // x' = 10 - x swaps the extremes: -2 becomes 12, the right edge, and 3 becomes 7, the left
    // one.
    const AnnMatrix m = M(-1, 0, 0, 2, 10, 0);
    annPointsDocBounds(&m, pts, 3, &r);
    EXPECT_EQ(r.left, 7.0);
    EXPECT_EQ(r.top, -2.0);
    EXPECT_EQ(r.right, 12.0);
    EXPECT_EQ(r.bottom, 8.0);
    annPointsDocBounds(nullptr, pts, 1, &r);
    EXPECT_EQ(r.left, 3.0);
    EXPECT_EQ(r.right, 3.0);
}

struct PointerCase {
    const char* name;
    AnnPointD tip, tail;
    // The length of the head, in client units: the scaled case doubles the points but keeps 4, and
    // gets the same rectangle.
    double size;
    AnnMatrix m;
    RECT expected;
};

// The wings lie the size back from the tip and half of it to either side, and the notch half of it
// back. For the pointer to the right, bottom is the wing's 12 plus 1 = 13, while right stays at
// the tip's 10 because no other point plus 1 exceeds it.
TEST(GeometryBounds, PointerClientRect) {
    // Six client points [tip, wing 1, notch, tail, notch, wing 2]; right and bottom
    // are the largest of the tip's coordinate and the others' plus 1.
    const PointerCase cases[] = {
        // tip (10,10); wings (6,12), (6,8); notch (8,10); tail (0,10)
        {"pointing right", {10, 10}, {0, 10}, 4, kIdentity, {0, 8, 10, 13}},
        // tip (0,0); wings (2,4), (-2,4); notch (0,2); tail (0,10)
        {"pointing up", {0, 0}, {0, 10}, 4, kIdentity, {-2, 0, 3, 11}},
        {"pointing up, scaled points", {0, 0}, {0, 5}, 4, M(2, 0, 0, 2, 0, 0), {-2, 0, 3, 11}},
        // zero length: the head points left from the point: wings (1,7), (1,3), notch (3,5)
        {"zero length", {5, 5}, {5, 5}, 4, kIdentity, {1, 3, 6, 8}},
        // tip (0,0), tail (-10,-10): wings (-4.24, -1.41) -> (-4, -1) and (-1.41, -4.24) -> (-1, -4),
        // notch (-1.41, -1.41) -> (-1, -1); right = max(0, -1 + 1), bottom likewise
        {"diagonal", {0, 0}, {-10, -10}, 4, kIdentity, {-10, -10, 0, 0}},
    };
    for (const auto& c : cases) {
        const AnnPointD pp[2] = {c.tip, c.tail};
        const double size[2] = {c.size, c.size};
        RECT r{};
        annPointerClientRect(&c.m, pp, size, &r);
        EXPECT_RECT_EQ(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom) << c.name;
    }
}

// --- three-corner rectangles ----------------------------------------------------------------

TEST(GeometryRect3, FourthCornerAndQuad) {
    // The fourth corner is p0 + p2 - p1, here (0 + 20 - 0, 0 + 10 - 10) = (20, 0). The quad keeps
    // the order p0, p1, p2 and then this corner, so it can be walked around as an outline.
    const AnnRect3 r{{0, 0}, {0, 10}, {20, 10}};
    AnnPointD q[4];
    annRectToQuad(nullptr, &r, q);
    EXPECT_EQ(q[3].x, 20.0);
    EXPECT_EQ(q[3].y, 0.0);
    const AnnMatrix m = M(2, 0, 0, 3, 1, 1);
    annRectToQuad(&m, &r, q);
    const AnnPointD expected[4] = {{1, 1}, {1, 31}, {41, 31}, {41, 1}};
    for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(q[i], expected[i].x, expected[i].y);
}

TEST(GeometryRect3, TransformAndCopy) {
    const AnnRect3 r{{0, 0}, {0, 10}, {20, 10}};
    const AnnMatrix t = translation(5, -5);
    AnnRect3 buffer{};
    const AnnRect3* got = annTransformRect3Copy(&t, &r, &buffer);
    ASSERT_EQ(got, &buffer);
    EXPECT_POINT_NEAR(buffer.p0, 5, -5);
    EXPECT_POINT_NEAR(buffer.p1, 5, 5);
    EXPECT_POINT_NEAR(buffer.p2, 25, 5);
    EXPECT_EQ(r.p0.x, 0.0);  // the input is left alone
    // Null returns the input itself; the buffer keeps the shifted corners from the call above,
    // which the last check still uses.
    EXPECT_EQ(annTransformRect3Copy(nullptr, &r, &buffer), &r);
    AnnRect3 inPlace = r;
    annTransformRect3(&t, &inPlace);
    EXPECT_TRUE(sameBits(&inPlace, &buffer, sizeof buffer));
}

// The two points are changed in place, and the array receives a copy of the result.
TEST(GeometryRect3, Transform2Points) {
    const AnnMatrix t = translation(1, 2);
    AnnPointD two[2] = {{0, 0}, {10, 10}};
    AnnPointD arr[2] = {};
    annTransform2Points(&t, two, arr, 2);
    EXPECT_POINT_NEAR(two[0], 1, 2);
    EXPECT_POINT_NEAR(two[1], 11, 12);
    EXPECT_TRUE(sameBits(two, arr, sizeof arr));
    // Only with an array of exactly 2 points.
    AnnPointD three[3] = {};
    // If the array is missing or has another length, nothing happens at all: the two points are
    // not moved either and stay at (1, 2).
    annTransform2Points(&t, two, three, 3);
    EXPECT_POINT_NEAR(two[0], 1, 2);
    EXPECT_EQ(three[0].x, 0.0);
    annTransform2Points(&t, two, nullptr, 2);
    EXPECT_POINT_NEAR(two[0], 1, 2);
}

// The corners come from the smaller and larger coordinates and not from the order of the ends: p0
// is (min x, min y), p1 (min x, max y) and p2 (max x, max y).
TEST(GeometryRect3, SetRectFromLine) {
    const AnnPointD pts[2] = {{10, 20}, {0, 5}};
    AnnRect3 r{};
    annSetRectFromLine(pts, 2, &r);
    EXPECT_EQ(r.p0.x, 0.0);
    EXPECT_EQ(r.p0.y, 5.0);
    EXPECT_EQ(r.p1.x, 0.0);
    EXPECT_EQ(r.p1.y, 20.0);
    EXPECT_EQ(r.p2.x, 10.0);
    EXPECT_EQ(r.p2.y, 20.0);
    // With fewer than two points the rectangle keeps its old value.
    AnnRect3 untouched{{1, 1}, {1, 1}, {1, 1}};
    annSetRectFromLine(pts, 1, &untouched);
    EXPECT_EQ(untouched.p2.x, 1.0);
}

struct OrthoCase {
    const char* name;
    AnnRect3 in;
    AnnMatrix m;
    // If false, null is passed and second is ignored.
    bool hasSecond;
    AnnMatrix second;
    // Matters for a folded rectangle with a slanted side: with 1 the last corner takes its y from
    // the moved p0, and with 0 it stays where it was.
    uint32_t keepAxis;
    AnnRect3 out;
};

// The cases follow rectangles that have collapsed to a line, where transforming the corners one by
// one would not keep the small offsets between them. A side counts as degenerate when its ends are
// nearly the same point, in line with the 0.9 side tolerance.
TEST(GeometryRect3, TransformRectOrtho) {
    AnnMatrix scale2, aboutP2H, aboutP2V, aboutP2Slant;
    // These centres repeat the p2 of the cases that use them. Scaling about p2 leaves it in place,
    // which selects the branch for a fixed p2; if a case's p2 changes, its centre here must change
    // too.
    const AnnPointD pH{20, 0.3}, pV{0.3, 20}, pS{10, 10};
    annScaleMatrix(&scale2, nullptr, 2, 2);
    annScaleMatrix(&aboutP2H, &pH, 2, 2);
    annScaleMatrix(&aboutP2V, &pV, 2, 2);
    annScaleMatrix(&aboutP2Slant, &pS, 2, 2);
    const AnnMatrix none = kIdentity;
    const OrthoCase cases[] = {
        {"no degenerate side: plain transform", {{0, 0}, {0, 10}, {20, 10}}, scale2, false, none, 0,
         {{0, 0}, {0, 20}, {40, 20}}},
        {"no degenerate side ignores the second matrix", {{0, 0}, {0, 10}, {20, 10}}, scale2, true,
         translation(100, 0), 0, {{0, 0}, {0, 20}, {40, 20}}},
        // Folded (only the diagonal p0-p2 degenerate), horizontal side: keep-axis forced on.
        {"folded, horizontal side", {{0, 0}, {10, 0}, {0.5, 0.2}}, translation(5, 3), false, none, 0,
         {{5, 3}, {15, 3}, {5, 0.2}}},
        {"folded, vertical side", {{0, 0}, {0, 10}, {0.5, 0.5}}, translation(5, 3), false, none, 0,
         {{5, 3}, {5, 13}, {0.5, 3}}},
        {"folded, slanted side, keep-axis off", {{0, 0}, {10, 10}, {0.3, 0.3}}, translation(5, 3), false, none, 0,
         {{5, 3}, {15, 13}, {0.3, 0.3}}},
        {"folded, slanted side, keep-axis on", {{0, 0}, {10, 10}, {0.3, 0.3}}, translation(5, 3), false, none, 1,
         {{5, 3}, {15, 13}, {0.3, 3}}},
        // p0-p1 degenerate.
        {"p2 fixed, H", {{0, 0}, {0.5, 0.5}, {20, 0.3}}, aboutP2H, false, none, 0,
         {{-20, -0.3}, {-20, 0.5}, {20, 0.3}}},
        {"p2 fixed, V", {{0, 0}, {0.4, 0.4}, {0.3, 20}}, aboutP2V, false, none, 0,
         {{-0.3, -20}, {0.4, -20}, {0.3, 20}}},
        {"p2 fixed, slanted", {{0, 0}, {0.1, 0.1}, {10, 10}}, aboutP2Slant, false, none, 0,
         {{-10, -10}, {-10, -10}, {10, 10}}},
        {"p2 moved, H only", {{0, 0}, {0.5, 0.5}, {20, 0.3}}, translation(3, 4), false, none, 0,
         {{0, 4.3}, {0.5, 0.5}, {23, 0.3}}},
        {"p2 moved, V only", {{0, 0}, {0.4, 0.4}, {0.3, 20}}, translation(3, 4), false, none, 0,
         {{3.3, 0}, {0.4, 0.4}, {0.3, 24}}},
        // w degenerate too: relabelled to p0 := p1 = (0.2, 0.2), p2 := p0 = (0, 0); H and V.
        {"p2 moved, H and V (relabelled)", {{0, 0}, {0.2, 0.2}, {0.4, 0.1}}, translation(10, 20), false, none, 0,
         {{0.2, 0.2}, {10.2, 0.2}, {10.2, 20.2}}},
        // Relabelled (w degenerate), then p2 (the old p0) moves horizontally.
        {"w degenerate: relabelled, p2 moved, H", {{0, 0.3}, {20, 0}, {20.5, 0.5}}, translation(3, 4), false, none, 0,
         {{20, 4.3}, {20, 0}, {3, 0.3}}},
        // The second matrix moves R itself: p2 no longer meets S.p2, H only.
        {"second matrix applies to R", {{0, 0}, {0.5, 0.5}, {20, 0.3}}, aboutP2H, true, translation(100, 0), 0,
         {{100, 0.3}, {100.5, 0.5}, {20, 0.3}}},
    };
    for (const auto& c : cases) {
        AnnRect3 r = c.in;
        // Trace of "p2 moved, H only": the shift (3, 4) takes p2 to (23, 4.3). p2 takes only the
        // new x and becomes (23, 0.3), p0 takes only the new y and becomes (0, 4.3), and p1 stays.
        // In the relabelled cases the corners come back in the new order and are not swapped back.
        annTransformRectOrtho(&c.m, &r, c.hasSecond ? &c.second : nullptr, c.keepAxis);
        EXPECT_POINT_NEAR(r.p0, c.out.p0.x, c.out.p0.y) << c.name;
        EXPECT_POINT_NEAR(r.p1, c.out.p1.x, c.out.p1.y) << c.name;
        EXPECT_POINT_NEAR(r.p2, c.out.p2.x, c.out.p2.y) << c.name;
    }
}

// Only the centre goes through the matrix, and the box is then shifted by as much as its centre
// moved. Its size and direction stay, while the fully transformed corners go to the separate saved
// rectangle.
TEST(GeometryRect3, MoveByCentre) {
    const AnnRect3 note{{0, 0}, {0, 10}, {20, 10}};
    // Rotating a note by 90 degrees about its own centre leaves it in place and
    // records the turned rectangle.
    AnnMatrix rot;
    const AnnPointD c{10, 5};
    annRotateMatrix(&rot, &c, 90 * ANN_HALF_TURN / 180);
    AnnRect3 r = note, saved{};
    uint32_t set = 0;
    annMoveRect3ByCentre(&rot, &r, &saved, &set);
    EXPECT_EQ(set, 1u);
    EXPECT_POINT_NEAR(r.p0, 0, 0);
    EXPECT_POINT_NEAR(r.p1, 0, 10);
    EXPECT_POINT_NEAR(r.p2, 20, 10);
    // The true turn of the first corner: (0, 0) lies at (-10, -5) from the centre, turns to (5,
    // -10), and so lands on (15, -5).
    EXPECT_POINT_NEAR(saved.p0, 15, -5);
    EXPECT_POINT_NEAR(saved.p1, 5, -5);
    EXPECT_POINT_NEAR(saved.p2, 5, 15);
    // A scale about the origin moves the centre (10, 5) to (20, 10); the size stays.
    AnnMatrix scale;
    annScaleMatrix(&scale, nullptr, 2, 2);
    r = note;
    // Both outputs for the saved rectangle may be null.
    annMoveRect3ByCentre(&scale, &r, nullptr, nullptr);
    EXPECT_POINT_NEAR(r.p0, 10, 5);
    EXPECT_POINT_NEAR(r.p1, 10, 15);
    EXPECT_POINT_NEAR(r.p2, 30, 15);
    // The centre of a turned box is that of its corners' bounding box.
    const AnnRect3 diamond{{0, -5}, {-5, 0}, {0, 5}};  // p3 = (5, 0); centre (0, 0)
    AnnMatrix flip;
    const AnnPointD at{0, 10};
    annFlipMatrix(&flip, &at);  // centre to (0, 20)
    r = diamond;
    // The box moves by (0, 20) but is not mirrored: p0 goes to (0, 15), where a real flip would
    // put it at (0, 25).
    annMoveRect3ByCentre(&flip, &r, nullptr, nullptr);
    EXPECT_POINT_NEAR(r.p0, 0, 15);
    EXPECT_POINT_NEAR(r.p1, -5, 20);
    EXPECT_POINT_NEAR(r.p2, 0, 25);

    // The text pointer's points follow the box.
    AnnPointD pts[4] = {{0, 0}, {20, 10}, {50, 50}, {20, 10}};
    r = note;
    saved = AnnRect3{};
    set = 0;
    // Everything moves by the centre's shift (10, 5), so (50, 50) becomes (60, 55) and not the
    // scaled (100, 100). The saved rectangle does hold the scaled corners, so its p2 is (40, 20).
    annMoveTextPointerByCentre(pts, 4, &scale, &r, &saved, &set);
    EXPECT_EQ(set, 1u);
    EXPECT_POINT_NEAR(r.p0, 10, 5);
    EXPECT_POINT_NEAR(saved.p2, 40, 20);
    EXPECT_POINT_NEAR(pts[0], 10, 5);
    EXPECT_POINT_NEAR(pts[1], 30, 15);
    EXPECT_POINT_NEAR(pts[2], 60, 55);
    EXPECT_POINT_NEAR(pts[3], 30, 15);
}

// --- cross-product and snapping ---------------------------------------------------------------

TEST(GeometryCrossProduct, Update) {
    const double r20 = std::sqrt(20.0), h5 = 5 / std::sqrt(2.0);
    struct Case {
        const char* name;
        AnnPointD in[5];
        AnnMatrix m;
        AnnPointD out[5];
    } cases[] = {
        {"slanted line 2 rebuilt, p4 keeps its side",
         {{0, 0}, {10, 0}, {5, 0}, {3, -4}, {7, 4}}, kIdentity,
         {{0, 0}, {10, 0}, {5, 0}, {5, -r20}, {5, r20}}},
        {"p4 on the other side",
         {{0, 0}, {10, 0}, {5, 0}, {7, 4}, {3, -4}}, kIdentity,
         {{0, 0}, {10, 0}, {5, 0}, {5, r20}, {5, -r20}}},
        {"perpendicular already: unchanged",
         {{0, 0}, {10, 0}, {5, 0}, {5, -3}, {5, 3}}, kIdentity,
         {{0, 0}, {10, 0}, {5, 0}, {5, -3}, {5, 3}}},
        {"dot product below 0.01: unchanged",
         {{0, 0}, {10, 0}, {5, 0}, {5.0004, -3}, {5, 3}}, kIdentity,
         {{0, 0}, {10, 0}, {5, 0}, {5.0004, -3}, {5, 3}}},
        {"transformed first", {{0, 0}, {10, 0}, {5, 0}, {5, -3}, {5, 3}}, translation(1, 2),
         {{1, 2}, {11, 2}, {6, 2}, {6, -1}, {6, 5}}},
        // n = (-1, 1)/sqrt 2; p4 (5, 10) lies on its side.
        {"diagonal line 1", {{0, 0}, {10, 10}, {5, 5}, {5, 0}, {5, 10}}, kIdentity,
         {{0, 0}, {10, 10}, {5, 5}, {5 + h5, 5 - h5}, {5 - h5, 5 + h5}}},
    };
    for (auto& c : cases) {
        annCrossProductUpdate(&c.m, c.in);
        for (int i = 0; i < 5; ++i) EXPECT_POINT_NEAR(c.in[i], c.out[i].x, c.out[i].y) << c.name << " point " << i;
    }
    // Without a matrix (null) the correction still runs.
    AnnPointD pts[5] = {{0, 0}, {10, 0}, {5, 0}, {3, -4}, {7, 4}};
    annCrossProductUpdate(nullptr, pts);
    EXPECT_POINT_NEAR(pts[4], 5, r20);
}

TEST(GeometrySnap, NearInteger) {
    const struct {
        double v, expected;
    } cases[] = {
        {2.0000004, 2.0}, {1.9999996, 2.0}, {2.1, 2.1},       {-2.0000004, -2.0}, {-1.9999996, -2.0},
        {3.0, 3.0},       {2.000002, 2.000002}, {0.0000009, 0.0}, {-0.0000009, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(annSnapNearInteger(c.v), c.expected) << c.v;
}

// --- window rectangles and labels ---------------------------------------------------------------

struct KeepCase {
    const char* name;
    // The rectangle before, the limits, and the rectangle after.
    RECT in, bounds, out;
};

// Shifting comes before clipping, so a rectangle that fits keeps its size: 90 to 110 becomes 80 to
// 100 and is not cut at 100. Only what is still too large after the shift is clipped, and if
// nothing remains the result is (0, 0, 0, 0).
TEST(GeometryLabels, KeepRectInside) {
    const RECT b{0, 0, 100, 100};
    const KeepCase cases[] = {
        {"inside", {10, 10, 20, 20}, b, {10, 10, 20, 20}},
        {"left", {-5, 10, 15, 20}, b, {0, 10, 20, 20}},
        {"right", {90, 10, 110, 20}, b, {80, 10, 100, 20}},
        {"wider: shifted to the left edge, then clipped", {10, 0, 210, 10}, b, {0, 0, 100, 10}},
        {"wider from the left: shifted, then clipped", {-50, 0, 150, 10}, b, {0, 0, 100, 10}},
        {"top", {10, -5, 20, 5}, b, {10, 0, 20, 10}},
        {"bottom", {10, 95, 20, 105}, b, {10, 90, 20, 100}},
        {"both", {-10, 95, 0, 105}, b, {0, 90, 10, 100}},
        {"negative height: shifted by its absolute value, then empty", {10, 120, 20, 110}, b, {0, 0, 0, 0}},
        {"empty bounds", {5, 5, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"offset bounds", {0, 0, 10, 10}, {100, 200, 300, 400}, {100, 200, 110, 210}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        annKeepRectInside(&r, &c.bounds);
        EXPECT_RECT_EQ(r, c.out.left, c.out.top, c.out.right, c.out.bottom) << c.name;
    }
}

struct LabelCase {
    const char* name;
    // The label is placed at e, on the side that the direction from s to e points to.
    POINT s, e;
    SIZE size;
    // The gap is seven tenths of this, cut to an integer, but at least 3.
    int gapBase;
    RECT out;
};

// Down and to the right, the label starts at the end point plus the gap: 50 + 3 = 53 on both axes.
// Going up, its bottom edge is at 50 - 3 = 47. On a level line it is centred on the line instead,
// with top 50 - 20 / 2 = 40, and there is no vertical gap.
TEST(GeometryLabels, PlaceLabelDirectionsAndGap) {
    const LabelCase cases[] = {
        {"up-right", {0, 100}, {50, 50}, {40, 20}, 0, {53, 27, 93, 47}},
        {"down-right", {0, 0}, {50, 50}, {40, 20}, 0, {53, 53, 93, 73}},
        {"down-right, equal y: half height", {0, 50}, {50, 50}, {40, 20}, 0, {53, 40, 93, 60}},
        {"up-left", {100, 100}, {50, 50}, {40, 20}, 0, {7, 27, 47, 47}},
        {"down-left", {100, 0}, {50, 50}, {40, 20}, 0, {7, 53, 47, 73}},
        {"down-left, equal y", {100, 50}, {50, 50}, {40, 20}, 0, {7, 40, 47, 60}},
        {"equal x, going up: up-right", {50, 100}, {50, 50}, {40, 20}, 0, {53, 27, 93, 47}},
        {"equal x, going down: down-right", {50, 0}, {50, 50}, {40, 20}, 0, {53, 53, 93, 73}},
        {"odd height: integer half", {0, 50}, {50, 50}, {40, 21}, 0, {53, 40, 93, 61}},
        {"gap base 1 gives 3", {0, 0}, {50, 50}, {40, 20}, 1, {53, 53, 93, 73}},
        {"gap base 5 gives 3 (3.5)", {0, 0}, {50, 50}, {40, 20}, 5, {53, 53, 93, 73}},
        {"gap base 6 gives 4 (4.2)", {0, 0}, {50, 50}, {40, 20}, 6, {54, 54, 94, 74}},
        {"gap base 10 gives 7", {100, 100}, {50, 50}, {40, 20}, 10, {3, 23, 43, 43}},
        {"negative gap base gives 3", {0, 0}, {50, 50}, {40, 20}, -10, {53, 53, 93, 73}},
        {"no container: not moved", {100, 100}, {10, 10}, {40, 20}, 0, {-33, -13, 7, 7}},
    };
    for (const auto& c : cases) {
        const POINT seg[2] = {c.s, c.e};
        RECT r{};
        annPlaceLabelRectIn(nullptr, seg, c.size, nullptr, &r, c.gapBase, nullptr);
        EXPECT_RECT_EQ(r, c.out.left, c.out.top, c.out.right, c.out.bottom) << c.name;
    }
}

TEST(GeometryLabels, LabelLimit) {
    RECT r;
    annLabelLimitRect(nullptr, nullptr, &r);
    EXPECT_RECT_EQ(r, 0, 0, 32000, 32000);
    AnnLabelContainer c{{{0, 0}, {0, 100}, {100, 100}}, M(2, 0, 0, 1, 0, 0), kIdentity, {1, 2, 3, 4}};
    annLabelLimitRect(nullptr, &c, &r);  // without a matrix: the container's client bounds
    EXPECT_RECT_EQ(r, 1, 2, 3, 4);
    // Matrix first, then the object's fromClient, then the container's toClient:
    // x -> 2 (x + 10); the other order would give 2x + 10.
    const AnnMatrix m = translation(10, 0);
    annLabelLimitRect(&m, &c, &r);
    EXPECT_RECT_EQ(r, 20, 0, 220, 100);
    // The corner (0, 0) now goes to (10, 0), (20, 0) and (20.5, -0.5), and the corner (100, 100)
    // to (220.5, 99.5). Rounding outwards gives 20, -1, 221 and 100.
    c.toClient = M(1, 0, 0, 1, 0.5, -0.5);
    annLabelLimitRect(&m, &c, &r);
    EXPECT_RECT_EQ(r, 20, -1, 221, 100);  // floor of the minima, ceiling of the maxima
}

TEST(GeometryLabels, PlaceLabelInsideContainer) {
    // A label near the container's top-left is shifted back inside...
    AnnLabelContainer c{{{0, 0}, {0, 1}, {1, 1}}, kIdentity, kIdentity, {100, 100, 300, 300}};
    const POINT seg[2] = {{150, 150}, {105, 105}};  // up-left: (62, 82, 102, 102) before
    RECT r{};
    annPlaceLabelRectIn(nullptr, seg, SIZE{40, 20}, &c, &r, 1, nullptr);
    EXPECT_RECT_EQ(r, 100, 100, 140, 120);
    // ... and clipped to it when it is larger.
    annPlaceLabelRectIn(nullptr, seg, SIZE{250, 20}, &c, &r, 1, nullptr);
    EXPECT_RECT_EQ(r, 100, 100, 300, 120);
    // With a matrix the limit is the container's corners mapped:
    // rect3 (0,0)-(200,100) through toClient (2, 2, offset 10) gives (10, 10, 410, 210).
    AnnLabelContainer mapped{{{0, 0}, {0, 100}, {200, 100}}, kIdentity, M(2, 0, 0, 2, 10, 10), {0, 0, 0, 0}};
    const POINT seg2[2] = {{400, 300}, {405, 205}};  // up-right: (408, 182, 448, 202) before
    // An explicit identity is not the same as null here: it selects the mapped corners, while null
    // would select the container's client bounds, which are empty in this case.
    annPlaceLabelRectIn(&kIdentity, seg2, SIZE{40, 20}, &mapped, &r, 0, nullptr);
    EXPECT_RECT_EQ(r, 370, 182, 410, 202);
}

TEST(GeometryLabels, PlaceLabelAvoid) {
    // Down-right label (53, 63, 93, 83) sharing its left edge with the RECT to avoid: moved up.
    const POINT seg[2] = {{10, 10}, {50, 60}};
    RECT avoid{53, 70, 100, 100};
    RECT r{};
    // The label moves up by just enough to end where the rectangle begins: 83 - 70 = 13.
    annPlaceLabelRectIn(nullptr, seg, SIZE{40, 20}, nullptr, &r, 0, &avoid);
    EXPECT_RECT_EQ(r, 53, 50, 93, 70);
    // Not sharing the left or top edge: not moved.
    RECT other{54, 70, 100, 100};
    annPlaceLabelRectIn(nullptr, seg, SIZE{40, 20}, nullptr, &r, 0, &other);
    EXPECT_RECT_EQ(r, 53, 63, 93, 83);
    // Not meeting it: not moved.
    RECT apart{53, 83, 100, 100};
    annPlaceLabelRectIn(nullptr, seg, SIZE{40, 20}, nullptr, &r, 0, &apart);
    EXPECT_RECT_EQ(r, 53, 63, 93, 83);
    // Sharing the top edge.
    RECT top{0, 63, 60, 70};
    annPlaceLabelRectIn(nullptr, seg, SIZE{40, 20}, nullptr, &r, 0, &top);
    EXPECT_RECT_EQ(r, 53, 43, 93, 63);
    // Moving up would leave the limit's top: moved down below the RECT instead.
    const POINT flat[2] = {{10, 0}, {50, 0}};  // equal y: (53, -10, 93, 10)
    RECT low{53, 5, 60, 40};
    // Without a container the label is first left at y -10, but the default limit from 0 to 32000
    // still decides the way it may go. Up would put its top at -15, so it goes to 40, the bottom
    // of the rectangle.
    annPlaceLabelRectIn(nullptr, flat, SIZE{40, 20}, nullptr, &r, 0, &low);
    EXPECT_RECT_EQ(r, 53, 40, 93, 60);
    // With a container the moved label is kept inside again.
    AnnLabelContainer c{{{0, 0}, {0, 1}, {1, 1}}, kIdentity, kIdentity, {0, 0, 200, 55}};
    annPlaceLabelRectIn(nullptr, flat, SIZE{40, 20}, &c, &r, 0, &low);
    // placed (53, -10, 93, 10) -> inside (53, 0, 93, 20) -> avoid: up -15 leaves the top,
    // so down by 40 - 0 -> (53, 40, 93, 60) -> inside again (53, 35, 93, 55).
    EXPECT_RECT_EQ(r, 53, 35, 93, 55);
}

// --- the forms that take the object record --------------------------------------------------------

TEST(GeometryObjects, PlaceLabelReadsTheContainer) {
    std::unique_ptr<AnnObject> obj(new AnnObject()), box(new AnnObject());
    const POINT seg[2] = {{150, 150}, {105, 105}};  // up-left: (62, 82, 102, 102) before
    RECT r{};
    // Without a container: not moved.
    annPlaceLabelRect(nullptr, seg, SIZE{40, 20}, obj.get(), &r, 1, nullptr);
    EXPECT_RECT_EQ(r, 62, 82, 102, 102);
    AnnLabelContainer c;
    // False means that the object has no parent, and the placing function then leaves the label
    // where it is.
    EXPECT_FALSE(annLabelContainerOf(obj.get(), &c));
    // Its container's client bounds without a matrix.
    obj->parent = box.get();
    box->clientBounds = RECT{100, 100, 300, 300};
    annPlaceLabelRect(nullptr, seg, SIZE{40, 20}, obj.get(), &r, 1, nullptr);
    EXPECT_RECT_EQ(r, 100, 100, 140, 120);
    // With a matrix: the container's corners through matrix, fromClient, toClient.
    box->rect3 = AnnRect3{{0, 0}, {0, 100}, {200, 100}};
    // The container data come from two objects: the corners, the client bounds and toClient from
    // the parent, but fromClient from the object itself. Taking both matrices from the same object
    // would mix up the coordinate systems.
    box->toClient = M(2, 0, 0, 2, 10, 10);
    obj->fromClient = kIdentity;
    ASSERT_TRUE(annLabelContainerOf(obj.get(), &c));
    EXPECT_RECT_EQ(c.clientBounds, 100, 100, 300, 300);
    const POINT seg2[2] = {{400, 300}, {405, 205}};
    annPlaceLabelRect(&kIdentity, seg2, SIZE{40, 20}, obj.get(), &r, 0, nullptr);
    EXPECT_RECT_EQ(r, 370, 182, 410, 202);
}

TEST(GeometryObjects, RectFromLineAndTextPointerMove) {
    std::unique_ptr<AnnObject> tp(new AnnObject());
    AnnPointD pts[4] = {{30, 40}, {10, 20}, {50, 50}, {0, 0}};
    tp->points = pts;
    tp->pointCount = 4;
    // Only the first two points count. The fourth, (0, 0), would otherwise pull the corner p0 to
    // the origin.
    annSetRectFromLine(tp.get());
    EXPECT_EQ(tp->rect3.p0.x, 10.0);
    EXPECT_EQ(tp->rect3.p0.y, 20.0);
    EXPECT_EQ(tp->rect3.p1.x, 10.0);
    EXPECT_EQ(tp->rect3.p1.y, 40.0);
    EXPECT_EQ(tp->rect3.p2.x, 30.0);
    EXPECT_EQ(tp->rect3.p2.y, 40.0);
    // Box (10,20)-(30,40), centre (20, 30); a translation by (5, -5) moves box and points.
    const AnnMatrix t = translation(5, -5);
    AnnRarePart kept{};
    tp->rare = &kept;
    // The box and the place for the saved one are passed separately from the object, although here
    // they are its own fields. A shift moves the centre and the corners alike, so both rectangles
    // end up the same.
    annMoveTextPointerByCentre(tp.get(), &t, &tp->rect3, &tp->rare->savedRect3, &tp->rare->savedRect3Set);
    EXPECT_EQ(tp->rare->savedRect3Set, 1u);
    EXPECT_POINT_NEAR(tp->rect3.p0, 15, 15);
    EXPECT_POINT_NEAR(tp->rare->savedRect3.p0, 15, 15);
    EXPECT_POINT_NEAR(pts[0], 35, 35);
    EXPECT_POINT_NEAR(pts[2], 55, 45);
    // The object only borrows the local array. It is declared before the array and so destroyed
    // after it, and must not still point to it by then.
    tp->points = nullptr;
    tp->pointCount = 0;
}
