// Pieces of the text layout shared by the box layout and the text object's
// drawer: character stepping, widths, and the paragraph and line loop.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "render/text_layout.h"

// The next or previous character boundary (a surrogate pair and the
// combining marks that follow a character stay together).
int annTextNextChar(const wchar_t* text, int i, int end);
int annTextPrevChar(const wchar_t* text, int start, int i);
// The width of the run measured in one call (its characters' sum when that fails).
int annTextRunWidth(HDC dc, const wchar_t* text, int start, int end);
// The sum of the run's characters measured one by one (1 for each that fails).
int annTextCharsWidth(HDC dc, const wchar_t* text, int start, int end);
// TextOutW, or the seam's stand-in.
BOOL annTextOut(HDC dc, int x, int y, const wchar_t* text, int count);

// Where the loop puts its lines.
class AnnTextLineSink {
public:
    virtual ~AnnTextLineSink() = default;
    // One line (trailing spaces included) and its alignment offset along the line.
    virtual void line(const wchar_t* text, int count, int offset) = 0;
    // The pen moves on by one line.
    virtual void advance() = 0;
    // Whether another line may follow (tested after each line that leaves
    // text in its paragraph and after each paragraph break).
    virtual bool goOn() = 0;
};

// Lays the n characters out in lines of boxWidth (align: textAlign, 2
// centre, 3 right, anything else left). Returns the index of the first
// character not consumed.
int annLayoutParagraphs(const wchar_t* text, int n, const AnnTextMeasure& measure, int boxWidth, uint32_t align,
                        AnnTextLineSink& sink);
