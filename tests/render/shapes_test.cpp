// The shape drawers as the dispatcher uses them: each type's main shape drawn
// on a 32-bit DIB and probed at pixels its geometry fixes; the geometry they
// share (client rectangles, arrow heads, arc sides); regions; pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "object_fixture.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "core/object.h"
#include "canvas.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/pointer.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255),
                   kGreen = RGB(0, 255, 0);
// The cast comes before the complement so the mask is formed in 32 unsigned bits. Cases that use
// it run with just this one bit cleared, and several shapes appear in the table under both
// settings to cover both ways of drawing an outline.
constexpr uint32_t kGdiDashes = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES);

RECT whole(const Canvas& k) { return RECT{0, 0, k.width(), k.height()}; }

// Some pixel within one pixel of (x, y) has the colour.
bool around(const Canvas& k, int x, int y, COLORREF c) {
    // Nine pixels are sampled. Turned shapes and curves need this slack because a mapped point is
    // rounded to a whole pixel and the outline may have been rounded to its neighbour.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (k.pixel(x + dx, y + dy) == c) return true;
    return false;
}

// The three corners go in as top left, bottom left, bottom right; the fourth follows from them.
// The order matters: with l greater than r the box counts as mirrored, as MirroredRect3 shows.
void setBox(AnnObject* o, double l, double t, double r, double b) {
    o->rect3 = AnnRect3{{l, t}, {l, b}, {r, b}};
}

// Replaces the whole point array. The new one comes from KRN_ALLOC because a later call here
// releases it with KRN_FREE, and pointCount must change together with it, since it is the only
// record of the array's length.
void setPoints(AnnObject* o, std::vector<AnnPointD> pts) {
    if (o->points) KRN_FREE(o->points);
    o->points = static_cast<AnnPointD*>(KRN_ALLOC(uint32_t(pts.size()), sizeof(AnnPointD)));
    for (size_t i = 0; i < pts.size(); ++i) o->points[i] = pts[i];
    o->pointCount = uint32_t(pts.size());
}

