// The property exports as a host sees them through Zwannu.dll: type gating,
// range and record checks, user data, the font face, the whole-tree setters
// and activation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host_window.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
using Types = uint32_t;  // one bit per object type

// Sets one bit for each listed type number: only({0, 3}) gives 1 | 8 = 9.
Types only(std::initializer_list<int> types) {
    Types t = 0;
    for (int i : types) t |= 1u << i;
    return t;
}
// Starts from a mask with the low ANN_TYPE_COUNT bits set and clears the listed ones. With 30
// types the full mask is 0x3FFFFFFF, and allBut({0}) is 0x3FFFFFFE. The 32-bit shift needs the
// count to stay below 32.
Types allBut(std::initializer_list<int> types) {
    return ((1u << ANN_TYPE_COUNT) - 1) & ~only(types);
}

// A failed creation is recorded but does not stop the test, so the caller goes on with whatever
// the handle holds, nullptr if the call left it alone.
HANDLE create(uint32_t type) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)) << "type " << type;
    return h;
}

// Destroys its handle at scope exit, including the early return of a failed ASSERT. It owns the
// handle, so a copy of the guard would destroy the same object twice.
struct Destroy {
    HANDLE h;
    ~Destroy() {
        if (h) Z_AnnDestroy(h, 0);
    }
};

// A root container with one child of the given type, on an optional window.
struct Tree {
    HANDLE root = nullptr, child = nullptr;
    explicit Tree(uint32_t type, HWND window = nullptr) {
        AnnRectD rc{0, 0, 200, 100};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(window, &rc, 1, &root));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &child));
    }
    // Passes only the root to Z_AnnDestroy. A test must not destroy the child separately or use
    // either handle once the Tree is gone.
    ~Tree() { Z_AnnDestroy(root, 0); }
};

std::vector<uint32_t> creatableTypes() {
    std::vector<uint32_t> t;
    for (uint32_t i = 0; i < ANN_TYPE_COUNT; ++i)
        if (i != ANN_TYPE_VIDEO) t.push_back(i);  // needs the multimedia kit
    return t;
}
}  // namespace

