// Native annotation streams (text and coded forms) read from hand-written
// fixtures, pages of native streams (file information, page placement,
// removal), crafted streams that must fail cleanly, and a seeded mutation
// loop over every reader fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/object.h"
#include "hex_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// Everything but size and page stays zero in the options. Pages count from 1, and the status goes
// back unchecked so that callers can expect failures.
int loadPage(const std::string& b, HANDLE* h, int32_t page = 1) {
    AnnLoadOptions o = {};
    o.size = sizeof o;
    o.page = page;
    return Z_AnnLoadMemory(b.data(), uint32_t(b.size()), h, &o);
}

// Without rc the call has to succeed; with rc the caller judges the status itself, and the
// returned fields may then come from a failed call.
AnnFileInfo infoOf(const std::string& b, int* rc = nullptr) {
    AnnFileInfo info = {};
    info.size = sizeof info;
    const int r = Z_AnnFileInfoMemory(b.data(), uint32_t(b.size()), &info, sizeof info);
    if (rc) *rc = r;
    else EXPECT_EQ(ANN_SUCCESS, r);
    return info;
}

// A movable block holding the bytes, as a host hands one over.
HGLOBAL blockOf(const std::string& b) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
    std::memcpy(GlobalLock(h), b.data(), b.size());
    GlobalUnlock(h);
    return h;
}
// The length comes from the caller and not from GlobalSize, because a block may be larger than the
// stream inside it.
std::string bytesOf(HGLOBAL h, uint32_t n) {
    std::string out(static_cast<const char*>(GlobalLock(h)), n);
    GlobalUnlock(h);
    return out;
}
}  // namespace

TEST(NativeRead, TextStreamLoadsFieldByField) {
    const std::string b = fixtureBytes("native/one_page.txt");
    // Created after the fixture is read, so that just the load, the tree and its destruction fall
    // within its span.
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, loadPage(b, &h));
    AnnObject* root = lock(h);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), root->type);
    EXPECT_EQ(7u, root->tag);
    EXPECT_EQ(0u, root->grouping);
    // Children hang on firstChild and continue through nextSibling, and each points back to its
    // container through parent. The checks walk these links instead of looking items up.
    AnnObject* rect = root->firstChild;
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), rect->type);
    EXPECT_EQ(root, rect->parent);
    EXPECT_EQ(COLORREF(255), rect->foreColor);
    EXPECT_EQ(COLORREF(255), rect->textColor);
    EXPECT_DOUBLE_EQ(2.5, rect->lineWidth);
    EXPECT_EQ(3u, rect->fillMode);
    EXPECT_EQ(128, rect->fillAlpha);
    EXPECT_STREQ(L"abc", rect->text);
    EXPECT_DOUBLE_EQ(110.5, rect->rect3.p2.x);
    EXPECT_DOUBLE_EQ(70, rect->rect3.p1.y);
    EXPECT_EQ(1u, rect->grouping);
    AnnObject* text = rect->nextSibling;
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(uint32_t(ANN_TYPE_TEXT), text->type);
    EXPECT_EQ(3u, text->showFlags);
    EXPECT_EQ(1u, text->fixed);
    EXPECT_EQ(14u, text->stampImageVersion);
    EXPECT_EQ(0u, text->textShowBorder);
    EXPECT_EQ(2u, text->hyperlinkType);
    EXPECT_EQ(273u, text->hyperlinkMsg);
    EXPECT_EQ(9u, text->hyperlinkParam);
    // Has to run before the guard goes out of scope, or the loaded tree would still be alive.
    Z_AnnDestroy(h, 0);
}

TEST(NativeRead, CodedStreamSkipsUnknownValuesBySize) {
    const std::string b = hexFixture("native/coded_unknown.hex");
    KrnGuard guard;
    const AnnFileInfo info = infoOf(b);
    EXPECT_EQ(uint32_t(ANN_FMT_NATIVE_CODED), info.format);
    EXPECT_EQ(12u, info.version);
    EXPECT_EQ(1u, info.pageCount);
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, loadPage(b, &h));
    // A value skipped by the wrong length would put the reader out of step with the records behind
    // it, so the fields and the child line checked here test the skipping as well.
    AnnObject* root = lock(h);
    EXPECT_EQ(42u, root->tag);
    EXPECT_EQ(1u, root->hyperlinkType);
    EXPECT_EQ(2u, root->hyperlinkMsg);
    EXPECT_EQ(COLORREF(255), root->foreColor);
    AnnObject* line = root->firstChild;
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(uint32_t(ANN_TYPE_LINE), line->type);
    // Fatal, because points[1] is read next.
    ASSERT_EQ(2u, line->pointCount);
    EXPECT_DOUBLE_EQ(3, line->points[1].x);
    EXPECT_DOUBLE_EQ(4, line->points[1].y);
    EXPECT_DOUBLE_EQ(2.5, line->lineWidth);
    Z_AnnDestroy(h, 0);
    HANDLE none = nullptr;
    EXPECT_EQ(ANN_ERR_PAGE_RANGE, loadPage(b, &none, 2));  // unpaged: page 1 only
}