// The picture of a point, pushpin or stamp: w x h pixels of one colour.
void setPicture(AnnBitmap* b, int w, int h, COLORREF c) {
    auto* z = reinterpret_cast<ZwBitmap*>(b);
    // A failed assertion returns from this helper only, not from the test, so it keeps the loop
    // below from writing to a buffer that was never made; the setup that called it runs on.
    ASSERT_EQ(Z_KrnAllocBitmap(z, sizeof(AnnBitmap), w, h, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by bytesPerRow and not by 3 * w, because a row may be padded beyond
            // its pixels.
            uint8_t* p = z->data + y * z->bytesPerRow + 3 * x;
            // The bitmap was asked for in BGR order, so blue is the first byte of each pixel.
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
}

// A picture of one colour (an enhanced metafile) in a drawing record.
void setDrawing(AnnDrawing* d, COLORREF c) {
    // With null arguments the metafile lives in memory, uses the display as its reference device
    // and takes its bounds from what is drawn into it.
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH b = CreateSolidBrush(c);
    const RECT r{0, 0, 40, 30};
    // The fill is the only thing recorded, so it makes up the whole picture. Wherever the picture
    // is stretched to, a probe inside it finds this one colour.
    FillRect(mdc, &r, b);
    DeleteObject(b);
    HENHMETAFILE emf = CloseEnhMetaFile(mdc);
    ASSERT_EQ(annDisplay()->drawingFromMetafile(emf, reinterpret_cast<ZwDrawing*>(d)), 1);
}

// annTransformPoints changes points in place, so a local copy is transformed. The checks use this
// to move a probe chosen on the upright shape to where the case's matrix puts it.
AnnPointD mapped(const AnnMatrix* m, double x, double y) {
    AnnPointD p{x, y};
    annTransformPoints(m, &p, 1);
    return p;
}

bool closeTo(COLORREF a, COLORREF b, int tol) {
    // The channel values are bytes that widen to int before the subtraction, so a negative
    // difference stays negative and abs gives the true distance.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// Yellow at alpha 128 over white: only the blue channel drops, to about half.
constexpr COLORREF kYellowOnWhite = RGB(255, 255, 127);

AnnMatrix turned30() {
    AnnMatrix m;
    // (70, 50) is the centre of the box (20, 20)-(120, 80) that most turned cases use. It stays
    // where it is under the turn, so the middle of those shapes can be probed without mapping.
    const AnnPointD c{70, 50};
    // A sixth of a half turn is 30 degrees, which leaves no side of a box parallel to the pixel
    // grid.
    annRotateMatrix(&m, &c, ANN_HALF_TURN / 6);
    return m;
}

// --- the table of drawn types -------------------------------------------------------

struct DrawCase {
    const char* name;
    uint32_t type;
    uint32_t options;
    COLORREF paper;
    // Runs on a newly created object before the draw. What it leaves alone keeps the value the
    // object was created with, and several cases rely on such defaults, for example the yellow of
    // the note.
    std::function<void(AnnObject*)> setup;
    // Receives the same matrix the object was drawn with, so that it can map its probes.
    std::function<void(const Canvas&, const AnnMatrix*)> check;
    // The identity by default, so a case that gives no matrix is drawn with object units equal to
    // pixels.
    AnnMatrix matrix{1, 0, 0, 1, 0, 0};
};

// googletest finds this by argument lookup and prints the name of a failing case; otherwise it
// would dump the bytes of the structure.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawnShape : public ::testing::TestWithParam<DrawCase> {
public:
    // For PS_NULL pens and BS_NULL brushes the system hands out its shared
    // stock objects, which the kernel's tracker registers at their first
    // creation and keeps; make them once before any draw is counted.
    static void SetUpTestSuite() {
        const LOGBRUSH hollow{BS_NULL, 0, 0};
        Z_KrnDeleteObject(Z_KrnCreatePen(PS_NULL, 0, 0, __LINE__, __FILE__));
        Z_KrnDeleteObject(Z_KrnCreateBrushIndirect(&hollow, __LINE__, __FILE__));
    }
};

TEST_P(DrawnShape, MainShapeAtItsPixels) {
    const DrawCase& c = GetParam();
    // Set before the object is created, so that its creation, the setup and the draw all come
    // after the case's options.
    Options options(c.options);
    Canvas canvas(200, 160, c.paper);
    Obj obj(c.type);
    ASSERT_TRUE(obj.get());
    c.setup(obj.get());
    const RECT paint = whole(canvas);
    {
        // The inner block limits the guard to the draw. Points, pictures and names made by setup
        // stay with the object and must not count against it, while whatever the drawer allocates
        // has to be released by the end of the block.
        KrnGuard guard;
        annDrawObject(canvas.dc(), &paint, obj.get(), &c.matrix, 0);
    }
    c.check(canvas, &c.matrix);
}

// Sets only the box and the line colour. The cases that use it without a fill mode expect the
// centre (70, 50) to keep the paper colour, so they also check that a new object is unfilled.
void redRect(AnnObject* o) {
    setBox(o, 20, 20, 120, 80);
    o->foreColor = kRed;
}

void expectRectEdges(const Canvas& k, COLORREF edge) {
    // Corners (20, 20) and (120, 80): the right and bottom edges are inclusive.
    EXPECT_EQ(k.pixel(20, 50), edge);
    EXPECT_EQ(k.pixel(120, 50), edge);
    EXPECT_EQ(k.pixel(70, 20), edge);
    EXPECT_EQ(k.pixel(70, 80), edge);
    EXPECT_EQ(k.pixel(10, 50), kWhite);
    // Column 121 and, below, row 81 are the first ones past the inclusive edges, so an outline
    // that is one pixel too far out fails here.
    EXPECT_EQ(k.pixel(121, 50), kWhite);
    EXPECT_EQ(k.pixel(70, 81), kWhite);
}

// The top edge of a dashed shape has both dashes and gaps.
void expectDashedRow(const Canvas& k, int y, int x0, int x1) {
    // Only the share of coloured pixels is tested, not the pattern, so the check does not depend
    // on where the dashes start. For x from 20 to 120 the count must be above 100 / 5 = 20 and
    // below 100 * 9 / 10 = 90; a solid row would give 101 and an empty one 0.
    int on = 0;
    for (int x = x0; x <= x1; ++x) on += k.pixel(x, y) == kRed;
    EXPECT_GT(on, (x1 - x0) / 5);
    EXPECT_LT(on, (x1 - x0) * 9 / 10);
}

// Each entry builds its own canvas and object, so the order of entries does not matter. The
// matrices from turned30() are computed while this table is initialised, before any test runs.
const DrawCase kCases[] = {
    {"RectangleSolid", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite, redRect,
     [](const Canvas& k, const AnnMatrix*) {
         expectRectEdges(k, kRed);
         EXPECT_EQ(k.pixel(70, 50), kWhite);
     }},
    {"RectangleSolidGdi", ANN_TYPE_RECTANGLE, kGdiDashes, kWhite, redRect,
     [](const Canvas& k, const AnnMatrix*) {
         expectRectEdges(k, kRed);
         EXPECT_EQ(k.pixel(70, 50), kWhite);
     }},
    {"RectangleOwnDashes", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->lineStyle = 1;  // dash: 2 on, 2 off at one pixel, from the top-left corner
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(20, 20), kRed);
         EXPECT_EQ(k.pixel(21, 20), kRed);
         // The four-pixel period starting at x = 20 puts the dash on 20 and 21, the gap on 22 and
         // 23 and the next dash on 24.
         EXPECT_EQ(k.pixel(22, 20), kWhite);
         EXPECT_EQ(k.pixel(23, 20), kWhite);
         EXPECT_EQ(k.pixel(24, 20), kRed);
     }},
    {"RectangleGdiDashes", ANN_TYPE_RECTANGLE, kGdiDashes, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->lineStyle = 1;
     },
     [](const Canvas& k, const AnnMatrix*) { expectDashedRow(k, 20, 20, 120); }},
    {"RectangleOpaque", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->fillMode = 2;
         o->backColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix*) {
         expectRectEdges(k, kRed);
         EXPECT_EQ(k.pixel(70, 50), kBlue);
     }},
    {"RectangleTranslucent", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->fillMode = 3;
         o->fillAlpha = 128;
         o->backColor = kYellow;
     },
     [](const Canvas& k, const AnnMatrix*) {
         // At alpha 128 of 255 the paper keeps 127 / 255 of its blue, which is 127. The tolerance
         // of 2 allows for different rounding in the blend.
         EXPECT_TRUE(closeTo(k.pixel(70, 50), kYellowOnWhite, 2)) << std::hex << k.pixel(70, 50);
         EXPECT_EQ(k.pixel(20, 50), kRed);
         EXPECT_EQ(k.pixel(10, 50), kWhite);
     }},
    {"RectangleRotated", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->fillMode = 2;
         o->backColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix* m) {
         // The mapped left edge point lies at x = 70 - 50 * cos 30, about 26.7, and the outer one
         // at 70 - 65 * cos 30, about 13.7, so both stay on the canvas after the turn.
         const AnnPointD left = mapped(m, 20, 50), inside = mapped(m, 70, 50), out = mapped(m, 5, 50);
         EXPECT_TRUE(around(k, annRound(left.x), annRound(left.y), kRed));
         EXPECT_EQ(k.pixel(annRound(inside.x), annRound(inside.y)), kBlue);
         EXPECT_EQ(k.pixel(annRound(out.x), annRound(out.y)), kWhite);
     },
     turned30()},
    {"EllipseSolid", ANN_TYPE_ELLIPSE, ANN_OPT_DEFAULT, kWhite, redRect,
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_TRUE(around(k, 20, 50, kRed));
         EXPECT_TRUE(around(k, 70, 20, kRed));
         EXPECT_TRUE(around(k, 120, 50, kRed));
         EXPECT_EQ(k.pixel(70, 50), kWhite);
         EXPECT_EQ(k.pixel(23, 23), kWhite);  // the corner of the box stays outside
     }},
    {"EllipseSolidGdi", ANN_TYPE_ELLIPSE, kGdiDashes, kWhite, redRect,
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_TRUE(around(k, 20, 50, kRed));
         EXPECT_TRUE(around(k, 70, 80, kRed));
         EXPECT_EQ(k.pixel(70, 50), kWhite);
         // (23, 23) is inside the box but outside the curve: (47 / 50)^2 + (27 / 30)^2 is about
         // 0.88 + 0.81 = 1.69, above 1. A rectangle drawn in place of the ellipse would be noticed
         // near here.
         EXPECT_EQ(k.pixel(23, 23), kWhite);
     }},
    {"EllipseOwnDots", ANN_TYPE_ELLIPSE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->lineStyle = 2;  // dots of 1 pixel, gaps of 2: about a third of the outline
     },
     [](const Canvas& k, const AnnMatrix*) {
         const int on = k.count(kRed);  // a solid outline of this ellipse has about 250 pixels
         // A third of 250 is about 83. The limits leave room for how the dots fall on the curve
         // and still reject both a solid outline and an almost empty one.
         EXPECT_GT(on, 50);
         EXPECT_LT(on, 140);
     }},
    {"EllipseOpaque", ANN_TYPE_ELLIPSE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->fillMode = 2;
         o->backColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(70, 50), kBlue);
         EXPECT_EQ(k.pixel(23, 23), kWhite);
     }},
    {"EllipseTranslucent", ANN_TYPE_ELLIPSE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         o->fillMode = 3;
         o->fillAlpha = 128;
         o->backColor = kYellow;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_TRUE(closeTo(k.pixel(70, 50), kYellowOnWhite, 2));
         EXPECT_EQ(k.pixel(23, 23), kWhite);
     }},
    {"EllipseRotated", ANN_TYPE_ELLIPSE, ANN_OPT_DEFAULT, kWhite, redRect,
     [](const Canvas& k, const AnnMatrix* m) {
         // The ends of the half axes (120, 50) and (70, 20), turned.
         const AnnPointD a = mapped(m, 120, 50), b = mapped(m, 70, 20);
         EXPECT_TRUE(around(k, annRound(a.x), annRound(a.y), kRed));
         EXPECT_TRUE(around(k, annRound(b.x), annRound(b.y), kRed));
         EXPECT_EQ(k.pixel(70, 50), kWhite);
     },
     turned30()},
    {"PolygonOpaque", ANN_TYPE_POLYGON, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{30, 120}, {100, 20}, {170, 120}});
         o->foreColor = kRed;
         o->fillMode = 2;
         o->backColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(100, 120), kRed);  // on the closing side
         EXPECT_EQ(k.pixel(100, 90), kBlue);
         // At y = 40 the left side of the triangle is at x = 30 + 70 * 0.8 = 86, so x = 40 is
         // outside the shape though inside its bounding box's columns.
         EXPECT_EQ(k.pixel(40, 40), kWhite);
     }},
    {"PolygonTranslucent", ANN_TYPE_POLYGON, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{30, 120}, {100, 20}, {170, 120}});
         o->foreColor = kRed;
         o->fillMode = 3;
         o->fillAlpha = 128;
         o->backColor = kYellow;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_TRUE(closeTo(k.pixel(100, 90), kYellowOnWhite, 2));
         EXPECT_EQ(k.pixel(40, 40), kWhite);
     }},
    {"PolygonRotatedGdi", ANN_TYPE_POLYGON, kGdiDashes, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{30, 120}, {100, 20}, {170, 120}});
         o->foreColor = kRed;
         o->fillMode = 2;
         o->backColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix* m) {
         const AnnPointD inside = mapped(m, 100, 90), corner = mapped(m, 100, 20);
         EXPECT_EQ(k.pixel(annRound(inside.x), annRound(inside.y)), kBlue);
         EXPECT_TRUE(around(k, annRound(corner.x), annRound(corner.y), kRed));
     },
     turned30()},
    {"LineSolid", ANN_TYPE_LINE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{20, 100}, {180, 100}});
         o->foreColor = kRed;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(20, 100), kRed);
         EXPECT_EQ(k.pixel(100, 100), kRed);
         EXPECT_EQ(k.pixel(100, 102), kWhite);
     }},
    {"LineOwnDashes", ANN_TYPE_LINE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{20, 100}, {180, 100}});
         o->foreColor = kRed;
         o->lineStyle = 1;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(20, 100), kRed);
         EXPECT_EQ(k.pixel(22, 100), kWhite);
         EXPECT_EQ(k.pixel(24, 100), kRed);
     }},
    {"LineGdiDashes", ANN_TYPE_LINE, kGdiDashes, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{20, 100}, {180, 100}});
         o->foreColor = kRed;
         o->lineStyle = 1;
     },
     [](const Canvas& k, const AnnMatrix*) { expectDashedRow(k, 100, 20, 179); }},
    {"PolylineWide", ANN_TYPE_POLYLINE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{20, 20}, {100, 20}, {100, 100}});
         o->foreColor = kRed;
         // A width of 5 centred on y = 20 covers rows 18 to 22, so the probe on row 22 fails with
         // a thinner pen.
         o->lineWidth = 5;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(60, 20), kRed);
         EXPECT_EQ(k.pixel(60, 22), kRed);  // within half the width
         EXPECT_EQ(k.pixel(100, 60), kRed);
         EXPECT_EQ(k.pixel(60, 60), kWhite);
     }},
    {"FreehandRotated", ANN_TYPE_FREEHAND, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{30, 50}, {50, 50}, {70, 50}, {90, 50}, {110, 50}});
         o->foreColor = kRed;
     },
     [](const Canvas& k, const AnnMatrix* m) {
         // x = 60 lies between the stored points 50 and 70, so the probe tests the joining segment
         // and not just a point. The other probe is 10 units off the stroke, at right angles to
         // it.
         const AnnPointD on = mapped(m, 60, 50), off = mapped(m, 60, 60);
         EXPECT_TRUE(around(k, annRound(on.x), annRound(on.y), kRed));
         EXPECT_EQ(k.pixel(annRound(off.x), annRound(off.y)), kWhite);
     },
     turned30()},
    {"PointerHorizontal", ANN_TYPE_POINTER, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         o->pointerPoints[0] = {150, 50};  // tip
         o->pointerPoints[1] = {30, 50};
         o->foreColor = kRed;
         o->lineWidth = 3;  // head 11 x 11
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(80, 50), kRed);       // shaft
         EXPECT_EQ(k.pixel(80, 55), kWhite);
         // This probe is 7 behind the tip and 3 to the side. With a head 11 long, the outer edge
         // there is about 3.5 from the axis and the notch edge about 1.5, so 3 falls in the filled
         // part and clear of the shaft.
         EXPECT_EQ(k.pixel(143, 53), kRed);      // inside the filled head, beside the notch
         EXPECT_EQ(k.pixel(157, 50), kWhite);    // nothing beyond the tip
     }},
    {"PointerVertical", ANN_TYPE_POINTER, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         o->pointerPoints[0] = {50, 150};
         o->pointerPoints[1] = {50, 30};
         o->foreColor = kRed;
         o->lineWidth = 3;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(50, 80), kRed);
         // The same probe as in the horizontal case with x and y exchanged: 7 behind the tip, 3 to
         // the side.
         EXPECT_EQ(k.pixel(53, 143), kRed);
         EXPECT_EQ(k.pixel(55, 80), kWhite);
     }},
    {"PointerZeroLengthPointsLeft", ANN_TYPE_POINTER, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         // Equal tip and tail give no direction to follow, yet a head is still drawn. It lies on
         // the smaller x side of the point: (93, 103) is the 7 by 3 probe of the horizontal
         // pointer, and its mirror image (107, 103) must stay empty.
         o->pointerPoints[0] = o->pointerPoints[1] = {100, 100};
         o->foreColor = kRed;
         o->lineWidth = 3;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(93, 103), kRed);
         EXPECT_EQ(k.pixel(107, 103), kWhite);
     }},
    {"HiliteMasksThePaper", ANN_TYPE_HILITE, ANN_OPT_DEFAULT, kCyan,
     [](AnnObject* o) { setBox(o, 20, 20, 120, 80); },
     [](const Canvas& k, const AnnMatrix*) {
         // Setup gives only the box, so the yellow is the object's default colour. The AND works
         // bit by bit on the COLORREF values: 0x00FFFF & 0xFFFF00 = 0x00FF00.
         EXPECT_EQ(k.pixel(70, 50), kGreen);  // yellow AND cyan
         EXPECT_EQ(k.pixel(10, 50), kCyan);
     }},
    {"RedactRotated", ANN_TYPE_REDACT, ANN_OPT_DEFAULT, kWhite, [](AnnObject* o) { setBox(o, 20, 20, 120, 80); },
     [](const Canvas& k, const AnnMatrix* m) {
         const AnnPointD in = mapped(m, 70, 50), out = mapped(m, 5, 50);
         EXPECT_EQ(k.pixel(annRound(in.x), annRound(in.y)), kBlack);
         EXPECT_EQ(k.pixel(annRound(out.x), annRound(out.y)), kWhite);
     },
     turned30()},
    {"NoteShadowAtZoom2", ANN_TYPE_NOTE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) { setBox(o, 10, 10, 60, 40); },
     [](const Canvas& k, const AnnMatrix*) {
         // Client box (20, 20)-(121, 81); the shadow is 8 pixels: 113..120.
         EXPECT_EQ(k.pixel(20, 50), kBlack);
         EXPECT_EQ(k.pixel(70, 50), kYellow);
         int dark = 0;
         // Counting black over four neighbouring columns gives 2 whichever column the pattern
         // starts on, so the check does not depend on its phase.
         for (int x = 113; x <= 116; ++x) dark += k.pixel(x, 50) == kBlack;
         EXPECT_EQ(dark, 2);  // every other pixel
     },
     AnnMatrix{2, 0, 0, 2, 0, 0}},
    {"NoteFixedWidthKeeps4", ANN_TYPE_NOTE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 10, 10, 60, 40);
         o->lineFixedWidth = 1;
     },
     [](const Canvas& k, const AnnMatrix*) {
         // With the fixed width the shadow stays 4 pixels at zoom 2 and takes columns 117 to 120.
         // Columns 114 and 115 would lie in an 8-pixel shadow, where one of two neighbours would
         // be black, so both must be yellow.
         EXPECT_EQ(k.pixel(114, 50), kYellow);
         EXPECT_EQ(k.pixel(115, 50), kYellow);
         int dark = 0;
         for (int x = 117; x <= 120; ++x) dark += k.pixel(x, 50) == kBlack;
         EXPECT_EQ(dark, 2);
     },
     AnnMatrix{2, 0, 0, 2, 0, 0}},
    {"ButtonRaised", ANN_TYPE_BUTTON, ANN_OPT_DEFAULT, kWhite, [](AnnObject* o) { setBox(o, 20, 20, 120, 60); },
     [](const Canvas& k, const AnnMatrix*) {
         // The expected colours are read from the system at run time, so the case holds under any
         // colour scheme. The mask keeps the three colour bytes, which is all a pixel is compared
         // on.
         EXPECT_EQ(k.pixel(20, 40), GetSysColor(COLOR_WINDOWFRAME) & 0xFFFFFF);
         EXPECT_EQ(k.pixel(21, 40), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
         EXPECT_EQ(k.pixel(70, 40), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
     }},
    {"ButtonPressed", ANN_TYPE_BUTTON, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 60);
         o->activeState = 1;
     },
     [](const Canvas& k, const AnnMatrix*) {
         // Pressed, the column just inside the frame changes from the highlight to the shadow
         // colour, while the face stays the same.
         EXPECT_EQ(k.pixel(21, 40), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
         EXPECT_EQ(k.pixel(70, 40), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
     }},
    {"PointCircle", ANN_TYPE_POINT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{100, 100}});
         o->pointUseBitmap = 0;
         o->pointRadius = 9;
         o->pointFillColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(100, 100), kBlue);
         // Radius 9 puts the leftmost outline pixel near 100 - 9 = 91. The probe at 112 is 3
         // beyond the right end at 109.
         EXPECT_TRUE(around(k, 91, 100, kBlack));
         EXPECT_EQ(k.pixel(112, 100), kWhite);
     }},
    {"PointWithoutPictureIsNotDrawn", ANN_TYPE_POINT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{100, 100}});
         o->pointUseBitmap = 0;
         o->pointRadius = 9;
         // Releases the picture the object was created with. The circle does not show that
         // picture, but without it even the circle is left out; PointCircle differs only in
         // keeping it and in its fill colour.
         Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&o->bitmap), sizeof(AnnBitmap));
     },
     [](const Canvas& k, const AnnMatrix*) { EXPECT_EQ(k.countOther(kWhite, whole(k)), 0); }},
    {"PointPicture", ANN_TYPE_POINT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setPoints(o, {{100, 100}});
         setPicture(&o->bitmap, 10, 10, kRed);
         o->transparent = 0;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(100, 100), kRed);
         // The 10 x 10 picture is centred on the point and so reaches about 5 pixels each way:
         // (96, 96) is covered and (100, 110) is not.
         EXPECT_EQ(k.pixel(96, 96), kRed);
         EXPECT_EQ(k.pixel(100, 110), kWhite);
     }},
    {"PushpinOpenInDesign", ANN_TYPE_PUSHPIN, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setPicture(&o->bitmap, 8, 8, kRed);
         // Unlike bitmap, secondaryBitmap is a pointer, so the record it points to has to exist
         // once the object has been created.
         setPicture(o->secondaryBitmap, 8, 8, kBlue);
         o->transparent = 0;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(20, 50), kBlack);     // body outline
         EXPECT_EQ(k.pixel(27, 27), kRed);       // open picture in the inner box
         EXPECT_EQ(k.pixel(80, 60), kYellow);    // body
     }},
    {"PushpinClosedInRun", ANN_TYPE_PUSHPIN, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setPicture(&o->bitmap, 8, 8, kRed);
         setPicture(o->secondaryBitmap, 8, 8, kBlue);
         o->transparent = 0;
         o->userMode = ANN_USERMODE_RUN;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(20, 50), kWhite);  // no body
         EXPECT_EQ(k.pixel(27, 27), kBlue);   // the closed picture
         // The same picture colour is seen at (27, 27) but not here, which places the edge of the
         // inner box between the two probes.
         EXPECT_EQ(k.pixel(24, 24), kWhite);  // clipped to the inner box
     }},
    {"EncryptorInDesign", ANN_TYPE_ENCRYPT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         // Two different colours show which of the two drawings was chosen: the first for an
         // encryptor, the second when the encryptor flag is 0.
         setDrawing(&o->metafile, kRed);
         setDrawing(&o->secondaryMetafile, kBlue);
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(70, 60), kRed);
         EXPECT_EQ(k.pixel(150, 130), kWhite);
     }},
    {"DecryptorInDesign", ANN_TYPE_ENCRYPT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setDrawing(&o->metafile, kRed);
         setDrawing(&o->secondaryMetafile, kBlue);
         o->encryptor = 0;
     },
     [](const Canvas& k, const AnnMatrix*) { EXPECT_EQ(k.pixel(70, 60), kBlue); }},
    {"EncryptorNotInRun", ANN_TYPE_ENCRYPT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setDrawing(&o->metafile, kRed);
         o->userMode = ANN_USERMODE_RUN;
     },
     [](const Canvas& k, const AnnMatrix*) { EXPECT_EQ(k.countOther(kWhite, whole(k)), 0); }},
    {"EncryptorNotWhileRealized", ANN_TYPE_ENCRYPT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setDrawing(&o->metafile, kRed);
         // Only this field differs from the design case that does draw, so an empty canvas can be
         // put down to it. The user mode is left as it was.
         o->renderMode = 1;
     },
     [](const Canvas& k, const AnnMatrix*) { EXPECT_EQ(k.countOther(kWhite, whole(k)), 0); }},
    {"HotspotPicture", ANN_TYPE_HOTSPOT, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         setBox(o, 20, 20, 120, 100);
         setDrawing(&o->metafile, kRed);
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.pixel(70, 60), kRed);
         EXPECT_EQ(k.pixel(150, 130), kWhite);
     }},
    {"NameLabelOpaque", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         // The object gets its own copy of the text, not a pointer to the literal.
         annDupString(L"Box", &o->nameText);
         o->showName = 1;
         o->nameBackColor = kBlue;
     },
     [](const Canvas& k, const AnnMatrix*) { EXPECT_GT(k.count(kBlue), 0); }},
    {"NameLabelTransparent", ANN_TYPE_RECTANGLE, ANN_OPT_DEFAULT, kWhite,
     [](AnnObject* o) {
         redRect(o);
         annDupString(L"Box", &o->nameText);
         o->showName = 1;
         // The colour stays blue although it is not to be painted. A label that ignored the
         // transparent flag would then leave blue pixels to count.
         o->nameBackColor = kBlue;
         o->nameBackTransparent = 1;
     },
     [](const Canvas& k, const AnnMatrix*) {
         EXPECT_EQ(k.count(kBlue), 0);
         EXPECT_EQ(k.pixel(20, 50), kRed);
     }},
};

