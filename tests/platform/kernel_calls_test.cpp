// The kernel's tracked Win32 calls: counted while alive, released by their
// partner call, failing when the injection says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "krn_guard.h"
#include "zwkrn.h"

namespace {
// Runs the kernel's creating calls for drawing objects, device contexts, windows, metafiles, files
// and strings, and checks that each result is counted while it lives and forgotten once released.
// The bulk is table-driven: creators() pairs a creating call with its release, and TrackedCall
// runs the same steps for each entry, first plainly and then with the second call made to fail.
// The single tests after it cover what the table cannot, such as stock objects, child windows and
// text conversion. AT hands over the line and file of the place where it is written, and the last
// test finds this file's name in the guard's report.
#define AT __LINE__, __FILE__

// Ends an armed injection whatever the test does.
struct FailAt {
    // k counts creating calls from the moment of arming: with 2 the first passes, the second fails
    // and the third passes again. 0 disarms.
    explicit FailAt(int k) { Z_KrnDebugFailAt(k); }
    ~FailAt() { Z_KrnDebugFailAt(0); }
};

// Handles travel as void* so that one test can serve every type; release casts back to the type
// that create returned. The name also becomes part of the test's name, so it has to be unique and
// made of letters and digits.
struct Creator {
    const char* name;
    int kind;
    std::function<void*()> create;
    std::function<void(void*)> release;
};

const BITMAPINFO* dibInfo() {
    static BITMAPINFO bmi = [] {
        BITMAPINFO b{};
        b.bmiHeader.biSize = sizeof b.bmiHeader;
        b.bmiHeader.biWidth = 8;
        // A negative height makes the section top-down.
        b.bmiHeader.biHeight = -8;
        b.bmiHeader.biPlanes = 1;
        b.bmiHeader.biBitCount = 32;
        return b;
    }();
    return &bmi;
}

// Obtained from Win32 directly, so the kernel's counts do not include it, and kept for the whole
// run instead of being released.
HDC screen() {
    static HDC dc = GetDC(nullptr);
    return dc;
}

std::vector<Creator> creators() {
    auto delObj = [](void* h) { EXPECT_TRUE(Z_KrnDeleteObject(static_cast<HGDIOBJ>(h))); };
    // These are static because the lambdas use them after creators() has returned; locals would be
    // gone by then.
    static const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    static const RECT rc = {0, 0, 10, 10};
    static const LOGBRUSH lb = {BS_SOLID, RGB(1, 2, 3), 0};
    return {
        {"CreatePen", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreatePen(PS_SOLID, 1, 0, AT); }, delObj},
        {"CreateSolidBrush", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateSolidBrush(RGB(9, 9, 9), AT); }, delObj},
        {"CreateBrushIndirect", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateBrushIndirect(&lb, AT); }, delObj},
        {"CreateHatchBrush", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateHatchBrush(HS_CROSS, 0, AT); }, delObj},
        {"CreateBitmap", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateBitmap(8, 8, 1, 1, nullptr, AT); }, delObj},
        {"CreateCompatibleBitmap", ZWKRN_KIND_OBJECT,
         [] { return (void*)Z_KrnCreateCompatibleBitmap(screen(), 4, 4, AT); }, delObj},
        {"CreateDIBSection", ZWKRN_KIND_OBJECT,
         [] {
             void* bits = nullptr;
             return (void*)Z_KrnCreateDIBSection(nullptr, dibInfo(), DIB_RGB_COLORS, &bits, nullptr, 0, AT);
         },
         delObj},
        {"CreateFont", ZWKRN_KIND_OBJECT,
         [] {
             LOGFONTW lf{};
             // A negative height asks for a character height of 12 units and not a cell height.
             lf.lfHeight = -12;
             wcscpy(lf.lfFaceName, L"Arial");
             return (void*)Z_KrnCreateFont(&lf, AT);
         },
         delObj},
        {"CreatePolygonRgn", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreatePolygonRgn(tri, 3, WINDING, AT); }, delObj},
        {"CreateRectRgn", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateRectRgn(0, 0, 5, 5, AT); }, delObj},
        {"CreateEllipticRgnIndirect", ZWKRN_KIND_OBJECT, [] { return (void*)Z_KrnCreateEllipticRgnIndirect(&rc, AT); },
         delObj},
        {"CreateCompatibleDC", ZWKRN_KIND_DC, [] { return (void*)Z_KrnCreateCompatibleDC(nullptr, AT); },
         [](void* h) { EXPECT_TRUE(Z_KrnDeleteDC(static_cast<HDC>(h))); }},
        {"GetDC", ZWKRN_KIND_DC, [] { return (void*)Z_KrnGetDC(nullptr, AT); },
         [](void* h) { EXPECT_EQ(1, Z_KrnReleaseDC(nullptr, static_cast<HDC>(h))); }},
        {"CreateEnhMetaFile", ZWKRN_KIND_DC, [] { return (void*)Z_KrnCreateEnhMetaFile(nullptr, nullptr, &rc, nullptr, AT); },
         [](void* h) {
             // Closing ends the recording context but yields a metafile that is tracked in its own
             // right, so this release takes two steps.
             HENHMETAFILE emf = Z_KrnCloseEnhMetaFile(static_cast<HDC>(h), AT);
             ASSERT_NE(nullptr, emf);
             EXPECT_TRUE(Z_KrnDeleteEnhMetaFile(emf));
         }},
        {"CreateWindowEx", ZWKRN_KIND_WINDOW,
         [] {
             // STATIC is a class the system provides, so the test need not register one.
             return (void*)Z_KrnCreateWindowEx(0, L"STATIC", L"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                               GetModuleHandleW(nullptr), nullptr, AT);
         },
         [](void* h) { EXPECT_TRUE(Z_KrnDestroyWindow(static_cast<HWND>(h))); }},
    };
}