TEST(NativeRead, PagedStreamsReportAndPlaceTheirPages) {
    const std::string coded = hexFixture("native/coded_paged.hex");
    const std::string text = fixtureBytes("native/three_pages.txt");
    struct Case {
        const std::string* bytes;
        uint32_t format;
    } cases[] = {{&coded, ANN_FMT_NATIVE_CODED}, {&text, ANN_FMT_NATIVE_TEXT}};
    for (const Case& c : cases) {
        // One guard per stream, so a leak is tied to the format that caused it.
        KrnGuard guard;
        const AnnFileInfo info = infoOf(*c.bytes);
        EXPECT_EQ(c.format, info.format);
        EXPECT_EQ(13u, info.version);
        EXPECT_EQ(3u, info.pageCount);
        for (int32_t page = 1; page <= 3; ++page) {
            HANDLE h = nullptr;
            ASSERT_EQ(ANN_SUCCESS, loadPage(*c.bytes, &h, page)) << page;
            // Each page carries its own number as its tag, which shows that the right page was
            // loaded and not merely some page.
            EXPECT_EQ(uint32_t(page), lock(h)->tag);
            Z_AnnDestroy(h, 0);
        }
        // An arbitrary non-null marker: a refused load must leave the caller's handle as it was,
        // neither cleared nor overwritten.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(ANN_ERR_PAGE_RANGE, loadPage(*c.bytes, &h, 4));
        EXPECT_EQ(reinterpret_cast<HANDLE>(1), h);
    }
    // Page 2 of the text stream keeps its block.
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, loadPage(text, &h, 2));
    ASSERT_NE(nullptr, lock(h)->firstChild);
    EXPECT_EQ(22u, lock(h)->firstChild->tag);
    Z_AnnDestroy(h, 0);
}

TEST(NativeRead, CyclicPageChainsEndInBoundedTime) {
    std::string coded = hexFixture("native/coded_paged.hex");
    // A link's value is the offset of another link, and its low byte is enough here because the
    // targets are below 256. L1 starts at 23 and L3 at 99; L3's value begins 2 bytes after its
    // start, at 101.
    coded[101] = 23;  // L3 -> L1: the chain runs in a circle
    int rc = 0;
    infoOf(coded, &rc);
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, rc);
    HANDLE h = reinterpret_cast<HANDLE>(1);
    // The bad link is the third page's own, and loading that page is refused as well, not just
    // counting the pages.
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, loadPage(coded, &h, 3));
    coded[101] = 99;  // L3 -> itself
    infoOf(coded, &rc);
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, rc);
    HGLOBAL m = blockOf(coded);
    uint32_t size = uint32_t(coded.size());
    // Deleting page 1 would not need the last link, yet a damaged chain is refused here too.
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, Z_AnnDeletePageMemory(m, &size, 1));
    GlobalFree(m);
}

