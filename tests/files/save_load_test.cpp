// The save, load and file information exports: formats and statuses, files,
// offsets and memory blocks (no old tail survives a save), page edits, several
// pages, the host's locale, refused writes and failed allocations, ANSI twins.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "core/companions.h"
#include "core/object.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// A root with a line and a rectangle, made as a host makes them.
HANDLE makeTree(uint32_t tag = 1) {
    // The container comes first because both items need its handle as their parent. The line is
    // created before the rectangle so that it is the root's firstChild, which tagOfLine reads.
    AnnRectD r = {0, 0, 640, 480};
    HANDLE root = nullptr, line = nullptr, rect = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &r, 1, &root));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &line));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect));
    AnnObject* o;
    annLockObject(line, &o);
    // The locale test looks for this 2.5 in the saved text and in the loaded tree. A whole number
    // would leave it no decimal separator to check.
    o->lineWidth = 2.5;
    o->tag = tag;
    return root;
}

// Returns the document as a string cut to the size the export reports, and frees the block itself.
// A failed save is recorded and gives an empty string, so a caller that compares the result still
// fails.
std::string saveMemory(HANDLE tree, const AnnSaveOptions* options = nullptr) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, options));
    if (!mem) return std::string();
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// Every field starts at zero and the size is filled in, since the exports refuse a structure whose
// size does not match. In the tests below flag 0x400 replaces the given page and 0x800 inserts at
// it, with page -1 meaning behind the last.
AnnSaveOptions saveOptions(uint32_t flags = 0, int32_t page = 0, uint32_t flagWord = 0) {
    AnnSaveOptions o = {};
    o.size = sizeof o;
    o.flags = flags;
    o.page = page;
    o.flagWord = flagWord;
    return o;
}

// Gives 0 when the root does not lock or has no child. The trees here carry tags from 1 up, so 0
// cannot pass for a real line.
uint32_t tagOfLine(HANDLE root) {
    AnnObject* o;
    if (annLockObject(root, &o) != ANN_SUCCESS || !o->firstChild) return 0;
    return o->firstChild->tag;
}

uint32_t pagesOf(const TempFile& f) {
    AnnFileInfo info = {};
    info.size = sizeof info;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnFileInfo(f.path(), &info, sizeof info));
    return info.pageCount;
}

// Gives each test a fresh tree and the XML bytes it saves to. The tree is made before a test's
// guard starts and destroyed after it ends, so only what the test itself creates must be released
// within the guard's scope.
class SaveLoad : public testing::Test {
protected:
    void SetUp() override {
        tree = makeTree();
        warm = saveMemory(tree);  // first-use state is made before a guard counts
    }
    void TearDown() override { Z_AnnDestroy(tree, 0); }
    HANDLE tree = nullptr;
    // The reference document: tests compare files, blocks and saves of reloaded trees with it byte
    // for byte.
    std::string warm;
};
}  // namespace

TEST_F(SaveLoad, FormatsAndStatusesOfTheSaveExports) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    // The three numbers are the statuses expected from the file, memory and multi-page exports, in
    // that order; 1 is success. ANN_FMT_WANG, for example, has -13, 1, -13: it can be saved to
    // memory but not to a file of its own.
    struct Case {
        uint32_t format;
        int save, memory, multi;
    } cases[] = {
        {ANN_FMT_NATIVE_TEXT, -16, -16, -16}, {ANN_FMT_WMF, 1, 1, -13},       {ANN_FMT_WANG, -13, 1, -13},
        {ANN_FMT_WANG_ONLY, -13, 1, -13},     {ANN_FMT_NATIVE_CODED, -16, -16, -16}, {ANN_FMT_XML, 1, 1, 1},
        {ANN_FMT_EMF, 1, 1, -13},             {7, -13, -13, -13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.save, Z_AnnSave(f.path(), tree, c.format, 0, nullptr)) << c.format;
        // Must start as null, because a handle passed in is taken as an existing block to write
        // into. It is freed only if the save produced one, which the refused formats do not.
        HGLOBAL mem = nullptr;
        EXPECT_EQ(c.memory, Z_AnnSaveMemory(tree, c.format, 0, &mem, nullptr, nullptr)) << c.format;
        if (mem) GlobalFree(mem);
        EXPECT_EQ(c.multi, Z_AnnSaveMulti(f.path(), &tree, 1, c.format, 0, nullptr)) << c.format;
    }
    AnnSaveOptions bad = saveOptions();
    bad.size = 1613;
    HGLOBAL mem = nullptr;
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSaveMemory(nullptr, ANN_FMT_XML, 0, &mem, nullptr, &bad));  // before the handle
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, &bad));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSave(nullptr, tree, ANN_FMT_XML, 0, nullptr));
    HANDLE none = nullptr;
    // The count of 0 and the options size are both wrong here. The status is the one for the
    // parameter, not the one for the structure size that the single-tree exports give above.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSaveMultiOffset(-1, 0, nullptr, &tree, 0, ANN_FMT_XML, 0, &bad));
    HANDLE mixed[2] = {tree, reinterpret_cast<HANDLE>(0x777)};
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSaveMulti(f.path(), mixed, 2, ANN_FMT_WMF, 0, nullptr));
    // XML is the one format in the table that the multi-page export accepts, so the error here
    // comes from the null tree and not from the format.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSaveMulti(f.path(), &none, 1, ANN_FMT_XML, 0, nullptr));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSaveTag(tree, ANN_FMT_NATIVE_TEXT, 0));
    // Replacing page 1 and inserting at page 1 exclude each other, so the pair of flags is refused
    // rather than one of them winning.
    AnnSaveOptions both = saveOptions(0x400 | 0x800, 1);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, &both));
}

