// The editor engine's tests run the library's start-up against this program's own
// resources, which are the library's.
#include <gtest/gtest.h>

#include "automation/services.h"
#include "core/library.h"
#include "render/services.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    annInstallRenderServices();
    annInstallAutomationServices();
    annStartCore(GetModuleHandleW(nullptr));
    // The process-wide pictures stay loaded once used: load them before any
    // test counts the kernel's live allocations.
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
    int rc = RUN_ALL_TESTS();
    annStopCore();
    return rc;
}
