// The kernel's keyed rectangle scramble and the change of storage order.
#include <gtest/gtest.h>

#include <vector>

#include "krn_guard.h"
#include "picture_fixture.h"

using namespace fixture;

namespace {
// Copies all dataSize bytes, including any row padding, so comparing two snapshots also catches
// writes outside the pixels.
std::vector<uint8_t> bytesOf(const ZwBitmap* b) {
    return std::vector<uint8_t>(b->data, b->data + b->dataSize);
}

// Fills every stored byte with a pattern that differs from pixel to pixel.
void fillPattern(ZwBitmap* b) {
    // 37 is odd, so the byte values repeat only after 256 steps: i = 0 gives 11, 1 gives 48, 6
    // gives 233, and 7 wraps from 270 to 14.
    for (uint32_t i = 0; i < b->dataSize; ++i) b->data[i] = uint8_t(i * 37 + 11);
}

// The stored (column, row) pixels, raw, so that every depth compares alike.
uint32_t raw(ZwBitmap* b, int col, int row) {
    const uint8_t* r = b->data + size_t(row) * b->bytesPerRow;
    switch (b->bitsPerPixel) {
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
    case 1: return (r[col >> 3] >> (7 - (col & 7))) & 1;
    // An even column sits in the high four bits, an odd one in the low four.
    case 4: return (r[col >> 1] >> ((col & 1) ? 0 : 4)) & 15;
    case 8: return r[col];
    case 24: return r[col * 3] | r[col * 3 + 1] << 8 | r[col * 3 + 2] << 16;
    // The cast comes before the shift, because a byte promoted to int could reach the sign bit
    // when shifted by 24.
    default: return r[col * 4] | r[col * 4 + 1] << 8 | r[col * 4 + 2] << 16 | uint32_t(r[col * 4 + 3]) << 24;
    }
}

class ScrambleDepth : public ::testing::TestWithParam<int> {};

TEST_P(ScrambleDepth, SameKeyRestoresEveryPixelWrongKeyDoesNot) {
    // Declared first and so destroyed last, after the records below have freed their images.
    KrnGuard guard;
    const int bpp = GetParam();
    // A width of 37 ends a row inside a byte at 1 and 4 bits per pixel.
    Bitmap b(37, 23, bpp);
    ASSERT_TRUE(b.ok());
    fillPattern(b.get());
    const std::vector<uint8_t> before = bytesOf(b.get());

    // The first rectangle lies inside the image. The second spans x -6 to 14 and y 15 to 45, over
    // the left and bottom edges; the third spans x 30 to 70 and y -3 to 5, over the right and top.
    struct Case { int l, t, w, h; } cases[] = {{5, 4, 20, 12}, {-6, 15, 20, 30}, {30, -3, 40, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << " " << c.w << "x" << c.h);
        ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, c.l, c.t, c.w, c.h, 0xC0FFEE, ZWKRN_SCRAMBLE));
        EXPECT_NE(before, bytesOf(b.get()));

        // A wrong key leaves a different image behind.
        std::vector<uint8_t> scrambled = bytesOf(b.get());
        ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, c.l, c.t, c.w, c.h, 0xC0FFEF, ZWKRN_UNSCRAMBLE));
        EXPECT_NE(before, bytesOf(b.get()));
        // Scrambling with the same wrong key takes back the wrong unscramble, so the modes are
        // inverse in either order, and the right key below starts from the proper scrambled bytes.
        ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, c.l, c.t, c.w, c.h, 0xC0FFEF, ZWKRN_SCRAMBLE));
        EXPECT_EQ(scrambled, bytesOf(b.get()));

        ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, c.l, c.t, c.w, c.h, 0xC0FFEE, ZWKRN_UNSCRAMBLE));
        // This also hands the next case the untouched pattern.
        EXPECT_EQ(before, bytesOf(b.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScrambleDepth, ::testing::Values(1, 4, 8, 24, 32));

TEST(Scramble, PixelsOutsideTheRectangleStay) {
    KrnGuard guard;
    Bitmap b(20, 10, 24);
    fillPattern(b.get());
    Bitmap copy;
    ASSERT_EQ(1, Z_KrnCopyBitmap(copy.get(), b.get(), kSize));
    ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, 4, 2, 8, 5, 99, ZWKRN_SCRAMBLE));
    int inside = 0, changedInside = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 4 && x < 12 && y >= 2 && y < 7;
            if (!in) EXPECT_EQ(raw(copy.get(), x, y), raw(b.get(), x, y)) << x << "," << y;
            else {
                ++inside;
                changedInside += raw(copy.get(), x, y) != raw(b.get(), x, y);
            }
        }
    // The rectangle holds 8 x 5 = 40 pixels, so at least 37 must change; a few may keep their
    // value.
    EXPECT_GT(changedInside, inside * 9 / 10);
}

