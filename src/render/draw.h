// Object drawing: the walk of Z_AnnDraw, the per-type dispatcher, and the
// drawers the dispatcher calls.
//
// Every drawer draws in window pixels through the matrix it is given (the
// object's toClient, or a combined matrix when printing), on a DC that the
// dispatcher has prepared with annBeginObjectDC unless its comment says it
// prepares the DC itself. Drawers return non-zero when they drew, 0 when
// nothing could be drawn. A drawer that is given an AnnDrawNotifyRecord sends
// it (annSendDrawNotify) with its points just before it draws.
//
// Lines and outlines go through the dashed-line drawers, which take the pen
// selected in the DC and are the plain GDI calls when ANN_OPT_OWN_DASHES is
// clear.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"
#include "render/drawing_state.h"

// --- walk and dispatcher (draw.cpp, draw_walk*.cpp) -------------------------------

// Draws obj and each following sibling with their subtrees, clipped to clip
// (null: obj's updateRect), with handles for selected objects in design mode
// and lock marks. selectionCount decides which handles are drawn. 1, or -13
// for a null object.
int annDrawObjectList(HDC dc, const RECT* clip, AnnObject* obj, uint32_t selectionCount);
// Draws one object (no children, handles or lock mark) through the matrix,
// clipped to the paint rectangle. realize is 1 only while a tree is burned
// into a bitmap. Non-zero when the object was drawn.
int annDrawObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, int realize);
// The selection count Z_AnnDraw uses: for a container 1 when it is selected
// plus its selected descendants (its multiSelBounds are refreshed); for
// another object 1 when selected, else 0.
uint32_t annDrawSelectionCount(AnnObject* obj);
// What Z_AnnDraw does once the handle is locked: the object (with its
// subtree) onto the DC clipped to the update rectangle, then the
// multi-selection frame when two or more objects are selected. -200 without
// the display library, -13 for a null object.
int annDrawTree(HDC dc, const RECT* update, AnnObject* obj);
// Fills the record's point count and points and sends ANN_NOTIFY_DRAW to its
// window; nothing for a null record. False when the record's object was live
// and the host destroyed it while it answered: the drawer then draws and
// reads nothing more of it.
bool annSendDrawNotify(AnnDrawNotifyRecord* record, POINT* points, uint32_t count);
// An RT_BITMAP resource of the library's module into a bitmap record (24 bits
// per pixel with convert). The record is an empty 1 x 1 bitmap when the
// resource is missing or unreadable.
void annLoadBitmapResource(int id, AnnBitmap* out, int convert);

// --- geometry shared by the drawers (shapes*.cpp) ----------------------------------

// The window rectangle of the rect3 through the matrix (right and bottom
// exclusive): 1 when it is axis-aligned (within 0.9 pixel), else 0.
int annRectToClientRect(const AnnMatrix* m, const AnnRect3* r, RECT* out);
// A new array of window points (free with Z_KrnFree) approximating the
// ellipse inscribed in the rect3; null when it cannot be allocated.
POINT* annEllipseToPoints(const AnnMatrix* m, const AnnRect3* r, uint32_t* count);
// The offsets (0, a) and (0, b) turned so that the x axis runs from line[1]
// to line[0].
void annRotateToLine(const AnnPointD line[2], AnnPointD out[2], double a, double b);

// --- shapes (shapes*.cpp) -----------------------------------------------------------

// Axis-aligned: alpha fill (fillMode 3) and annDashedRectangle with the
// outline flag; rotated: the four corners as a polygon (always outlined).
int annDrawRect3(HDC dc, const AnnMatrix* m, const AnnRect3* r, AnnDrawNotifyRecord* record, AnnObject* obj,
                 int outline);
int annDrawPolygonPoints(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count,
                         AnnDrawNotifyRecord* record, AnnObject* obj);
int annDrawPolylinePoints(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count,
                          AnnDrawNotifyRecord* record);
// The runs of a cut polyline, each dashed on its own.
struct AnnCutPoints;
int annDrawCutPolyline(HDC dc, const AnnCutPoints& pts);
int annDrawEllipse(HDC dc, const AnnMatrix* m, const AnnRect3* r, AnnDrawNotifyRecord* record, AnnObject* obj);
int annDrawPointer(HDC dc, const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                   AnnDrawNotifyRecord* record);
// points: arm end, vertex, arm end in document units; radius in pixels.
int annDrawArc(HDC dc, const AnnMatrix* m, const AnnPointD points[3], double radius, int acute);

// --- objects with pictures or widgets (shapes*.cpp) ----------------------------------

// The DC is prepared with the point variant. clip null: the container's updateRect.
int annDrawPoint(HDC dc, const AnnMatrix* m, AnnObject* obj, const RECT* clip, AnnDrawNotifyRecord* record);
// The drawers that show the object's text (pushpin, button, text, stamp) take
// the text to show as a value: the object's own or its copy with the tokens
// expanded; null shows none.
int annDrawPushpin(HDC dc, const AnnMatrix* m, AnnObject* obj, const RECT* clip, const wchar_t* text);
// These four prepare the DC themselves.
int annDrawButton(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text);
int annDrawNote(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);
int annDrawEncryptor(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);
// The result of TextOutW, or 1 when the font cannot be made.
int annDrawNameLabel(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);

// --- pictures (shapes*.cpp) -----------------------------------------------------------

