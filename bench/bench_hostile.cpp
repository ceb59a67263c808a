// One Z_AnnDraw of a single object holding values a file may hold (points,
// widths and pictures far beyond the page, long texts) on a 2000 x 2000 DIB,
// each beside the budget one object's draw must stay within.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/object.h"
#include "core/update.h"
#include "figures.h"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

constexpr double kBudget = 1.0;  // seconds for one object

AnnObject* record(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// The corners run top-left, bottom-left, bottom-right, so rect3(10, 10, 1000, 4294967296.0) gives
// {10, 10}, {10, 4294967296}, {1000, 4294967296}.
AnnRect3 rect3(double l, double t, double r, double b) { return AnnRect3{{l, t}, {l, b}, {r, b}}; }

// A page holding one object of the type, shaped by `make`; its root, or null.
HANDLE page(uint32_t type, const std::function<void(AnnObject*)>& make) {
    const AnnRectD r{0, 0, double(kPage), double(kPage)};
    HANDLE root = nullptr, item = nullptr;
    if (Z_AnnCreateContainer(nullptr, &r, 1, &root) != ANN_SUCCESS) return nullptr;
    if (Z_AnnCreateItem(root, type, 1, &item) != ANN_SUCCESS) {
        // The caller sees only null on failure, so the root must be destroyed here.
        Z_AnnDestroy(root, ANN_FLAG_NOREPAINT);
        return nullptr;
    }
    // These defaults go in before `make` runs, so a case can override them: the dashed polygon
    // replaces fillMode 2 with 3, the stamp lineStyle 1 with 5.
    AnnObject* o = record(item);
    o->fillMode = 2;
    o->backColor = RGB(255, 0, 0);
    o->lineStyle = 1;
    make(o);
    // Comes after `make`, because most cases write the geometry straight into the record.
    annRecalcObjects(record(root), 0);
    return root;
}

void points(AnnObject* o, const std::vector<AnnPointD>& p) {
    Z_AnnSetPoints(annObjectHandle(o), p.data(), uint32_t(p.size()));
}

// `make` is a std::function, not a plain function pointer, because the rich text case captures its
// string.
struct Hostile {
    const char* name;
    uint32_t type;
    std::function<void(AnnObject*)> make;
};

std::string longRtf() {
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    // 4,000 rounds of 10 characters give the 40,000 that the case's name states.
    for (int i = 0; i < 4000; ++i) rtf += "abcdefghi ";
    return rtf + "}";
}

}  // namespace

void benchHostileDraws(const Repeat& repeat) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kPage;
    // A negative height makes the DIB top-down, with row 0 at the top.
    bi.bmiHeader.biHeight = -kPage;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!dib) {
        if (dc) DeleteDC(dc);
        printUnavailable(1, "Z_AnnDraw of one hostile object", "no DIB section");
        return;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    const std::string rtf = longRtf();
    const Hostile cases[] = {
        {"polygon point at y = 1e38", ANN_TYPE_POLYGON, [](AnnObject* o) { points(o, {{10, 10}, {900, 1e38}, {1500, 20}}); }},
        {"dashed translucent polygon to y = -1e300", ANN_TYPE_POLYGON,
         [](AnnObject* o) {
             o->fillMode = 3;
             o->fillAlpha = 128;
             points(o, {{10, 1990}, {900, -1e300}, {1500, 1980}});
         }},
        {"hilite to y = 4294967296", ANN_TYPE_HILITE, [](AnnObject* o) { o->rect3 = rect3(10, 10, 1000, 4294967296.0); }},
        {"rectangle of line width 16,777,219", ANN_TYPE_RECTANGLE,
         [](AnnObject* o) {
             o->rect3 = rect3(10, 10, 1900, 1900);
             o->lineWidth = 16777219;
         }},
        {"hotspot from x = -1e8", ANN_TYPE_HOTSPOT, [](AnnObject* o) { o->rect3 = rect3(-1e8, 10, 1000, 1000); }},
        {"bitmap stamp to x = 1e8", ANN_TYPE_STAMP,
         [](AnnObject* o) {
             // The rectangle is 99,999,790 wide and 50 high, while its picture is only 3 x 3
             // pixels.
             o->rect3 = rect3(210, 150, 1e8, 200);
             o->lineStyle = 5;
             ZwBitmap* z = reinterpret_cast<ZwBitmap*>(&o->bitmap);
             Z_KrnAllocBitmap(z, sizeof(AnnBitmap), 3, 3, 1, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN);
         }},
        {"poly-ruler of 19,851 points", ANN_TYPE_POLYRULER,
         [](AnnObject* o) {
             std::vector<AnnPointD> p{{10, 50}, {1990, 50}, {1990, 1950}};
             // The first three points lie on the page; the rest start at 4000 on both axes, beyond
             // it. For i = 3 the point is (27757, 18187). The largest product, 19850 * 104729 =
             // 2,078,870,650, still fits a 32-bit int; from i = 20,506 it would overflow.
             for (int i = 3; i < 19851; ++i)
                 p.push_back({4000.0 + (i * 7919) % 100000, 4000.0 + (i * 104729) % 100000});
             points(o, p);
         }},
        {"rich text of 40,000 characters, first draw", ANN_TYPE_RTF,
         [&rtf](AnnObject* o) {
             o->rect3 = rect3(10, 10, 1990, 1990);
             o->textShowText = 1;
             o->rtfData = static_cast<uint8_t*>(Z_KrnAlloc(uint32_t(rtf.size()), 1, __LINE__, __FILE__));
             if (!o->rtfData) return;
             std::memcpy(o->rtfData, rtf.data(), rtf.size());
             o->rtfLength = uint32_t(rtf.size());
         }},
    };
    // A fixed time takes the place of a measured floor in printFigure.
    const Measure budget{kBudget, 1, true};
    for (const Hostile& h : cases) {
        const Measure m = measure(repeat, [&] {
            // Each run builds a new page, so every timed draw is the object's first. Building and
            // destroying stay outside the timed section.
            HANDLE root = page(h.type, h.make);
            if (!root) return -1.0;
            Section s;
            const int rc = Z_AnnDraw(dc, nullptr, root);
            // GDI may batch calls, so the flush brings queued drawing into the measured time.
            GdiFlush();
            const double t = s.stop();
            Z_AnnDestroy(root, ANN_FLAG_NOREPAINT);
            return rc == ANN_SUCCESS ? t : -1.0;
        });
        const std::string figure = std::string("Z_AnnDraw of one ") + h.name;
        printFigure(1, figure.c_str(), m, "budget for one object's draw", budget);
    }
    // The DIB must be out of the DC before DeleteObject, which fails on a selected bitmap.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

}  // namespace zwb
