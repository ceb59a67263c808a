#include "automation/services.h"

#include "automation/define.h"
#include "automation/point_moves.h"
#include "core/services.h"

namespace {
int beginCornerMove(AnnObject* obj, const AnnPointD* documentPoint) {
    return annDefineBeginRectPointMove(obj, nullptr, documentPoint);
}
}  // namespace

void annInstallAutomationServices() {
    annServices().defineEnd = annDefineEndOnView;
    annServices().beginCornerMove = beginCornerMove;
}