// The last argument names each test after its case instead of its index. googletest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, DrawnShape, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawCase>& i) { return std::string(i.param.name); });

// --- geometry -----------------------------------------------------------------------

TEST(ShapeGeometry, ClientRectangleOfARect3) {
    struct Row {
        AnnRect3 r;
        int aligned;
        RECT expect;  // checked when aligned
    } rows[] = {
        {{{10, 10}, {10, 20}, {20, 20}}, 1, {10, 10, 21, 21}},          // a corner at 20.0 ends before 21
        {{{10, 10}, {10, 20}, {20.2, 20}}, 1, {10, 10, 22, 21}},        // at 20.2 before 22
        {{{10.5, 10}, {10, 20}, {20, 20}}, 1, {10, 10, 22, 21}},        // tilted by half a pixel: still upright
        {{{9.9999999, 10}, {9.9999999, 20}, {19.0999999, 20}}, 1, {10, 10, 21, 21}},  // snapped to 10 and 21
        {{{20, 10}, {10, 20}, {20, 30}}, 0, {}},                        // turned by 45 degrees
    };
    // The expected rows fit one rule: after snapping, left and top round down, right and bottom
    // round up and gain one. In the tilted row the fourth corner is 10.5 + (20 - 10) = 20.5, which
    // rounds up to 21 and ends at 22.
    for (const Row& row : rows) {
        RECT out{};
        EXPECT_EQ(annRectToClientRect(nullptr, &row.r, &out), row.aligned);
        if (row.aligned) {
            EXPECT_TRUE(EqualRect(&out, &row.expect))
                << out.left << "," << out.top << "," << out.right << "," << out.bottom;
        }
    }
    // Through a matrix: zoom 2 and offset 5.
    const AnnMatrix m{2, 0, 0, 2, 5, 5};
    const AnnRect3 r{{10, 10}, {10, 20}, {20, 20}};
    RECT out;
    EXPECT_EQ(annRectToClientRect(&m, &r, &out), 1);
    // 10 * 2 + 5 = 25, and on the right 20 * 2 + 5 = 45, plus one for the exclusive edge.
    EXPECT_EQ(out.left, 25);
    EXPECT_EQ(out.right, 46);
}

