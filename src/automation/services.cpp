/*
 * Fills the service table with the automation's functions, so that the object model can reach them
 * through pointers without including this layer's headers.
 */
#include "automation/services.h"

#include "automation/define.h"
#include "automation/commands.h"
#include "automation/point_moves.h"
#include "automation/settings.h"
#include "automation/subclass.h"
#include "core/services.h"

namespace {
// Adapts the service's two arguments: the corner is given in document units, so there is no client
// point.
int beginCornerMove(AnnObject* obj, const AnnPointD* documentPoint) {
    return annDefineBeginRectPointMove(obj, nullptr, documentPoint);
}
}  // namespace

void annInstallAutomationServices() {
    AnnServices& s = annServices();
    s.defineEnd = annDefineEndOnView;
    s.beginCornerMove = beginCornerMove;
    s.endTextEdit = annCancelTextEditOf;
    s.attachAutomation = annAutoAttachWindow;
    s.releaseAutomation = annAutoReleaseWindow;
    s.unbindAutomation = annAutoUnbind;
}
