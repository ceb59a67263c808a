// The owners of DCs, selections, saved DC states, global locks and point
// arrays: each gives back exactly what it took, and nothing when the kernel
// refused it.
#ifndef ZWANN_BUILD
#define ZWANN_BUILD  // the library is linked in, not imported
#endif
#include <gtest/gtest.h>

#include "canvas.h"
#include "core/gdi.h"
#include "krn_guard.h"
#include "zwkrn.h"

TEST(GdiOwners, DcsAreGivenBackAndARefusedOneIsNotReleased) {
    KrnGuard guard;
    const int dcs = Z_KrnDebugCount(ZWKRN_KIND_DC);
    {
        AnnWindowDC screen(nullptr);
        ASSERT_TRUE(screen);
        AnnMemoryDC mem(screen.get());
        ASSERT_TRUE(mem);
        EXPECT_EQ(Z_KrnDebugCount(ZWKRN_KIND_DC), dcs + 2);
    }
    EXPECT_EQ(Z_KrnDebugCount(ZWKRN_KIND_DC), dcs);
    // Refused by the kernel: the owners hold nothing and give nothing back.
    Z_KrnDebugFailAt(1);
    {
        AnnWindowDC screen(nullptr);
        EXPECT_FALSE(screen);
    }
    Z_KrnDebugFailAt(1);
    {
        AnnMemoryDC mem(nullptr);
        EXPECT_FALSE(mem);
    }
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(Z_KrnDebugCount(ZWKRN_KIND_DC), dcs);
}

TEST(GdiOwners, SelectionsSavedStatesAndClipsPutTheDcBack) {
    Canvas canvas(40, 40);
    HDC dc = canvas.dc();
    const DcState before(dc);
    KrnGuard guard;
    {
        // The pen outlives its selection: it is deleted once it is no longer selected.
        AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_SOLID, 3, RGB(255, 0, 0), __LINE__, __FILE__));
        ASSERT_TRUE(pen);
        AnnSelectGuard selected(dc, pen.get());
        AnnSavedDC saved(dc);
        SetROP2(dc, R2_XORPEN);
        SetBkMode(dc, OPAQUE);
        AnnSavedClip clip(dc);
        IntersectClipRect(dc, 5, 5, 10, 10);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen.get());
        EXPECT_FALSE(DcState(dc) == before);
    }
    EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
    {
        // A clip that the DC had comes back as it was, and none when it had none.
        HRGN own = CreateRectRgn(2, 2, 30, 30);
        SelectClipRgn(dc, own);
        DeleteObject(own);
        const DcState clipped(dc);
        {
            AnnSavedClip clip(dc);
            SelectClipRgn(dc, nullptr);
        }
        EXPECT_TRUE(DcState(dc) == clipped) << DcState(dc).diff(clipped);
        SelectClipRgn(dc, nullptr);
    }
}

TEST(GdiOwners, GlobalLockAndPointArrays) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_TRUE(block);
    {
        AnnGlobalLock lock(block);
        ASSERT_TRUE(lock);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(block);

    KrnGuard guard;
    { AnnClientPoints points(static_cast<POINT*>(KRN_ALLOC(4, sizeof(POINT)))); }
    EXPECT_TRUE(guard.clean());
    POINT* kept;
    {
        AnnClientPoints points(static_cast<POINT*>(KRN_ALLOC(4, sizeof(POINT))));
        kept = points.release();
    }
    EXPECT_FALSE(guard.clean());  // released to the caller, not freed
    KRN_FREE(kept);
}