TEST(ShapeGeometry, PointerArrowPoints) {
    struct Row {
        AnnPointD tip, tail;
        // One closed outline in drawing order: tip, back corner, notch, tail, notch again, other
        // back corner. The shaft is walked out and back along the same line, so head and shaft
        // form a single polygon. For size 10 the back corners are 10 behind the tip and 5 to the
        // side, the notch 5 behind.
        POINT expect[6];
    } rows[] = {
        {{100, 50}, {20, 50}, {{100, 50}, {90, 55}, {95, 50}, {20, 50}, {95, 50}, {90, 45}}},
        {{50, 100}, {50, 20}, {{50, 100}, {45, 90}, {50, 95}, {50, 20}, {50, 95}, {55, 90}}},
        // Zero length: the head points toward -x.
        {{50, 50}, {50, 50}, {{50, 50}, {40, 55}, {45, 50}, {50, 50}, {45, 50}, {40, 45}}},
    };
    const double size[2] = {10, 10};
    for (const Row& row : rows) {
        const AnnPointD pp[2] = {row.tip, row.tail};
        POINT out[6];
        annCalcPointerArrow(nullptr, pp, size, out);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(out[i].x, row.expect[i].x) << "point " << i;
            EXPECT_EQ(out[i].y, row.expect[i].y) << "point " << i;
        }
    }
    // The bounds of the core use the same head.
    const AnnPointD pp[2] = {{100, 50}, {20, 50}};
    RECT bounds;
    annPointerClientRect(nullptr, pp, size, &bounds);
    // The back corners lie at y = 45 and y = 55; the bottom is exclusive, hence 56.
    EXPECT_EQ(bounds.top, 45);
    EXPECT_EQ(bounds.bottom, 56);
}

