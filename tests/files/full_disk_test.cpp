// Saves to a named file over a full disk: whichever write fails, the old file
// keeps its bytes and no other file is left beside it; a save that succeeds
// writes what the same save into memory writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/companions.h"
#include "core/object.h"
#include "files/xml_document.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "temp_folder.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// A root with enough objects that its XML takes several writes.
HANDLE bigTree(uint32_t tag) {
    AnnRectD r = {0, 0, 640, 480};
    HANDLE root = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &r, 1, &root));
    for (int i = 0; i < 60; ++i) {
        HANDLE item = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, i % 2 ? ANN_TYPE_LINE : ANN_TYPE_RECTANGLE, 1, &item));
        AnnObject* o;
        annLockObject(item, &o);
        o->tag = tag;
    }
    return root;
}

std::string blockBytes(HGLOBAL mem, uint32_t size) {
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// The save into memory; with old bytes, a page edit of them.
std::string savedInMemory(HANDLE tree, const std::string& old = std::string(), const AnnSaveOptions* options = nullptr) {
    HGLOBAL mem = nullptr;
    if (!old.empty()) {
        mem = GlobalAlloc(GMEM_MOVEABLE, old.size());
        std::memcpy(GlobalLock(mem), old.data(), old.size());
        GlobalUnlock(mem);
    }
    uint32_t size = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, options));
    return mem ? blockBytes(mem, size) : std::string();
}

std::string deletedInMemory(const std::string& old, int32_t page) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, old.size());
    std::memcpy(GlobalLock(mem), old.data(), old.size());
    GlobalUnlock(mem);
    uint32_t size = uint32_t(old.size());
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDeletePageMemory(mem, &size, page));
    return blockBytes(mem, size);
}

typedef int(__stdcall* SaveFileProc)(LPCWSTR, const ZwBitmap*, uint32_t, const void*);
SaveFileProc saveFileProc() {
    HMODULE m = GetModuleHandleW(L"Zwfilu.dll");
    if (!m) m = LoadLibraryW(L"Zwfilu.dll");
    return m ? reinterpret_cast<SaveFileProc>(reinterpret_cast<void*>(GetProcAddress(m, "Z_FilSaveFile"))) : nullptr;
}

// Runs save with the disk full from its first write on, then its second, and
// so on until it succeeds: each failure gives `failed` and leaves the folder
// as it was (the old file's bytes, nothing beside it). The number of writes
// the successful save made.
int failEveryWrite(const TempFolder& dir, const std::string& old, const std::function<int(const wchar_t*)>& save,
                   int failed, const char* what) {
    const std::wstring path = dir.file(L"notes.ann");
    if (!old.empty()) dir.put(L"notes.ann", old);
    const size_t files = dir.names().size();
    int k = 1;
    for (;; ++k) {
        Z_KrnDebugDiskFullAt(k);
        const int rc = save(path.c_str());
        Z_KrnDebugDiskFullAt(0);
        if (rc == ANN_SUCCESS) break;
        EXPECT_EQ(failed, rc) << what << " write " << k;
        EXPECT_TRUE(old == dir.get(L"notes.ann")) << what << " write " << k;
        EXPECT_EQ(files, dir.names().size()) << what << " write " << k;
        if (k > 400) {
            ADD_FAILURE() << what << " never succeeds";
            break;
        }
    }
    EXPECT_EQ(1u, dir.names().size()) << what;
    return k - 1;
}

class FullDisk : public testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < 3; ++i) trees[i] = bigTree(i + 1);
        TempFolder dir;
        const std::wstring path = dir.file(L"three.xml");
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMulti(path.c_str(), trees, 3, ANN_FMT_XML, 0, nullptr));
        threePages = readFileBytes(path.c_str());
        ASSERT_GT(threePages.size(), 3u * 32767);
    }
    void TearDown() override {
        for (HANDLE t : trees) Z_AnnDestroy(t, 0);
    }
    HANDLE trees[3] = {};
    std::string threePages;
};
}  // namespace

