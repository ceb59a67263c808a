// The point picture that new point objects copy, and its untouched
// first-loaded copy that a replaced picture goes back to.
#include <gtest/gtest.h>

#include <cstring>

#include "core/library.h"
#include "object_fixture.h"
#include "zwkrn.h"
#include "zwann/objects.h"

namespace {
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// Same size and the same bytes in every row.
bool samePixels(AnnBitmap* a, AnnBitmap* b) {
    if (a->width != b->width || a->height != b->height || a->bitsPerPixel != b->bitsPerPixel) return false;
    const int bytes = (a->width * a->bitsPerPixel + 7) / 8;
    for (int y = 0; y < a->height; ++y)
        if (std::memcmp(zw(a)->data + y * zw(a)->bytesPerRow, zw(b)->data + y * zw(b)->bytesPerRow, bytes)) return false;
    return true;
}
}  // namespace

TEST(PointPicture, FirstLoadedCopyStaysWhenThePictureIsReplaced) {
    AnnObject* original = make(ANN_TYPE_POINT);
    ASSERT_TRUE(original->bitmap.flags & ZWKRN_BMF_HASDATA);
    const AnnBitmap* first = annGetFirstLoadedPointPicture();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, annGetPointPicture());  // a copy of its own
    EXPECT_TRUE(samePixels(&original->bitmap, const_cast<AnnBitmap*>(first)));

    AnnBitmap other{};
    ASSERT_EQ(Z_KrnAllocBitmap(zw(&other), sizeof other, 3, 2, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
    std::memset(zw(&other)->data, 0x40, size_t(zw(&other)->bytesPerRow) * 2);
    ASSERT_EQ(annSetPointPicture(&other), ANN_SUCCESS);
    AnnObject* replaced = make(ANN_TYPE_POINT);
    EXPECT_TRUE(samePixels(&replaced->bitmap, &other));
    // The first-loaded copy is untouched by the replacement ...
    EXPECT_TRUE(samePixels(&original->bitmap, const_cast<AnnBitmap*>(annGetFirstLoadedPointPicture())));
    // ... and null brings it back.
    ASSERT_EQ(annSetPointPicture(nullptr), ANN_SUCCESS);
    AnnObject* restored = make(ANN_TYPE_POINT);
    EXPECT_TRUE(samePixels(&restored->bitmap, &original->bitmap));
    AnnBitmap empty{};
    EXPECT_EQ(annSetPointPicture(&empty), ANN_ERR_INVALID_PARAMETER);

    Z_KrnFreeBitmap(zw(&other), sizeof other);
    for (AnnObject* o : {original, replaced, restored}) Z_AnnDestroy(annObjectHandle(o), 0);
}
