// Text as the drawers show it: the text object at any angle and under a
// scaling map mode, the rectangle region and inset it is clipped by, notes,
// pushpins and text pointers laying their text out in their boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>

#include "canvas.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/text_layout.h"
#include "render/textpointer.h"
#include "text_seam.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Both option bits are cleared so that a test starts without the text options; tests that need the
// frame and text switches add ANN_OPT_TEXT_OPTIONS back with an OR.
constexpr uint32_t kNoTextOptions = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_TEXT_OPTIONS | ANN_OPT_OWN_DASHES);
// Tests ask for more than 50 pixels of ink, or 20 reddish ones, from this text; a much shorter one
// could fall below those counts.
const wchar_t* const kLongText =
    L"The quick brown fox jumps over the lazy dog, again and again, until the box is full and beyond it.";

// The box (l, t)-(r, b) turned by `degrees` (clockwise on the window) about its centre.
AnnRect3 turned(double l, double t, double r, double b, double degrees) {
    // Window y grows downward, so the usual rotation formula with a positive angle turns clockwise
    // on the window.
    const double a = degrees * kPi / 180, cx = (l + r) / 2, cy = (t + b) / 2;
    auto turn = [&](double x, double y) {
        return AnnPointD{cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a),
                         cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a)};
    };
    // The order is top-left, bottom-left, bottom-right: p1 is the corner both sides share, p1 to
    // p2 is the base and p1 to p0 the left side. The mirrored and inset tests rely on this order.
    return AnnRect3{turn(l, t), turn(l, b), turn(r, b)};
}

// Any earlier text is freed first, so this can be called again on the same object. The function
// returns void because ASSERT_TRUE leaves by a plain return; the calling test goes on after a
// failure.
void setText(AnnObject* o, const wchar_t* text) {
    annFreeString(&o->text);
    ASSERT_TRUE(annDupString(text, &o->text));
}

// A text object drawn in red with a 12-point font.
AnnObject* textObject(Tree& tree, const AnnRect3& r, const wchar_t* text) {
    AnnObject* o = lock(tree.add(ANN_TYPE_TEXT));
    o->rect3 = r;
    o->font.fontSize = 12;
    o->foreColor = kRed;
    o->textColor = kRed;
    setText(o, text);
    tree.recalc();
    return o;
}

// Every pixel that is not white lies inside the region; returns how many there are.
int inkInside(const Canvas& c, HRGN region, int* outside) {
    int ink = 0;
    *outside = 0;
    // Any colour other than exact white counts as ink, so the pale edge pixels of smoothed text
    // are held to the region too.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != kWhite) {
                ++ink;
                if (!PtInRegion(region, x, y)) ++*outside;
            }
    return ink;
}

// Pixels of the rectangle that are mostly red (the text colour of these tests).
int reddish(const Canvas& c, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF p = c.pixel(x, y);
            // The limits leave out pale edge pixels: pure red blended equally with white is about
            // (255, 128, 128) and is not counted. The result is therefore lower than the full
            // amount of ink.
            if (p != CLR_INVALID && GetRValue(p) > 160 && GetGValue(p) < 100 && GetBValue(p) < 100) ++n;
        }
    return n;
}

}  // namespace

TEST(TextRect3, RegionIsTheClientBoxOrTheTurnedPolygon) {
    KrnGuard guard;
    const AnnRect3 upright = rect3(10, 20, 110, 70);
    HRGN r = annCreateRect3Rgn(nullptr, &upright);
    RECT box, client;
    // GetRgnBox also returns the kind of region: a single upright rectangle is SIMPLEREGION, while
    // the slanted polygon below must be COMPLEXREGION.
    ASSERT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    annRectToClientRect(nullptr, &upright, &client);
    EXPECT_TRUE(EqualRect(&box, &client));
    Z_KrnDeleteObject(r);

    const AnnRect3 slanted = turned(10, 20, 110, 70, 30);
    r = annCreateRect3Rgn(nullptr, &slanted);
    ASSERT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    // (60, 45) is the centre of the box, which the turn leaves in place. The two points after it
    // lie just within opposite corners of the bounding box, where a slanted rectangle does not
    // reach; a region made from the bounding box alone would contain them.
    EXPECT_TRUE(PtInRegion(r, 60, 45));
    EXPECT_FALSE(PtInRegion(r, box.left + 1, box.top + 1));
    EXPECT_FALSE(PtInRegion(r, box.right - 2, box.bottom - 2));
    Z_KrnDeleteObject(r);
}

