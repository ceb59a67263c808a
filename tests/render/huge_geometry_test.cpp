// Objects with huge but finite coordinates draw in the time their visible part
// takes: the steppers (dashes, curves, ellipse points, hilite and fills) work
// on what the clip box can show.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "canvas.h"
#include "draw_fixture.h"
#include "zwann.h"

using namespace drawtest;

namespace {
// Times the draw alone, without building the tree or the canvas. EXPECT is used because ASSERT
// cannot return from a function with a value.
double drawSeconds(Canvas& canvas, HANDLE root) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, root), ANN_SUCCESS);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(HugeGeometry, DrawingCostsWhatIsVisible) {
    Options own(ANN_OPT_DEFAULT | ANN_OPT_OWN_DASHES);
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<AnnPointD> points;  // empty: a rectangle from (10, 10) to (reach, reach), or an ellipse
        uint32_t lineStyle, fillMode;
        double turn = 0;  // degrees
    };
    // From 1e12 on the coordinates no longer fit a 32-bit integer. At 1e300 the ellipse's bottom,
    // 10 + 2e300, is still finite in a double.
    for (double reach : {1e5, 1e6, 1e8, 1e12, 1e300}) {
        const Case cases[] = {
            {"dashed line", ANN_TYPE_LINE, {{10, 10}, {reach, reach / 3}}, 1, 0},
            {"dashed polyline", ANN_TYPE_POLYLINE, {{10, 10}, {reach, 50}, {10, 90}}, 1, 0},
            {"filled polygon", ANN_TYPE_POLYGON, {{10, 10}, {reach, 50}, {10, 90}}, 1, 2},
            {"curve", ANN_TYPE_CURVE, {{10, 10}, {reach, 50}, {40, 90}, {90, 20}}, 1, 0},
            {"closed curve", ANN_TYPE_CLOSEDCURVE, {{10, 10}, {reach, 50}, {40, 90}, {90, 20}}, 1, 2},
            {"freehand", ANN_TYPE_FREEHAND, {{10, 10}, {reach, 50}, {40, 90}}, 1, 0},
            {"hilite", ANN_TYPE_HILITE, {}, 5, 1},
            {"dashed ellipse", ANN_TYPE_ELLIPSE, {}, 1, 2},
            {"dashed rectangle", ANN_TYPE_RECTANGLE, {}, 1, 1},
            {"turned dashed ellipse", ANN_TYPE_ELLIPSE, {}, 1, 2, 30},
            {"translucent polygon", ANN_TYPE_POLYGON, {{10, 10}, {reach, 50}, {10, 90}}, 0, 3},
            {"translucent rectangle", ANN_TYPE_RECTANGLE, {}, 0, 3},
            {"translucent ellipse", ANN_TYPE_ELLIPSE, {}, 0, 3},
        };
        for (const Case& c : cases) {
            Tree tree;
            HANDLE h = tree.add(c.type);
            // An ellipse inside (10, 10) to (reach, reach) would curve away from the corner and
            // miss the canvas. This one is a circle of radius reach with its top at (0, 10): for
            // reach = 1e5 it has dropped by 200 x 200 / 2e5 = 0.2 pixels at x = 200, so the
            // outline crosses the whole canvas.
            if (c.type == ANN_TYPE_ELLIPSE) {
                // Its top passes along the canvas.
                const AnnRectD r{-reach, 10, reach, 10 + 2 * reach};
                ASSERT_EQ(Z_AnnSetRect(h, &r), ANN_SUCCESS) << c.name;
            } else if (c.points.empty()) {
                const AnnRectD r{10, 10, reach, reach};
                ASSERT_EQ(Z_AnnSetRect(h, &r), ANN_SUCCESS) << c.name;
            } else {
                ASSERT_EQ(Z_AnnSetPoints(h, c.points.data(), uint32_t(c.points.size())), ANN_SUCCESS) << c.name;
            }
            if (c.turn != 0) {
                ASSERT_EQ(Z_AnnRotate(h, c.turn, nullptr, 0), ANN_SUCCESS) << c.name;
            }
            Z_AnnSetLineStyle(h, c.lineStyle, 0);
            // Fill mode 3 is the translucent one and gets an alpha of 128; the other modes pass
            // -1.
            Z_AnnSetFillMode(h, c.fillMode, c.fillMode == 3 ? 128 : -1, 0);
            Z_AnnSetBackColor(h, RGB(255, 0, 0), 0);
            Canvas canvas(200, 100);
            const double s = drawSeconds(canvas, tree.root());
            // Half a second is ample for a 200 x 100 canvas but not for stepping along the full
            // length: at reach = 1e8, dashes of 10 pixels would already take ten million steps,
            // and at 1e300 the walk would never end.
            EXPECT_LT(s, 0.5) << c.name << " to " << reach;
            // Where the object crosses the canvas, its visible part is drawn.
            if (reach == 1e5 && c.turn == 0) {
                // Larger reaches and the turned ellipse are held to the time limit alone.
                EXPECT_GT(canvas.countOther(kWhite), 0) << c.name;
            }
        }
    }
}