class TrackedCall : public ::testing::TestWithParam<int> {};

TEST_P(TrackedCall, IsCountedUntilReleasedAndFailsWhenInjected) {
    // Copied, because the vector that creators() returns is gone at the end of this statement.
    const Creator c = creators()[GetParam()];
    SCOPED_TRACE(c.name);
    KrnGuard guard;
    // Counts are compared with this starting value, so that handles which are already alive do not
    // disturb the test.
    const int before = Z_KrnDebugCount(c.kind);
    void* h = c.create();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(c.kind));
    c.release(h);
    EXPECT_EQ(before, Z_KrnDebugCount(c.kind));

    // The second creating call from now fails; the first and the third succeed.
    void* first;
    void* second;
    void* third;
    {
        // The inner scope disarms the injection before the releases below run.
        FailAt fail(2);
        first = c.create();
        second = c.create();
        third = c.create();
    }
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(nullptr, second);
    EXPECT_NE(nullptr, third);
    // Two and not three: the failed call must leave no record behind. The checks here do not stop
    // the test, so the objects that were created are still released.
    EXPECT_EQ(before + 2, Z_KrnDebugCount(c.kind));
    if (first) c.release(first);
    if (third) c.release(third);
}

// creators() runs here while the tests are being registered, but only its size and names are used;
// no lambda is called and so no object is made. A new entry in the table becomes a test without
// further changes.
INSTANTIATE_TEST_SUITE_P(Kernel, TrackedCall, ::testing::Range(0, int(creators().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(creators()[i.param].name); });

TEST(KernelCalls, DeleteObjectIsHarmlessOnStockAndUntrackedObjects) {
    KrnGuard guard;
    for (int i : {WHITE_BRUSH, BLACK_PEN, NULL_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE, DC_BRUSH}) {
        HGDIOBJ stock = GetStockObject(i);
        ASSERT_NE(nullptr, stock);
        // Deleting a stock object reports success and leaves it usable, so callers need not tell
        // stock objects from their own.
        EXPECT_TRUE(Z_KrnDeleteObject(stock));
        EXPECT_EQ(stock, GetStockObject(i));
        EXPECT_NE(0u, GetObjectType(stock));
    }
    // An object the kernel never saw is deleted as Win32 would; the registry is untouched.
    HBRUSH plain = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(Z_KrnDeleteObject(plain));
    // A type of 0 means the handle is no longer valid, so the brush really was deleted.
    EXPECT_EQ(0u, GetObjectType(plain));
    EXPECT_FALSE(Z_KrnDeleteObject(nullptr));
    // A pen that was handed away (untracked) no longer counts.
    HPEN pen = Z_KrnCreatePen(PS_SOLID, 1, 0, AT);
    // Only the record goes; the pen itself lives on and still has to be deleted.
    Z_KrnUntrack(ZWKRN_KIND_OBJECT, pen);
    EXPECT_TRUE(guard.clean());
    EXPECT_TRUE(Z_KrnDeleteObject(pen));
}

TEST(KernelCalls, GetDcOfNoWindowIsTheScreen) {
    KrnGuard guard;
    HDC dc = Z_KrnGetDC(nullptr, AT);
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(DT_RASDISPLAY, GetDeviceCaps(dc, TECHNOLOGY));
    EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_EQ(1, Z_KrnReleaseDC(nullptr, dc));
}

TEST(KernelCalls, DestroyingAParentForgetsItsTrackedChildren) {
    KrnGuard guard;
    HWND parent = Z_KrnCreateWindowEx(0, L"STATIC", L"p", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr, AT);
    ASSERT_NE(nullptr, parent);
    HWND child = Z_KrnCreateWindowEx(0, L"STATIC", L"c", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                     GetModuleHandleW(nullptr), nullptr, AT);
    ASSERT_NE(nullptr, child);
    // Win32 destroys the child along with its parent. The child gets no Z_KrnDestroyWindow call of
    // its own, so its record has to go here.
    EXPECT_TRUE(Z_KrnDestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST(KernelCalls, MetafileBitsAndLoadBitmapAreTracked) {
    KrnGuard guard;
    const int metafiles = Z_KrnDebugCount(ZWKRN_KIND_METAFILE);
    // The frame is given in hundredths of a millimetre, so 1000 is 10 mm.
    const RECT frame = {0, 0, 1000, 1000};
    HDC rec = Z_KrnCreateEnhMetaFile(nullptr, nullptr, &frame, nullptr, AT);
    ASSERT_NE(nullptr, rec);
    Rectangle(rec, 1, 1, 20, 20);
    HENHMETAFILE emf = Z_KrnCloseEnhMetaFile(rec, AT);
    ASSERT_NE(nullptr, emf);
    // Called without a buffer it returns the size needed, and the second call fills the vector.
    std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
    ASSERT_EQ(bits.size(), GetEnhMetaFileBits(emf, UINT(bits.size()), bits.data()));
    HENHMETAFILE again = Z_KrnSetEnhMetaFileBits(UINT(bits.size()), bits.data(), AT);
    ASSERT_NE(nullptr, again);
    // The closed recording and the copy rebuilt from its bits are separate metafiles, and each is
    // deleted by itself.
    EXPECT_EQ(metafiles + 2, Z_KrnDebugCount(ZWKRN_KIND_METAFILE));
    EXPECT_TRUE(Z_KrnDeleteEnhMetaFile(again));
    EXPECT_TRUE(Z_KrnDeleteEnhMetaFile(emf));

    HDC mf = CreateMetaFileW(nullptr);
    Rectangle(mf, 0, 0, 5, 5);
    HMETAFILE wmf = CloseMetaFile(mf);
    std::vector<BYTE> wbits(GetMetaFileBitsEx(wmf, 0, nullptr));
    GetMetaFileBitsEx(wmf, UINT(wbits.size()), wbits.data());
    // The original came from plain Win32 calls and served only to supply bytes, so it is deleted
    // before the tracked one is made.
    DeleteMetaFile(wmf);
    HMETAFILE w2 = Z_KrnSetMetaFileBitsEx(UINT(wbits.size()), wbits.data(), AT);
    ASSERT_NE(nullptr, w2);
    // The enhanced metafiles are gone by now, so only w2 can keep the guard from being clean.
    EXPECT_FALSE(guard.clean());
    EXPECT_TRUE(Z_KrnDeleteMetaFile(w2));

    HBITMAP sys = Z_KrnLoadBitmap(nullptr, MAKEINTRESOURCEW(32754 /* OBM_CHECK */), AT);
    // The system bitmap may be absent; then there is nothing to delete and the test still passes.
    if (sys) {
        EXPECT_TRUE(Z_KrnDeleteObject(sys));
    }
}

TEST(KernelCalls, CreateFileTestsThatAFileExists) {
    KrnGuard guard;
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"zwk", 0, path);
    const int handles = Z_KrnDebugCount(ZWKRN_KIND_HANDLE);
    // GetTempFileNameW created the file, so opening an existing one succeeds.
    HANDLE h = Z_KrnCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, AT);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(handles + 1, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));
    EXPECT_FALSE(guard.clean());
    // Closed before the delete, which would fail against a handle that shares reading only.
    EXPECT_TRUE(Z_KrnCloseHandle(h));
    DeleteFileW(path);
    // Failure is INVALID_HANDLE_VALUE and not null, so a caller that tests for null would miss it.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Z_KrnCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, AT));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Z_KrnCreateFile(nullptr, GENERIC_READ, 0, OPEN_EXISTING, AT));
}