// One table: which of the 30 types each property answers for.
TEST(Properties, TypeGatingOverEveryType) {
    // Scratch outputs that the lambdas below capture by reference. Their values are never read, as
    // this test looks at the returned status alone.
    uint32_t u;
    double d;
    COLORREF c;
    int32_t alpha;
    AnnBitmap bmp;
    // A set bit in types means the call must succeed for that type; a clear bit means it must
    // return exactly ANN_ERR_NOT_SUPPORTED, so any other error fails the row as well.
    struct Row {
        const char* name;
        std::function<int(HANDLE)> call;
        Types types;
    };
    const Types all = allBut({});
    const Types line = allBut({2, 3, 6, 7, 9, 13, 21, 22, 26});
    // Getters stand before setters, so they see each object as it was created. Reading and writing
    // can be gated differently: GetShowStampBorder answers for all types but SetShowStampBorder
    // for 14 and 16 only, and types 3, 17, 18, 20 and 28 report a fill mode yet refuse mode 3.
    const Row rows[] = {
        {"GetVisible", [&](HANDLE h) { return Z_AnnGetVisible(h, &u); }, all},
        {"GetFontSize", [&](HANDLE h) { return Z_AnnGetFontSize(h, &d); }, all},
        {"GetShowStampBorder", [&](HANDLE h) { return Z_AnnGetShowStampBorder(h, &u); }, all},
        {"GetForeColor", [&](HANDLE h) { return Z_AnnGetForeColor(h, &c); }, allBut({2, 6, 7, 13, 19, 23, 26})},
        {"GetBackColor", [&](HANDLE h) { return Z_AnnGetBackColor(h, &c); },
         allBut({1, 2, 5, 7, 8, 11, 19, 21, 23, 24, 26, 29})},
        {"GetLineWidth", [&](HANDLE h) { return Z_AnnGetLineWidth(h, &d); }, line},
        {"GetLineFixedWidth", [&](HANDLE h) { return Z_AnnGetLineFixedWidth(h, &u); }, line},
        {"GetROP2", [&](HANDLE h) { return Z_AnnGetROP2(h, &u); }, allBut({0, 2, 3, 6, 7, 9, 13, 21, 22, 26, 29})},
        {"GetFillMode", [&](HANDLE h) { return Z_AnnGetFillMode(h, &u, &alpha); },
         only({0, 3, 4, 10, 12, 14, 15, 16, 17, 18, 20, 25, 27, 28})},
        {"GetFillPattern", [&](HANDLE h) { return Z_AnnGetFillPattern(h, &u); }, only({0, 4, 10, 12, 14, 16, 25})},
        {"GetPolyFillMode", [&](HANDLE h) { return Z_AnnGetPolyFillMode(h, &u); }, only({10, 16, 25})},
        {"GetTransparent", [&](HANDLE h) { return Z_AnnGetTransparent(h, &u); }, only({14, 16, 19})},
        {"GetActiveState", [&](HANDLE h) { return Z_AnnGetActiveState(h, &u); }, only({2, 3, 7, 16, 21, 22, 23})},
        {"GetHyperlinkMenuEnable", [&](HANDLE h) { return Z_AnnGetHyperlinkMenuEnable(h, &u); }, only({16})},
        {"GetGrouping", [&](HANDLE h) { return Z_AnnGetGrouping(h, &u); }, only({0})},
        {"GetRestrictToContainer", [&](HANDLE h) { return Z_AnnGetRestrictToContainer(h, &u); }, allBut({0})},
        {"GetFixed", [&](HANDLE h) { return Z_AnnGetFixed(h, &u); }, allBut({0, 13, 26})},
        {"GetTextFixedSize", [&](HANDLE h) { return Z_AnnGetTextFixedSize(h, &u); },
         only({2, 3, 9, 14, 15, 16, 17, 18, 20, 21, 22, 27})},
        {"GetNodes", [&](HANDLE h) { return Z_AnnGetNodes(h, &u, &u); }, only({5, 10, 11, 16, 23, 24, 25, 28})},
        {"GetSecondaryBitmap", [&](HANDLE h) { return Z_AnnGetSecondaryBitmap(h, &bmp, sizeof bmp); }, only({22})},
        {"SetShowStampBorder", [&](HANDLE h) { return Z_AnnSetShowStampBorder(h, 1, 0); }, only({14, 16})},
        {"SetGrouping", [&](HANDLE h) { return Z_AnnSetGrouping(h, 0, 0); }, only({0})},
        {"SetLineStyle", [&](HANDLE h) { return Z_AnnSetLineStyle(h, 2, 0); }, line},
        {"SetTransparentColor", [&](HANDLE h) { return Z_AnnSetTransparentColor(h, 0x123456, 0); }, only({14, 16, 19})},
        {"SetFillMode 3", [&](HANDLE h) { return Z_AnnSetFillMode(h, 3, 128, 0); },
         only({0, 4, 10, 12, 14, 15, 16, 25, 27})},
    };
    for (uint32_t type : creatableTypes()) {
        // Each type gets a fresh object, so what the setter rows change cannot reach the next
        // type.
        HANDLE h = create(type);
        Destroy guard{h};
        for (const Row& row : rows) {
            // For GetFillPattern, type 4 finds its bit set and must succeed, while type 5 finds it
            // clear and must be refused.
            const bool supported = row.types & (1u << type);
            EXPECT_EQ(supported ? ANN_SUCCESS : ANN_ERR_NOT_SUPPORTED, row.call(h)) << row.name << ", type " << type;
        }
    }
}

