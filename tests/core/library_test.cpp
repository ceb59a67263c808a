// Internal functions of the library's life cycle: the process-wide
// values of start-up, the resource loaders, the pictures loaded on first use,
// the cursor table, the run-time modules and the locale copy. This program
// carries the library's resources and starts the library itself (main.cpp).
#ifndef ZWANN_BUILD
#define ZWANN_BUILD  // the library is linked in, not imported
#endif
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <string>

#include "core/companions.h"
#include "core/cursors.h"
#include "core/library.h"
#include "core/picture_cache.h"
#include "core/text_table.h"
#include "resource_ids.h"
#include "zwkrn.h"
#include "zwann/library.h"

namespace {
// The library is linked into this program, so the program's own module is the one that holds the
// resources.
HINSTANCE self() {
    return GetModuleHandleW(nullptr);
}

// An empty folder of its own, removed at the end.
class EmptyFolder {
public:
    EmptyFolder() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        path_ = std::wstring(tmp) + L"zwann_empty_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // RemoveDirectoryW removes a folder only while it is empty, so nothing may be put into it.
    ~EmptyFolder() { RemoveDirectoryW(path_.c_str()); }
    // The pointer belongs to the object and is valid only as long as the object lives.
    const wchar_t* path() const { return path_.c_str(); }

private:
    std::wstring path_;
};

// Releases what the record holds, not the record itself, which in these tests is a local variable.
// The kernel library is given the record under its own type together with its size.
void freeBitmap(AnnBitmap* b) {
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(b), sizeof *b);
}

POINT hotspot(HCURSOR c) {
    ICONINFO ii = {};
    // Returned when the handle is not a cursor, for instance null. No expected hotspot is
    // negative, so the comparison then fails.
    POINT p = {-1, -1};
    if (GetIconInfo(c, &ii)) {
        p = {LONG(ii.xHotspot), LONG(ii.yHotspot)};
        // GetIconInfo creates new bitmaps that the caller must delete. A monochrome cursor has no
        // colour bitmap.
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
    }
    return p;
}

// Tests that empty the picture cache load it again, so that other tests find
// the pictures that object creation copies already there.
void warmPictures() {
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
}

// Counts the hook's calls. A hook takes no arguments, so the counter has to be global, and the
// test sets it to 0 before use.
int g_stampHookRuns = 0;
void stampHook() { ++g_stampHookRuns; }
}  // namespace

TEST(LibraryState, StartUpValues) {
    ASSERT_TRUE(annIsLibraryInitialised());
    EXPECT_EQ(self(), annModuleInstance());
    HDC dc = GetDC(nullptr);
    // Read afresh from the screen so that the test holds at any display setting.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(double(dpi), annScreenDpi());
    // Ten points converted to pixels, at 72 points to the inch: at 96 dpi this is 13.33.
    EXPECT_DOUBLE_EQ(dpi * 10.0 / 72.0, annDefaultFontSize());
    EXPECT_EQ(COLORREF(0xFFFFFF), annHighlightColor());
    EXPECT_FALSE(annMediaKitAvailable());
    // GlobalFindAtomW only looks the name up and adds no reference, so it proves that start-up
    // registered the atom.
    EXPECT_EQ(GlobalFindAtomW(L"ZWANN11NOBJECT"), annPropertyAtom());
    EXPECT_NE(0, annPropertyAtom());
    // Windows returns the same number each time the same message name is registered, so
    // registering it again here gives the value to compare with.
    EXPECT_EQ(RegisterWindowMessageW(L"commdlg_FindReplace"), annFindReplaceMessage());
    const wchar_t* names[] = {L"ZELKWORKS XML Annotation", L"ZELKWORKS 11.0 Annotation", L"ZELKWORKS 10.0 Annotation",
                              L"ZELKWORKS 9.0 Annotation"};
    for (int i = 0; i < ANN_CF_COUNT; ++i) {
        EXPECT_NE(0u, annClipboardFormat(i)) << i;
        // As with messages, registering a known format name returns its existing number. The order
        // of the names is therefore tied to the format indexes.
        EXPECT_EQ(RegisterClipboardFormatW(names[i]), annClipboardFormat(i)) << i;
    }
    // Indexes outside the table give 0, which is not a valid clipboard format.
    EXPECT_EQ(0u, annClipboardFormat(4));
    EXPECT_EQ(0u, annClipboardFormat(-1));
    EXPECT_EQ(nullptr, annCtl3dSubclassDlgEx());
    EXPECT_FALSE(annIsWindows9x());
}

