#include "core/services.h"

namespace {
int noPlayer(IUnknown** slot) {
    if (slot) *slot = nullptr;
    return -1;
}
int noDrawing(HDC, const RECT*, AnnObject*) { return ANN_SUCCESS; }
void noDefinition(AnnObject*, AnnObject*) {}
int noEngine(AnnObject*, uint32_t) { return ANN_ERR_NOT_SUPPORTED; }
int noEditor(AnnObject*, AnnObject*) { return ANN_ERR_INVALID_PARAMETER; }
int noCornerMove(AnnObject*, const AnnPointD*) { return ANN_ERR_NOT_SUPPORTED; }
void noRelease(AnnObject*) {}
void noMediaWarning(HWND, const AnnObject*) {}
void noRichEditWarning(HWND, AnnObject*) {}

constexpr AnnServices kDefaults = {noPlayer,       noDrawing, noDefinition, noEngine, noEngine, noEditor,
                                   noCornerMove, noRelease, noMediaWarning, noRichEditWarning};
AnnServices g_services = kDefaults;
}  // namespace

AnnServices& annServices() { return g_services; }
void annResetServices() { g_services = kDefaults; }
