// Document rectangles and window bounds of objects by type, the name label
// rectangle, the measurement label and arc bounds, and the line-width and
// handle-square margins added to them.
#pragma once
#include "core/object.h"

// Flags of annGetObjectClientRect (and of the ruler and protractor bounds).
enum : uint32_t {
    ANN_BOUNDS_NO_LABELS = 1,       // labels are not measured or placed
    ANN_BOUNDS_SKIP_LINE1 = 2,      // cross-product: leave out line 1
    ANN_BOUNDS_SKIP_LINE2 = 4,      // cross-product: leave out line 2
    ANN_BOUNDS_LABEL_AT_FIRST = 8,  // ruler: the label sits at the first point
    ANN_BOUNDS_KEEP_ORDER = 16,     // ruler: the label sits at the second point
    ANN_BOUNDS_BOX_ONLY = 32        // text pointer: only its box
};

// The object's document rectangle by type (the automation's is left as it is).
void annCalcObjectRect(AnnObject* obj, AnnRectD* out);

// The window bounds of the shape through the matrix, inflated by half the
// scaled line width; with `nameOut` also the name label rectangle (empty when
// the object shows no name).
int annGetObjectClientRect(AnnObject* obj, const AnnMatrix* m, RECT* out, RECT* nameOut, uint32_t flags);

// Sets the point object's rect3 to the radius box around point 0 and returns
// its window rectangle through the matrix (empty without a point).
void annCalcPointRect(const AnnMatrix* m, AnnObject* obj, RECT* out);

// Inflates by half the object's line width scaled by its toClient.
void annInflateByLineWidth(const AnnObject* obj, RECT* r);

// Unites the 7 x 7 squares of the list's visible handles into clientBounds.
void annAddHandleSquares(AnnObject* obj, const AnnUserHandleList* list);

// The name label rectangle: a label of `extent` on top of the anchor's
// top-left corner, shifted by the name offset through the container matrix m
// (null: no container) and, with `restrict`, kept inside the container.
// While an interactive operation runs on the object, the offset follows a
// label that had to be moved.
void annCalcNameRect(const AnnMatrix* m, AnnObject* obj, SIZE extent, AnnObject* container, RECT* out,
                     AnnPointD* nameOffset, uint32_t restrict, const RECT* anchor);

// --- measurement objects (bounds_measure.cpp) --------------------------------------

// The ruler of points[0] -> points[1]: line (or gauge bars), label and tic-mark
// band. Empty for fewer than 2 points. The label RECT receives the placed
// label (empty when none is shown); it may be null. The tic marks are those
// of `length` (null: the object's length1).
void annGetRulerClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, RECT* labelRect, const wchar_t* labelText,
                           const AnnPointD* points, uint32_t count, uint32_t flags,
                           const AnnMeasurement* length = nullptr);
// The protractor's angle in its unit and its label "<value><abbreviation>".
void annFormatProtractorAngle(const AnnMatrix* m, AnnObject* obj, double* angle, wchar_t** angleText);
// Places the protractor's angle label (size) beside the vertex q[1] of the
// three window points, in the quadrant facing away from the arms, kept inside
// the container and moved off `avoid` (null: nothing to avoid). offset: the
// scaled line width, extra: the scaled radius, both rounded.
void annCalcProtractorLabelRect(const AnnMatrix* m, const AnnPointD q[3], SIZE size, RECT* out, const AnnObject* obj,
                                int offset, int extra, const RECT* avoid);
// Box of the arc of radius r about c running counterclockwise on screen from a to b.
void annArcClientRect(const AnnPointD* a, const AnnPointD* c, const AnnPointD* b, uint32_t acute, double r,
                      RECT* out);
// Arms, labels and arc of a protractor; the three label RECTs (length, second
// length, angle) may be null.
void annGetProtractorClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, RECT* labels[3], uint32_t flags);
// Bounds of a curve's (24 open, 25 closed) Bezier chain through its points.
void annCurveClientRect(const AnnMatrix* m, const AnnObject* obj, RECT* out);
// Both rulers of a cross-product, with their labels unless ANN_BOUNDS_NO_LABELS.
void annCrossProductClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, uint32_t flags, bool storeLabels);
// The poly-ruler's segments and its total label.
void annPolyRulerClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, uint32_t flags, bool storeLabel);
// The text pointer's box and, unless boxOnly, its pointer line up to the tip.
void annTextPointerClientRect(const AnnMatrix* m, const AnnObject* obj, RECT* out, bool boxOnly);

// --- lengths and text extents (bounds_text.cpp) ------------------------------------

// The length times sqrt(|m11 m22|), unchanged for a null or identity matrix
// or when the object's lineFixedWidth is set.
double annScaleLength(const AnnObject* obj, const AnnMatrix* m, double length);
// Extent of the text in the object's text font / its name font scaled by the
// matrix, measured on a screen DC; (0, 0) for a null text or without a DC.
void annGetObjectTextExtent(const AnnMatrix* m, const AnnObject* obj, const wchar_t* text, SIZE* out);
void annGetNameTextExtent(const AnnMatrix* m, const AnnObject* obj, const wchar_t* text, SIZE* out);

// Window-rectangle helpers.
// Union that ignores empty rectangles (as UnionRect does).
void annUnionRect(RECT* dst, const RECT* add);