TEST(Properties, GettersRefuseBadHandlesAndNullOutPointers) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    Destroy guard{h};
    // Keeps the value of a handle whose object is already destroyed. The library has to recognise
    // it and answer as it does for nullptr, in getters and setters alike.
    HANDLE stale = create(ANN_TYPE_RECTANGLE);
    Z_AnnDestroy(stale, 0);
    uint32_t u = 0;
    double d = 0;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetVisible(nullptr, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetVisible(stale, &u));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetVisible(h, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetLineWidth(h, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetWnd(h, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetFillMode(h, nullptr, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetLocked(h, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetFontNameLen(h, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetTag(stale, 1, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetLineWidth(nullptr, 1.0, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetScalarX(h, nullptr));
    // d starts at 0, so reading 1.0 shows both that the getter wrote and that a new object has a
    // horizontal scale of 1. The refused call just above must not have disturbed this.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetScalarX(h, &d));
    EXPECT_EQ(1.0, d);
}

TEST(Properties, RangeChecksRefuseAndChangeNothing) {
    Tree t(ANN_TYPE_POLYGON);
    HANDLE h = t.child;
    // A second item beside the polygon, needed because the ROP2 case is refused on a hilite.
    HANDLE hilite;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root, ANN_TYPE_HILITE, 1, &hilite));
    // Mode 3 is set first because the getter reports alpha in that mode only. With 77 stored, a
    // refused call that still altered the mode or the alpha shows up in the second snapshot.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(h, 3, 77, 0));
    // Reads nine properties of the polygon and widens them all to double, so that one vector
    // comparison covers the lot. Every getter must succeed, or two snapshots could agree merely on
    // their starting values.
    auto snapshot = [&] {
        uint32_t style = 99, pattern = 99, poly = 99, mode = 99, fixedWidth = 99, rop = 99;
        int32_t alpha = 0;
        double width = -9, size = -9;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetLineStyle(h, &style));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetFillPattern(h, &pattern));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetPolyFillMode(h, &poly));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetFillMode(h, &mode, &alpha));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetLineFixedWidth(h, &fixedWidth));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetROP2(h, &rop));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetLineWidth(h, &width));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetFontSize(h, &size));
        return std::vector<double>{double(style), double(pattern), double(poly), double(mode), double(alpha),
                                   double(fixedWidth), double(rop), width, size};
    };
    const auto before = snapshot();
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    // Each case passes one unacceptable argument. Alpha is tried with -2 because -1 is a valid
    // request to keep the stored value, and the face has 32 characters because 31 is the longest
    // that fits. The temporary wstring lives until its call returns, so c_str() remains valid
    // throughout.
    const Case cases[] = {
        {"line style 6", [&] { return Z_AnnSetLineStyle(h, 6, 0); }},
        {"fill pattern 7", [&] { return Z_AnnSetFillPattern(h, 7, 0); }},
        {"poly fill mode 2", [&] { return Z_AnnSetPolyFillMode(h, 2, 0); }},
        {"fill mode 4", [&] { return Z_AnnSetFillMode(h, 4, 0, 0); }},
        {"alpha 300", [&] { return Z_AnnSetFillMode(h, 3, 300, 0); }},
        {"alpha -2", [&] { return Z_AnnSetFillMode(h, 3, -2, 0); }},
        {"text fixed size 2", [&] { return Z_AnnSetTextFixedSize(h, 2, 0); }},
        {"line fixed width 2", [&] { return Z_AnnSetLineFixedWidth(h, 2, 0); }},
        {"line width -1", [&] { return Z_AnnSetLineWidth(h, -1.0, 0); }},
        {"font size -1", [&] { return Z_AnnSetFontSize(h, -0.5, 0); }},
        {"ROP2 on a hilite with child flags", [&] { return Z_AnnSetROP2(hilite, 1, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE); }},
        {"user mode 2", [&] { return Z_AnnSetUserMode(h, 2); }},
        {"null face", [&] { return Z_AnnSetFontName(h, nullptr, 0); }},
        {"face of 32 characters", [&] { return Z_AnnSetFontName(h, std::wstring(32, L'a').c_str(), 0); }},
    };
    // All cases run before the second snapshot. A wrong status is reported under the name of its
    // case, whereas a changed property only shows that one of them altered the polygon.
    for (const Case& c : cases) EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, c.call()) << c.name;
    EXPECT_EQ(before, snapshot());
}

