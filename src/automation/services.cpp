#include "automation/services.h"

#include "automation/define.h"
#include "core/services.h"

void annInstallAutomationServices() { annServices().defineEnd = annDefineEndOnView; }