TEST(LibraryState, MultimediaFlag) {
    annSetMediaKitAvailable(true);
    EXPECT_TRUE(annMediaKitAvailable());
    // The flag belongs to the whole process, and the start-up test expects it to be false, so it
    // is put back.
    annSetMediaKitAvailable(false);
    EXPECT_FALSE(annMediaKitAvailable());
}

TEST(LibraryState, HandleCountFollowsTheOptions) {
    // This relies on earlier tests having restored the default options, which include eight
    // handles.
    EXPECT_EQ(ANN_OPT_DEFAULT, int(annGetOptions()));
    EXPECT_EQ(8u, annHandleCount());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, 0));
    EXPECT_EQ(4u, annHandleCount());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, ANN_OPT_EIGHT_HANDLES));
    EXPECT_EQ(8u, annHandleCount());
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetOptions(nullptr, 0x2010 & ~ANN_OPT_EIGHT_HANDLES));
    EXPECT_EQ(8u, annHandleCount());  // a refused word changes nothing
    // Options are set for the process, so the defaults are restored for the tests that follow.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT));
}

TEST(LibraryState, ChangingTheStampSetRunsItsHooks) {
    ASSERT_TRUE(annRegisterLibraryHook(ANN_HOOK_STAMP_SET, stampHook));
    // Reset after the registration, so that only the option changes below are counted.
    g_stampHookRuns = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT));
    EXPECT_EQ(0, g_stampHookRuns);  // the bit did not change
    // The hooks run when the bit goes off and again when it comes back, but not when the same word
    // is set twice.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT & ~ANN_OPT_ALT_STAMPS));
    EXPECT_EQ(1, g_stampHookRuns);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT));
    EXPECT_EQ(2, g_stampHookRuns);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetOptions(nullptr, 0x2000));
    // A refused word fails before the hooks run, so the count stays at 2.
    EXPECT_EQ(2, g_stampHookRuns);
}

TEST(LibraryState, ToolBarStripsAndIcons) {
    struct Size {
        int w, h;
    };
    const Size sizes[ANN_STRIP_COUNT] = {{584, 15}, {720, 24}, {720, 24}, {260, 20}};
    for (int i = 0; i < ANN_STRIP_COUNT; ++i) {
        HBITMAP b = annToolBarStrip(i);
        ASSERT_NE(nullptr, b) << i;
        BITMAP bm = {};
        // GetObjectW returns the number of bytes it filled in. The full size shows that the handle
        // really is a bitmap.
        ASSERT_EQ(int(sizeof bm), GetObjectW(b, sizeof bm, &bm)) << i;
        EXPECT_EQ(sizes[i].w, bm.bmWidth) << i;
        EXPECT_EQ(sizes[i].h, bm.bmHeight) << i;
    }
    EXPECT_EQ(nullptr, annToolBarStrip(ANN_STRIP_COUNT));
    // The icon ids are consecutive, so the loop covers them all, and the ids just before and just
    // after must give null.
    for (int id = IDI_ANN_STOP; id <= IDI_ANN_PLAYING_2; ++id) {
        HICON icon = annLibraryIcon(id);
        ASSERT_NE(nullptr, icon) << id;
        ICONINFO ii = {};
        ASSERT_TRUE(GetIconInfo(icon, &ii)) << id;
        BITMAP bm = {};
        // A monochrome icon has only a mask, which holds two images one above the other. Its width
        // is still the icon's width, so only that is checked.
        GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(16, bm.bmWidth) << id;
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
    }
    EXPECT_EQ(nullptr, annLibraryIcon(IDI_ANN_STOP - 1));
    EXPECT_EQ(nullptr, annLibraryIcon(IDI_ANN_PLAYING_2 + 1));
}