TEST(Properties, FillModeAlphaAndNodes) {
    HANDLE h = create(ANN_TYPE_POLYGON);
    Destroy guard{h};
    uint32_t mode = 0, show = 0, gap = 0;
    // -5 is a marker rather than a real alpha, so the test can tell a written output from an
    // untouched one. It is put back before the second read.
    int32_t alpha = -5;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(h, 3, 90, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(h, 3, -1, 0));  // keeps the alpha
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFillMode(h, &mode, &alpha));
    EXPECT_EQ(3u, mode);
    EXPECT_EQ(90, alpha);
    // Leaves mode 3, so the next read must return the new mode and leave alpha at its marker, even
    // though an alpha argument of 0 was passed here.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(h, 1, 0, 0));
    alpha = -5;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFillMode(h, &mode, &alpha));
    EXPECT_EQ(-5, alpha);  // only written for mode 3

    // Stores a gap of 12 with nodes shown. The next call hides them and passes 40, which must be
    // ignored: reading back gives show 0 and gap 12.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetNodes(h, 1, 12, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetNodes(h, 0, 40, 0));  // gap kept when nodes are hidden
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetNodes(h, &show, &gap));
    EXPECT_EQ(0u, show);
    EXPECT_EQ(12u, gap);
    // Show is set to 7 so that the 0 found after the refused call proves the first output was
    // written. A caller cannot assume that its outputs are untouched after an error.
    show = 7;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetNodes(h, &show, nullptr));
    EXPECT_EQ(0u, show);  // written before the gap pointer is refused
}