TEST(TextRect3, InsetMovesEverySideByHalfThePenPlusTheExtra) {
    Tree tree;
    AnnObject* o = lock(tree.add(ANN_TYPE_TEXT));
    o->lineWidth = 4;
    o->rect3 = rect3(10, 10, 100, 60);
    AnnRect3 r = o->rect3;
    annInsetRect3(o, nullptr, &r, 5);
    // The inset is 4 / 2 + 5 = 7 on every side: left and top go from 10 to 17, the bottom from 60
    // to 53 and the right from 100 to 93.
    EXPECT_DOUBLE_EQ(r.p0.x, 17);
    EXPECT_DOUBLE_EQ(r.p0.y, 17);
    EXPECT_DOUBLE_EQ(r.p1.y, 53);
    EXPECT_DOUBLE_EQ(r.p2.x, 93);

    // Turned: the sides keep their directions and shrink by 14.
    o->rect3 = turned(10, 10, 100, 60, 30);
    r = o->rect3;
    annInsetRect3(o, nullptr, &r, 5);
    // Each length loses 7 at both ends: the base goes from 90 to 76 and the side from 50 to 36.
    // The angle check then shows that the base still points 30 degrees clockwise.
    EXPECT_NEAR(std::hypot(r.p2.x - r.p1.x, r.p2.y - r.p1.y), 90 - 14, 1e-6);
    EXPECT_NEAR(std::hypot(r.p0.x - r.p1.x, r.p0.y - r.p1.y), 50 - 14, 1e-6);
    EXPECT_NEAR(std::atan2(r.p2.y - r.p1.y, r.p2.x - r.p1.x), 30 * kPi / 180, 1e-9);
}

TEST(TextObject, TurnedTextStaysInsideItsRectangle) {
    Options options(kNoTextOptions);
    KrnGuard guard;
    Tree tree(240, 160);
    // Turned about (120, 80), the box spans roughly (31, 5)-(209, 155). It lies wholly on the 240
    // x 160 canvas, so text that leaves it on any side still has canvas around it to show up on.
    AnnObject* o = textObject(tree, turned(40, 40, 200, 120, 30), kLongText);
    Canvas canvas(240, 160);
    EXPECT_EQ(annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient), 1);
    AnnGdiOwner<HRGN> region(annCreateRect3Rgn(&o->toClient, &o->rect3));
    int outside = 0;
    // The lower limit matters as much as the zero below: an empty canvas would also have no ink
    // outside. The call fills in outside, so it has to come before that check.
    EXPECT_GT(inkInside(canvas, region.get(), &outside), 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(reddish(canvas, RECT{0, 0, 240, 160}), 20);  // in the text colour
}

TEST(TextObject, LinesFollowTheTurnedRectangleFromItsTopLeftCorner) {
    Options options(kNoTextOptions);
    Tree tree(240, 160);
    const AnnRect3 r = turned(40, 40, 200, 120, 30);
    AnnObject* o = textObject(tree, r, L"first\rsecond");
    Canvas canvas(240, 160);
    // The seam has to exist before the draw whose lines are to be read from it.
    TextSeam seam;
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    ASSERT_EQ(seam.lines().size(), 2u);
    const double a = 30 * kPi / 180;
    // Escapement is in tenths of a degree and counts counter-clockwise, so a turn of 30 degrees
    // clockwise is -300.
    EXPECT_EQ(seam.lines()[0].escapement, -300);
    EXPECT_EQ(seam.lines()[0].x, annRound(r.p0.x));
    EXPECT_EQ(seam.lines()[0].y, annRound(r.p0.y));
    // The second line starts 10 units further down the turned left side: -10 * sin 30 = -5 in x
    // and 10 * cos 30 = 8.66 in y. From a corner at about (70.7, 5.4) that gives (65.7, 14.0)
    // before rounding.
    EXPECT_EQ(seam.lines()[1].x, annRound(r.p0.x - 10 * std::sin(a)));
    EXPECT_EQ(seam.lines()[1].y, annRound(r.p0.y + 10 * std::cos(a)));
}