TEST(KernelCalls, RegisterModuleReturnsOne) {
    EXPECT_EQ(1, Z_KrnRegisterModule(reinterpret_cast<void*>(&Z_KrnDebugCount)));
}

TEST(KernelStrings, AnsiToWideIsATrackedCopy) {
    KrnGuard guard;
    EXPECT_EQ(nullptr, Z_KrnAnsiToWide(nullptr, AT));
    wchar_t* w = Z_KrnAnsiToWide("Annotation 1.0", AT);
    ASSERT_NE(nullptr, w);
    EXPECT_STREQ(L"Annotation 1.0", w);
    EXPECT_FALSE(guard.clean());
    Z_KrnFreeWide(w);
    // An empty string is still an allocated copy holding just the terminator, and it has to be
    // freed; a null result stands for a null input or a failure.
    wchar_t* empty = Z_KrnAnsiToWide("", AT);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(L'\0', empty[0]);
    Z_KrnFreeWide(empty);
    Z_KrnFreeWide(nullptr);

    // In the current ANSI code page: a byte above 127 becomes what the code page says.
    const char high[] = "\xE9t\xE9";
    wchar_t expect[8] = {};
    // The expected text is computed with the machine's own code page, so the test holds whichever
    // one is set. The -1 makes the conversion include the terminator.
    MultiByteToWideChar(CP_ACP, 0, high, -1, expect, 8);
    wchar_t* h = Z_KrnAnsiToWide(high, AT);
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ(expect, h);
    Z_KrnFreeWide(h);

    // Out of memory: null for a non-null string.
    {
        FailAt fail(1);
        EXPECT_EQ(nullptr, Z_KrnAnsiToWide("x", AT));
    }
}
}  // namespace

namespace {
TEST(KrnGuardFixture, SeesWhatIsAddedAndWhatIsGone) {
    KrnGuard guard;
    void* p = KRN_ALLOC(1, 8);
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(guard.clean());
    // Taken while the block is still allocated, since the report covers only what differs at the
    // time of the call.
    const std::string d = guard.differences();
    EXPECT_NE(std::string::npos, d.find("heap")) << d;
    EXPECT_NE(std::string::npos, d.find("kernel_calls_test.cpp")) << d;
    KRN_FREE(p);
    // Freeing the block brings the guard back to its starting state, and the report is empty
    // again.
    EXPECT_TRUE(guard.clean());
    EXPECT_EQ("", guard.differences());
}
}  // namespace