TEST(Properties, RecordSizeAndReservedChecks) {
    HANDLE pointer = create(ANN_TYPE_POINTER);
    HANDLE stamp = create(ANN_TYPE_STAMP);
    HANDLE rect = create(ANN_TYPE_RECTANGLE);
    Destroy g1{pointer}, g2{stamp}, g3{rect};
    // A record the setter accepts, with factor 3 and offset 5. Each case below copies it and
    // spoils one member, so a refusal can be traced to that member.
    AnnPointerOptions po{sizeof(AnnPointerOptions), 1, 3, 5, 0};
    AnnExtProperties ext;
    // Starts from the object's own record for the same reason: every member is acceptable until a
    // case changes one.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDotnetProperties(rect, &ext));
    AnnBitmap bmp;
    struct Case {
        const char* name;
        std::function<int()> call;
        int expected;
    };
    // The results are literal numbers, so they also pin the values a host receives. A wrong size
    // gives -789, a null record or bad member -13, an unsupported type -16 and success 1. Sizes
    // must match exactly: 21 is refused for the 20-byte pointer options just as 19 is. A rectangle
    // gives -13 for pointer options but -16 for a bitmap.
    const Case cases[] = {
        {"pointer options size 19", [&] { auto o = po; o.size = 19; return Z_AnnSetPointerOptions(pointer, &o, 0); }, -789},
        {"pointer options reserved", [&] { auto o = po; o.reserved = 1; return Z_AnnSetPointerOptions(pointer, &o, 0); }, -13},
        {"pointer options mask 0", [&] { auto o = po; o.mask = 0; return Z_AnnSetPointerOptions(pointer, &o, 0); }, -13},
        {"pointer options null", [&] { return Z_AnnSetPointerOptions(pointer, nullptr, 0); }, -13},
        {"get pointer options size 21", [&] { auto o = po; return Z_AnnGetPointerOptions(pointer, &o, 21); }, -789},
        {"get pointer options on a rectangle", [&] { auto o = po; return Z_AnnGetPointerOptions(rect, &o, 20); }, -13},
        {"get pointer options null", [&] { return Z_AnnGetPointerOptions(pointer, nullptr, 20); }, -13},
        {"ext size 211", [&] { auto e = ext; e.size = 211; return Z_AnnSetDotnetProperties(rect, &e, 0); }, -789},
        {"ext reserved at 208", [&] { auto e = ext; e.reserved = 1; return Z_AnnSetDotnetProperties(rect, &e, 0); }, -13},
        // The spare members inside the groups are stored, not refused.
        {"ext spare at 68", [&] { auto e = ext; e.extBrushReserved = 1; return Z_AnnSetDotnetProperties(rect, &e, 0); }, 1},
        {"ext spare at 80", [&] { auto e = ext; e.extNameReserved = 1; return Z_AnnSetDotnetProperties(rect, &e, 0); }, 1},
        {"ext spare at 196", [&] { auto e = ext; e.extLocationReserved = 1; return Z_AnnSetDotnetProperties(rect, &e, 0); }, 1},
        {"ext spare at 204", [&] { auto e = ext; e.extLastReserved = 1; return Z_AnnSetDotnetProperties(rect, &e, 0); }, 1},
        {"ext null", [&] { return Z_AnnSetDotnetProperties(rect, nullptr, 0); }, -13},
        {"get ext null", [&] { return Z_AnnGetDotnetProperties(rect, nullptr); }, -13},
        {"bitmap size 215", [&] { return Z_AnnGetBitmap(stamp, &bmp, 215); }, -789},
        {"bitmap null record", [&] { return Z_AnnGetBitmap(stamp, nullptr, 216); }, -13},
        {"bitmap on a rectangle", [&] { return Z_AnnGetBitmap(rect, &bmp, 216); }, -16},
        {"secondary bitmap size 0", [&] { return Z_AnnGetSecondaryBitmap(stamp, &bmp, 0); }, -789},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.call()) << c.name;

    // A stamp without a picture: -2 and a zeroed record whose first member is 216.
    std::memset(&bmp, 0x5A, sizeof bmp);
    EXPECT_EQ(ANN_ERR_NO_IMAGE, Z_AnnGetBitmap(stamp, &bmp, 216));
    AnnBitmap expected = {};
    expected.width = 216;
    EXPECT_EQ(0, std::memcmp(&expected, &bmp, sizeof bmp));
    // Both getters share one signature, so the same checks run on each. Width is reset to 7 before
    // every call, because 216 left by the previous one would hide a missing write.
    for (auto get : {Z_AnnGetBitmap, Z_AnnGetSecondaryBitmap}) {
        // Refused handles and types still leave the size in the first member.
        bmp.width = 7;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, get(nullptr, &bmp, 216));
        EXPECT_EQ(216, bmp.width);
        bmp.width = 7;
        EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, get(rect, &bmp, 216));
        EXPECT_EQ(216, bmp.width);
    }

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPointerOptions(pointer, &po, 0));
    // The size member starts at 0 and the call still succeeds: the getter goes by its third
    // argument and fills in 20 itself.
    AnnPointerOptions out{0, 1, 0, 0, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetPointerOptions(pointer, &out, 20));
    EXPECT_EQ(20u, out.size);
    EXPECT_EQ(3, out.factor);
    EXPECT_EQ(5, out.offset);
}

TEST(Properties, ExtendedPropertiesStoreOnlyTheGroupsOfTheMask) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    Destroy guard{h};
    AnnExtProperties e;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDotnetProperties(h, &e));
    // A new object reports the full record size and an empty mask, meaning that no group has been
    // set yet.
    EXPECT_EQ(212u, e.size);
    EXPECT_EQ(0u, e.extMask);
    // Both old values are kept because the test needs opposite outcomes: the pen width must change
    // and the text alpha must not.
    const double oldWidth = e.extPenWidth;
    const uint32_t oldAlpha = e.extTextAlpha;
    e.extMask = 2;            // pen only
    e.extPenWidth = 7.25;
    e.extTextAlpha = 10;      // text group: not selected by the mask
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetDotnetProperties(h, &e, 0));
    // Reads into a separate record, so the values checked come from the object and not from the
    // record just passed in.
    AnnExtProperties got;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDotnetProperties(h, &got));
    EXPECT_EQ(2u, got.extMask);
    EXPECT_EQ(7.25, got.extPenWidth);
    EXPECT_EQ(oldAlpha, got.extTextAlpha);
    // Makes sure the width was not 7.25 from the start, in which case reading 7.25 back would
    // prove nothing.
    EXPECT_NE(oldWidth, got.extPenWidth);
}

