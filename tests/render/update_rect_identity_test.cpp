// A repaint of part of the page gives, inside the part, exactly the pixels of
// the full draw: dash patterns keep their phase whatever the update rectangle
// leaves unseen, and shapes that reach far beyond it are cut without moving
// what shows.
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "draw_fixture.h"
#include "zwann.h"

using namespace drawtest;

namespace {
constexpr int kSize = 240;

struct Shape {
    const char* name;
    uint32_t type;
    std::vector<AnnPointD> points;  // empty: the rectangle below
    AnnRectD rect;
    double turn;  // degrees
};

HANDLE addShape(Tree& tree, const Shape& s, uint32_t style, double width) {
    HANDLE h = tree.add(s.type);
    const int set = s.points.empty() ? Z_AnnSetRect(h, &s.rect)
                                     : Z_AnnSetPoints(h, s.points.data(), uint32_t(s.points.size()));
    EXPECT_EQ(set, ANN_SUCCESS) << s.name;
    EXPECT_EQ(s.turn != 0 ? Z_AnnRotate(h, s.turn, nullptr, 0) : ANN_SUCCESS, ANN_SUCCESS) << s.name;
    Z_AnnSetLineStyle(h, style, 0);
    Z_AnnSetLineWidth(h, width, 0);
    Z_AnnSetForeColor(h, kBlue, 0);
    Z_AnnSetFillMode(h, 2, -1, 0);
    Z_AnnSetBackColor(h, kGreen, 0);
    return h;
}
}  // namespace

TEST(UpdateRectIdentity, APartialDrawMatchesTheFullDrawInsideItsRectangle) {
    const Shape shapes[] = {
        {"line", ANN_TYPE_LINE, {{10, 20}, {225, 205}}, {}, 0},
        {"polyline", ANN_TYPE_POLYLINE, {{10, 10}, {200, 40}, {30, 120}, {230, 220}}, {}, 0},
        {"polygon", ANN_TYPE_POLYGON, {{15, 15}, {220, 60}, {120, 225}, {20, 150}}, {}, 0},
        {"rectangle", ANN_TYPE_RECTANGLE, {}, {12, 18, 228, 221}, 0},
        {"turned rectangle", ANN_TYPE_RECTANGLE, {}, {40, 40, 200, 180}, 25},
        {"ellipse", ANN_TYPE_ELLIPSE, {}, {8, 14, 231, 226}, 0},
        {"turned ellipse", ANN_TYPE_ELLIPSE, {}, {30, 50, 210, 190}, 30},
        {"curve", ANN_TYPE_CURVE, {{10, 200}, {60, 15}, {150, 220}, {230, 30}}, {}, 0},
        {"closed curve", ANN_TYPE_CLOSEDCURVE, {{20, 30}, {210, 20}, {200, 215}, {40, 190}}, {}, 0},
        {"freehand", ANN_TYPE_FREEHAND, {{10, 10}, {90, 200}, {160, 30}, {230, 230}}, {}, 0},
        // Shapes reaching far beyond the canvas: split, cut or drawn as arcs
        // by how much of them the update rectangle can show.
        {"wide ellipse", ANN_TYPE_ELLIPSE, {}, {-2500, 20, 2700, 220}, 0},
        {"huge ellipse", ANN_TYPE_ELLIPSE, {}, {-9000, 30, 9000, 18030}, 0},
        {"far polyline", ANN_TYPE_POLYLINE, {{10, 10}, {3000, 120}, {10, 230}}, {}, 0},
        {"far polygon", ANN_TYPE_POLYGON, {{10, 10}, {3000, 120}, {10, 230}}, {}, 0},
        {"far curve", ANN_TYPE_CURVE, {{10, 10}, {4000, 60}, {40, 200}, {230, 230}}, {}, 0},
    };
    // The part to repaint as Z_AnnDraw's rectangle, or as the clip of the DC
    // (as a paint DC comes clipped to what was invalidated).
    struct Update {
        RECT r;
        bool asClip;
    };
    const Update updates[] = {{{50, 50, 90, 90}, false},  {{0, 100, kSize, 140}, false}, {{100, 0, 131, kSize}, false},
                              {{5, 5, 61, 47}, false},    {{150, 170, kSize, kSize}, false},
                              {{50, 50, 90, 90}, true},   {{150, 170, kSize, kSize}, true}};
    const uint32_t styles[] = {0, 1, 2, 3, 4};
    const double widths[] = {1, 3, 8};
    for (const uint32_t options : {uint32_t(ANN_OPT_DEFAULT), uint32_t(ANN_OPT_DEFAULT & ~ANN_OPT_OWN_DASHES)}) {
        Options set(options);
        for (const Shape& s : shapes)
            for (const uint32_t style : styles)
                for (const double width : widths) {
                    Tree tree(kSize, kSize);
                    addShape(tree, s, style, width);
                    tree.recalc();
                    Canvas full(kSize, kSize), part(kSize, kSize);
                    ASSERT_EQ(Z_AnnDraw(full.dc(), nullptr, tree.root()), ANN_SUCCESS);
                    ASSERT_GT(full.countOther(kWhite), 0) << s.name;
                    for (const Update& update : updates) {
                        const RECT& u = update.r;
                        part.clear(kWhite);
                        const int saved = SaveDC(part.dc());
                        if (update.asClip) IntersectClipRect(part.dc(), u.left, u.top, u.right, u.bottom);
                        ASSERT_EQ(Z_AnnDraw(part.dc(), update.asClip ? nullptr : &u, tree.root()), ANN_SUCCESS);
                        RestoreDC(part.dc(), saved);
                        // Equal pixels turn black.
                        BitBlt(part.dc(), u.left, u.top, u.right - u.left, u.bottom - u.top, full.dc(), u.left, u.top,
                               SRCINVERT);
                        const int differ = part.countOther(kBlack, u);
                        EXPECT_EQ(differ, 0) << s.name << ", style " << style << ", width " << width << ", options "
                                             << std::hex << options << std::dec << ", update (" << u.left << ", "
                                             << u.top << ", " << u.right << ", " << u.bottom << ")" << (update.asClip ? " as the clip" : "");
                    }
                }
    }
}
