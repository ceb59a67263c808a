// The clipboard exports over the real clipboard: what copy and cut put
// there, what paste reads back, and that a cut the clipboard refuses
// destroys nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

UINT xmlFormat() { return RegisterClipboardFormatW(L"ZELKWORKS XML Annotation"); }

// A plain hidden top-level window that can own the clipboard.
struct Window {
    HWND hwnd = nullptr;
    Window() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZwTestClipWindow";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~Window() { DestroyWindow(hwnd); }
};

// Puts bytes on the clipboard under a format, owned by the window.
void putOnClipboard(HWND owner, UINT format, const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    EXPECT_NE(SetClipboardData(format, h), nullptr);
    CloseClipboard();
}

void emptyClipboard(HWND owner) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    CloseClipboard();
}

std::string xmlOf(HANDLE tree) {
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(Z_AnnSaveMemory(tree, ANN_FMT_XML, 0, &mem, &size, nullptr), ANN_SUCCESS);
    if (!mem) return std::string();
    std::string out(static_cast<const char*>(GlobalLock(mem)), size);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

int ZWANN_API collectType(HANDLE h, void* v) {
    uint32_t t = 0;
    Z_AnnGetType(h, &t);
    static_cast<std::vector<uint32_t>*>(v)->push_back(t);
    return 1;
}

// The types of the container's children, back to front.
std::vector<uint32_t> childTypes(HANDLE container) {
    std::vector<uint32_t> types;
    Z_AnnEnumerate(container, collectType, &types, ANN_FLAG_CHILDREN, nullptr);
    return types;
}

bool alive(HANDLE h) {
    uint32_t type = 0;
    return Z_AnnGetType(h, &type) == ANN_SUCCESS;
}

// A page in the window with three objects, the second one selected.
struct Page {
    HANDLE root = nullptr, a = nullptr, b = nullptr, c = nullptr;
    explicit Page(HWND wnd) {
        const AnnRectD page{0, 0, 300, 200};
        EXPECT_EQ(Z_AnnCreateContainer(wnd, &page, 1, &root), ANN_SUCCESS);
        HANDLE* items[3] = {&a, &b, &c};
        const uint32_t types[3] = {ANN_TYPE_RECTANGLE, ANN_TYPE_ELLIPSE, ANN_TYPE_HILITE};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Z_AnnCreateItem(root, types[i], 1, items[i]), ANN_SUCCESS);
            const AnnRectD r{10.0 + 50 * i, 20, 50.0 + 50 * i, 60};
            EXPECT_EQ(Z_AnnSetRect(*items[i], &r), ANN_SUCCESS);
        }
        EXPECT_EQ(Z_AnnSetForeColor(b, RGB(0, 128, 0), 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetSelected(b, 1, 0), ANN_SUCCESS);
    }
    ~Page() {
        if (root) Z_AnnDestroy(root, 0);
    }
};

}  // namespace

// Copy puts the annotation data and a picture, also when another window
// owned the clipboard; paste gives back an equal tree.
TEST(Clipboard, CopyAndPasteRoundTrip) {
    Window owner, other;
    Page page(owner.hwnd);
    KrnGuard guard;  // what the clipboard took is no longer the library's
    putOnClipboard(other.hwnd, CF_UNICODETEXT, std::string("h\0i\0\0\0", 6));
    ASSERT_EQ(GetClipboardOwner(), other.hwnd);

    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 0, 1, 0), ANN_SUCCESS);
    EXPECT_EQ(GetClipboardOwner(), owner.hwnd);
    EXPECT_TRUE(IsClipboardFormatAvailable(xmlFormat()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));  // emptied first
    uint32_t ready = 7;
    ASSERT_EQ(Z_AnnClipboardReady(&ready), ANN_SUCCESS);
    EXPECT_EQ(ready, 1u);

    HANDLE pasted = nullptr;
    ASSERT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), ANN_SUCCESS);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(xmlOf(pasted), xmlOf(page.root));
    Z_AnnDestroy(pasted, 0);

    // Selected only: the pasted tree holds the selected ellipse alone.
    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 1, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), ANN_SUCCESS);
    EXPECT_EQ(childTypes(pasted), std::vector<uint32_t>{ANN_TYPE_ELLIPSE});
    Z_AnnDestroy(pasted, 0);
    emptyClipboard(owner.hwnd);
}