TEST(Properties, UserDataRoundTripsAndShortBuffers) {
    HANDLE h = create(ANN_TYPE_LINE);
    Destroy guard{h};
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint32_t size = 0;
    // Size works both ways: the buffer's capacity goes in and the stored length comes out. With a
    // null buffer the call just reports the length, which is 0 for a new object.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, nullptr, &size));
    EXPECT_EQ(0u, size);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserData(h, data, sizeof data, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, nullptr, &size));
    EXPECT_EQ(10u, size);

    uint8_t buf[16];
    // The 0xEE filler occurs nowhere in the data, so buf[10] still holding it shows that the copy
    // stopped after ten bytes.
    std::memset(buf, 0xEE, sizeof buf);
    size = 10;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
    EXPECT_EQ(0, std::memcmp(buf, data, 10));
    EXPECT_EQ(0xEE, buf[10]);

    // A short buffer gets only what it holds, and learns the stored size.
    std::memset(buf, 0xEE, sizeof buf);
    // With a capacity of 4 the call copies 1, 2, 3, 4, leaves buf[4] alone and sets size to 10. It
    // still returns success, so a caller detects truncation by comparing the returned size with
    // its capacity.
    size = 4;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
    EXPECT_EQ(0, std::memcmp(buf, data, 4));
    EXPECT_EQ(0xEE, buf[4]);
    EXPECT_EQ(10u, size);

    // A larger buffer never receives more than is stored.
    std::memset(buf, 0xEE, sizeof buf);
    size = 16;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
    EXPECT_EQ(0xEE, buf[10]);
    EXPECT_EQ(10u, size);

    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetUserData(h, buf, nullptr));
    // Null data is refused when the length is not zero, and the ten stored bytes are not meant to
    // be lost by it.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUserData(h, nullptr, 4, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUserData(nullptr, data, 4, 0));

    // Shorter data replaces the block and its size together.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserData(h, data + 7, 3, 0));
    size = 16;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
    EXPECT_EQ(3u, size);
    EXPECT_EQ(8, buf[0]);
}

TEST(Properties, FailedUserDataSetKeepsSizeAndDataInStep) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    Destroy guard{h};
    const uint8_t data[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserData(h, data, sizeof data, 0));
    // Forty bytes against the ten stored: if the failed call updated the length but not the block,
    // the read-back would report 40 instead of 10.
    const uint8_t other[40] = {};
    Z_KrnDebugFailAt(1);  // the copy of the new bytes fails
    EXPECT_EQ(ANN_ERR_NO_MEMORY, Z_AnnSetUserData(h, other, sizeof other, 0));
    // The failure setting lives in the library, not in this test, so it is switched off before the
    // read-back and before any later test allocates.
    Z_KrnDebugFailAt(0);
    uint8_t buf[40];
    std::memset(buf, 0xEE, sizeof buf);
    uint32_t size = sizeof buf;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
    EXPECT_EQ(10u, size);
    EXPECT_EQ(0, std::memcmp(buf, data, 10));
    EXPECT_EQ(0xEE, buf[10]);
}

TEST(Properties, UserDataReachesEveryObjectOfTheWalk) {
    Tree t(ANN_TYPE_LINE);
    HANDLE second;
    // The second child has a different type, so the walk is seen to reach siblings whatever their
    // kind.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root, ANN_TYPE_NOTE, 1, &second));
    const char text[] = "abc";
    // ANN_FLAG_CHILDREN sends the data to the children and not to the root it is called on, which
    // the last lines of the test confirm.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserData(t.root, text, 3, ANN_FLAG_CHILDREN));
    for (HANDLE h : {t.child, second}) {
        // The stored three bytes carry no terminator. Zeroing the buffer supplies one, so the
        // string comparison can stop after "abc".
        char buf[8] = {};
        uint32_t size = sizeof buf;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(h, buf, &size));
        EXPECT_EQ(3u, size);
        EXPECT_STREQ("abc", buf);
    }
    // Starts at 5 so that the 0 must have been written by the call.
    uint32_t size = 5;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserData(t.root, nullptr, &size));
    EXPECT_EQ(0u, size);
}