TEST_F(SaveLoad, SaveOverALongerFileAndIntoALargerBlockLeavesNoOldTail) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    // Far longer than the document, so a save that overwrote the start without cutting the file
    // would leave a run of Z behind the XML.
    f.put(std::string(200000, 'Z'));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, nullptr));
    const std::string onFile = f.get();
    // Compared as a plain truth value so that a failure prints the two sizes and not the whole
    // contents.
    EXPECT_TRUE(warm == onFile) << "file holds " << onFile.size() << " bytes, the document " << warm.size();

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100000);
    std::memset(GlobalLock(block), 'Z', 100000);
    GlobalUnlock(block);
    // The handle goes in and comes out through mem. From here on only mem is used and freed,
    // because the save may hand back a different handle than block.
    HGLOBAL mem = block;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, nullptr));
    ASSERT_NE(nullptr, mem);
    EXPECT_EQ(warm.size(), size_t(size));
    // The block itself must shrink from 100000 bytes to the document's length. A caller that goes
    // by GlobalSize and not by the reported size then reads no Z either.
    EXPECT_EQ(size_t(size), size_t(GlobalSize(mem)));
    const std::string got(static_cast<const char*>(GlobalLock(mem)), GlobalSize(mem));
    GlobalUnlock(mem);
    EXPECT_TRUE(warm == got) << "block holds " << got.size() << " bytes, the document " << warm.size();
    GlobalFree(mem);
}

TEST_F(SaveLoad, FilesAndOffsetsRoundTrip) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, nullptr));
    HANDLE loaded = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &loaded, nullptr));
    EXPECT_EQ(1u, tagOfLine(loaded));
    // Saving the loaded tree must give the same bytes again, which covers every saved property and
    // not just the tag.
    EXPECT_EQ(warm, saveMemory(loaded));
    Z_AnnDestroy(loaded, 0);

    // At an offset of the caller's file: what lies before it stays, the caller's handle stays open.
    const std::string prefix(100, 'P');
    f.put(prefix);
    HANDLE h = f.open(GENERIC_READ | GENERIC_WRITE);
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveOffset(h, 100, &size, tree, ANN_FMT_XML, 0, nullptr));
    EXPECT_EQ(warm.size(), size_t(size));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadOffset(h, 100, int32_t(size), &loaded, nullptr));
    EXPECT_EQ(1u, tagOfLine(loaded));
    Z_AnnDestroy(loaded, 0);
    AnnFileInfo info = {};
    info.size = sizeof info;
    // The offset goes in through the structure and must still be there afterwards, as checked
    // below.
    info.offset = 100;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfoOffset(h, &info, sizeof info));
    EXPECT_EQ(uint32_t(ANN_FMT_XML), info.format);
    EXPECT_EQ(1u, info.pageCount);
    EXPECT_EQ(100, info.offset);
    // A negative offset is reported as a failed seek, and the handle stays usable.
    EXPECT_EQ(ANN_ERR_FILE_SEEK, Z_AnnLoadOffset(h, -5, -1, &loaded, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(prefix + warm == f.get());
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnLoad(L"Z:\\no\\such\\file.xml", &loaded, nullptr));
}

