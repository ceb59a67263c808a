#include "automation/services.h"

#include "automation/define.h"
#include "automation/subclass.h"
#include "core/services.h"

void annInstallAutomationServices() {
    AnnServices& s = annServices();
    s.defineEnd = annDefineEndOnView;
    s.attachAutomation = annAutoAttachWindow;
    s.releaseAutomation = annAutoReleaseWindow;
}