TEST(NativeRead, CraftedStreamsFailWithoutCrashOrLeak) {
    const std::string head = "ZWANNBEGINCODED\r\n";
    // A coded record is a 2-byte tag, a 4-byte size and then the value, all little-endian. This
    // one has tag 0, size 4 and value 0, which opens a container; most coded cases below put their
    // bad record straight after it.
    const std::string obj0 = hexBytes("0000 04000000 00000000");
    std::string deep = head;
    // Every round adds 22 bytes and goes one container deeper without closing any, so the reader
    // meets 2000 open levels in a stream of about 44,000 bytes.
    for (int i = 0; i < 2000; ++i) deep += obj0 + hexBytes("2500 00000000 2600 00000000");
    // In the overflow case the count is 0x10000000. At 16 bytes for a point of two doubles that
    // makes 2 to the power of 32, which wraps to 0 in 32 bits and would pass a plain size
    // comparison. The next case has a count of 4096 in a value of 36 bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"string of size 0xFFFFFFFF", head + obj0 + hexBytes("2d00 ffffffff") + "abc"},
        {"string longer than the stream", head + obj0 + hexBytes("2d00 00100000") + "abc"},
        {"point count whose size overflows", head + obj0 + hexBytes("2400 04000000 00000010 00000000")},
        {"point count beyond the data", head + obj0 + hexBytes("2400 24000000 00100000 00000000")},
        {"bitmap rows beyond the data",
         head + obj0 + hexBytes("1800 00000000 18000000 00100000 00100000 00000000 01000000 00")},
        {"text string count beyond the data", "ZWANNBEGIN\r\nBEGINOBJECT\r\n0\r\nTEXT\r\n4000000000\r\nZWANNEND\r\n"},
        {"nesting without end", deep},
        {"block after a non-container", head + hexBytes("0000 04000000 0c000000 2500 00000000 2600 00000000")},
        {"first object not a container", "ZWANNBEGIN\r\nBEGINOBJECT\r\n8\r\nENDOBJECT\r\nZWANNEND\r\n"},
        {"ZWANNEND inside a block",
         "ZWANNBEGIN\r\nBEGINOBJECT\r\n0\r\nENDOBJECT\r\nBLOCKBEGIN\r\nZWANNEND\r\n"},
        {"unknown keyword line", "ZWANNBEGIN\r\nBEGINOBJECT\r\n0\r\nNOSUCHTHING\r\nZWANNEND\r\n"},
        {"type out of range", "ZWANNBEGIN\r\nBEGINOBJECT\r\n30\r\nENDOBJECT\r\nZWANNEND\r\n"},
        {"line width above 4,096",
         "ZWANNBEGIN\r\nBEGINOBJECT\r\n0\r\nLINEWIDTH\r\n4096.5\r\nENDOBJECT\r\nZWANNEND\r\n"},
    };
    for (const Case& c : cases) {
        KrnGuard guard;
        HANDLE h = reinterpret_cast<HANDLE>(1);
        const int rc = loadPage(c.bytes, &h);
        // Either status will do: an oversized count may be refused by a length check or by a
        // failed allocation.
        EXPECT_TRUE(rc == ANN_ERR_FILE_FORMAT || rc == ANN_ERR_NO_MEMORY) << c.what << ": " << rc;
        EXPECT_EQ(reinterpret_cast<HANDLE>(1), h) << c.what;
        // Objects built before the error was met have to be released by the load itself, as the
        // caller gets no handle to destroy.
        EXPECT_EQ(0, annLiveObjectCount()) << c.what;
    }
    // An empty page is a new empty container.
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, loadPage("ZWANNBEGIN\r\nZWANNEND\r\n", &h));
    ASSERT_NE(nullptr, lock(h));
    EXPECT_EQ(nullptr, lock(h)->firstChild);
    Z_AnnDestroy(h, 0);
}

TEST(NativeRead, ValuesOfAnotherTypeAreReleasedWithTheObject) {
    // A container carrying a rich text value (3 bytes) or a pushpin's closed
    // picture (1 x 1, 24 bits): each owned block goes with its object,
    // whether the load is accepted or refused after the value.
    const std::string head = "ZWANNBEGINCODED\r\n";
    // The size 0x0f is 15: three 4-byte fields and the 3 bytes of text, which hexBytes takes from
    // the quoted part.
    const std::string rtf = hexBytes("0000 04000000 00000000  5600 0f000000 03000000 00000000 00000000 \"abc\"");
    // The size 0x18 is 24: five 4-byte fields make 20, and the single row takes 4, since 3 bytes
    // of pixel are padded to a multiple of four.
    const std::string pin = hexBytes("0000 04000000 00000000  2200 18000000 18000000 01000000 01000000"
                                     " 00000000 01000000 ffffff00");
    // Completes the stream. Without it the same value has been read when the load fails, which
    // takes the other release path.
    const std::string end = hexBytes("2500 00000000 2800 00000000");
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"rich text on a container", head + rtf + end, ANN_SUCCESS},
        {"rich text, cut after the value", head + rtf, ANN_ERR_FILE_FORMAT},
        {"closed picture on a container", head + pin + end, ANN_SUCCESS},
        {"closed picture, cut after the value", head + pin, ANN_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        KrnGuard guard;
        HANDLE h = nullptr;
        EXPECT_EQ(c.status, loadPage(c.bytes, &h)) << c.what;
        // A refused load leaves h null, so there is a tree to destroy only after success.
        if (h) Z_AnnDestroy(h, 0);
        // Asked here first so that the failure message can name the case and list the differences.
        EXPECT_TRUE(guard.clean()) << c.what << "\n" << guard.differences();
        guard.check();
    }
}