// The picture formats add an enhanced metafile alone; a later copy without
// emptying keeps what is there.
TEST(Clipboard, PictureFormatsAndStatuses) {
    Window owner;
    Page page(owner.hwnd);
    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 0, 1, 0), ANN_SUCCESS);
    for (uint32_t format : {uint32_t(ANN_FMT_WMF), uint32_t(ANN_FMT_EMF)}) {
        ASSERT_EQ(Z_AnnCopyToClipboard(page.root, format, 0, 0, 0), ANN_SUCCESS);
        EXPECT_TRUE(IsClipboardFormatAvailable(xmlFormat()));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    }
    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_EMF, 0, 1, 0), ANN_SUCCESS);
    EXPECT_FALSE(IsClipboardFormatAvailable(xmlFormat()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    uint32_t ready = 7;
    ASSERT_EQ(Z_AnnClipboardReady(&ready), ANN_SUCCESS);
    EXPECT_EQ(ready, 0u);

    struct Case {
        uint32_t format;
        int status;
    } cases[] = {{ANN_FMT_NATIVE_TEXT, -16}, {ANN_FMT_WANG, -16}, {ANN_FMT_WANG_ONLY, -16},
                 {ANN_FMT_NATIVE_CODED, -16}, {7, -16}};
    for (const Case& c : cases) {
        putOnClipboard(owner.hwnd, CF_UNICODETEXT, std::string("a\0\0\0", 4));
        EXPECT_EQ(Z_AnnCopyToClipboard(page.root, c.format, 0, 1, 0), c.status) << c.format;
        EXPECT_EQ(CountClipboardFormats(), 0) << c.format;  // emptied as asked
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << c.format;  // and closed
    }
    EXPECT_EQ(Z_AnnCopyToClipboard(nullptr, ANN_FMT_XML, 0, 1, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnCutToClipboard(reinterpret_cast<HANDLE>(0x777), ANN_FMT_XML, 0, 1, 0),
              ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnClipboardReady(nullptr), ANN_ERR_INVALID_PARAMETER);

    // Another window holding the clipboard open: copy and paste report 0.
    Window other;
    ASSERT_TRUE(OpenClipboard(other.hwnd));
    HANDLE pasted = nullptr;
    EXPECT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 0, 1, 0), 0);
    EXPECT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), 0);
    CloseClipboard();
}

// Paste takes the first annotation format present, older ones included, and
// refuses bytes that are not an annotation stream.
TEST(Clipboard, PasteReadsEveryAnnotationFormat) {
    Window owner;
    Page page(owner.hwnd);
    const std::string xml = xmlOf(page.root);
    HANDLE pasted = nullptr;
    emptyClipboard(owner.hwnd);
    EXPECT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), ANN_ERR_NOT_SUPPORTED);
    EXPECT_EQ(pasted, nullptr);

    for (const wchar_t* name : {L"ZELKWORKS 11.0 Annotation", L"ZELKWORKS 10.0 Annotation",
                                L"ZELKWORKS 9.0 Annotation"}) {
        putOnClipboard(owner.hwnd, RegisterClipboardFormatW(name), xml);
        uint32_t ready = 0;
        ASSERT_EQ(Z_AnnClipboardReady(&ready), ANN_SUCCESS);
        EXPECT_EQ(ready, 1u);
        ASSERT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), ANN_SUCCESS) << name;
        EXPECT_EQ(xmlOf(pasted), xml);
        Z_AnnDestroy(pasted, 0);
        pasted = nullptr;
    }

    // Cut short, or not a stream at all: an error and no tree.
    for (const std::string& bad : {xml.substr(0, xml.size() / 2), std::string(300, '\x7f'), std::string()}) {
        putOnClipboard(owner.hwnd, xmlFormat(), bad);
        EXPECT_LT(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), 1);
        EXPECT_EQ(pasted, nullptr);
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    }
    emptyClipboard(owner.hwnd);
}

// Pasting mutated annotation data (a page with pictures and a rich text, and
// a hand-written coded stream with a rich text value on its container) gives
// a status, and whatever it reads or refuses leaves no tracked resource
// (memory, GDI object, metafile) behind.
TEST(Clipboard, PastingMutatedDataLeavesNothingBehind) {
    Window owner;
    std::string page;
    {
        Page p(owner.hwnd);
        HANDLE pin = nullptr, rich = nullptr;
        ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_PUSHPIN, 1, &pin), ANN_SUCCESS);
        ASSERT_EQ(Z_AnnCreateItem(p.root, ANN_TYPE_RTF, 1, &rich), ANN_SUCCESS);
        const AnnRectD r{20, 100, 200, 180};
        ASSERT_EQ(Z_AnnSetRect(rich, &r), ANN_SUCCESS);
        ASSERT_EQ(Z_AnnSetTextRTF(rich, 2, L"{\\rtf1 Pasted}", 0), ANN_SUCCESS);
        page = xmlOf(p.root);
    }
    const std::string coded = std::string("ZWANNBEGINCODED\r\n") +
                              std::string("\0\0\4\0\0\0\0\0\0\0", 10) +              // BEGINOBJECT, container
                              std::string("\x56\0\x0f\0\0\0\3\0\0\0\0\0\0\0\0\0\0\0abc", 21) +  // RICH_TEXT
                              std::string("\x25\0\0\0\0\0\x28\0\0\0\0\0", 12);     // ENDOBJECT, ZWANNEND
    uint32_t seed = 0x13579BDFu;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const UINT formats[2] = {xmlFormat(), RegisterClipboardFormatW(L"ZELKWORKS 11.0 Annotation")};
    int index = 0;
    for (const std::string& original : {page, coded}) {
        KrnGuard guard;
        for (int round = 0; round < 60; ++round) {
            std::string b = original;
            const uint32_t at = next() % uint32_t(b.size());
            switch (next() % 3) {
            case 0: b[at] = char(next()); break;
            case 1: b.resize(at); break;
            default: b.insert(at, b.substr(next() % b.size(), 1 + next() % 64)); break;
            }
            putOnClipboard(owner.hwnd, formats[round % 2], b);
            HANDLE pasted = nullptr;
            const int rc = Z_AnnCopyFromClipboard(owner.hwnd, &pasted);
            EXPECT_TRUE(rc == ANN_SUCCESS || rc < 1) << index << "/" << round;
            if (rc == ANN_SUCCESS && pasted) Z_AnnDestroy(pasted, 0);
            EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
        }
        emptyClipboard(owner.hwnd);
        ++index;
    }
}

