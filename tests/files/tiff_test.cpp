// Annotations in TIFF files: hand-written files in both byte orders loaded
// from their tags, the same bytes from memory, files without the tag, broken
// directories, and Z_AnnSaveTag written into a TIFF by the file library's
// image save and loaded back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/companions.h"
#include "core/fields.h"
#include "core/object.h"
#include "files/wang.h"
#include "hex_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// The status is dropped; o starts null, and the tests look at the pointer instead.
AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// The root's far corner is the last pixel, not the size: 800 by 600 gives 799 and 599. A failed
// ASSERT only leaves this helper; the test that called it goes on.
void expectRoot800x600(HANDLE h) {
    AnnObject* r = lock(h);
    ASSERT_NE(nullptr, r);
    EXPECT_DOUBLE_EQ(799, r->rect3.p2.x);
    EXPECT_DOUBLE_EQ(599, r->rect3.p2.y);
}

// The function is looked up by name at run time, so no header checks this signature; the calling
// convention and the arguments have to match the library's export.
typedef int(__stdcall* SaveFileProc)(LPCWSTR, const ZwBitmap*, uint32_t, const void*);
SaveFileProc saveFileProc() {
    // Takes the library that is already in the process and loads it otherwise. The loaded module
    // is not released, so the pointer stays usable. A missing library or export gives null, which
    // the tests assert against.
    HMODULE m = GetModuleHandleW(L"Zwfilu.dll");
    if (!m) m = LoadLibraryW(L"Zwfilu.dll");
    return m ? reinterpret_cast<SaveFileProc>(reinterpret_cast<void*>(GetProcAddress(m, "Z_FilSaveFile"))) : nullptr;
}
}  // namespace

TEST(TiffTags, IntelFileLoadsFromItsTag) {
    ASSERT_NE(nullptr, annFileLibrary());
    TempFile f{L"ztf"};
    f.put(hexFixture("tiff/annotated_ii.hex"));
    KrnGuard guard;
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &h, nullptr));
    expectRoot800x600(h);
    AnnObject* t = lock(h)->firstChild;
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(uint32_t(ANN_TYPE_TEXT), t->type);
    EXPECT_STREQ(L"Hi", t->text);
    EXPECT_DOUBLE_EQ(110, t->rect3.p2.x);
    Z_AnnDestroy(h, 0);
}

TEST(TiffTags, MotorolaFileWithLocaleHintDecodesItsText) {
    const std::string bytes = hexFixture("tiff/annotated_mm.hex");
    TempFile f{L"ztf"};
    f.put(bytes);
    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &h, nullptr));
    expectRoot800x600(h);
    ASSERT_NE(nullptr, lock(h)->firstChild);
    EXPECT_STREQ(L"\x65E5\x672C", lock(h)->firstChild->text);
    // The same bytes from memory give the same tree.
    HANDLE m = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &m, nullptr));
    expectRoot800x600(m);
    ASSERT_NE(nullptr, lock(m)->firstChild);
    EXPECT_STREQ(L"\x65E5\x672C", lock(m)->firstChild->text);
    Z_AnnDestroy(m, 0);
    Z_AnnDestroy(h, 0);
}

TEST(TiffTags, WithoutTheTagTheLoadGivesNoTree) {
    const std::string bare = hexBytes("49492a00 08000000 0100 0001 0300 01000000 0a000000 00000000");
    TempFile f{L"ztf"};
    f.put(bare);
    // The handle starts as 1 so that the check can tell a load that writes null from one that
    // leaves the caller's variable alone. A file without the tag is a success and must write null.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &h, nullptr));
    EXPECT_EQ(nullptr, h);
    h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bare.data(), uint32_t(bare.size()), &h, nullptr));
    EXPECT_EQ(nullptr, h);
}

TEST(TiffTags, MemoryBytesNeverReadARealFileNamedDummy) {
    // A file of that name with annotations in the current folder is not what
    // a memory load reads.
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring dummy = std::wstring(cwd) + L"\\DUMMY";
    {
        HANDLE fh = CreateFileW(dummy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, fh);
        const std::string b = hexFixture("tiff/annotated_ii.hex");
        DWORD done;
        WriteFile(fh, b.data(), DWORD(b.size()), &done, nullptr);
        CloseHandle(fh);
    }
    // These bytes carry no annotations, so a tree from this load could only have come from the
    // DUMMY file, which does.
    const std::string bare = hexBytes("49492a00 08000000 0000 00000000");
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bare.data(), uint32_t(bare.size()), &h, nullptr));
    EXPECT_EQ(nullptr, h);
    // The host's own file of that name still loads as the file it is.
    h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoad(L"DUMMY", &h, nullptr));
    EXPECT_NE(nullptr, h);
    if (h) Z_AnnDestroy(h, 0);
    DeleteFileW(dummy.c_str());
}