TEST_F(FullDisk, AnnotationSavesKeepTheOldFile) {
    AnnSaveOptions replace2 = {};
    replace2.size = sizeof replace2;
    replace2.flags = ANN_PAGE_REPLACE;
    replace2.page = 2;
    AnnSaveOptions insert1 = replace2;
    insert1.flags = ANN_PAGE_INSERT;
    insert1.page = 1;
    const std::string nativeText = fixtureBytes("native/three_pages.txt");
    HANDLE tree = trees[2];
    struct Case {
        const char* what;
        std::string old;  // empty: no file of that name before the save
        std::function<int(const wchar_t*)> save;
        std::string expected;
    };
    const Case cases[] = {
        {"a new document over a longer one", threePages,
         [&](const wchar_t* p) { return Z_AnnSave(p, tree, ANN_FMT_XML, 0, nullptr); }, savedInMemory(tree)},
        {"a document under a new name", std::string(),
         [&](const wchar_t* p) { return Z_AnnSave(p, tree, ANN_FMT_XML, 0, nullptr); }, savedInMemory(tree)},
        {"a page replaced", threePages,
         [&](const wchar_t* p) { return Z_AnnSave(p, tree, ANN_FMT_XML, 0, &replace2); },
         savedInMemory(tree, threePages, &replace2)},
        {"a page inserted", threePages,
         [&](const wchar_t* p) { return Z_AnnSave(p, tree, ANN_FMT_XML, 0, &insert1); },
         savedInMemory(tree, threePages, &insert1)},
        {"an XML page deleted", threePages, [](const wchar_t* p) { return Z_AnnDeletePage(p, 2); },
         deletedInMemory(threePages, 2)},
        {"a native text page deleted", nativeText, [](const wchar_t* p) { return Z_AnnDeletePage(p, 1); },
         deletedInMemory(nativeText, 1)},
    };
    for (const Case& c : cases) {
        KrnGuard guard;
        TempFolder dir;
        EXPECT_GE(failEveryWrite(dir, c.old, c.save, ANN_ERR_FILE_WRITE, c.what), 2) << c.what;
        EXPECT_TRUE(c.expected == dir.get(L"notes.ann")) << c.what;
    }

    // Several pages and the metafiles: the same, and what was saved reads back.
    {
        TempFolder dir;
        EXPECT_GE(failEveryWrite(
                      dir, threePages,
                      [&](const wchar_t* p) { return Z_AnnSaveMulti(p, trees, 2, ANN_FMT_XML, 0, nullptr); },
                      ANN_ERR_FILE_WRITE, "two pages"),
                  2);
        AnnFileInfo info = {};
        info.size = sizeof info;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfo(dir.file(L"notes.ann").c_str(), &info, sizeof info));
        EXPECT_EQ(2u, info.pageCount);
    }
    for (uint32_t format : {uint32_t(ANN_FMT_EMF), uint32_t(ANN_FMT_WMF)}) {
        TempFolder dir;
        failEveryWrite(
            dir, threePages, [&](const wchar_t* p) { return Z_AnnSave(p, tree, format, 0, nullptr); },
            ANN_ERR_FILE_WRITE, format == ANN_FMT_EMF ? "EMF" : "WMF");
        const std::string saved = dir.get(L"notes.ann");
        ASSERT_GT(saved.size(), 44u);
        if (format == ANN_FMT_EMF) EXPECT_EQ(" EMF", saved.substr(40, 4));  // the header rewritten in place
        else EXPECT_EQ("\xD7\xCD\xC6\x9A", saved.substr(0, 4));
    }
}

// Refusals come before any work and leave everything as it was.
TEST_F(FullDisk, FilesThatMayNotBeWrittenAreRefusedUntouched) {
    TempFolder dir;
    const std::wstring path = dir.file(L"notes.ann");
    dir.put(L"notes.ann", threePages);
    // Another program holds the file and lets nobody write it.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnSave(path.c_str(), trees[0], ANN_FMT_XML, 0, nullptr));
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnDeletePage(path.c_str(), 1));
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnSaveMulti(path.c_str(), trees, 2, ANN_FMT_XML, 0, nullptr));
    CloseHandle(held);
    EXPECT_TRUE(threePages == dir.get(L"notes.ann"));
    EXPECT_EQ(1u, dir.names().size());
    // A page of a file that is not there; a folder that is not there.
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnDeletePage(dir.file(L"missing.ann").c_str(), 1));
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnSave(dir.file(L"no\\such.ann").c_str(), trees[0], ANN_FMT_XML, 0, nullptr));
    // A page that is not in the file: its status, and the file unchanged.
    EXPECT_EQ(ANN_ERR_PAGE_RANGE, Z_AnnDeletePage(path.c_str(), 9));
    EXPECT_TRUE(threePages == dir.get(L"notes.ann"));
    EXPECT_EQ(1u, dir.names().size());
}

// The file library's image save, carrying the annotations queued for it.
TEST_F(FullDisk, TiffSaveKeepsTheOldFile) {
    ASSERT_NE(nullptr, annFileLibrary());
    SaveFileProc saveFile = saveFileProc();
    ASSERT_NE(nullptr, saveFile);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveTag(trees[0], ANN_FMT_WANG, 0));
    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 200, 100, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    TempFolder dir;
    const int writes = failEveryWrite(
        dir, threePages, [&](const wchar_t* p) { return saveFile(p, &bmp, sizeof bmp, nullptr); }, ZWFIL_ERR_FILE_OPEN,
        "TIFF");
    EXPECT_GE(writes, 2);
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    // The annotations stayed queued through the failures and went into the saved file.
    HANDLE back = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(dir.file(L"notes.ann").c_str(), &back, nullptr));
    AnnObject* b = nullptr;
    annLockObject(back, &b);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->firstChild);
    EXPECT_EQ(1u, b->firstChild->tag);
    Z_AnnDestroy(back, 0);
}