TEST(TextObject, AMirroredRectangleDrawsItsTextUpright) {
    Options options(kNoTextOptions);
    Tree tree(240, 160);
    AnnObject* o = textObject(tree, rect3(30, 30, 210, 130), kLongText);
    Canvas canvas(240, 160);
    TextSeam seam;
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    const RECT upright = canvas.bounds(kWhite);
    // Plain auto makes a copy, which is needed because the seam is cleared before the second draw.
    const auto uprightLines = seam.lines();

    // Here p1 to p2 runs from right to left, which taken literally is a base turned by 180
    // degrees. The checks expect unturned text starting at (30, 30), the top-left corner on the
    // window and not p0.
    o->rect3 = AnnRect3{{210, 30}, {210, 130}, {30, 130}};  // left and right exchanged
    tree.recalc();
    canvas.clear(kWhite);
    seam.clear();
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    const RECT mirrored = canvas.bounds(kWhite);
    EXPECT_TRUE(EqualRect(&upright, &mirrored));
    ASSERT_EQ(seam.lines().size(), uprightLines.size());
    ASSERT_FALSE(uprightLines.empty());
    EXPECT_EQ(seam.lines()[0].escapement, 0);
    EXPECT_EQ(seam.lines()[0].x, 30);
    EXPECT_EQ(seam.lines()[0].y, 30);
}

TEST(TextObject, TheClipCoversTheRectangleUnderAScalingMapMode) {
    Options options(kNoTextOptions);
    Tree tree(240, 160);
    AnnObject* o = textObject(tree, rect3(10, 10, 60, 40), kLongText);
    Canvas canvas(240, 160);
    // The extents below only take effect in a scalable mode; under MM_TEXT they would be ignored.
    // 200 over 100 makes each logical unit two device pixels.
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 100, 100, nullptr);
    SetViewportExtEx(canvas.dc(), 200, 200, nullptr);
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    // Back to one unit per pixel before the canvas is read, so that the counting works in device
    // pixels.
    SetMapMode(canvas.dc(), MM_TEXT);
    // Logical column 60 belongs to the rectangle and covers device columns 120 and 121, so the
    // exclusive edge is 2 * 61 = 122; likewise 2 * 41 = 82 at the bottom. A clip left in logical
    // units would cut the text far too early.
    HRGN device = CreateRectRgn(20, 20, 122, 82);  // the rectangle on the device, right and bottom inclusive
    int outside = 0;
    EXPECT_GT(inkInside(canvas, device, &outside), 50);
    EXPECT_EQ(outside, 0);
    DeleteObject(device);
}

TEST(TextObject, TheTextOptionsDrawTheFrameAndCanHideTheText) {
    Options options(kNoTextOptions | ANN_OPT_TEXT_OPTIONS);
    Tree tree(240, 160);
    AnnObject* o = textObject(tree, rect3(20, 20, 200, 120), kLongText);
    o->textShowBorder = 1;
    o->textShowText = 0;
    o->lineStyle = 0;
    o->lineWidth = 1;
    o->foreColor = kBlue;
    o->fillMode = 0;
    o->fillPattern = 0;
    Canvas canvas(240, 160);
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    EXPECT_EQ(canvas.pixel(100, 20), kBlue);            // the frame
    // All 170 x 90 pixels must be white, so this also shows that no fill was drawn.
    EXPECT_EQ(canvas.count(kWhite, RECT{25, 25, 195, 115}), 170 * 90);  // no text

    o->textShowText = 1;
    // Created after the first draw, the seam holds only the lines of the second. The canvas is not
    // cleared in between, as only the recorded positions are checked from here on.
    TextSeam seam;
    annDrawTextObject(canvas.dc(), nullptr, o, &o->toClient);
    ASSERT_FALSE(seam.lines().empty());
    EXPECT_EQ(seam.lines()[0].x, 20 + 5);  // inset by half the pen (0) and 5
    EXPECT_EQ(seam.lines()[0].y, 20 + 5);
}

TEST(NoteText, WrapsInsideTheBodyAndTurnsWithTheRotation) {
    Options options(kNoTextOptions);
    Tree tree(240, 160);
    HANDLE h = tree.add(ANN_TYPE_NOTE);
    AnnObject* o = lock(h);
    o->rect3 = rect3(20, 20, 120, 80);
    setText(o, L"aaaa bbbb cccc dddd");
    tree.recalc();
    Canvas canvas(240, 160);
    {
        TextSeam seam;
        Z_AnnDraw(canvas.dc(), nullptr, tree.root());
        // Body (20, 20)-(117, 77), text box 5 inside it: 87 wide.
        ASSERT_EQ(seam.texts(), (std::vector<std::wstring>{L"aaaa", L"bbbb", L"cccc", L"dddd"}));
        // The text box is (25, 25)-(112, 72). Lines are 10 apart, so the fourth starts at 25 + 3 *
        // 10 = 55. Two words do not fit in the width of 87, though they do in the 90 of the
        // pushpin test below.
        EXPECT_EQ(seam.lines()[0].x, 25);
        EXPECT_EQ(seam.lines()[0].y, 25);
        EXPECT_EQ(seam.lines()[3].y, 55);
    }
    o->textRotate = 90;
    TextSeam seam;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    ASSERT_GE(seam.lines().size(), 2u);
    // A positive textRotate turns counter-clockwise, the opposite sense to turned(). Lines run
    // upward from y = 77 - 5 = 72, and each following line lies 10 further to the right.
    EXPECT_EQ(seam.lines()[0].escapement, 900);
    EXPECT_EQ(seam.lines()[0].x, 25);
    EXPECT_EQ(seam.lines()[0].y, 72);  // from the bottom-left corner upward
    EXPECT_EQ(seam.lines()[1].x, 35);
}

