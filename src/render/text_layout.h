// Plain text laid out in boxes: the line breaker shared by notes, pushpins
// and text pointers (annDrawTextLines), the text object's drawer whose box
// may stand at any angle, and the helpers the text and stamp drawers share
// (the region and the inset of a three-corner rectangle, a font's line
// height).
//
// Breaking rules: a carriage return ends a paragraph (then every following
// carriage return and at most one line feed are skipped; a lone line feed is
// an ordinary character); a line breaks at the last space before the point
// where the text stops fitting, or in the middle of a word when there is
// none; the spaces after a break are dropped; spaces at a line's end are
// drawn but do not count for its alignment. Surrogate pairs and combining
// marks are never split.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// --- measuring ----------------------------------------------------------------------

// Where widths and metrics are measured for one layout: the target DC, or a
// screen DC with the font selected when the target cannot measure (a
// metafile DC). end() restores and releases a screen DC.
struct AnnTextMeasure {
    HDC dc = nullptr;         // the measuring DC
    HDC screen = nullptr;     // owned screen DC, or null
    int saved = 0;            // its saved state
    INT widths[256] = {};     // widths of the characters 0..255
    void end();
};

// Fills the widths and names the measuring DC: GetCharWidth32W on the
// target; else on a screen DC with the font; else each character measured
// alone. 1, or 0 when even that fails (the widths are then 1 each, so that a
// layout with a font that cannot be measured goes on).
int annGetCharWidths(HDC target, HFONT font, AnnTextMeasure* out);
// The index (from the text's first character) at which the run from start
// must end to fit maxWidth; end is the end of the paragraph. At least one
// character past start when start < end.
int annFitTextChars(HDC measure, int maxWidth, const wchar_t* text, int start, int end);
// Text-metric height plus external leading of the DC's font; 0 when the
// metrics cannot be read.
int annGetLineHeight(HDC dc);

// --- drawing ------------------------------------------------------------------------

// Lays out and draws the text in the box. The caller has selected the font
// (made with the rotation's escapement), the text colour, the background
// mode and usually a clip. *text and *length give the characters available;
// obj supplies textAlign (null: left). rotation 0, 90, 180 or 270; any other
// value draws nothing. On return *text points at the first character not
// consumed, *length is reduced by what was consumed, and box->bottom holds
// the pen's vertical position (for rotation 0 the top of the next line), so
// that a caller can go on in a second box.
void annDrawTextLines(HDC dc, HFONT font, const wchar_t** text, int* length, RECT* box, const AnnObject* obj,
                      int rotation);
// The text object (type 15) through its matrix: frame (with the text
// options), clip to its rectangle, text at the rectangle's angle, never
// mirrored. Prepares the DC itself. Always 1.
int annDrawTextObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m, const wchar_t* text);
// The same with the object's own text.
int annDrawTextObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m);

// --- three-corner rectangles ---------------------------------------------------------

// A new tracked region of the rect3 through the matrix (delete with
// Z_KrnDeleteObject): its window rectangle when it stays upright, else the
// polygon of its four rounded corners (winding). Null when out of memory.
HRGN annCreateRect3Rgn(const AnnMatrix* m, const AnnRect3* r);
// Shrinks the rect3 in place on every side, in its own turned frame, by half
// the object's scaled line width plus extra.
void annInsetRect3(const AnnObject* obj, const AnnMatrix* m, AnnRect3* r, int extra);

// --- test seam ---------------------------------------------------------------------------

// The GDI calls of the layout, replaceable so that tests can fix widths and
// record where each line goes. A null member keeps the GDI call.
struct AnnTextSeam {
    BOOL (*extent)(HDC dc, const wchar_t* text, int count, SIZE* out);  // GetTextExtentPoint32W
    BOOL (*charWidths)(HDC dc, UINT first, UINT last, INT* out);        // GetCharWidth32W
    BOOL (*metrics)(HDC dc, TEXTMETRICW* out);                           // GetTextMetricsW
    BOOL (*textOut)(HDC dc, int x, int y, const wchar_t* text, int count);  // TextOutW
};
// Installs the seam (null: plain GDI throughout).
void annSetTextSeam(const AnnTextSeam* seam);