TEST_F(SaveLoad, PageEditsAndSeveralPages) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    // Made within the guard's scope, so the test destroys both at its end; TearDown only knows the
    // fixture's tree.
    HANDLE second = makeTree(2), third = makeTree(3);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, nullptr));
    // Pages count from 1. The file holds tree 1; inserting the second at page 1 gives 2, 1, and
    // appending the third gives 2, 1, 3, the order checked below.
    AnnSaveOptions insertFirst = saveOptions(0x800, 1);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), second, ANN_FMT_XML, 0, &insertFirst));
    EXPECT_EQ(2u, pagesOf(f));
    AnnSaveOptions append = saveOptions(0x800, -1);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), third, ANN_FMT_XML, 0, &append));
    EXPECT_EQ(3u, pagesOf(f));
    AnnLoadOptions page = {};
    page.size = sizeof page;
    HANDLE loaded = nullptr;
    const uint32_t order[] = {2, 1, 3};
    for (int32_t p = 1; p <= 3; ++p) {
        page.page = p;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &loaded, &page)) << p;
        EXPECT_EQ(order[p - 1], tagOfLine(loaded)) << p;
        Z_AnnDestroy(loaded, 0);
    }
    page.page = 4;
    EXPECT_EQ(ANN_ERR_PAGE_RANGE, Z_AnnLoad(f.path(), &loaded, &page));
    // Replacing keeps the count: 2, 1, 3 becomes 2, 3, 3.
    AnnSaveOptions replaceSecond = saveOptions(0x400, 2);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), third, ANN_FMT_XML, 0, &replaceSecond));
    EXPECT_EQ(3u, pagesOf(f));

    // Several trees as the pages of one document, and all pages back.
    HANDLE trees[3] = {tree, second, third};
    // Without options the save starts the file anew, so it holds three pages afterwards and not
    // six.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMulti(f.path(), trees, 3, ANN_FMT_XML, 0, nullptr));
    int32_t count = 0;
    // A null array with room for 0 asks only for the number of pages.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMulti(f.path(), nullptr, 0, &count, nullptr));
    EXPECT_EQ(3, count);
    HANDLE back[2] = {};
    // With room for two of the three pages, the first two are loaded and count tells how many
    // trees were handed out, not how many pages exist.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMulti(f.path(), back, 2, &count, nullptr));
    EXPECT_EQ(2, count);
    EXPECT_EQ(1u, tagOfLine(back[0]));
    EXPECT_EQ(2u, tagOfLine(back[1]));
    Z_AnnDestroy(back[0], 0);
    Z_AnnDestroy(back[1], 0);
    // Room for 0 is valid only with a null array; with a real one it is an error.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnLoadMulti(f.path(), back, 0, &count, nullptr));

    // A bad second page: an error, and the first page's tree does not stay behind.
    std::string doc = f.get();
    const size_t bad = doc.find("<Tag>2</Tag>");
    ASSERT_NE(std::string::npos, bad);
    // The 12 is the length of the text found. The document stays well-formed XML and only the
    // value is no longer a number, so the failure comes after page 1 has been read.
    doc.replace(bad, 12, "<Tag>2a</Tag>");
    f.put(doc);
    // A marker value: the failing calls below must leave count as it was.
    count = -1;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnLoadMulti(f.path(), back, 2, &count, nullptr));
    EXPECT_EQ(-1, count);
    // A document that does not parse is an error too, not an empty success.
    f.put(doc.substr(0, doc.size() / 2));
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, Z_AnnLoadMulti(f.path(), nullptr, 0, &count, nullptr));
    EXPECT_EQ(-1, count);

    f.put("ZWANNBEGIN\r\nZWANNEND\r\n");
    EXPECT_EQ(ANN_ERR_WRONG_FORMAT, Z_AnnLoadMulti(f.path(), nullptr, 0, &count, nullptr));
    // The start of a TIFF file. The length is given because the literal contains zero bytes, at
    // which a plain C string would end.
    f.put(std::string("II*\0\x08\0\0\0", 8));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnLoadMulti(f.path(), nullptr, 0, &count, nullptr));
    Z_AnnDestroy(second, 0);
    Z_AnnDestroy(third, 0);
}