TEST(PushpinText, GoesOnBelowThePictureWhereTheFirstBoxStopped) {
    Options options(kNoTextOptions);
    Tree tree(240, 160);
    HANDLE h = tree.add(ANN_TYPE_PUSHPIN);
    AnnObject* o = lock(h);
    o->rect3 = rect3(20, 20, 140, 100);
    auto* bmp = reinterpret_cast<ZwBitmap*>(&o->bitmap);
    // The object's own picture is released first, since the allocation below sets up the same
    // structure anew. The new picture is 20 x 20 because the expected line positions depend on
    // that size.
    Z_KrnFreeBitmap(bmp, sizeof(AnnBitmap));
    ASSERT_EQ(Z_KrnAllocBitmap(bmp, sizeof(AnnBitmap), 20, 20, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    setText(o, L"aaaa bbbb cccc dddd eeee ffff gggg");
    tree.recalc();
    Canvas canvas(240, 160);
    TextSeam seam;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    // Inner box (25, 25)-(136, 96); the picture takes (25, 25)-(46, 46).
    ASSERT_EQ(seam.texts(), (std::vector<std::wstring>{L"aaaa bbbb", L"cccc dddd", L"eeee ffff", L"gggg"}));
    // Beside the picture the text is 136 - 46 = 90 wide. Lines start at y = 25, 35 and 45, the
    // last still above the picture's bottom at 46. The next goes back to x = 25 at y = 55,
    // directly after the third line and not at the picture's edge, so nothing is overprinted.
    EXPECT_EQ(seam.lines()[0].x, 46);
    EXPECT_EQ(seam.lines()[2].y, 45);
    EXPECT_EQ(seam.lines()[3].x, 25);
    EXPECT_EQ(seam.lines()[3].y, 55);
}

namespace {

// Sets up a text pointer whose box, line and text can be told apart by colour and place: blue box
// and line, red text, no fill. Options is declared first, so it is in force before the tree and
// canvas are built and is destroyed after them.
class TextPointerDraw : public ::testing::Test {
protected:
    Options options{kNoTextOptions | ANN_OPT_TEXT_OPTIONS};
    Tree tree{200, 120};
    Canvas canvas{200, 120};
    AnnObject* o = nullptr;
    void SetUp() override {
        o = lock(tree.add(ANN_TYPE_TEXTPOINTER));
        o->rect3 = rect3(40, 30, 140, 90);
        if (o->points) KRN_FREE(o->points);
        o->points = static_cast<AnnPointD*>(KRN_ALLOC(4, sizeof(AnnPointD)));
        // The points are two opposite box corners, the tip, and the box corner nearest to the tip.
        // The first two must agree with rect3 above.
        const AnnPointD pts[4] = {{40, 30}, {140, 90}, {10, 10}, {40, 30}};
        for (int i = 0; i < 4; ++i) o->points[i] = pts[i];
        o->pointCount = 4;
        o->lineStyle = 0;
        o->lineWidth = 1;
        o->fillMode = 0;
        o->fillPattern = 0;
        o->foreColor = kBlue;
        o->textColor = kRed;
        o->textShowText = 1;
        o->font.fontSize = 12;
        setText(o, kLongText);
        tree.recalc();
    }
    // Ink strictly inside the box's outline.
    int boxInk() const { return canvas.countOther(kWhite, RECT{42, 32, 139, 89}); }
};

}  // namespace

TEST_F(TextPointerDraw, BoxLineAndTextInsideTheMargin) {
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());  // process-wide pictures load at the first draw
    canvas.clear(kWhite);
    KrnGuard guard;
    DcState before(canvas.dc());
    ASSERT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
    // A draw must leave the device context as it found it.
    EXPECT_EQ(DcState(canvas.dc()), before);
    EXPECT_EQ(canvas.pixel(90, 30), kBlue);  // the box
    // (25, 20) is the midpoint between the tip (10, 10) and the corner (40, 30).
    EXPECT_EQ(canvas.pixel(25, 20), kBlue);  // the line from the tip to the nearest corner
    // Text only within the box shrunk by 5 (and half of a one-pixel pen, 0).
    const int inside = canvas.countOther(kWhite, RECT{45, 35, 136, 86});
    EXPECT_GT(inside, 50);
    // The inner rectangle lies within the one boxInk counts, so equal numbers mean that the margin
    // between them holds no ink.
    EXPECT_EQ(boxInk(), inside);
    EXPECT_GT(reddish(canvas, RECT{45, 35, 136, 86}), 20);  // in the text colour, not the pen's
}

TEST_F(TextPointerDraw, NoTextWithoutTextOrWhileHidden) {
    o->textShowText = 0;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(90, 30), kBlue);
    EXPECT_EQ(boxInk(), 0);
    o->textShowText = 1;
    // The second case has the text switched on but none to show. The line must still be drawn, as
    // it must not depend on the text.
    annFreeString(&o->text);
    canvas.clear(kWhite);
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(25, 20), kBlue);
    EXPECT_EQ(boxInk(), 0);
}