TEST(TiffTags, TheLoadOptionsPageChoosesTheImageDirectory) {
    const std::string bytes = hexFixture("tiff/two_pages.hex");
    AnnLoadOptions o = {};
    // The options carry their own size. Pages count from 1: in this two-page fixture the first has
    // no annotations and the second has a container.
    o.size = sizeof o;
    HANDLE h = reinterpret_cast<HANDLE>(1);
    o.page = 1;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, &o));
    EXPECT_EQ(nullptr, h);
    o.page = 2;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, &o));
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), lock(h)->type);
    Z_AnnDestroy(h, 0);
    o.page = 3;  // past the last directory: no annotations
    h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, &o));
    EXPECT_EQ(nullptr, h);
    // A directory chain that points back is broken.
    std::string loop = bytes;
    // The changed link leads back to offset 8. Asking for page 3 makes the loader follow the links
    // instead of stopping early; if it did not notice the return, it would count an old directory
    // as a new page.
    loop[40] = 8;
    o.page = 3;
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, Z_AnnLoadMemory(loop.data(), uint32_t(loop.size()), &h, &o));
}

TEST(TiffTags, BrokenDirectoriesAreFormatErrors) {
    struct Case {
        const char* what;
        const char* hex;
    } cases[] = {
        {"directory past the end", "49492a00 00100000"},
        {"entries past the end", "49492a00 08000000 0500 a480 0100 04000000 00000000"},
        {"value past the end", "49492a00 08000000 0100 a480 0100 00100000 08000000 00000000"},
        {"count overflowing the size", "49492a00 08000000 0100 a480 0c00 ffffffff 08000000 00000000"},
        {"wrong magic number", "49492b00 08000000 0000 00000000"},
    };
    for (const Case& c : cases) {
        const std::string b = hexBytes(c.hex);
        KrnGuard guard;
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, Z_AnnLoadMemory(b.data(), uint32_t(b.size()), &h, nullptr)) << c.what;
        // A format error leaves the caller's handle as it was, 1 here, while a file that is merely
        // without the tag sets it to null.
        EXPECT_EQ(reinterpret_cast<HANDLE>(1), h) << c.what;
    }
}

TEST(TiffTags, SaveTagGoesIntoTheNextImageSaveAndLoadsBack) {
    const AnnFileApi* fil = annFileLibrary();
    ASSERT_NE(nullptr, fil);
    SaveFileProc saveFile = saveFileProc();
    ASSERT_NE(nullptr, saveFile);
    AnnRectD r = {0, 0, 64, 48};
    HANDLE root = nullptr, text = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &r, 1, &root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_TEXT, 1, &text));
    annSetString(&lock(text)->text, L"\x65E5\x672C");  // converts only in the Japanese code page
    lock(text)->tag = 9;
    // No file is written yet: the data waits in the file library until the next image save takes
    // it along, so this call has to come before saveFile.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveTag(root, ANN_FMT_WANG, 0));

    ZwBitmap bmp;
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 64, 48, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    TempFile f{L"ztf"};
    ASSERT_EQ(ZWFIL_OK, saveFile(f.path(), &bmp, sizeof bmp, nullptr));
    Z_KrnFreeBitmap(&bmp, sizeof bmp);

    uint32_t type = 0, count = 0;
    // The locale's name as the ASCII text the tag's type declares.
    EXPECT_EQ(9, fil->readTag(f.path(), ANN_TIFFTAG_LOCALE, &type, &count, nullptr, nullptr));
    EXPECT_EQ(2u, type);
    char hint[10] = {};
    // The call before this one passed no buffer and got only the size: eight letters and the
    // closing NUL. This one fetches them, and the comparison covers 9 bytes so that the NUL is
    // checked too.
    EXPECT_EQ(9, fil->readTag(f.path(), ANN_TIFFTAG_LOCALE, &type, &count, hint, nullptr));
    EXPECT_EQ(std::string("Japanese", 9), std::string(hint, 9));
    uint16_t width = 0;
    // Tag 256 is the image width in the TIFF standard; the picture's own tags must be there beside
    // the annotation tags.
    EXPECT_EQ(4, fil->readTag(f.path(), 256, &type, &count, nullptr, nullptr));

    HANDLE back = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(f.path(), &back, nullptr));
    AnnObject* b = lock(back);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->firstChild);
    EXPECT_EQ(9u, b->firstChild->tag);
    EXPECT_STREQ(L"\x65E5\x672C", b->firstChild->text);
    (void)width;
    // The queue was written and emptied: the next save carries no annotations.
    Z_KrnInitBitmap(&bmp, sizeof bmp);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&bmp, sizeof bmp, 8, 8, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    ASSERT_EQ(ZWFIL_OK, saveFile(f.path(), &bmp, sizeof bmp, nullptr));
    Z_KrnFreeBitmap(&bmp, sizeof bmp);
    // 0 means the tag is absent. The second picture was saved over the same path, so the
    // annotations of the first save are gone from the file too.
    EXPECT_EQ(0, fil->readTag(f.path(), ANN_TIFFTAG_WANG, &type, &count, nullptr, nullptr));
    Z_AnnDestroy(back, 0);
    Z_AnnDestroy(root, 0);
}