TEST(Scramble, RefusesBadArguments) {
    KrnGuard guard;
    Bitmap b(8, 8, 8);
    Bitmap empty;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnScrambleBitmapRect(b.get(), kSize, 0, 0, 4, 4, 1, 4));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnScrambleBitmapRect(b.get(), kSize, 0, 0, 0, 4, 1, ZWKRN_SCRAMBLE));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnScrambleBitmapRect(b.get(), kSize - 1, 0, 0, 4, 4, 1, ZWKRN_SCRAMBLE));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnScrambleBitmapRect(empty.get(), kSize, 0, 0, 4, 4, 1, ZWKRN_SCRAMBLE));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnScrambleBitmapRect(nullptr, kSize, 0, 0, 4, 4, 1, ZWKRN_SCRAMBLE));
    // Wholly outside the image: nothing to do.
    const std::vector<uint8_t> before = bytesOf(b.get());
    // Unlike the zero width above, a valid rectangle that misses the image succeeds.
    EXPECT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, 20, 20, 4, 4, 1, ZWKRN_SCRAMBLE));
    EXPECT_EQ(before, bytesOf(b.get()));
}

TEST(ChangeViewPerspective, KeepsThePictureAsDisplayed) {
    KrnGuard guard;
    for (const Stored& from : storedPictures()) {
        for (const Stored& to : storedPictures()) {
            SCOPED_TRACE(testing::Message() << from.vp << " -> " << to.vp);
            Bitmap b(from.width, from.height, 24, from.vp);
            for (int r = 0; r < from.height; ++r)
                for (int c = 0; c < from.width; ++c) b.set(c, r, from.rows[r][c]);
            ASSERT_EQ(1, Z_KrnChangeViewPerspective(b.get(), kSize, to.vp));
            EXPECT_EQ(to.vp, b->viewPerspective);
            // The sizes are asserted because the loop below reads by them; going from 1 to 5 turns
            // 3 x 2 into 2 x 3.
            ASSERT_EQ(to.width, b->width);
            ASSERT_EQ(to.height, b->height);
            for (int r = 0; r < to.height; ++r)
                for (int c = 0; c < to.width; ++c) EXPECT_EQ(int32_t(to.rows[r][c]), b.pixel(c, r)) << c << "," << r;
        }
    }
    Bitmap b(3, 2, 24);
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnChangeViewPerspective(b.get(), kSize, 9));
}

TEST(Scramble, UndoneUnderTheStorageOrderItWasMadeIn) {
    KrnGuard guard;
    Bitmap b(16, 12, 8, ZWKRN_VIEW_TOPDOWN);
    fillPattern(b.get());
    const std::vector<uint8_t> before = bytesOf(b.get());
    ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, 2, 3, 9, 6, 7, ZWKRN_SCRAMBLE));
    // The stored rows are reversed, row 3 going to row 8, so the order must be changed back before
    // unscrambling.
    ASSERT_EQ(1, Z_KrnChangeViewPerspective(b.get(), kSize, ZWKRN_VIEW_BOTTOMUP));
    ASSERT_EQ(1, Z_KrnChangeViewPerspective(b.get(), kSize, ZWKRN_VIEW_TOPDOWN));
    ASSERT_EQ(1, Z_KrnScrambleBitmapRect(b.get(), kSize, 2, 3, 9, 6, 7, ZWKRN_UNSCRAMBLE));
    EXPECT_EQ(before, bytesOf(b.get()));
}
}  // namespace
