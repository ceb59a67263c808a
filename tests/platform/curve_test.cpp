// The spline routine: chain lengths, the chain through every input point,
// its control points and smooth joints, and the requests it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zwdis.h"

namespace {
ZwCurveRequest request(const std::vector<POINT>& pts, bool closed, double tension = 0.5) {
    ZwCurveRequest r{};
    r.size = sizeof r;
    r.kind = ZWDIS_CURVE_CARDINAL;
    r.count = int32_t(pts.size());
    r.points = pts.data();
    r.tension = tension;
    r.closed = closed ? 1 : 0;
    return r;
}

std::vector<POINT> chain(const ZwCurveRequest& r) {
    uint32_t n = 0;
    EXPECT_EQ(1, Z_DisComputeCurve(&r, &n, nullptr));
    std::vector<POINT> out(n);
    uint32_t filled = n;
    EXPECT_EQ(1, Z_DisComputeCurve(&r, &filled, out.data()));
    EXPECT_EQ(n, filled);
    return out;
}

bool same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

TEST(Curve, RecordLayout) {
    EXPECT_EQ(36u, sizeof(ZwCurveRequest));
    EXPECT_EQ(8u, offsetof(ZwCurveRequest, count));
    EXPECT_EQ(12u, offsetof(ZwCurveRequest, points));
    EXPECT_EQ(20u, offsetof(ZwCurveRequest, tension));
    EXPECT_EQ(28u, offsetof(ZwCurveRequest, closed));
}

TEST(Curve, ChainLengthIsOnePlusThreePerSegment) {
    struct Case {
        int points;
        bool closed;
        uint32_t length;
    };
    const Case cases[] = {{1, false, 1}, {2, false, 4}, {3, false, 7}, {5, false, 13},
                          {1, true, 4},  {2, true, 7},  {3, true, 10}, {5, true, 16}};
    for (const Case& c : cases) {
        std::vector<POINT> pts(size_t(c.points), POINT{4, 4});
        const ZwCurveRequest r = request(pts, c.closed);
        uint32_t n = 12345;
        ASSERT_EQ(1, Z_DisComputeCurve(&r, &n, nullptr));
        EXPECT_EQ(c.length, n) << c.points << (c.closed ? " closed" : " open");
    }
}

// Every input point is on the chain at 3i; closed chains come back to the first.
TEST(Curve, ChainPassesThroughEveryInputPoint) {
    const std::vector<POINT> pts = {{10, 10}, {50, 80}, {90, 15}, {130, 70}, {170, 20}, {-30, -40}};
    for (bool closed : {false, true}) {
        const std::vector<POINT> c = chain(request(pts, closed));
        for (size_t i = 0; i < pts.size(); ++i) EXPECT_TRUE(same(pts[i], c[3 * i])) << i << (closed ? " closed" : "");
        if (closed) {
            ASSERT_EQ(3 * pts.size() + 1, c.size());
            EXPECT_TRUE(same(pts[0], c.back()));
        } else {
            EXPECT_EQ(3 * pts.size() - 2, c.size());
        }
    }
}

// Control points are P(i) +- t/3 (P(i+1) - P(i-1)), the ends repeating their point.
TEST(Curve, ControlPointsOfTheCardinalSpline) {
    const std::vector<POINT> pts = {{0, 0}, {60, 30}, {120, 0}};
    const std::vector<POINT> c = chain(request(pts, false));
    const POINT want[7] = {{0, 0}, {10, 5}, {40, 30}, {60, 30}, {80, 30}, {110, 5}, {120, 0}};
    ASSERT_EQ(7u, c.size());
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(same(want[i], c[i])) << i << ": " << c[i].x << "," << c[i].y;

    // Closed: the first point's tangent comes from the last and the second.
    const std::vector<POINT> cc = chain(request(pts, true));
    ASSERT_EQ(10u, cc.size());
    EXPECT_TRUE(same(POINT{-10, 5}, cc[1]));  // P0 + (P1 - P2) / 6
    EXPECT_TRUE(same(POINT{110, -5}, cc[7])); // P2 + (P0 - P1) / 6
    EXPECT_TRUE(same(POINT{10, -5}, cc[8]));  // P0 - (P1 - P2) / 6
    // Tension 0: straight segments, controls on the ends.
    const std::vector<POINT> flat = chain(request(pts, false, 0.0));
    EXPECT_TRUE(same(pts[0], flat[1]));
    EXPECT_TRUE(same(pts[1], flat[2]));
}

// Rounded half away from zero, both ways.
TEST(Curve, ControlPointsRoundHalfAwayFromZero) {
    EXPECT_EQ(1, chain(request({{0, 0}, {3, -3}}, false))[1].x);
    EXPECT_EQ(-1, chain(request({{0, 0}, {3, -3}}, false))[1].y);
    EXPECT_EQ(-1, chain(request({{0, 0}, {-3, 3}}, false))[1].x);
}

// At every inner point (every point of a closed chain, the seam included)
// the incoming and outgoing controls are mirror images: the curve is smooth.
TEST(Curve, JointsAreSmooth) {
    const std::vector<POINT> pts = {{0, 0}, {60, 90}, {150, 30}, {240, 120}, {90, 180}};
    for (bool closed : {false, true}) {
        const std::vector<POINT> c = chain(request(pts, closed));
        const size_t n = pts.size();
        for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
            const POINT in = i == 0 ? c[3 * n - 1] : c[3 * i - 1];
            const POINT out = c[3 * i + 1];
            EXPECT_LE(std::abs((in.x + out.x) - 2 * pts[i].x), 1) << i;
            EXPECT_LE(std::abs((in.y + out.y) - 2 * pts[i].y), 1) << i;
            EXPECT_FALSE(same(in, pts[i])) << i;  // a real tangent
        }
    }
}

TEST(Curve, RefusesBadRequestsAndShortBuffers) {
    const std::vector<POINT> pts = {{0, 0}, {10, 10}, {20, 0}};
    const ZwCurveRequest good = request(pts, false);
    std::vector<ZwCurveRequest> bad(7, good);
    bad[0].size = 35;
    bad[1].kind = 1;
    bad[2].count = 0;
    bad[3].points = nullptr;
    bad[4].closed = 2;
    bad[5].tension = std::nan("");
    bad[6].count = -1;
    for (size_t i = 0; i < bad.size(); ++i) {
        uint32_t n = 99;
        EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisComputeCurve(&bad[i], &n, nullptr)) << i;
        EXPECT_EQ(99u, n) << i;
    }
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisComputeCurve(nullptr, nullptr, nullptr));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisComputeCurve(&good, nullptr, nullptr));

    // A buffer shorter than the chain is left alone.
    std::vector<POINT> buf(7, POINT{-7, -7});
    uint32_t n = 6;
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisComputeCurve(&good, &n, buf.data()));
    EXPECT_EQ(6u, n);
    for (const POINT& p : buf) EXPECT_TRUE(same(POINT{-7, -7}, p));
    // A longer one is fine, and the count becomes the chain's.
    std::vector<POINT> big(20);
    n = 20;
    EXPECT_EQ(1, Z_DisComputeCurve(&good, &n, big.data()));
    EXPECT_EQ(7u, n);
}
}  // namespace
