// The palette-screen tests run the library's whole start-up (services and
// window classes) against this program's own resources, which are the
// library's.
#include <gtest/gtest.h>

#include "zwann/library.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Z_AnnInitLibrary(GetModuleHandleW(nullptr));
    int rc = RUN_ALL_TESTS();
    Z_AnnTermLibrary();
    return rc;
}