TEST_F(TextPointerDraw, TurnedTextRunsUpFromTheBottomLeft) {
    o->textRotate = 90;
    TextSeam seam;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    ASSERT_FALSE(seam.lines().empty());
    EXPECT_EQ(seam.lines()[0].escapement, 900);
    EXPECT_EQ(seam.lines()[0].x, 45);
    // The start is 5 in from the left edge, and the bottom is 90 - 5 + 1 = 86, the same exclusive
    // edge as in the margin test above.
    EXPECT_EQ(seam.lines()[0].y, 86);
}

TEST(TextPointerDrag, TheHandleDecidesWhatMoves) {
    Options options(ANN_OPT_DEFAULT);
    Tree tree;
    AnnObject* o = lock(tree.add(ANN_TYPE_TEXTPOINTER));
    o->rect3 = rect3(10, 10, 50, 30);
    if (o->points) KRN_FREE(o->points);
    o->points = static_cast<AnnPointD*>(KRN_ALLOC(4, sizeof(AnnPointD)));
    const AnnPointD start[4] = {{10, 10}, {50, 30}, {0, 0}, {10, 10}};
    for (int i = 0; i < 4; ++i) o->points[i] = start[i];
    o->pointCount = 4;
    // Adds 100 to x and leaves y alone, so comparing x is enough to tell which points moved.
    const AnnMatrix move{1, 0, 0, 1, 100, 0};
    struct Case {
        uint32_t options, handle;
        bool box, tip, unchanged;
    };
    // The handle after the box's own is the tip: 4 with four handles, 8 with eight. One further is
    // no handle at all and must leave the output untouched.
    const uint32_t eight = ANN_OPT_DEFAULT | ANN_OPT_EIGHT_HANDLES, four = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES);
    const Case cases[] = {
        {four, 0, true, false, false}, {four, 3, true, false, false}, {four, 4, false, true, false},
        {four, 5, false, false, true}, {eight, 7, true, false, false}, {eight, 8, false, true, false},
        {eight, 9, false, false, true},
    };
    for (const Case& c : cases) {
        // The options come before the call because they decide what a handle index means: 4 is the
        // tip with four handles but belongs to the box with eight.
        Z_AnnSetOptions(nullptr, c.options);
        o->defineHandleIndex = c.handle;
        // No expected x is -1, so a value still at -1 shows that nothing was written.
        AnnPointD out[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
        annTextPointerGetDragLine(o, &move, out);
        if (c.unchanged) {
            EXPECT_EQ(out[0].x, -1) << c.handle;
            continue;
        }
        EXPECT_EQ(out[0].x, c.box ? 110 : 10) << c.handle;
        EXPECT_EQ(out[1].x, c.box ? 150 : 50) << c.handle;
        EXPECT_EQ(out[2].x, c.tip ? 100 : 0) << c.handle;
        // The corner nearest to the tip: the moved box's top-left, or the
        // box's top-right once the tip has moved past it.
        EXPECT_EQ(out[3].x, c.box ? 110 : (c.tip ? 50 : 10)) << c.handle;
    }
}
