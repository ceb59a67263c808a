// The loader of the display and file libraries, against the real Zwdisu.dll
// and Zwfilu.dll beside this program.
#include <gtest/gtest.h>

#include "core/companions.h"
#include "krn_guard.h"

namespace {
TEST(Companions, LoadFromThisModulesFolderAndCache) {
    annSetCompanionFolder(nullptr);
    const AnnDisplayApi* dis = annDisplay();
    ASSERT_NE(nullptr, dis);
    EXPECT_EQ(dis, annDisplay());
    ASSERT_NE(nullptr, dis->probe);
    dis->probe();
    EXPECT_EQ(1, dis->playDrawing(nullptr, nullptr, nullptr));
    // The entry points are the DLL's, not this program's static copies.
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(dis->probe), &owner));
    EXPECT_EQ(GetModuleHandleW(L"Zwdisu.dll"), owner);

    const AnnFileApi* fil = annFileLibrary();
    ASSERT_NE(nullptr, fil);
    EXPECT_EQ(fil, annFileLibrary());
    int32_t x = 0, y = 0;
    fil->setLoadResolution(12, 34);
    fil->getLoadResolution(&x, &y);
    EXPECT_EQ(12, x);
    EXPECT_EQ(34, y);
    fil->setLoadResolution(0, 0);
    ASSERT_NE(nullptr, fil->loadMemory);
    ASSERT_NE(nullptr, fil->fileInfoMemory);
    ASSERT_NE(nullptr, fil->loadFile);

    annUnloadCompanions();
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Zwdisu.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Zwfilu.dll"));
}

TEST(Companions, MissingFolderGivesNullAndRecovers) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wcscat(dir, L"zw_no_companions");
    CreateDirectoryW(dir, nullptr);
    annSetCompanionFolder(dir);
    EXPECT_EQ(nullptr, annDisplay());
    EXPECT_EQ(nullptr, annFileLibrary());
    EXPECT_EQ(nullptr, annDisplay());  // still missing, no stale cache

    // The folder of this program, given explicitly, with a trailing separator.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    *wcsrchr(self, L'\\') = 0;
    wcscat(self, L"\\");
    annSetCompanionFolder(self);
    EXPECT_NE(nullptr, annDisplay());
    EXPECT_NE(nullptr, annFileLibrary());
    annSetCompanionFolder(nullptr);  // unloads; the next use loads from the own folder
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Zwdisu.dll"));
    EXPECT_NE(nullptr, annDisplay());
    annUnloadCompanions();
    RemoveDirectoryW(dir);
}

TEST(Companions, ADllWithoutAllEntryPointsCountsAsMissing) {
    // The kernel library copied under the display library's name has none of its entry points.
    wchar_t dir[MAX_PATH], from[MAX_PATH], to[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wcscat(dir, L"zw_wrong_companions");
    CreateDirectoryW(dir, nullptr);
    GetModuleFileNameW(GetModuleHandleW(L"Zwkrnu.dll"), from, MAX_PATH);
    wcscpy(to, dir);
    wcscat(to, L"\\Zwdisu.dll");
    ASSERT_TRUE(CopyFileW(from, to, FALSE));
    annSetCompanionFolder(dir);
    EXPECT_EQ(nullptr, annDisplay());
    annSetCompanionFolder(nullptr);
    DeleteFileW(to);
    RemoveDirectoryW(dir);
}

TEST(Companions, DrawingThroughTheDll) {
    const AnnDisplayApi* dis = annDisplay();
    ASSERT_NE(nullptr, dis);
    KrnGuard guard;
    const RECT frame = {0, 0, 500, 500};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(rec, 0, 0, 10, 10);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ZwDrawing d{};
    ASSERT_EQ(1, dis->drawingFromMetafile(emf, &d));
    ZwDrawing c{};
    ASSERT_EQ(1, dis->copyDrawing(&c, &d));
    EXPECT_EQ(1, dis->freeDrawing(&c));
    EXPECT_EQ(1, dis->freeDrawing(&d));
    annUnloadCompanions();
}
}  // namespace