TEST(Properties, FontFaceLengthsAndBuffers) {
    HANDLE h = create(ANN_TYPE_TEXT);
    Destroy guard{h};
    // The longest face accepted, since 32 characters are refused. The reported length counts the
    // terminator: 31 + 1 = 32, which is also the smallest buffer that works.
    const std::wstring face31(31, L'f');
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontName(h, face31.c_str(), 0));
    uint32_t len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFontNameLen(h, &len));
    EXPECT_EQ(32u, len);
    wchar_t buf[40];
    len = 31;  // no room for the terminator
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetFontName(h, buf, &len));
    len = 32;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFontName(h, buf, &len));
    EXPECT_EQ(face31, buf);
    // An empty face reports a length of 0, not 1 for a lone terminator. The null buffer asks for
    // the length only, and len still holds 32 from the call above, so the 0 is newly written.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontName(h, L"", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetFontName(h, nullptr, &len));
    EXPECT_EQ(0u, len);
}

TEST(Properties, WindowAndUserModeCoverTheWholeTree) {
    HostWindow host;
    Tree t(ANN_TYPE_RECTANGLE);
    // Builds two levels: the root holds child and inner, and inner holds deep. The window is set
    // through the deepest object and the mode through one in another branch, so each has to travel
    // up to the root and down again to reach all four handles.
    HANDLE inner, deep;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root, ANN_TYPE_CONTAINER, 1, &inner));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(inner, ANN_TYPE_LINE, 1, &deep));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetWnd(deep, host.hwnd()));  // from any object of the tree
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUserMode(t.child, ANN_USERMODE_RUN));
    for (HANDLE h : {t.root, t.child, inner, deep}) {
        HWND w = nullptr;
        uint32_t mode = 0;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetWnd(h, &w));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetUserMode(h, &mode));
        EXPECT_EQ(host.hwnd(), w);
        EXPECT_EQ(1u, mode);
    }
}

TEST(Properties, PlainSettersRoundTrip) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    Destroy guard{h};
    // The three colour bytes differ from one another in both values, so swapped channels would be
    // noticed, as would fore and back colours stored in each other's place.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(h, 0x00102030, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBackColor(h, 0x00405060, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetLineWidth(h, 2.5, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTag(h, 4711, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontItalic(h, 1, 0));
    // Offsets may be negative, unlike line widths and font sizes, where a negative value is
    // refused.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetOffsetX(h, -12.5, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(h, 1, 0, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(h, 1, 0));
    COLORREF fore, back;
    double width, offset;
    // Locked is never set in this test. It starts at 9 so that the 0 expected below has to come
    // from the getter.
    uint32_t tag, italic, selected, locked = 9, type;
    Z_AnnGetForeColor(h, &fore);
    Z_AnnGetBackColor(h, &back);
    Z_AnnGetLineWidth(h, &width);
    Z_AnnGetTag(h, &tag);
    Z_AnnGetFontItalic(h, &italic);
    Z_AnnGetOffsetX(h, &offset);
    Z_AnnGetSelected(h, &selected);
    Z_AnnGetLocked(h, &locked);
    Z_AnnGetType(h, &type);
    EXPECT_EQ(0x00102030u, fore);
    EXPECT_EQ(0x00405060u, back);
    EXPECT_EQ(2.5, width);
    EXPECT_EQ(4711u, tag);
    EXPECT_EQ(1u, italic);
    EXPECT_EQ(-12.5, offset);
    EXPECT_EQ(1u, selected);
    EXPECT_EQ(0u, locked);
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), type);
    // Hiding deselects.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(h, 0, 0, nullptr));
    Z_AnnGetSelected(h, &selected);
    EXPECT_EQ(0u, selected);
}