TEST(CursorTable, EveryEntryIsLoadedWithItsHotspot) {
    // System cursors are shared: loading one again returns the same handle, so the handles can be
    // compared directly.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), annGetProcessCursor(ANN_CURSOR_DEFAULT));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_IBEAM), annGetProcessCursor(ANN_CURSOR_TEXT));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), annGetProcessCursor(ANN_CURSOR_WAIT));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZENWSE), annGetProcessCursor(ANN_CURSOR_SIZE_NWSE));
    for (int i = 0; i < ANN_CURSOR_COUNT; ++i) EXPECT_NE(nullptr, annGetProcessCursor(i)) << i;
    // The first index past the table and -1 give null and read nothing outside it.
    EXPECT_EQ(nullptr, annGetProcessCursor(ANN_CURSOR_COUNT));
    EXPECT_EQ(nullptr, annGetProcessCursor(-1));
    struct Case {
        int index;
        LONG x, y;
    };
    const Case cases[] = {
        {ANN_CURSOR_DRAW, 16, 15},          {ANN_CURSOR_RUN_ACTIVE, 12, 9},
        {ANN_CURSOR_ROTATE_CENTER, 15, 15}, {ANN_CURSOR_SELECT_RECT, 7, 7},
        {ANN_CURSOR_TOOL_FIRST + 0, 5, 5},  {ANN_CURSOR_TOOL_FIRST + 6, 9, 24},
        {ANN_CURSOR_TOOL_FIRST + 11, 8, 8}, {ANN_CURSOR_TOOL_FIRST + 17, 24, 24},
        {ANN_CURSOR_TOOL_FIRST + 27, 8, 8}, {ANN_CURSOR_STAMP_TOOL, 5, 5},
    };
    for (const Case& c : cases) {
        // The hotspot tells the cursors apart, so an entry loaded from the wrong resource is
        // noticed even though its handle is not null.
        POINT p = hotspot(annGetProcessCursor(c.index));
        EXPECT_EQ(c.x, p.x) << c.index;
        EXPECT_EQ(c.y, p.y) << c.index;
    }
}

TEST(CursorTable, FreeingDestroysOnlyOwnedCursorsAndClearsAll) {
    // The difference below counts only the cursors that the table owns. The shared system cursors
    // are not tracked as handles.
    const int before = Z_KrnDebugCount(ZWKRN_KIND_HANDLE);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    annFreeAutoCursors();
    for (int i = 0; i < ANN_CURSOR_COUNT; ++i) EXPECT_EQ(nullptr, annGetProcessCursor(i)) << i;
    EXPECT_EQ(before - 37, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));  // the 37 cursors of the module
    // The entries are null by now, so a second call finds nothing to destroy. The count checked
    // after reloading would show a handle released twice.
    annFreeAutoCursors();                                        // nothing twice
    POINT p = hotspot(LoadCursorW(nullptr, IDC_ARROW));  // the shared system cursor lives on
    EXPECT_GE(p.x, 0);
    // Fills the table again for the other tests and must bring the count back to where it began.
    annLoadAutoCursors(annModuleInstance());
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));
    // A copy set later is owned and destroyed with the table; the old entry goes.
    HCURSOR copy = CopyCursor(arrow);
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(annSetProcessCursor(ANN_CURSOR_DRAW, copy, true));
    EXPECT_EQ(copy, annGetProcessCursor(ANN_CURSOR_DRAW));
    // The count stays the same because the replaced cursor is destroyed (minus one) and the copy
    // is taken over (plus one).
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));
    EXPECT_FALSE(annSetProcessCursor(ANN_CURSOR_COUNT, copy, true));
    // Loading into a full table must release the old entries first, the copy included, or the
    // count would rise.
    annLoadAutoCursors(annModuleInstance());
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));
}

TEST(ResourceLoaders, PointPictureLoads) {
    AnnBitmap b = {};
    ASSERT_EQ(ANN_SUCCESS, annLoadResBitmap(IDR_POINT, &b));
    EXPECT_TRUE(b.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(9, b.width);
    EXPECT_EQ(9, b.height);
    EXPECT_EQ(24, b.bitsPerPixel);
    freeBitmap(&b);
}

TEST(ResourceLoaders, LoadResolutionIsRestoredOnEveryPath) {
    const AnnFileApi* file = annFileLibrary();
    ASSERT_NE(nullptr, file);
    // Loading a resource changes this process-wide setting for a moment. The odd pair 7 and 8
    // makes it visible if the values are not put back.
    file->setLoadResolution(7, 8);
    AnnBitmap b = {};
    ASSERT_EQ(ANN_SUCCESS, annLoadResBitmap(IDR_POINT, &b));
    freeBitmap(&b);
    int32_t x = 0, y = 0;
    file->getLoadResolution(&x, &y);
    EXPECT_EQ(7, x);
    EXPECT_EQ(8, y);
    // No resource has the id 31999, so this takes the failing path, on which the resolution must
    // be unchanged as well.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResBitmap(31999, &b));
    file->getLoadResolution(&x, &y);
    EXPECT_EQ(7, x);
    EXPECT_EQ(8, y);
    // Puts the setting back to 0 so that later loads do not work with 7 and 8.
    file->setLoadResolution(0, 0);
}

TEST(ResourceLoaders, MissingResourceOrRecord) {
    AnnBitmap b = {};
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResBitmap(31999, &b));
    EXPECT_FALSE(b.flags & ZWKRN_BMF_HASDATA);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResBitmap(IDR_POINT, nullptr));
    AnnDrawing d = {};
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResMetafile(31999, &d));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResMetafile(IDR_POINT, nullptr));
    // A bitmap is no metafile: the display library's error.
    EXPECT_LT(annLoadResMetafile(IDR_POINT, &d), 0);
    EXPECT_EQ(nullptr, d.metafile);
    // Starts at 1 so that the 0 written for a missing resource can be told from an untouched
    // variable.
    uint32_t size = 1;
    EXPECT_EQ(nullptr, annFindResData(31999, &size));
    EXPECT_EQ(0u, size);
    EXPECT_NE(nullptr, annFindResData(IDR_POINT, &size));
    EXPECT_GT(size, 54u);
}

