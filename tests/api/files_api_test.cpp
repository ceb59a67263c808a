// The files exports as a host reaches them in Zwannu.dll: the page exports
// by their plain names, and Wang data saved to memory and loaded back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "zwann.h"

TEST(FilesApi, PageExportsAreExportedByName) {
    HMODULE dll = GetModuleHandleW(L"Zwannu.dll");
    ASSERT_NE(nullptr, dll);
    for (const char* name : {"Z_AnnDeletePage", "Z_AnnDeletePageOffset", "Z_AnnDeletePageMemory", "Z_AnnDeletePageA",
                             "Z_AnnFileInfo", "Z_AnnFileInfoOffset", "Z_AnnFileInfoMemory", "Z_AnnFileInfoA",
                             "Z_AnnSaveTag"})
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(dll, name))) << name;
}

TEST(FilesApi, WangDataSaveAndLoadThroughTheLibrary) {
    AnnRectD r = {0, 0, 200, 100};
    HANDLE root = nullptr, rect = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &r, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect));
    AnnRectD rr = {10, 10, 60, 40};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(rect, &rr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(rect, RGB(1, 2, 3), 0));
    for (uint32_t format : {uint32_t(ANN_FMT_WANG), uint32_t(ANN_FMT_WANG_ONLY)}) {
        HGLOBAL mem = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, format, 0, &mem, &size, nullptr)) << format;
        ASSERT_NE(nullptr, mem);
        AnnFileInfo info = {};
        // The structure's size is given twice, in its own field and as the last argument.
        info.size = sizeof info;
        const void* bytes = GlobalLock(mem);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfoMemory(bytes, size, &info, sizeof info));
        // Both save formats are reported as ANN_FMT_WANG_ONLY when read back, so this value does
        // not follow the loop variable.
        EXPECT_EQ(uint32_t(ANN_FMT_WANG_ONLY), info.format);
        EXPECT_EQ(12u, info.version);
        HANDLE back = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes, size, &back, nullptr)) << format;
        // The bytes are valid only while the block is locked, so the info call and the load come
        // first. The loaded tree is examined after the block is freed and must not depend on it.
        GlobalUnlock(mem);
        GlobalFree(mem);
        HANDLE child = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetItem(back, &child));
        COLORREF c = 0;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetForeColor(child, &c));
        // The colour started at 0 and RGB(1, 2, 3) is 0x030201, so a match has to come from the
        // loaded rectangle.
        EXPECT_EQ(RGB(1, 2, 3), c) << format;
        // Each pass loads a separate tree and destroys it, while the source tree serves both
        // passes.
        Z_AnnDestroy(back, 0);
    }
    Z_AnnDestroy(root, 0);
}
