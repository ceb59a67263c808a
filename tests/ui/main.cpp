// The windows' tests run the library's start-up against this program's own
// resources, which are the library's.
#include <gtest/gtest.h>

#include "automation/services.h"
#include "core/library.h"
#include "render/services.h"
#include "ui/services.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    annInstallRenderServices();
    annInstallAutomationServices();
    annInstallUiServices();
    annStartCore(GetModuleHandleW(nullptr));
    int rc = RUN_ALL_TESTS();
    annStopCore();
    return rc;
}