TEST(ShapeGeometry, ProtractorArcSide) {
    const AnnPointD v{0, 0}, right{10, 0}, down{0, 10};
    // The arguments are arm, vertex, arm and a flag. Exchanging the arms or flipping the flag
    // swaps results 0 and 2, so doing both gives the same side again. Arms in the same direction
    // give 1 with either flag.
    EXPECT_EQ(annProtractorArcSide(&right, &v, &down, 1), 2);
    EXPECT_EQ(annProtractorArcSide(&right, &v, &down, 0), 0);
    EXPECT_EQ(annProtractorArcSide(&down, &v, &right, 1), 0);
    EXPECT_EQ(annProtractorArcSide(&down, &v, &right, 0), 2);
    EXPECT_EQ(annProtractorArcSide(&right, &v, &right, 1), 1);
    EXPECT_EQ(annProtractorArcSide(&right, &v, &right, 0), 1);
}

TEST(ShapeGeometry, CoincidentArmsArc) {
    // Acute: no arc; otherwise a full circle around the vertex.
    const AnnPointD pts[3] = {{80, 50}, {50, 50}, {80, 50}};
    for (int acute = 0; acute <= 1; ++acute) {
        Canvas k(120, 100);
        // annDrawArc is given no pen, so the DC's current one draws the arc. The old pen is put
        // back before the canvas goes away.
        HGDIOBJ old = SelectObject(k.dc(), GetStockObject(BLACK_PEN));
        EXPECT_EQ(annDrawArc(k.dc(), nullptr, pts, 20, acute), 1);
        SelectObject(k.dc(), old);
        // With radius 20 the probes sit straight above and below the vertex, a quarter turn from
        // the arms at either side, so only a real circle reaches both.
        EXPECT_EQ(around(k, 50, 30, kBlack), acute == 0);
        EXPECT_EQ(around(k, 50, 70, kBlack), acute == 0);
    }
}