TEST_F(SaveLoad, FormatsNotReadYetAndFileInformation) {
    KrnGuard guard;
    // Each row gives the bytes, the load status, and the format and version the information call
    // must report. Format 99 marks the rows where that call must fail.
    struct Case {
        std::string bytes;
        int load;
        uint32_t format, version;
    } cases[] = {
        {std::string("\0\0\0\0\1\0\0\0", 8), ANN_SUCCESS, ANN_FMT_WANG_ONLY, 12},
        {"ZWANNBEGIN\r\nZWANNEND\r\n", ANN_SUCCESS, ANN_FMT_NATIVE_TEXT, 13},
        {std::string("ZWANNBEGINCODED\r\n\x28\0\0\0\0\0", 23), ANN_SUCCESS, ANN_FMT_NATIVE_CODED, 12},
        {std::string("II*\0\x08\0\0\0", 8), ANN_ERR_FILE_FORMAT, 99, 0},  // its directory lies past the end
        {warm, ANN_SUCCESS, ANN_FMT_XML, 16},
        {"something else entirely", ANN_ERR_FILE_FORMAT, 99, 0},
    };
    for (const Case& c : cases) {
        HANDLE h = nullptr;
        EXPECT_EQ(c.load, Z_AnnLoadMemory(c.bytes.data(), uint32_t(c.bytes.size()), &h, nullptr)) << c.bytes;
        if (h) Z_AnnDestroy(h, 0);
        AnnFileInfo info = {};
        info.size = sizeof info;
        const int rc = Z_AnnFileInfoMemory(c.bytes.data(), uint32_t(c.bytes.size()), &info, sizeof info);
        if (c.format == 99) {
            EXPECT_EQ(ANN_ERR_FILE_FORMAT, rc) << c.bytes;
            continue;
        }
        ASSERT_EQ(ANN_SUCCESS, rc) << c.bytes;
        EXPECT_EQ(c.format, info.format) << c.bytes;
        EXPECT_EQ(c.version, info.version) << c.bytes;
        EXPECT_EQ(1u, info.pageCount) << c.bytes;
    }
    AnnFileInfo info = {};
    info.size = 0;
    // A size of 0 in the structure leaves the argument to decide: 20 is refused here, while 24
    // gets past the size check below and is written into the structure even though the offset is
    // then refused.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnFileInfoMemory(warm.data(), uint32_t(warm.size()), &info, 20));
    info.offset = -1;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnFileInfoMemory(warm.data(), uint32_t(warm.size()), &info, 24));
    EXPECT_EQ(24u, info.size);
}

TEST_F(SaveLoad, TheHostLocaleIsUnchangedBySavesAndLoads) {
    KrnGuard guard;
    const char* names[] = {"German_Germany.1252", "German", "de-DE", "French"};
    std::string before;
    for (const char* n : names)
        if (setlocale(LC_ALL, n) && std::strcmp(localeconv()->decimal_point, ",") == 0) break;
    // Checked again because the loop may run out with a locale set that has no decimal comma. The
    // locale is put back before the skip, which leaves the test at once.
    if (std::strcmp(localeconv()->decimal_point, ",") != 0) {
        setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    // Copied into a string, since a later setlocale call may overwrite the text its pointer refers
    // to.
    before = setlocale(LC_ALL, nullptr);
    TempFile f{L"zsl"};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSave(f.path(), tree, ANN_FMT_XML, 0, nullptr));
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    const std::string bytes = saveMemory(tree);
    EXPECT_NE(std::string::npos, bytes.find("<LineWidth>2.5</LineWidth>"));
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    HANDLE loaded = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &loaded, nullptr));
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    EXPECT_STREQ(",", localeconv()->decimal_point);
    AnnObject* o;
    annLockObject(loaded, &o);
    // A conversion that followed the locale would stop at the full stop and read 2.
    EXPECT_EQ(2.5, o->firstChild->lineWidth);
    Z_AnnDestroy(loaded, 0);
    AnnFileInfo info = {};
    info.size = sizeof info;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnFileInfo(f.path(), &info, sizeof info));
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    setlocale(LC_ALL, "C");
}

