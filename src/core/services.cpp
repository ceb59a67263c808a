#include "core/services.h"

namespace {
int noPlayer(IUnknown** slot) {
    if (slot) *slot = nullptr;
    return -1;
}
int noDrawing(HDC, const RECT*, AnnObject*) { return ANN_SUCCESS; }
void noDefinition(AnnObject*, AnnObject*) {}

constexpr AnnServices kDefaults = {noPlayer, noDrawing, noDefinition};
AnnServices g_services = kDefaults;
}  // namespace

AnnServices& annServices() { return g_services; }
void annResetServices() { g_services = kDefaults; }
