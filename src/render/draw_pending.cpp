// TEMPORARY: the drawers of the measurement objects are built with those
// objects. Until they are, these stand-ins draw nothing, so the object walk
// passes over such objects quietly. Whoever lands one of the real functions
// deletes its stand-in here (and this file with the last one).
#include "render/draw.h"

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
