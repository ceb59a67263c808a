// TEMPORARY: the drawers of text, stamps, text pointers, rich text and
// measurement objects, and the text-token expansion, are built with those
// objects. Until they are, these stand-ins draw nothing, so the object walk
// passes over such objects quietly. Whoever lands one of the real functions
// deletes its stand-in here (and this file with the last one).
#include "render/draw.h"

int annDrawTextObject(HDC, const RECT*, AnnObject*, const AnnMatrix*) { return 1; }
int annDrawStamp(HDC, const RECT*, AnnObject*, const AnnMatrix*) { return 1; }
int annDrawTextPointer(HDC, const AnnMatrix*, AnnObject*) { return 0; }
int annDrawRichText(HDC, const RECT*, AnnObject*, const AnnMatrix*) { return 0; }
HWND annRichEditCreateHidden() { return nullptr; }
int annExpandTextTokens(AnnObject*, const wchar_t*, wchar_t** out) {
    if (out) *out = nullptr;
    return 1;
}
