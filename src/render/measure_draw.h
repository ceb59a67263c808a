// Drawing and hit areas of the measurement objects: ruler segments with
// their gauge bars, labels and tic marks, cross-products, protractors and
// poly-rulers. The drawers of draw.h (annDrawRuler, annDrawCrossProduct,
// annDrawProtractorArms, annDrawProtractorLabel, annDrawPolyRuler) are
// defined in measure_draw.cpp; the hit tests in hittest_measure.cpp.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// Flags of annDrawRuler, handed on by the other measurement drawers.
enum : uint32_t {
    ANN_RULER_LABEL_AT_FIRST = 0x001,  // the label at the first end (anchor from the second point)
    ANN_RULER_LABEL_AT_SECOND = 0x002, // the label at the second end
    ANN_RULER_SCALE_GAUGE = 0x004,     // gaugeLengthCopy = gaugeLength scaled by the matrix
    ANN_RULER_STORED_POINTS = 0x008,   // cross-product: the stored points as they are
    ANN_RULER_LABEL = 0x010,           // draw the length label
    ANN_RULER_INVERTED = 0x020,        // label inverted, font of toClient, label rectangle stored
    ANN_RULER_LABEL_ONLY = 0x100       // no line, gauge bars or tic marks
};
// (0x040 and 0x080 are ANN_RULER_TICS_FROM_END and ANN_RULER_NO_FIRST_TIC of
// core/ruler_geometry.h.)

// The tic marks of a segment: drawn on dc (when given), tested against the
// point (when hit is given: *hit 1 when a mark is within the hit width),
// their bounds into *bounds (when given). 1, or 0 for an empty segment or scale.
int annDrawTicMarks(HDC dc, AnnObject* obj, const AnnMatrix* m, const AnnPointD points[2], AnnMeasurement length,
                    uint32_t flags, RECT* bounds, int* hit, POINT p);
// The text through a monochrome memory bitmap copied with the raster
// operation 0x990066 (destination XNOR source): 1; -13 without a memory DC;
// -1 without its bitmap.
int annDrawInvertedText(HDC dc, int x, int y, const wchar_t* text, int length, HFONT font, SIZE size);
// Arms with the object's own points and radius, then the angle label;
// returns the arms' result.
int annDrawProtractor(HDC dc, const AnnMatrix* m, AnnObject* obj, uint32_t flags);

// Hit areas (window pixels, the object's toClient).
bool annHitTestRuler(AnnObject* obj, POINT p, const AnnPointD points[2], AnnMeasurement length,
                     const RECT* labelRect, uint32_t flags);
// The shape tests of types 17, 18, 20 and 28.
bool annHitTestMeasureShape(AnnObject* obj, POINT p);