TEST(Properties, SmallStateExports) {
    HANDLE h = create(ANN_TYPE_RECTANGLE);
    Destroy guard{h};
    const AnnPointD p{4, 5};
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDefine2(h, &p, ANN_DEFINE2_ANCHOR));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDefine2(h, nullptr, ANN_DEFINE2_ANCHOR));
    // 12 is not an accepted operation code, so it is refused even though the handle and the point
    // are valid.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDefine2(h, &p, 12));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDefine2(nullptr, &p, ANN_DEFINE2_ANCHOR));
    HANDLE line = create(ANN_TYPE_LINE);
    Destroy g2{line};
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDefine2(line, &p, ANN_DEFINE2_CORNER_MOVE));  // not rectangle-based: no effect
    EXPECT_EQ(ANN_SUCCESS, Z_AnnExtraData(h, ANN_EXTRA_RESTORE_RECT, 0));
    // A null handle with code 7 returns success here, whereas Z_AnnDefine2 refuses both a null
    // handle and an unaccepted code.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnExtraData(nullptr, 7, 0));
}

// --- activation --------------------------------------------------------------------------

TEST(Activation, StatusesByType) {
    HostWindow host;
    struct Case {
        uint32_t type;
        uint32_t state;
        int expected;
    };
    // Objects that cannot be activated answer -16, even for state 0. Those that can refuse a state
    // outside their range with -13. Audio accepts state 1 as an argument but answers -10, and a
    // hotspot set to 0 succeeds although it was never active.
    const Case cases[] = {
        {ANN_TYPE_RECTANGLE, 1, -16}, {ANN_TYPE_CONTAINER, 1, -16}, {ANN_TYPE_RTF, 0, -16},
        {ANN_TYPE_AUDIO, 1, -10},     {ANN_TYPE_AUDIO, 2, -13},     {ANN_TYPE_HOTSPOT, 2, -13},
        {ANN_TYPE_BUTTON, 5, -13},    {ANN_TYPE_PUSHPIN, 3, -13},   {ANN_TYPE_HOTSPOT, 0, 1},
    };
    for (const Case& c : cases) {
        // A new tree for every case means no activation carries over. The host is declared outside
        // the loop, so its window outlives each tree that uses it.
        Tree t(c.type, host.hwnd());
        EXPECT_EQ(c.expected, Z_AnnSetActiveState(t.child, c.state)) << c.type << "/" << c.state;
    }
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetActiveState(nullptr, 1));
}

TEST(Activation, NotifiesOncePerChangeOfState) {
    HostWindow host;
    for (uint32_t type : {ANN_TYPE_BUTTON, ANN_TYPE_HOTSPOT, ANN_TYPE_FREEHANDHOTSPOT, ANN_TYPE_PUSHPIN}) {
        SCOPED_TRACE(type);
        Tree t(type, host.hwnd());
        // Drops whatever creating the tree sent, so the counts below cover the four state calls
        // alone.
        host.clear();
        uint32_t state = 9;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(t.child, 1));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(t.child, 1));  // already active
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetActiveState(t.child, &state));
        EXPECT_EQ(1u, state);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(t.child, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetActiveState(t.child, 0));  // already inactive
        // Four successful calls must yield one notification of each kind, because the repeated 1
        // and the repeated 0 change nothing. The lParam carries the object's handle, which is how
        // the host learns which object changed.
        const auto on = host.withCode(ANN_NOTIFY_ACTIVATED);
        const auto off = host.withCode(ANN_NOTIFY_DEACTIVATED);
        ASSERT_EQ(1u, on.size());
        ASSERT_EQ(1u, off.size());
        EXPECT_EQ(LPARAM(t.child), on[0].lParam);
        EXPECT_EQ(LPARAM(t.child), off[0].lParam);
    }
}
