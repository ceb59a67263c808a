// Scaled lengths and the text extents that label rectangles are sized by.
#include "core/bounds.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "core/type_lists.h"
#include "zwkrn.h"

namespace {

// Builds the record from an empty one, so the width, escapement and quality fields stay 0 and are
// left to GDI's defaults.
LOGFONTW fontRecord(const AnnFont& font, int height) {
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = BYTE(font.italic);
    lf.lfUnderline = BYTE(font.underline);
    lf.lfStrikeOut = BYTE(font.strikeOut);
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied and a terminator is added, so a longer face
    // name is cut.
    lstrcpynW(lf.lfFaceName, font.face, LF_FACESIZE);
    return lf;
}

// Measures the text with the font on a screen DC; the font is deleted.
void measure(const LOGFONTW& lf, const wchar_t* text, SIZE* out) {
    AnnGdiOwner<HFONT> font(Z_KrnCreateFont(&lf, __LINE__, __FILE__));
    AnnWindowDC dc(nullptr);
    if (!dc) return;
    // Destructors run in reverse order of declaration, so this guard ends before the DC and font
    // owners do.
    AnnSelectGuard selected(dc.get(), font.get());
    if (!GetTextExtentPoint32W(dc.get(), text, lstrlenW(text), out)) *out = SIZE{0, 0};
}

}  // namespace

double annScaleLength(const AnnObject* obj, const AnnMatrix* m, double length) {
    // A null obj counts as having no fixed width. At a matrix scale of 2, a length of 3 becomes 6.
    if (annIsIdentityMatrix(m) || (obj && obj->lineFixedWidth)) return length;
    return length * annMatrixScale(m);
}

void annGetObjectTextExtent(const AnnMatrix* m, const AnnObject* obj, const wchar_t* text, SIZE* out) {
    *out = SIZE{0, 0};
    if (!obj || !text) return;
    const double s = obj->font.fontSize;
    int h = obj->textFixedSize ? annRound(s) : annRound(s * annMatrixScale(m));
    if (h <= 1) h = 1;
    // A negative lfHeight asks GDI for character height, not cell height. Size 12 at scale 2 gives
    // -24; a listed parent at 192 dpi makes it -48.
    int height = -h;
    if (obj->textScaleWithDpi && obj->parent && annIsTypeInList(obj->parent, ANN_TYPES_DPI))
        height = int(-h * obj->parent->bitmapDpiX / 96.0);
    measure(fontRecord(obj->font, height), text, out);
}

void annGetNameTextExtent(const AnnMatrix* m, const AnnObject* obj, const wchar_t* text, SIZE* out) {
    *out = SIZE{0, 0};
    if (!obj || !text) return;
    // Name text has no fixed-size or DPI case: it follows the matrix, with 1 as the smallest
    // height.
    int h = annRound(obj->nameFont.fontSize * annMatrixScale(m));
    if (h < 1) h = 1;
    measure(fontRecord(obj->nameFont, -h), text, out);
}

void annUnionRect(RECT* dst, const RECT* add) {
    RECT u;
    UnionRect(&u, dst, add);
    *dst = u;
}
