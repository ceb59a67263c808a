#include "automation/services.h"

#include "automation/define.h"
#include "automation/commands.h"
#include "core/services.h"

void annInstallAutomationServices() {
    annServices().defineEnd = annDefineEndOnView;
    annServices().endTextEdit = annCancelTextEditOf;
}