TEST(ResourceLoaders, MissingCompanionLibraries) {
    EmptyFolder empty;
    // From here on the loaders must not find the companion libraries, even if an earlier test has
    // already used them.
    annSetCompanionFolder(empty.path());
    AnnBitmap b = {};
    EXPECT_EQ(ANN_ERR_FILE_LIB_UNAVAILABLE, annLoadResBitmap(IDR_POINT, &b));
    EXPECT_FALSE(b.flags & ZWKRN_BMF_HASDATA);
    AnnDrawing d = {};
    EXPECT_EQ(ANN_ERR_DISPLAY_UNAVAILABLE, annLoadResMetafile(IDR_POINT, &d));
    // A missing resource is found missing first.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annLoadResBitmap(31999, &b));
    // Null returns to the usual folder. This has to happen before the empty folder is removed at
    // the end of the test, and the load that follows shows that the library is found again.
    annSetCompanionFolder(nullptr);
    ASSERT_EQ(ANN_SUCCESS, annLoadResBitmap(IDR_POINT, &b));
    freeBitmap(&b);
}

TEST(Pictures, LoadedOnFirstUseAndKept) {
    const AnnBitmap* point = annGetPointPicture();
    ASSERT_NE(nullptr, point);
    // The same address twice means that the picture was kept and not loaded again. Callers share
    // it and do not free it.
    EXPECT_EQ(point, annGetPointPicture());
    EXPECT_EQ(9, point->width);
    const AnnBitmap* open = annGetPinOpenPicture();
    const AnnBitmap* closed = annGetPinClosedPicture();
    ASSERT_NE(nullptr, open);
    ASSERT_NE(nullptr, closed);
    EXPECT_NE(open, closed);
    EXPECT_EQ(24, open->bitsPerPixel);
    EXPECT_EQ(24, closed->bitsPerPixel);
    EXPECT_EQ(24, open->width);
    EXPECT_EQ(24, closed->height);
    EXPECT_TRUE(open->flags & ZWKRN_BMF_HASDATA);
}

TEST(Pictures, NullWhenTheFileLibraryIsMissingAndFreedAtShutDown) {
    // A picture that is already cached would be returned without any need for the file library, so
    // the cache has to be empty first.
    annFreeCachedPictures();
    EmptyFolder empty;
    annSetCompanionFolder(empty.path());
    EXPECT_EQ(nullptr, annGetPointPicture());
    EXPECT_EQ(nullptr, annGetPinOpenPicture());
    annSetCompanionFolder(nullptr);
    const int before = Z_KrnDebugCount(0);
    // A failed load is not remembered: once the library can be found, the next call succeeds.
    ASSERT_NE(nullptr, annGetPointPicture());  // tried again
    ASSERT_NE(nullptr, annGetPinClosedPicture());
    EXPECT_GT(Z_KrnDebugCount(0), before);
    annFreeCachedPictures();
    EXPECT_EQ(before, Z_KrnDebugCount(0));
    warmPictures();
}

