// Fonts of object text and name labels, and text measuring on DCs that
// cannot measure.
#include "core/geometry.h"
#include "core/type_lists.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

namespace {

void fillRecord(const AnnFont& font, LONG height, int escapement, LOGFONTW* lf) {
    *lf = LOGFONTW{};
    // A negative height asks GDI for character height; a positive one would mean cell height, and
    // zero a default size.
    lf->lfHeight = height;
    lf->lfEscapement = escapement;
    // Kept equal to the escapement, as GDI's compatible graphics mode requires.
    lf->lfOrientation = escapement;
    lf->lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = BYTE(font.italic);
    lf->lfUnderline = BYTE(font.underline);
    lf->lfStrikeOut = BYTE(font.strikeOut);
    lf->lfCharSet = DEFAULT_CHARSET;
    // Cuts a longer face name to 31 characters and always terminates it.
    lstrcpynW(lf->lfFaceName, font.face, LF_FACESIZE);
}

}  // namespace

void annObjectFontRecord(const AnnMatrix* m, const AnnObject* obj, int escapement, LOGFONTW* out) {
    const double s = obj->font.fontSize;
    int h = obj->textFixedSize ? annRound(s) : annRound(s * annMatrixScale(m));
    // Keeps the negated height below zero, however small the view scale.
    if (h <= 1) h = 1;
    LONG height = -h;
    // The DPI of the image under the annotations scales text made for it.
    if (obj->textScaleWithDpi && obj->parent && annIsTypeInList(obj->parent, ANN_TYPES_DPI))
        height = LONG(-h * obj->parent->bitmapDpiX / 96.0);
    // Size 12 at scale 1.5 gives -18; a 144 DPI parent makes it -27.
    fillRecord(obj->font, height, escapement, out);
}

// Unlike object text, labels always follow the view scale, ignore DPI and stay unrotated.
void annNameFontRecord(const AnnMatrix* m, const AnnObject* obj, LOGFONTW* out) {
    int h = annRound(obj->nameFont.fontSize * annMatrixScale(m));
    if (h < 1) h = 1;
    fillRecord(obj->nameFont, -h, 0, out);
}

HFONT annCreateObjectFont(const AnnMatrix* m, const AnnObject* obj, int escapement) {
    LOGFONTW lf;
    annObjectFontRecord(m, obj, escapement, &lf);
    return Z_KrnCreateFont(&lf, __LINE__, __FILE__);
}

HFONT annCreateNameFont(const AnnMatrix* m, const AnnObject* obj) {
    LOGFONTW lf;
    annNameFontRecord(m, obj, &lf);
    return Z_KrnCreateFont(&lf, __LINE__, __FILE__);
}

// The first attempt measures with whatever font dc has selected, so callers select theirs
// beforehand; the font argument serves only the fallback.
BOOL annGetTextExtentSafe(HDC dc, HFONT font, const wchar_t* text, int count, SIZE* out) {
    if (GetTextExtentPoint32W(dc, text, count, out)) return TRUE;
    AnnWindowDC screen(nullptr);
    if (!screen) return FALSE;
    // Declared after screen, so the old font returns before that DC is released.
    AnnSelectGuard select(screen.get(), font);
    return GetTextExtentPoint32W(screen.get(), text, count, out);
}