namespace {
std::string u32le(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// A 32-bit referenced-image mark (type 2), bounds 0,0 - 20,10, and its name block.
std::string imageMark(const std::string& name) {
    // Unset fields stay zero, among them left and top at 4 and 8. Right is at 12, bottom at 16 and
    // the visible flag at 116. The values are below 256 and stored low byte first, so setting one
    // byte each is enough.
    std::string m(164, '\0');
    m[0] = 2;
    m[12] = 20;
    m[16] = 10;
    m[116] = 1;
    std::string b = u32le(5) + u32le(164) + m;
    std::string n(8, '\0');
    std::memcpy(&n[0], "OiFilNam", 8);
    // The 12 counts the 8-byte name and the 4-byte size that follow, not the data. OiFilNam fills
    // its 8 bytes without a NUL, while the file name is stored with one, hence size() + 1.
    return b + u32le(6) + u32le(12) + n + u32le(uint32_t(name.size() + 1)) + name + '\0';
}
}  // namespace

TEST(TiffTags, ReferencedImagesOpenOnlyLocalFilesBesideTheTiff) {
    const AnnFileApi* fil = annFileLibrary();
    SaveFileProc saveFile = saveFileProc();
    ASSERT_TRUE(fil && saveFile);
    // A 2 x 1 BMP beside the TIFF file, written by hand: headers, one row.
    const std::string bmpBytes = hexBytes(
        "424d 3e000000 0000 0000 36000000  28000000 02000000 01000000 0100 1800 00000000 08000000"
        " 130b0000 130b0000 00000000 00000000  0000ff 00ff00 0000");
    TempFile tif{L"ztf"};
    std::wstring folder(tif.path());
    folder.resize(folder.rfind(L'\\') + 1);
    const std::wstring picture = folder + L"zwpicture.bmp";
    {
        HANDLE h = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done;
        WriteFile(h, bmpBytes.data(), DWORD(bmpBytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    const std::string wang = hexBytes("00000000 01000000") + imageMark("zwpicture.bmp") +
                             imageMark("\\\\nosuchserver\\share\\zwpicture.bmp") + imageMark("COM1");
    // Queues the hand-made data as bytes, type 1, where a host would call Z_AnnSaveTag; the image
    // save below puts it into the TIFF file.
    ASSERT_EQ(ZWFIL_OK, fil->setTag(ANN_TIFFTAG_WANG, 1, uint32_t(wang.size()), wang.data()));
    ZwBitmap page;
    Z_KrnInitBitmap(&page, sizeof page);
    ASSERT_EQ(ZWKRN_OK, Z_KrnAllocBitmap(&page, sizeof page, 8, 8, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    ASSERT_EQ(ZWFIL_OK, saveFile(tif.path(), &page, sizeof page, nullptr));
    Z_KrnFreeBitmap(&page, sizeof page);

    HANDLE h = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoad(tif.path(), &h, nullptr));
    AnnObject* s = lock(h)->firstChild;
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(uint32_t(ANN_TYPE_STAMP), s->type);
    EXPECT_TRUE(s->bitmap.flags & 1);  // the relative name, beside the TIFF file
    EXPECT_EQ(2, s->bitmap.width);
    // A refused name does not fail the load: the mark still becomes a stamp, in its place among
    // the siblings, but bit 0 of the bitmap's flags stays clear because it has no picture.
    ASSERT_NE(nullptr, s->nextSibling);
    EXPECT_FALSE(s->nextSibling->bitmap.flags & 1);  // a network path is never opened
    ASSERT_NE(nullptr, s->nextSibling->nextSibling);
    EXPECT_FALSE(s->nextSibling->nextSibling->bitmap.flags & 1);  // nor a device
    Z_AnnDestroy(h, 0);

    // From memory there is no folder: the relative name is not resolved
    // against the process's current folder.
    const std::string bytes = tif.get();
    // The picture is deleted only after this load, so a stamp without a picture is not the result
    // of a missing file.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, nullptr));
    ASSERT_NE(nullptr, lock(h)->firstChild);
    EXPECT_FALSE(lock(h)->firstChild->bitmap.flags & 1);
    Z_AnnDestroy(h, 0);
    DeleteFileW(picture.c_str());
}
