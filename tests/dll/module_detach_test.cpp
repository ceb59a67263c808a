// The last process detach: an explicit unload shuts the library down, the
// end of the process leaves everything to the system.
#include <gtest/gtest.h>

#include "core/companions.h"
#include "core/library.h"
#include "dll/module_detach.h"
#include "zwann/library.h"

namespace {
HINSTANCE self() { return GetModuleHandleW(nullptr); }

bool classRegistered(const wchar_t* name) {
    WNDCLASSEXW wc = {sizeof wc};
    return GetClassInfoExW(self(), name, &wc) != 0;
}
}  // namespace

TEST(ModuleDetach, ProcessExitLeavesClassesWindowsAndLibrariesAlone) {
    ASSERT_NE(nullptr, annDisplay());
    ASSERT_TRUE(classRegistered(L"ZWANN12NTOOLBAR"));
    HWND hidden = annHiddenRichEditWindow();

    annModuleLastDetach(true);
    EXPECT_TRUE(annIsLibraryInitialised());
    for (const wchar_t* name : {L"ZWANN12NTOOLBAR", L"ZWANN14NTOOLBAR2", L"ZWANN14RICHMENU", L"ZWANN14RICHPARENT",
                                L"ZWANN13MM"})
        EXPECT_TRUE(classRegistered(name)) << name;
    EXPECT_NE(nullptr, GetModuleHandleW(L"Zwdisu.dll"));
    if (hidden) {
        EXPECT_TRUE(IsWindow(hidden));
    }

    // An explicit unload releases them.
    annModuleLastDetach(false);
    EXPECT_FALSE(annIsLibraryInitialised());
    EXPECT_FALSE(classRegistered(L"ZWANN12NTOOLBAR"));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Zwdisu.dll"));
    if (hidden) {
        EXPECT_FALSE(IsWindow(hidden));
    }

    ASSERT_EQ(1, Z_AnnInitLibrary(self()));
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
}
