// Dashed lines: the library's own dash generator and the plain GDI calls.
//
// Every drawer here draws with the pen (and, for the filled shapes, the brush)
// selected in the DC, in client coordinates. While ANN_OPT_OWN_DASHES is set
// the drawers read the selected pen, derive a dash pattern scaled to its width
// and step along the outline themselves, issuing LineTo/MoveToEx (or
// PolyBezierTo) only where a dash starts or ends, so dashes look the same on
// every device (screen, printer, metafile) and carry round corners; while it
// is clear each drawer is the GDI call.
#pragma once
#include <windows.h>
#include <stdint.h>

// Dash kinds, from the low four bits of a pen style.
enum {
    ANN_DASH_SOLID = 0,
    ANN_DASH_DASH = 1,
    ANN_DASH_DOT = 2,
    ANN_DASH_DASHDOT = 3,
    ANN_DASH_DASHDOTDOT = 4,
    ANN_DASH_USER = 11
};
enum { ANN_DASH_MAX_ENTRIES = 8 };

// The dash stepper: the pattern position and the pen's current point.
struct AnnDashPen {
    HDC dc;
    uint32_t index;     // current entry: even a dash (drawn), odd a gap
    int32_t left;       // pixels left in the current entry
    uint32_t count;     // entries (0: solid)
    uint32_t* pattern;  // owned copy of the entries, in pixels
    int32_t x, y;       // current point
};

// The kind of a pen style: PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4,
// PS_USERSTYLE 11, anything else 0 (solid).
int annDashKindFromPenStyle(DWORD style);
// The entries of a kind for the pen (its width, 0 counting as 1, and for a
// user style its own entries); the number of entries, 0 for solid (a user
// style of more than 8 entries included).
uint32_t annBuildDashPattern(uint32_t entries[ANN_DASH_MAX_ENTRIES], const EXTLOGPEN* pen, int kind);

// Stepper life: Init copies the entries (false when out of memory); Free
// releases the copy; MoveTo restarts the pattern at entry 0 and moves the DC.
bool annDashInit(AnnDashPen* pen, HDC dc, const uint32_t* entries, uint32_t count);
void annDashFree(AnnDashPen* pen);
void annDashMoveTo(AnnDashPen* pen, POINT p);
// A stepper that is freed at the end of its scope (annDashInit fills it; an
// empty one frees nothing).
struct AnnDashStepper {
    AnnDashPen pen{};
    AnnDashStepper() = default;
    ~AnnDashStepper() { annDashFree(&pen); }
    AnnDashStepper(const AnnDashStepper&) = delete;
    AnnDashStepper& operator=(const AnnDashStepper&) = delete;
};
// One straight segment (Bresenham, one pixel per step) and one cubic Bezier
// segment (two control points and the end point, stepped by arc length)
// from the current point; the pattern position carries over.
void annDashLineTo(AnnDashPen* pen, int x, int y);
void annDashBezierTo(AnnDashPen* pen, const POINT three[3]);

// De Casteljau halving of a cubic Bezier (four points) at t = 0.5.
void annBezierSplit(const double bezier[8], double left[8], double right[8]);
// Walks the Bezier until the walked length reaches *target (within the
// tolerance): *param and *walked grow by what was walked; *target becomes 0
// once it is reached. Pieces are halved until flat within the tolerance.
void annBezierWalk(const double bezier[8], double* target, double* param, double* walked, double tolerance);

// The drawers (own dashes or GDI by the option word).
// From the DC's current position to (x, y), which becomes the current position; 1.
int annDashedLineTo(HDC dc, int x, int y);
// 1 (also for fewer than two points under own dashes), 0 when the stepper
// cannot be made; the GDI result without own dashes.
int annDashedPolyline(HDC dc, const POINT* points, uint32_t count);
// count = 1 + 3k; 1 or 0 as above.
int annDashedPolyBezier(HDC dc, const POINT* points, uint32_t count);
// The interior with the brush; with `outline` the border with the pen.
int annDashedRectangle(HDC dc, int left, int top, int right, int bottom, int outline);
// The interior with the brush, then the closed outline with the pen.
int annDashedPolygon(HDC dc, const POINT* points, uint32_t count);

// True while the drawers use the own dash generator: ANN_OPT_OWN_DASHES is set
// and no AnnGdiDashScope is open.
bool annOwnDashesActive();
// One Bezier piece from `from` as straight segments about four pixels long:
// the points after `from` into out, their count (1 to ANN_FLAT_PIECE_MAX).
enum { ANN_FLAT_PIECE_MAX = 64 };
uint32_t annFlattenBezier(POINT from, const POINT three[3], POINT out[ANN_FLAT_PIECE_MAX]);
// While an AnnWmfRecordingScope is open the drawing is recorded for a
// Windows metafile, which holds no curves and no world transforms: the line
// drawers draw curves as runs of short straight lines and metafile pictures
// are laid down as bitmaps.
bool annWmfRecording();
class AnnWmfRecordingScope {
public:
    AnnWmfRecordingScope();
    ~AnnWmfRecordingScope();
    AnnWmfRecordingScope(const AnnWmfRecordingScope&) = delete;
    AnnWmfRecordingScope& operator=(const AnnWmfRecordingScope&) = delete;
};
// While one is alive the drawers make the plain GDI calls whatever the option
// word says: paths traced for fills and regions must be continuous.
class AnnGdiDashScope {
public:
    AnnGdiDashScope();
    ~AnnGdiDashScope();
    AnnGdiDashScope(const AnnGdiDashScope&) = delete;
    AnnGdiDashScope& operator=(const AnnGdiDashScope&) = delete;
};