// Plays the drawing into the rectangle: the display library's result.
int annDrawMetafile(HDC dc, AnnDrawing* drawing, const RECT* r);
// Paints the bitmap (src null: all of it) into dst within clip, with the
// object's transparency and ROP2; xorInverse selects the inverse of XOR.
void annPaintObjectBitmap(HDC dc, AnnObject* obj, AnnBitmap* bitmap, const RECT* src, const RECT* dst,
                          const RECT* clip, int xorInverse);
// Turns a Windows metafile record into an enhanced one: 1, 0 when it cannot,
// -1 out of memory, -13 when the metafile's bits cannot be read.
int annMetafileToEnhanced(HDC dc, AnnDrawing* drawing);
// 1 for an ellipse, hilite, rectangle, redact, stamp or text whose rect3 is mirrored.
int annIsRect3Mirrored(const AnnObject* obj);

// --- regions (shapes*.cpp); new tracked regions the caller deletes -------------------

HRGN annCreatePolygonRgn(const AnnMatrix* m, const AnnPointD* points, uint32_t count);
HRGN annCreateCurveRgn(AnnObject* obj, const AnnMatrix* m, const RECT* clip, POINT** cache, uint32_t* cacheCount);
HRGN annCreateEllipseRgn(AnnObject* obj, const AnnMatrix* m, const AnnRect3* r, int ring, double lineWidth);

// --- dashed lines (dashes*.cpp) ----------------------------------------------------------

// From the DC's current position to (x, y), which becomes the current position. 1.
int annDashedLineTo(HDC dc, int x, int y);
// 1; 0 when the dash stepper cannot be allocated. Fewer than 2 points draw nothing.
int annDashedPolyline(HDC dc, const POINT* points, uint32_t count);
// count = 1 + 3k.
int annDashedPolyBezier(HDC dc, const POINT* points, uint32_t count);
// Interior with the brush; outline 1 adds the outline in the pen.
int annDashedRectangle(HDC dc, int left, int top, int right, int bottom, int outline);
int annDashedPolygon(HDC dc, const POINT* points, uint32_t count);

// --- curves (curves*.cpp) ---------------------------------------------------------------

// The Bezier chain through the window points (open or closed): with bounds
// only measures it; else draws it (alpha fill for an object of fillMode 3).
// With both cache pointers the chain is kept there (the old one freed).
// 1; 0 on bad arguments or no memory; -200 without the display library.
int annComputeCurve(HDC dc, const POINT* points, uint32_t count, int closed, POINT** cache, uint32_t* cacheCount,
                    RECT* bounds, AnnDrawNotifyRecord* record, AnnObject* obj);
// The same from document points through the matrix.
int annComputeCurveDoc(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, int closed,
                       POINT** cache, uint32_t* cacheCount, RECT* bounds, AnnDrawNotifyRecord* record,
                       AnnObject* obj);
// Types 24 and 25; prepares the DC itself.
int annDrawCurveObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);

// --- drawers of text, stamps, rich text and measurements -------------------------------
// The measurement drawers are built with those objects; until then the
// library draws nothing for them (draw_pending.cpp).

// The text a text object or stamp shows is passed in (its tokens expanded);
// the object's own text is left as it is.
int annDrawTextObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text);
int annDrawStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text);
// The same with the object's own text.
int annDrawStamp(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);
int annDrawTextPointer(HDC dc, const AnnMatrix* m, AnnObject* obj);
int annDrawRichText(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);
// Drawer flags of the measurement drawers (annDrawRuler, and handed on by the
// cross-product, protractor and poly-ruler drawers). Without either LABEL_AT
// bit the label goes beyond the right-hand end (the lower end of a vertical
// segment).
enum : uint32_t {
    ANN_MEASURE_LABEL_AT_FIRST = 0x001,    // label at the first end of the segment
    ANN_MEASURE_LABEL_AT_SECOND = 0x002,   // label at the second end
    ANN_MEASURE_SCALE_GAUGE = 0x004,       // gaugeLengthCopy := the gauge length scaled by the matrix
    ANN_MEASURE_STORED_POINTS = 0x008,     // cross-product: the stored points as they are
    ANN_MEASURE_LENGTH_LABEL = 0x010,      // draw the length label
    ANN_MEASURE_INVERTED_LABEL = 0x020,    // inverted label in the object's own scale, its rectangle stored
    ANN_MEASURE_TICS_FROM_SECOND = 0x040,  // tic marks counted from the second point
    ANN_MEASURE_NO_FIRST_TIC = 0x080,      // no tic mark at the start point
    ANN_MEASURE_LABEL_ONLY = 0x100         // no line, gauge bars or tic marks
};
// Modes of annDrawPolyRuler: a segment being added, a preview of moved
// points, or the whole object with its lengths recomputed.
enum : uint32_t { ANN_POLYRULER_ADD_SEGMENT = 1, ANN_POLYRULER_PREVIEW = 2, ANN_POLYRULER_WHOLE = 4 };
int annDrawRuler(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD points[2], AnnMeasurement length,
                 const wchar_t* label, uint32_t flags, RECT* labelRect);
int annDrawCrossProduct(HDC dc, const AnnMatrix* m, AnnObject* obj, uint32_t flags);
int annDrawProtractorArms(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnObject* obj,
                          uint32_t flags, double radius);
void annDrawProtractorLabel(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD* points, uint32_t flags);
int annDrawPolyRuler(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD* points, uint32_t count,
                     uint32_t startIndex, const AnnPointD* labelPoints, uint32_t mode, uint32_t flags);
// A copy of the text with its tokens expanded (free with Z_KrnFree): 1, -1
// out of memory.
int annExpandTextTokens(AnnObject* obj, const wchar_t* text, wchar_t** out);