TEST(ShapeGeometry, MirroredRect3) {
    Obj rect(ANN_TYPE_RECTANGLE), line(ANN_TYPE_LINE);
    setBox(rect.get(), 10, 10, 20, 20);
    EXPECT_EQ(annIsRect3Mirrored(rect.get()), 0);
    rect->rect3 = AnnRect3{{20, 10}, {20, 20}, {10, 20}};  // reversed left to right
    EXPECT_EQ(annIsRect3Mirrored(rect.get()), 1);
    // The same three corners in an object of another type: a line is not reported as mirrored, so
    // the answer depends on the type as well as on the corners.
    line->rect3 = rect->rect3;
    EXPECT_EQ(annIsRect3Mirrored(line.get()), 0);
    EXPECT_EQ(annIsRect3Mirrored(nullptr), 0);
}

TEST(ShapeGeometry, EllipsePolygonStaysOnTheEllipse) {
    const AnnRect3 r{{20, 20}, {20, 80}, {120, 80}};
    AnnMatrix m = turned30();
    uint32_t n = 0;
    KrnGuard guard;
    POINT* pts = annEllipseToPoints(&m, &r, &n);
    ASSERT_TRUE(pts);
    EXPECT_GT(n, 100u);
    for (uint32_t i = 0; i < n; ++i) {
        // Back into the ellipse's own frame: (x/50)^2 + (y/30)^2 is about 1.
        AnnMatrix inv = m;
        // Inverts in place, so a fresh copy of the matrix is taken for each point.
        annInvertMatrix(&inv);
        const AnnPointD p = mapped(&inv, pts[i].x, pts[i].y);
        const double e = std::hypot((p.x - 70) / 50, (p.y - 50) / 30);
        // The points are whole pixels, off by up to about 0.71 from the true curve. Across the
        // shorter half axis that is 0.71 / 30, about 0.024, which the tolerance of 0.03 just
        // admits.
        EXPECT_NEAR(e, 1.0, 0.03) << i;
        if (i) {
            // Rounding can drop neighbouring curve points on the same pixel; such repeats must
            // have been removed.
            EXPECT_FALSE(pts[i].x == pts[i - 1].x && pts[i].y == pts[i - 1].y);
        }
    }
    // The array belongs to the caller, who has to release it while the guard is still in force.
    KRN_FREE(pts);
}

