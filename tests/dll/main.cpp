// The tests of the library's start and stop run the whole start-up against
// this program's own resources, which are the library's.
#include <gtest/gtest.h>

#include "core/library.h"
#include "zwann/library.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Z_AnnInitLibrary(GetModuleHandleW(nullptr));
    // The process-wide pictures stay loaded once used: load them before any
    // test counts the kernel's live allocations.
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
    int rc = RUN_ALL_TESTS();
    Z_AnnTermLibrary();
    return rc;
}