TEST_F(SaveLoad, RefusedWritesAndFailedAllocationsAreErrors) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    f.put("old");
    HANDLE h = f.open(GENERIC_READ);  // every write is refused
    uint32_t size = 0;
    const int rc = Z_AnnSaveOffset(h, 0, &size, tree, ANN_FMT_XML, 0, nullptr);
    EXPECT_LT(rc, 0);
    CloseHandle(h);
    EXPECT_EQ("old", f.get());

    // Any tracked allocation of a save or a load failing: an error, no block, no tree, no leak.
    const int before = Z_KrnDebugCalls();
    // A trial run that counts the tracked calls of one save, so that the loop can make each of
    // them fail in turn.
    saveMemory(tree);
    const int calls = Z_KrnDebugCalls() - before;
    int failed = 0;
    for (int k = 1; k <= calls; ++k) {
        HGLOBAL mem = nullptr;
        uint32_t n = 0;
        Z_KrnDebugFailAt(k);
        const int r = Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &n, nullptr);
        // Switched off before the checks, so that nothing they do can hit the planned failure.
        Z_KrnDebugFailAt(0);
        // A save may get by without the allocation that failed, but then its document must be
        // complete.
        if (r == ANN_SUCCESS) {
            EXPECT_TRUE(warm == std::string(static_cast<const char*>(GlobalLock(mem)), n)) << k;
            GlobalUnlock(mem);
            GlobalFree(mem);
        } else {
            ++failed;
            EXPECT_EQ(nullptr, mem) << k;
        }
    }
    // If no save failed, the planned failures never took effect and the loop proved nothing.
    EXPECT_GT(failed, 0);
}

TEST_F(SaveLoad, PicturesWithoutTheDisplayLibraryGiveItsStatus) {
    AnnObject* root;
    annLockObject(tree, &root);
    AnnObject* stamp = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annAllocObject(ANN_TYPE_STAMP, &stamp));
    // Linked by hand as the third child, behind the line and the rectangle: both sibling links and
    // the parent must be set for the tree to be consistent.
    root->firstChild->nextSibling->nextSibling = stamp;
    stamp->prevSibling = root->firstChild->nextSibling;
    stamp->parent = root;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    ASSERT_EQ(1, annDisplay()->drawingFromMetafile(CloseEnhMetaFile(dc), reinterpret_cast<ZwDrawing*>(&stamp->metafile)));
    // Saved while the display library is still loaded, because the load below needs a document
    // with a picture and it cannot be made afterwards.
    const std::string withPicture = saveMemory(tree);

    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wcscat(dir, L"zw_no_display");
    CreateDirectoryW(dir, nullptr);
    // The library is already in use from making the picture, so it has to be unloaded before the
    // empty folder can have an effect.
    annUnloadCompanions();
    annSetCompanionFolder(dir);
    {
        // In a block of its own, so that the guard ends before the library is loaded again below.
        KrnGuard guard;
        HGLOBAL mem = nullptr;
        EXPECT_EQ(ANN_ERR_DISPLAY_UNAVAILABLE, Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, nullptr, nullptr));
        EXPECT_EQ(nullptr, mem);
        HANDLE loaded = nullptr;
        EXPECT_EQ(ANN_ERR_DISPLAY_UNAVAILABLE,
                  Z_AnnLoadMemory(withPicture.data(), uint32_t(withPicture.size()), &loaded, nullptr));
        EXPECT_EQ(nullptr, loaded);
    }
    // Back to the usual folder, with a check that the library loads again, as later tests in the
    // same process need it.
    annSetCompanionFolder(nullptr);
    ASSERT_NE(nullptr, annDisplay());
}

TEST_F(SaveLoad, AnsiTwins) {
    KrnGuard guard;
    TempFile f{L"zsl"};
    AnnSaveOptionsA a = {};
    a.size = sizeof a;
    a.flagWord = ANN_SAVE_EXTENDED;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveA(f.pathA(), tree, ANN_FMT_XML, 0, &a));
    HANDLE loaded = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadA(f.pathA(), &loaded, nullptr));
    EXPECT_EQ(1u, tagOfLine(loaded));
    Z_AnnDestroy(loaded, 0);
    AnnFileInfo info = {};
    info.size = sizeof info;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfoA(f.pathA(), &info, sizeof info));
    EXPECT_EQ(uint32_t(ANN_FMT_XML), info.format);
    HGLOBAL mem = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemoryA(tree, ANN_FMT_XML, 0, &mem, nullptr, &a));
    GlobalFree(mem);
    // Points at the same structure, so the size set on the next line is what both calls see.
    auto wide = reinterpret_cast<const AnnSaveOptionsA*>(&a);
    a.size = ANN_SAVE_OPTIONS_SIZE;  // the wide form's size is wrong here
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSaveMemoryA(tree, ANN_FMT_XML, 0, &mem, nullptr, wide));
    // The file handle is null as well, yet the wrong size is what gets reported.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSaveOffsetA(nullptr, 0, nullptr, tree, ANN_FMT_XML, 0, wide));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnLoadA(nullptr, &loaded, nullptr));
}