TEST(Pages, DeletingPagesOfMemoryBlocks) {
    const std::string text = fixtureBytes("native/three_pages.txt");
    HGLOBAL m = blockOf(text);
    uint32_t size = uint32_t(text.size());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageMemory(m, &size, 2));
    // Exactly the bytes that must go, including the page's own ZWANNEND line. The stream has to
    // shrink by this length and no more.
    const std::string page2 = "BEGINOBJECT\r\n0\r\nTAG\r\n2\r\nENDOBJECT\r\nBLOCKBEGIN\r\nBEGINOBJECT\r\n8\r\nTAG\r\n22\r\n"
                              "ENDOBJECT\r\nBLOCKEND\r\nZWANNEND\r\n";
    EXPECT_EQ(text.size() - page2.size(), size);
    // The block must shrink along with the stream; up to 16 bytes are allowed for rounding by the
    // allocator.
    EXPECT_LE(GlobalSize(m), SIZE_T(size) + 16);
    const std::string left = bytesOf(m, size);
    EXPECT_EQ(2u, infoOf(left).pageCount);
    HANDLE h = nullptr;
    // The former page 3 has moved up to page 2 and still has its tag of 3.
    ASSERT_EQ(ANN_SUCCESS, loadPage(left, &h, 2));
    EXPECT_EQ(3u, lock(h)->tag);
    Z_AnnDestroy(h, 0);
    GlobalFree(m);

    // Coded: the link before the page skips it; nothing is moved.
    const std::string coded = hexFixture("native/coded_paged.hex");
    m = blockOf(coded);
    size = uint32_t(coded.size());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageMemory(m, &size, 1));
    EXPECT_EQ(coded.size(), size);
    const std::string after = bytesOf(m, size);
    // The first link starts after the 17-byte signature line, so its value begins at 19. It now
    // holds 61, the start of L2, and the chain passes over L1 and its page while the byte count
    // stays the same.
    EXPECT_EQ(61, uint8_t(after[19]));  // L0 -> L2
    EXPECT_EQ(2u, infoOf(after).pageCount);
    ASSERT_EQ(ANN_SUCCESS, loadPage(after, &h, 1));
    EXPECT_EQ(2u, lock(h)->tag);
    Z_AnnDestroy(h, 0);
    GlobalFree(m);

    // The caller's byte count bounds the stream: slack after it is not a page.
    const std::string padded = text + "BEGINOBJECT\r\n0\r\nENDOBJECT\r\nZWANNEND\r\n";
    m = blockOf(padded);
    // Smaller than the block on purpose. If the extra page behind the stream counted, three pages
    // would be left after the deletion, not two.
    size = uint32_t(text.size());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageMemory(m, &size, 3));
    EXPECT_EQ(2u, infoOf(bytesOf(m, size)).pageCount);
    GlobalFree(m);
}

TEST(Pages, RefusalsLeaveTheStreamAsItWas) {
    // A stream with a single page answers ANN_ERR_NOT_PAGED even for page 1, which does exist.
    // ANN_ERR_PAGE_RANGE is for paged streams, where 0 is as far out of range as 4 of 3.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t page;
        int status;
    } cases[] = {
        {"one-page text", "ZWANNBEGIN\r\nBEGINOBJECT\r\n0\r\nENDOBJECT\r\nZWANNEND\r\n", 1, ANN_ERR_NOT_PAGED},
        {"Wang data", hexBytes("00000000 01000000"), 1, ANN_ERR_NOT_PAGED},
        {"unpaged coded", hexFixture("native/coded_unknown.hex"), 1, ANN_ERR_NOT_PAGED},
        {"page past the last", fixtureBytes("native/three_pages.txt"), 4, ANN_ERR_PAGE_RANGE},
        {"page 0", fixtureBytes("native/three_pages.txt"), 0, ANN_ERR_PAGE_RANGE},
        {"no annotation stream", "just some bytes here", 1, ANN_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        HGLOBAL m = blockOf(c.bytes);
        uint32_t size = uint32_t(c.bytes.size());
        EXPECT_EQ(c.status, Z_AnnDeletePageMemory(m, &size, c.page)) << c.what;
        // Count, block size and content are compared separately, so a refusal that resized the
        // block but kept the bytes would still be noticed.
        EXPECT_EQ(c.bytes.size(), size) << c.what;
        EXPECT_EQ(c.bytes.size(), GlobalSize(m)) << c.what;
        EXPECT_EQ(c.bytes, bytesOf(m, size)) << c.what;
        GlobalFree(m);
    }
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDeletePageMemory(nullptr, nullptr, 1));
}

