// TEMPORARY: the drawers of text, stamps, text pointers, rich text and
// measurement objects, and the text-token expansion, are built with those
// objects. Until they are, these stand-ins draw nothing, so the object walk
// passes over such objects quietly. Whoever lands one of the real functions
// deletes its stand-in here (and this file with the last one).
#include "render/draw.h"

int annDrawTextObject(HDC, const RECT*, AnnObject*, const AnnMatrix*, const wchar_t*) { return 1; }
int annDrawStamp(HDC, const RECT*, AnnObject*, const AnnMatrix*, const wchar_t*) { return 1; }
int annDrawTextPointer(HDC, const AnnMatrix*, AnnObject*) { return 0; }
int annDrawRichText(HDC, const RECT*, AnnObject*, const AnnMatrix*) { return 0; }
HWND annRichEditCreateHidden() { return nullptr; }
int annDrawRuler(HDC, const AnnMatrix*, AnnObject*, const AnnPointD[2], AnnMeasurement, const wchar_t*,
                 uint32_t, RECT*) {
    return 1;
}
int annDrawCrossProduct(HDC, const AnnMatrix*, AnnObject*, uint32_t) { return 1; }
int annDrawProtractorArms(HDC, const AnnMatrix*, const AnnPointD*, uint32_t, AnnObject*, uint32_t, double) {
    return 1;
}
void annDrawProtractorLabel(HDC, const AnnMatrix*, AnnObject*, const AnnPointD*, uint32_t) {}
int annDrawPolyRuler(HDC, const AnnMatrix*, AnnObject*, const AnnPointD*, uint32_t, uint32_t,
                 const AnnPointD*, uint32_t, uint32_t) {
    return 1;
}
int annExpandTextTokens(AnnObject*, const wchar_t*, wchar_t** out) {
    if (out) *out = nullptr;
    return 1;
}