// Cut of the selected objects: only they go, after both formats are on the
// clipboard.
TEST(Clipboard, CutRemovesTheSelectedObjectsAfterTheCopy) {
    Window owner;
    Page page(owner.hwnd);
    ASSERT_EQ(Z_AnnCutToClipboard(page.root, ANN_FMT_XML, 1, 1, 0), ANN_SUCCESS);
    EXPECT_TRUE(alive(page.root));
    EXPECT_TRUE(alive(page.a));
    EXPECT_FALSE(alive(page.b));
    EXPECT_TRUE(alive(page.c));
    EXPECT_TRUE(IsClipboardFormatAvailable(xmlFormat()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    HANDLE pasted = nullptr;
    ASSERT_EQ(Z_AnnCopyFromClipboard(owner.hwnd, &pasted), ANN_SUCCESS);
    EXPECT_EQ(childTypes(pasted), std::vector<uint32_t>{ANN_TYPE_ELLIPSE});
    EXPECT_EQ(childTypes(page.root), (std::vector<uint32_t>{ANN_TYPE_RECTANGLE, ANN_TYPE_HILITE}));
    Z_AnnDestroy(pasted, 0);
    emptyClipboard(owner.hwnd);
}

// When the clipboard refuses the annotation data or the picture, the cut
// says so, destroys nothing, leaks nothing and leaves the clipboard closed.
TEST(Clipboard, RefusedCutDestroysNothing) {
    Window owner;
    Page page(owner.hwnd);
    // A copy counts the failure points; its last two hand the data and the
    // picture to the clipboard.
    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 1, 1, 0), ANN_SUCCESS);
    Z_KrnDebugFailAt(1 << 30);
    ASSERT_EQ(Z_AnnCopyToClipboard(page.root, ANN_FMT_XML, 1, 1, 0), ANN_SUCCESS);
    const int calls = Z_KrnDebugCalls();
    Z_KrnDebugFailAt(0);
    ASSERT_GT(calls, 2);
    for (int k : {calls, calls - 1}) {
        emptyClipboard(owner.hwnd);
        KrnGuard guard;
        Z_KrnDebugFailAt(k);
        EXPECT_EQ(Z_AnnCutToClipboard(page.root, ANN_FMT_XML, 1, 1, 0), 0) << k;
        Z_KrnDebugFailAt(0);
        EXPECT_TRUE(alive(page.b)) << k;
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE)) << k;
        EXPECT_EQ(IsClipboardFormatAvailable(xmlFormat()) != 0, k == calls) << k;
    }
    // Whatever fails on the way, a cut either puts both and destroys, or
    // reports the failure and destroys nothing, leaking nothing.
    for (int k = 1; k < calls - 1; ++k) {
        Page fresh(owner.hwnd);
        emptyClipboard(owner.hwnd);
        const int live = Z_KrnDebugCount(0);
        Z_KrnDebugFailAt(k);
        const int rc = Z_AnnCutToClipboard(fresh.root, ANN_FMT_XML, 1, 1, 0);
        Z_KrnDebugFailAt(0);
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
        if (rc == ANN_SUCCESS) {
            EXPECT_FALSE(alive(fresh.b)) << k;
            EXPECT_TRUE(IsClipboardFormatAvailable(xmlFormat())) << k;
            EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE)) << k;
        } else {
            EXPECT_TRUE(alive(fresh.b)) << k;
            EXPECT_EQ(Z_KrnDebugCount(0), live) << k;
        }
    }
    emptyClipboard(owner.hwnd);
}
