// Rich-text objects drawn over a page: the content in its colours inside the
// object's rectangle and nowhere else, the page showing through around the
// glyphs, the frame rule, and views that are mirrored or collapsed.
#include <gtest/gtest.h>

#include "canvas.h"
#include "core/fields.h"
#include "core/rich_edit.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {
constexpr COLORREF kPage = RGB(200, 220, 240);

struct RichDraw : testing::Test {
    Tree tree{200, 100};
    AnnObject* rich = nullptr;
    void SetUp() override {
        ASSERT_NE(nullptr, annRichEditHidden());  // made once, before any leak check
        rich = lock(tree.add(ANN_TYPE_RTF));
        rich->rect3 = rect3(20, 10, 180, 90);
        rich->lineStyle = 0;
        rich->foreColor = kGreen;
        rich->lineWidth = 1;
        rich->textShowText = 1;
        rich->textShowBorder = 0;
        tree.recalc();
        const wchar_t* rtf = L"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                             L"\\f0\\fs48\\cf1 WWWW WWWW WWWW WWWW WWWW}";
        ASSERT_EQ(ANN_SUCCESS, annSetField(rich, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(rtf), ANN_FIELD_RTF,
                                           0, 0, ANN_MENU_NONE, nullptr, 2));
    }
    int draw(Canvas& c, const AnnMatrix* m) { return annDrawRichText(c.dc(), nullptr, rich, m); }
};

// Pixels that are neither the page nor the frame colour: the drawn text.
int inkIn(const Canvas& c, const RECT& r) { return c.countOther(kPage, r) - c.count(kGreen, r); }

TEST_F(RichDraw, ContentInItsColoursInsideTheRectangleOnly) {
    Canvas c(200, 100, kPage);
    // The first draw keeps the object's picture; the next one adds nothing.
    EXPECT_EQ(1, draw(c, &rich->toClient));
    c.clear(kPage);
    KrnGuard guard;
    const DcState before(c.dc());
    EXPECT_EQ(1, draw(c, &rich->toClient));
    EXPECT_TRUE(DcState(c.dc()) == before) << DcState(c.dc()).diff(before);
    RECT box;
    annRectToClientRect(&rich->toClient, &rich->rect3, &box);
    EXPECT_GT(c.count(kRed, box), 50);
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, 0, 200, box.top}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, 0, box.left, 100}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{box.right, 0, 200, 100}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, box.bottom, 200, 100}));
    // The page shows between the glyphs: most of the box keeps its colour.
    EXPECT_GT(c.count(kPage, box), (box.right - box.left) * (box.bottom - box.top) / 2);
}

TEST_F(RichDraw, FrameRuleAndHiddenText) {
    struct Case {
        uint32_t showText, showBorder;
        bool ink, frame;
    } cases[] = {{1, 0, true, false}, {1, 1, true, true}, {0, 1, false, true}, {0, 0, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.showText << k.showBorder);
        rich->textShowText = k.showText;
        rich->textShowBorder = k.showBorder;
        Canvas c(200, 100, kPage);
        EXPECT_EQ(1, draw(c, &rich->toClient));
        EXPECT_EQ(k.ink, c.count(kRed) > 0);
        EXPECT_EQ(k.frame, c.pixel(20, 50) == kGreen);
    }
}

TEST_F(RichDraw, MirroredAndCollapsedViews) {
    // A view mirrored left to right draws at the magnitude of its scale.
    const AnnMatrix mirrored{-1, 0, 0, 1, 200, 0};
    Canvas c(200, 100, kPage);
    EXPECT_EQ(1, draw(c, &mirrored));
    EXPECT_GT(c.count(kRed), 50);
    // A scale of 0 draws nothing (and divides by nothing).
    const AnnMatrix collapsed{0, 0, 0, 0, 10, 10};
    Canvas d(200, 100, kPage);
    {
        KrnGuard guard;
        EXPECT_EQ(1, draw(d, &collapsed));
        EXPECT_EQ(0, inkIn(d, RECT{0, 0, 200, 100}));
    }
    // No RTF: nothing, and 0.
    ASSERT_EQ(ANN_SUCCESS, annSetField(rich, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(L""), ANN_FIELD_RTF, 0, 0,
                                       ANN_MENU_NONE, nullptr, 1));
    EXPECT_EQ(nullptr, rich->rtfData);
    EXPECT_EQ(0, draw(d, &rich->toClient));
}

TEST_F(RichDraw, ZoomedContentGrows) {
    Canvas small(400, 200, kPage), large(400, 200, kPage);
    rich->textShowBorder = 0;
    const AnnMatrix one{1, 0, 0, 1, 0, 0}, two{2, 0, 0, 2, 0, 0};
    ASSERT_EQ(1, draw(small, &one));
    ASSERT_EQ(1, draw(large, &two));
    const int a = small.count(kRed), b = large.count(kRed);
    EXPECT_GT(b, 2 * a);  // about four times the ink at twice the scale
}
TEST_F(RichDraw, OnlyTheVisiblePartIsRenderedYetLaidOutWhole) {
    // The whole object, then the same drawn through a paint rectangle of its
    // right half: that half is the same, pixel for pixel.
    Canvas whole(200, 100, kPage), half(200, 100, kPage);
    ASSERT_EQ(1, draw(whole, &rich->toClient));
    const RECT right{100, 0, 200, 100};
    ASSERT_EQ(1, annDrawRichText(half.dc(), &right, rich, &rich->toClient));
    EXPECT_EQ(0, half.countOther(kPage, RECT{0, 0, 100, 100}));
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) differ += whole.pixel(x, y) != half.pixel(x, y);
    EXPECT_EQ(0, differ);
    EXPECT_GT(half.count(kRed), 20);
}
}  // namespace
