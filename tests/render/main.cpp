// The drawing tests run the library's start-up against this program's own
// resources, which are the library's.
#include <gtest/gtest.h>

#include "core/library.h"
#include "render/hittest.h"
#include "render/services.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    annInstallRenderServices();
    annStartCore(GetModuleHandleW(nullptr));
    // The process-wide pictures stay loaded once used: load them before any
    // test counts the kernel's live allocations.
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
    annAudioHitMask();
    annVideoHitMask();
    int rc = RUN_ALL_TESTS();
    annStopCore();
    return rc;
}