TEST(Pages, FilesAndOpenFilesAtAnOffset) {
    const std::string text = fixtureBytes("native/three_pages.txt");
    TempFile f{L"zpg"};
    f.put(text);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePage(f.path(), 1));
    EXPECT_EQ(2u, infoOf(f.get()).pageCount);
    EXPECT_LT(f.sizeOnDisk(), int64_t(text.size()));  // the file is cut
    // Takes the file from two pages to one, after which it no longer counts as paged and the next
    // deletion is refused.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageA(f.pathA(), 2));
    EXPECT_EQ(ANN_ERR_NOT_PAGED, Z_AnnDeletePage(f.path(), 1));
    EXPECT_EQ(ANN_ERR_FILE_OPEN, Z_AnnDeletePage(L"C:\\no\\such\\file.ann", 1));

    // A stream stored after 1000 bytes of something else.
    const std::string coded = hexFixture("native/coded_paged.hex");
    // The fixture is stored unchanged, so its links still count from the start of the stream and
    // not of the file. Finding three pages shows that the reader adds the offset itself.
    f.put(std::string(1000, 'x') + coded);
    HANDLE file = f.open(GENERIC_READ | GENERIC_WRITE);
    AnnFileInfo info = {};
    info.size = sizeof info;
    // The offset is an input: it tells the call where in the open file the stream begins.
    info.offset = 1000;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfoOffset(file, &info, sizeof info));
    EXPECT_EQ(uint32_t(ANN_FMT_NATIVE_CODED), info.format);
    EXPECT_EQ(3u, info.pageCount);
    EXPECT_EQ(1000, info.offset);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageOffset(file, 1000, 3));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfoOffset(file, &info, sizeof info));
    EXPECT_EQ(2u, info.pageCount);
    // A negative offset is refused with the seek error before the valid stream can be touched.
    EXPECT_EQ(ANN_ERR_FILE_SEEK, Z_AnnDeletePageOffset(file, -1, 1));
    // Closed first, because the next call opens the same file by its path.
    CloseHandle(file);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnFileInfo(f.path(), &info, sizeof info));  // the offset field stays 1000
    EXPECT_EQ(2u, info.pageCount);
}

TEST(Pages, XmlDocumentsLoseAPageInTheCallersBlock) {
    const std::string xml = fixtureBytes("xml/two_pages.xml");
    ASSERT_EQ(2u, infoOf(xml).pageCount);
    HGLOBAL m = blockOf(xml);
    uint32_t size = uint32_t(xml.size());
    {
        KrnGuard guard;
        // The block goes in by value, so the shorter document has to end up under the same handle.
        // The guard spans this call alone, leaving out the block, which belongs to the test.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDeletePageMemory(m, &size, 1));
    }
    const AnnFileInfo info = infoOf(bytesOf(m, size));
    EXPECT_EQ(uint32_t(ANN_FMT_XML), info.format);
    EXPECT_EQ(1u, info.pageCount);
    // Exact here, with no allowance for rounding as in the text stream test.
    EXPECT_EQ(SIZE_T(size), GlobalSize(m));
    GlobalFree(m);
}

TEST(Pages, AFailedMoveCutsNothing) {
    // The file opened for reading only: the move's first write fails.
    const std::string text = fixtureBytes("native/three_pages.txt");
    TempFile f{L"zpg"};
    f.put(text);
    HANDLE readOnly = f.open(GENERIC_READ);
    // Removing page 1 of a text stream means moving the later pages forward and then cutting the
    // file. If the cut came in spite of the failed write, the last page would be lost.
    EXPECT_EQ(ANN_ERR_FILE_WRITE, Z_AnnDeletePageOffset(readOnly, 0, 1));
    CloseHandle(readOnly);
    EXPECT_EQ(text, f.get());
}

