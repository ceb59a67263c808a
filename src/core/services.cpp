/*
 * Keeps one process-wide table of function pointers, filled with do-nothing or refusing functions
 * before any code runs, so a call through annServices() has a target even when nothing was
 * installed. annServices() returns the live table by reference, so an installer replaces entries
 * in place. annResetServices() copies the constant defaults over the whole table, dropping every
 * installed entry at once.
 */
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
void noTextEdit(AnnObject*) {}
void noMediaWarning(HWND, const AnnObject*) {}
void noRelease(AnnObject*) {}
void noRichEditWarning(HWND, AnnObject*) {}
// Clears only the automation's link to its container. autoData is used without a check, so the
// record passed must have one.
void forgetContainer(AnnObject* automation) { automation->autoData->container = nullptr; }
void noRtfEditor(AnnObject*) {}

constexpr AnnServices kDefaults = {
    .createMediaPlayer = noPlayer,
    .drawTree = noDrawing,
    .defineEnd = noDefinition,
    .attachAutomation = noEngine,
    .playVideo = noEngine,
    .showMediaNotInstalled = noMediaWarning,
    .openRtfEditor = noEditor,
    .beginCornerMove = noCornerMove,
    .endTextEdit = noTextEdit,
    .releaseAutomation = noRelease,
    .unbindAutomation = forgetContainer,
    .warnNoRichEdit = noRichEditWarning,
    .releaseRtfEditor = noRtfEditor,
    .closeRtfObjectEditor = noRtfEditor,
    .releaseTreeCopies = noRelease,
};
AnnServices g_services = kDefaults;
}  // namespace

AnnServices& annServices() { return g_services; }
void annResetServices() { g_services = kDefaults; }
