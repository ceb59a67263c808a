// A new transparent colour reaches the picture of an object that is already
// drawn: the next draw leaves out the new colour and shows the old one.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"
#include "draw_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace drawtest;

TEST(TransparentColor, ANewColourReachesTheNextDraw) {
    Tree tree;
    HANDLE point = tree.add(ANN_TYPE_POINT);
    // A 20 x 10 picture: left half red, right half white.
    AnnBitmap picture{};
    auto* z = reinterpret_cast<ZwBitmap*>(&picture);
    ASSERT_EQ(Z_KrnAllocBitmap(z, sizeof picture, 20, 10, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    for (int y = 0; y < 10; ++y) {
        uint8_t* row = z->data + y * z->bytesPerRow;
        for (int x = 0; x < 20; ++x) {
            const COLORREF c = x < 10 ? kRed : kWhite;
            row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
        }
    }
    ASSERT_EQ(Z_AnnSetBitmap(point, &picture, 0), ANN_SUCCESS);
    Z_KrnFreeBitmap(z, sizeof picture);
    const AnnPointD at{30, 20};  // the picture covers (20, 15) to (40, 25)
    ASSERT_EQ(Z_AnnSetPoints(point, &at, 1), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetTransparent(point, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetTransparentColor(point, kWhite, 0), ANN_SUCCESS);

    Canvas canvas(100, 50, kBlue);
    ASSERT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
    EXPECT_EQ(canvas.pixel(24, 20), kRed);
    EXPECT_EQ(canvas.pixel(35, 20), kBlue);  // white is left out

    ASSERT_EQ(Z_AnnSetTransparentColor(point, kRed, 0), ANN_SUCCESS);
    canvas.clear(kBlue);
    ASSERT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
    EXPECT_EQ(canvas.pixel(24, 20), kBlue);  // now red is left out ...
    EXPECT_EQ(canvas.pixel(35, 20), kWhite); // ... and white is drawn
}
