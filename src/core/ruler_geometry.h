// The geometry shared by the drawing, the hit test and the bounds of a ruler
// segment: its gauge bars and its tic marks, in window pixels.
#pragma once
#include "core/object.h"

// Ruler drawer flags that the geometry reads.
enum : uint32_t {
    ANN_RULER_TICS_FROM_END = 0x040,  // tic marks counted from the second point
    ANN_RULER_NO_FIRST_TIC = 0x080    // no tic mark at the start point
};

// The client points of the first gauge bar, the ruler line and the second
// gauge bar (out[0..1], out[2..3], out[4..5]) of points a -> b through the
// matrix; each bar stands perpendicular to the line, centred on its end,
// `gauge` pixels long.
void annCalcRulerGauge(const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b, POINT out[6], int gauge);

// The tic marks of the segment a -> b for the length it measures: each mark
// as its two rounded window end points and the index it has along the
// segment. visit returns false to stop. Returns 1, or 0 when the segment, its
// length or its scale is empty (no marks).
// With a window box, only the marks that can reach into it are visited.
typedef bool (*AnnTicVisitor)(void* context, uint32_t index, POINT from, POINT to);
int annForEachTicMark(const AnnObject* obj, const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b,
                      const AnnMeasurement& length, uint32_t flags, AnnTicVisitor visit, void* context,
                      const RECT* within = nullptr);
// The bounds of the tic marks (each from its smaller to its larger
// coordinates plus 1), empty when there are none. Returns as above.
int annTicMarksBounds(const AnnObject* obj, const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b,
                      const AnnMeasurement& length, uint32_t flags, RECT* out);