namespace {
// Failure messages give a position in this list, counted from 0. The random sequence runs on from
// one fixture to the next, so inserting an entry changes the mutations of all those after it.
std::vector<std::string> allFixtures() {
    return {hexFixture("wang/marks32.hex"),          hexFixture("wang/marks16.hex"),
            hexFixture("wang/private32.hex"),        hexFixture("tiff/annotated_ii.hex"),
            hexFixture("tiff/annotated_mm.hex"),     hexFixture("tiff/two_pages.hex"),
            hexFixture("native/coded_unknown.hex"),
            hexFixture("native/coded_paged.hex"),    fixtureBytes("native/one_page.txt"),
            fixtureBytes("native/three_pages.txt"),  fixtureBytes("xml/obj_pictures.xml"),
            fixtureBytes("xml/obj_mixed.xml"),       fixtureBytes("xml/two_pages.xml"),
            fixtureBytes("xml/foreign_utf8.xml")};
}
}  // namespace

TEST(Mutations, EveryLoadOfAMutatedFixtureReturnsAStatus) {
    // The fixed seed makes a build repeat its mutations, so a reported fixture and round can be
    // reached again. The low 8 bits are dropped because they repeat quickly in a generator of this
    // kind; results are therefore below 2 to the power of 24.
    uint32_t seed = 0x2468ACE1u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int index = 0;
    for (const std::string& original : allFixtures()) {
        // Spans all 400 rounds of one fixture instead of a single round.
        ASSERT_FALSE(original.empty());
        KrnGuard guard;
        for (int round = 0; round < 400; ++round) {
            std::string b = original;
            // One to three changes are stacked. The loop also ends once the string is empty, since
            // the next line divides by its size.
            for (uint32_t n = 1 + next() % 3; n-- > 0 && !b.empty();) {
                const uint32_t kind = next() % 7, at = next() % uint32_t(b.size());
                if (kind == 0) {
                    b[at] = char(next());
                } else if (kind == 1) {
                    // May cut at 0, which leaves an empty input for the load.
                    b.resize(at);
                } else if (kind == 2 || kind == 3) {
                    // Kind 2 gives a run of one bits, from 1 up to 0xFFFFFFFF, the limits where
                    // sizes and counts overflow; a shift by 1 gives 0x7FFFFFFF. Kind 3 combines
                    // two results because one alone never fills the top byte.
                    const uint32_t v = kind == 2 ? 0xFFFFFFFFu >> (next() % 32) : next() * 977u + next();
                    // Near the end fewer than four bytes are replaced while four go in, so the
                    // string can grow by up to three.
                    b.replace(at, 4, reinterpret_cast<const char*>(&v), 4);
                } else if (kind == 4) {
                    b.insert(at, std::string(1 + next() % 8, char(next())));
                } else if (kind == 5) {
                    // A number of a text form made large or negative.
                    const size_t d = b.find_first_of("0123456789", at);
                    // Put in front of the digits found, so 12 becomes 9999999912 or -429496712.
                    // Without a digit from that position on, the string stays as it is.
                    if (d != std::string::npos) b.insert(d, (next() & 1) ? "99999999" : "-4294967");
                } else {
                    // A run of the data repeated elsewhere: records and elements out of place.
                    b.insert(at, b.substr(next() % b.size(), 1 + next() % 200));
                }
            }
            HANDLE h = nullptr;
            const int rc = Z_AnnLoadMemory(b.data(), uint32_t(b.size()), &h, nullptr);
            // Any error is acceptable as long as it is a negative status; a positive result would
            // be neither success nor an error.
            EXPECT_TRUE(rc == ANN_SUCCESS || rc < 0) << index << "/" << round;
            if (rc == ANN_SUCCESS && h) Z_AnnDestroy(h, 0);
            AnnFileInfo info = {};
            info.size = sizeof info;
            // The status is ignored on purpose: damaged input may be reported either way, and the
            // call only has to return and leave nothing behind.
            Z_AnnFileInfoMemory(b.data(), uint32_t(b.size()), &info, sizeof info);
            EXPECT_EQ(0, annLiveObjectCount()) << index << "/" << round;
            if (!guard.clean()) {
                ADD_FAILURE() << "fixture " << index << ", round " << round << " leaves\n" << guard.differences();
                // The guard covers the whole fixture, so what one round leaves would be reported
                // again in every later one. Stopping keeps the message with the round that caused
                // it.
                break;
            }
        }
        ++index;
    }
}