namespace {
// A cache of numbers standing in for pictures: resource id 5 loads as 50.
int g_cacheLoads = 0, g_cacheReleases = 0;
// While true, loadNumber reports an error although it has already written its number.
bool g_cacheFails = false;
// Writes the result even when it fails, so that the cache has to clean up a half-filled record: id
// 5 leaves 50 behind.
int loadNumber(int id, int* out) {
    ++g_cacheLoads;
    *out = id * 10;
    return g_cacheFails ? ANN_ERR_NO_IMAGE : ANN_SUCCESS;
}
void releaseNumber(int* n, bool) {
    ++g_cacheReleases;
    *n = 0;
}
}  // namespace

TEST(PictureCache, LoadsOnceRetriesAFailedLoadAndReleasesEverySlot) {
    // Registered for shut-down once loaded, so it must outlive the test.
    static constinit AnnPictureCache<int, 2> cache({5, 6}, loadNumber, releaseNumber);
    int status = 0;
    // An id that is not in the cache's list is refused without calling the loader.
    EXPECT_EQ(nullptr, cache.get(7, &status));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, status);
    EXPECT_EQ(0, g_cacheLoads);

    g_cacheFails = true;
    EXPECT_EQ(nullptr, cache.get(5, &status));
    EXPECT_EQ(ANN_ERR_NO_IMAGE, status);
    EXPECT_EQ(1, g_cacheReleases);  // the failed load's record is reset
    ASSERT_NE(nullptr, cache.record(5));
    // The loader had written 50 before it failed, and the release function set it back to 0.
    EXPECT_EQ(0, *cache.record(5));

    g_cacheFails = false;
    const int* five = cache.get(5, &status);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(ANN_SUCCESS, status);
    EXPECT_EQ(50, *five);
    // The status pointer may be left out, and a kept entry is returned at the same address.
    EXPECT_EQ(five, cache.get(5));
    EXPECT_EQ(2, g_cacheLoads);  // tried again, then kept

    cache.release();
    // One release came from the failed load and two from this call. The slot for id 6 is released
    // although it was never loaded, so the release function must accept an empty record.
    EXPECT_EQ(3, g_cacheReleases);  // both slots
    EXPECT_EQ(0, *cache.record(5));
    // The cache can be used again after a release: id 6 loads now for the first time, as the third
    // load.
    EXPECT_EQ(60, *cache.get(6));
    EXPECT_EQ(3, g_cacheLoads);
}

TEST(RuntimeModules, SystemLibraries) {
    // CTL3D is not shipped; where the system has one (Wine does), it comes from the system folder.
    if (HMODULE ctl3d = annLoadCtl3d()) {
        wchar_t path[MAX_PATH], system[MAX_PATH];
        GetModuleFileNameW(ctl3d, path, MAX_PATH);
        const UINT n = GetSystemDirectoryW(system, MAX_PATH);
        // Compares only the n characters of the system folder's path and ignores case, since
        // Windows paths may differ in it.
        EXPECT_EQ(0, _wcsnicmp(path, system, n)) << path;
        // The caller owns the module reference it was given.
        FreeLibrary(ctl3d);
    }
    EXPECT_EQ(nullptr, annLoadSystemLibrary(L"NoSuchLibrary.dll"));
    ASSERT_TRUE(annLoadOle32());
    EXPECT_NE(nullptr, annCoCreateInstance());
    ASSERT_TRUE(annLoadOleAut32());
    ASSERT_NE(nullptr, annSysAllocString());
    // The first call returns the function's address and the second runs it. The string comes from
    // OLE's allocator, so it is released with annSysFreeString and not with Z_KrnFree.
    BSTR s = annSysAllocString()(L"abc");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ(L"abc", s);
    annSysFreeString()(s);
    ASSERT_TRUE(annLoadRichEdit());
    ASSERT_TRUE(annLoadRichEdit());  // once
    // GetClassInfoExW needs the structure's size to be set beforehand.
    WNDCLASSEXW wc = {sizeof wc};
    // The window class exists only after the rich edit library has been loaded, so finding it
    // proves that the load worked.
    EXPECT_TRUE(GetClassInfoExW(nullptr, L"RichEdit20W", &wc));
    EXPECT_NE(nullptr, annLoadWinMM());
    EXPECT_NE(nullptr, annAlphaBlend());
}

