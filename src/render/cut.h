// Geometry cut to what a DC can show. A file may hold any finite number, and
// GDI walks a shape's whole extent (fills and wide pens trace every scan
// line), so a shape that reaches far beyond what the DC can show is cut to
// the reach of its surface before GDI sees it. The reach lies so far outside
// (16 times its size, 1024 pixels and the pen's width beyond it) that what is cut away
// can never show; shapes that stay within it are handed on exactly as they
// are, so ordinary drawings keep every pixel.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// The widest pen the drawers make, in pixels: a wider one would cost GDI its
// whole width on every side of a shape and shows nothing more in any view.
constexpr int ANN_MAX_PEN_PIXELS = 32767;

// What the DC can ever show, in its logical coordinates: its surface (the
// bitmap of a memory DC, else the device's page or screen) joined with the
// clip box. It does not depend on the clip a repaint sets, so every repaint
// cuts a shape where the full draw cuts it and draws the same pixels; false
// when the clip box cannot be read.
bool annSurfaceBox(HDC dc, RECT* out);
// The reach of the DC's surface box for its selected pen; false when the box
// cannot be read (then nothing is cut).
struct AnnReach {
    double left, top, right, bottom;
    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
bool annReachOf(HDC dc, AnnReach* out);

// A tracked array of window points with its count, and for polylines the
// pieces it falls into (each a run of points; null for a single run).
struct AnnCutPoints {
    POINT* points = nullptr;   // Z_KrnAlloc'd
    uint32_t count = 0;
    uint32_t* runs = nullptr;  // Z_KrnAlloc'd run lengths, null when one run
    uint32_t runCount = 0;
    AnnCutPoints() = default;
    ~AnnCutPoints();
    AnnCutPoints(const AnnCutPoints&) = delete;
    AnnCutPoints& operator=(const AnnCutPoints&) = delete;
};

// The window points of a closed polygon through the matrix, cut to the
// reach when any of them lies beyond it (the winding of every point within
// the reach is kept, so fills look the same); no points when nothing of it
// is left. False when out of memory.
bool annCutPolygon(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnCutPoints* out);
// The same for an open polyline: the parts of its segments within the reach,
// as runs of connected points.
bool annCutPolyline(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnCutPoints* out);
// The window rectangle of an upright rect3 (annRectToClientRect's *rc),
// cut to the reach when a corner lies beyond it; false when nothing of it
// is left.
bool annCutClientRect(HDC dc, const AnnMatrix* m, const AnnRect3* r, RECT* rc);