// --- regions ------------------------------------------------------------------------

TEST(ShapeRegions, UnfilledEllipseHitsInABand) {
    Obj e(ANN_TYPE_ELLIPSE);
    setBox(e.get(), 20, 20, 120, 80);
    KrnGuard guard;
    // The fourth argument asks for the band along the outline; with 0 the next call returns the
    // full disc. That is how an unfilled ellipse can be hit on its line but not through its
    // middle.
    HRGN ring = annCreateEllipseRgn(e.get(), nullptr, &e->rect3, 1, e->lineWidth);
    HRGN disc = annCreateEllipseRgn(e.get(), nullptr, &e->rect3, 0, e->lineWidth);
    ASSERT_TRUE(ring && disc);
    EXPECT_FALSE(PtInRegion(ring, 70, 50));
    EXPECT_TRUE(PtInRegion(disc, 70, 50));
    EXPECT_TRUE(PtInRegion(ring, 20, 50));   // on the outline
    EXPECT_TRUE(PtInRegion(ring, 21, 50));   // within the 3-pixel band
    EXPECT_FALSE(PtInRegion(ring, 17, 50));
    EXPECT_FALSE(PtInRegion(ring, 25, 50));
    Z_KrnDeleteObject(ring);
    Z_KrnDeleteObject(disc);
}

