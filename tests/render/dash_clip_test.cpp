// The dash stepper walks only what the clip box can show: a line clipped at
// both ends draws the same pixels as the whole line there, and a far end
// costs nothing.
#include <gtest/gtest.h>

#include <chrono>

#include "canvas.h"
#include "object_fixture.h"
#include "render/dashes.h"
#include "zwann.h"

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);

// Flat caps end each dash at its exact length. At width 3, round or square caps would reach into
// the gaps and blur the pattern that the test compares pixel by pixel.
HPEN dashPen(DWORD style, DWORD width) {
    const LOGBRUSH lb{BS_SOLID, kRed, 0};
    return ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_FLAT, width, &lb, 0, nullptr);
}

// The line starts at the DC's current position, so that is set first. The old pen goes back in
// before returning, which lets the caller delete its own.
void dashed(const Canvas& k, HPEN pen, POINT from, POINT to) {
    HGDIOBJ old = SelectObject(k.dc(), pen);
    MoveToEx(k.dc(), from.x, from.y, nullptr);
    EXPECT_EQ(annDashedLineTo(k.dc(), to.x, to.y), 1);
    SelectObject(k.dc(), old);
}
}  // namespace

TEST(DashClip, AClippedLineKeepsItsPatternWhereItIsSeen) {
    Options own(ANN_OPT_DEFAULT | ANN_OPT_OWN_DASHES);
    struct Case {
        DWORD style, width;
        POINT from, to;
    };
    const Case cases[] = {
        {PS_DASH, 1, {480, 5}, {480, 1195}},   // steep
        {PS_DASHDOT, 3, {5, 7}, {1190, 503}},  // oblique
        {PS_DOT, 1, {1190, 600}, {3, 10}},     // backwards
    };
    const RECT window{400, 200, 560, 330};
    for (const Case& c : cases) {
        Canvas whole(1200, 1200), clipped(1200, 1200);
        HPEN a = dashPen(c.style, c.width), b = dashPen(c.style, c.width);
        dashed(whole, a, c.from, c.to);
        // The clip is set before drawing, so the stepper can skip whatever lies outside it.
        IntersectClipRect(clipped.dc(), window.left, window.top, window.right, window.bottom);
        dashed(clipped, b, c.from, c.to);
        DeleteObject(a);
        DeleteObject(b);
        int differ = 0, drawn = 0;
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x) {
                differ += whole.pixel(x, y) != clipped.pixel(x, y);
                drawn += clipped.pixel(x, y) == kRed;
            }
        EXPECT_EQ(0, differ) << c.style;
        // Two blank windows would also agree, so some of the pattern must show.
        EXPECT_GT(drawn, 0) << c.style;
    }
}

TEST(DashClip, AFarEndCostsNothing) {
    Options own(ANN_OPT_DEFAULT | ANN_OPT_OWN_DASHES);
    Canvas k(100, 100);
    HPEN pen = dashPen(PS_DASH, 1);
    const auto start = std::chrono::steady_clock::now();
    // The ends lie 4,000,000,000 apart in x, more than a signed 32-bit difference can hold.
    // Stepping through every 4-pixel period would take a billion rounds.
    dashed(k, pen, POINT{-2000000000, 50}, POINT{2000000000, 51});
    dashed(k, pen, POINT{50, 10}, POINT{50, 2000000000});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DeleteObject(pen);
    EXPECT_LT(s, 0.2);
    // Speed alone proves little; the visible stretch must still be drawn.
    EXPECT_GT(k.count(kRed), 20);
}