TEST(Locale, CopyOfTheResultingName) {
    // Null asks for the current locale without changing it, as setlocale does.
    wchar_t* now = annSetLocaleCopy(nullptr);
    ASSERT_NE(nullptr, now);
    // Copied before the block is freed, since the name is needed again at the end.
    const std::wstring before = now;
    Z_KrnFree(now, __LINE__, __FILE__);
    wchar_t* c = annSetLocaleCopy(L"C");
    ASSERT_NE(nullptr, c);
    EXPECT_STREQ(L"C", c);
    Z_KrnFree(c, __LINE__, __FILE__);
    EXPECT_EQ(nullptr, annSetLocaleCopy(L"No such locale"));
    // The locale belongs to the whole process, so the one found at the start is set again.
    wchar_t* back = annSetLocaleCopy(before.c_str());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(before, std::wstring(back));
    Z_KrnFree(back, __LINE__, __FILE__);
}

TEST(TextTableCore, EffectiveTextAndShutDownReset) {
    EXPECT_STREQ(L"&Undo", annEffectiveAutoText(nullptr, 0));
    EXPECT_STREQ(L"", annEffectiveAutoText(nullptr, 240));
    EXPECT_STREQ(L"", annEffectiveAutoText(nullptr, 489));
    // An index outside the table gives an empty string and not null, so a caller can use the
    // result without checking it.
    EXPECT_STREQ(L"", annEffectiveAutoText(nullptr, -1));
    const int before = Z_KrnDebugCount(ZWKRN_KIND_HEAP);
    ASSERT_EQ(ANN_SUCCESS, annSetAutoText(nullptr, 9, L"Chosen"));
    // The table keeps its own copy of a chosen text, and owned marks the entries that have to be
    // freed.
    EXPECT_EQ(1u, annAutoTextTable()[9].owned);
    ASSERT_EQ(ANN_SUCCESS, annSetAutoText(nullptr, 10, nullptr));
    // A null text is stored as null. It does not bring the default back; only the reset below
    // does.
    EXPECT_EQ(nullptr, annAutoTextTable()[10].text);
    annFreeTextTable();
    // Freeing the table releases the owned copy and puts the defaults back, for the chosen entry
    // as well as for the one set to null.
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    EXPECT_EQ(0u, annAutoTextTable()[9].owned);
    EXPECT_STREQ(L"Selected Pr&operties", annAutoTextTable()[9].text);
    EXPECT_STREQ(L"Container Pr&operties", annAutoTextTable()[10].text);
    annFreeTextTable();  // nothing twice
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // Every entry is present at load, and the NUL-separated lists end in an empty string.
    for (int i = 0; i < ANN_TEXT_ENTRIES; ++i) EXPECT_NE(nullptr, annDefaultAutoTexts[i]) << i;
    const wchar_t* filter = annDefaultAutoTexts[335];
    const wchar_t* parts[] = {L"AVI Files (*.AVI)", L"*.avi", L"All Files (*.*)", L"*.*", L""};
    for (const wchar_t* p : parts) {
        EXPECT_STREQ(p, filter);
        // Steps over one string and its closing NUL: L"*.avi" has 5 characters, so the next part
        // starts 6 further on. The empty last part is the extra NUL that ends the list.
        filter += std::wcslen(filter) + 1;
    }
}

TEST(LifeCycle, ShutDownThenStartUpLeavesTheTrackerAsItWas) {
    // Pictures loaded on first use are released at shut-down too.
    // Earlier tests may have loaded other pictures on first use (stamps,
    // built-in pictures): one cycle releases them before counting.
    annStopCore();
    ASSERT_EQ(1, annStartCore(self()));
    ASSERT_NE(nullptr, annGetPointPicture());
    // The picture is loaded and dropped again before counting, so the count includes no cached
    // picture, just as after a fresh start.
    annFreeCachedPictures();
    const int before = Z_KrnDebugCount(0);
    annStopCore();
    // After the stop the accessors must answer with null or 0 and not with handles that have been
    // destroyed.
    EXPECT_FALSE(annIsLibraryInitialised());
    EXPECT_EQ(nullptr, annToolBarStrip(0));
    EXPECT_EQ(nullptr, annGetProcessCursor(ANN_CURSOR_DRAW));
    EXPECT_EQ(0, annPropertyAtom());
    EXPECT_LT(Z_KrnDebugCount(0), before);
    ASSERT_EQ(1, annStartCore(self()));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
    // Loads a picture and leaves it in the cache on purpose. If the stop did not release it, the
    // final count would be higher than before.
    ASSERT_NE(nullptr, annGetPinOpenPicture());
    annStopCore();
    ASSERT_EQ(1, annStartCore(self()));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
    // The restarted library has an empty cache, so the pictures are loaded again for any tests
    // that follow.
    warmPictures();
}