TEST(ShapeRegions, RotatedEllipseAndPolygon) {
    Obj e(ANN_TYPE_ELLIPSE);
    setBox(e.get(), 20, 20, 120, 80);
    const AnnMatrix m = turned30();
    KrnGuard guard;
    HRGN ring = annCreateEllipseRgn(e.get(), &m, &e->rect3, 1, 1.0);
    ASSERT_TRUE(ring);
    const AnnPointD end = mapped(&m, 120, 50);
    EXPECT_TRUE(PtInRegion(ring, annRound(end.x), annRound(end.y)));
    EXPECT_FALSE(PtInRegion(ring, 70, 50));
    Z_KrnDeleteObject(ring);

    const AnnPointD tri[3] = {{30, 120}, {100, 20}, {170, 120}};
    HRGN poly = annCreatePolygonRgn(nullptr, tri, 3);
    ASSERT_TRUE(poly);
    EXPECT_TRUE(PtInRegion(poly, 100, 90));
    EXPECT_FALSE(PtInRegion(poly, 40, 40));
    Z_KrnDeleteObject(poly);
    // No points give no region, so there is nothing to delete here.
    EXPECT_EQ(annCreatePolygonRgn(nullptr, tri, 0), nullptr);
}

// --- drawers on their own -------------------------------------------------------------

struct SeenRecord {
    // Filled by the window procedure and read by the test. It is global because the procedure
    // receives only the message and has no other link to the test.
    uint32_t count = 0;
    POINT first{}, second{};
} g_seen;

LRESULT CALLBACK recordSink(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ANN_MSG_NOTIFY && wp == ANN_NOTIFY_DRAW) {
        const auto* r = reinterpret_cast<const AnnDrawNotifyRecord*>(lp);
        g_seen.count = r->pointCount;
        g_seen.first = r->points[0];
        // A record with a single point repeats the first one, so nothing past the end of the array
        // is read. Values are copied out here so the test does not depend on the array after the
        // message returns.
        g_seen.second = r->points[r->pointCount > 1 ? 1 : 0];
        return 0;
    }
    // Everything else needs the default handling; creating the window already sends messages whose
    // answer decides whether it succeeds.
    return DefWindowProcW(w, msg, wp, lp);
}

TEST(ShapeDrawers, DrawRecordCarriesTheShapePoints) {
    // The record is sent to its window with the points about to be drawn.
    SeenRecord& seen = g_seen;
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordSink;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ShapesDrawRecordSink";
    RegisterClassW(&wc);
    // A message-only window is never shown. It belongs to the thread that draws, so a sent message
    // runs recordSink directly and g_seen is filled by the time a drawer returns.
    HWND sink = CreateWindowW(L"ShapesDrawRecordSink", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                              nullptr);
    ASSERT_TRUE(sink);
    Canvas k(200, 160);
    AnnDrawNotifyRecord rec{sizeof(AnnDrawNotifyRecord), nullptr, 0, 0, nullptr, sink, 0};

    const AnnRect3 upright{{20, 20}, {20, 80}, {120, 80}};
    EXPECT_NE(annDrawRect3(k.dc(), nullptr, &upright, &rec, nullptr, 1), 0);
    EXPECT_EQ(seen.count, 2u);
    // An upright shape is reported as two corners, the second one past the inclusive edge: 120 + 1
    // = 121.
    EXPECT_EQ(seen.second.x, 121);  // the exclusive corner
    EXPECT_NE(annDrawEllipse(k.dc(), nullptr, &upright, &rec, nullptr), 0);
    EXPECT_EQ(seen.count, 2u);
    const AnnPointD pp[2] = {{150, 50}, {30, 50}};
    const double size[2] = {10, 10};
    EXPECT_NE(annDrawPointer(k.dc(), nullptr, pp, size, &rec), 0);
    // The six points of the arrow outline, as annCalcPointerArrow orders them.
    EXPECT_EQ(seen.count, 6u);
    const AnnPointD line[3] = {{10, 10}, {30, 10}, {30, 40}};
    EXPECT_NE(annDrawPolylinePoints(k.dc(), nullptr, line, 3, &rec), 0);
    EXPECT_EQ(seen.count, 3u);
    EXPECT_EQ(seen.second.x, 30);
    const AnnMatrix m = turned30();
    EXPECT_NE(annDrawRect3(k.dc(), &m, &upright, &rec, nullptr, 1), 0);
    EXPECT_EQ(seen.count, 4u);  // a turned rectangle goes as its four corners
    DestroyWindow(sink);
}

TEST(ShapeDrawers, NoPointsOrNoMemoryDrawNothing) {
    Canvas k(100, 100);
    const AnnPointD tri[3] = {{10, 10}, {90, 10}, {50, 90}};
    EXPECT_EQ(annDrawPolygonPoints(k.dc(), nullptr, tri, 0, nullptr, nullptr), 0);
    EXPECT_EQ(annDrawPolylinePoints(k.dc(), nullptr, nullptr, 3, nullptr), 0);
    KrnGuard guard;
    // Makes the next kernel allocation fail. It is set again before the second drawer so that each
    // of them meets the failure at its own first allocation.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(annDrawPolygonPoints(k.dc(), nullptr, tri, 3, nullptr, nullptr), 0);
    Z_KrnDebugFailAt(1);
    // Turned by 45 degrees on purpose: such an ellipse has to be built as a list of points, which
    // needs memory, whereas an upright one is described by two corners.
    const AnnRect3 turned{{50, 10}, {10, 50}, {50, 90}};
    EXPECT_EQ(annDrawEllipse(k.dc(), nullptr, &turned, nullptr, nullptr), 0);
    // Switches the failure off again, so that it cannot reach later code.
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(k.countOther(kWhite, whole(k)), 0);
}

}  // namespace
