// The tree a page of top-level objects loads into: nothing of the page is
// left out, and every object stays where the page puts it.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "core/object.h"
#include "krn_guard.h"
#include "zwann.h"

namespace {
std::string page(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<ZWANN Version=\"16.0\">\r\n<Page>\r\n" + content + "\r\n</Page>\r\n</ZWANN>\r\n";
}

// A visible filled rectangle-based object of the type name with three corners.
std::string box(const char* type, int l, int t, int r, int b, const char* colour) {
    auto n = [](int v) { return std::to_string(v); };
    // The corners run top left, bottom left, bottom right, and the fourth follows from them. The
    // type name is the text of Object itself and stands before the child elements.
    return std::string("<Object>") + type + "<Visible>1</Visible><FillMode>2</FillMode><LineStyle>5</LineStyle>" +
           "<BackColor>" + colour + "</BackColor><Points>3<Point X=\"" + n(l) + "\" Y=\"" + n(t) +
           "\"/><Point X=\"" + n(l) + "\" Y=\"" + n(b) + "\"/><Point X=\"" + n(r) + "\" Y=\"" + n(b) +
           "\"/></Points></Object>";
}

HANDLE load(const std::string& bytes, int* rc) {
    AnnLoadOptions options = {};
    options.size = sizeof options;
    HANDLE h = nullptr;
    *rc = Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &h, &options);
    return h;
}

uint32_t typeOf(HANDLE h) {
    // The status of the call is dropped here, so t starts at a fixed value: if nothing is written,
    // the comparison in the test fails on 99 and not on an indeterminate number.
    uint32_t t = 99;
    Z_AnnGetType(h, &t);
    return t;
}
}  // namespace

TEST(XmlPageShape, ObjectsLedByANonContainerGetARootThatHoldsThemAll) {
    const std::string two = page(box("AnnObjectRect", 10, 10, 40, 30, "xFF") + box("AnnObjectEllipse", 60, 20, 90, 50, "xFF00"));
    {
        // One destroy releases the whole page.
        KrnGuard guard;
        // This load and destroy run in a scope of their own so that the guard sees a balanced
        // pair; the tree looked at below is loaded afresh, outside the guard.
        int rc = 0;
        HANDLE h = load(two, &rc);
        ASSERT_EQ(ANN_SUCCESS, rc);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
    }
    int rc = 0;
    HANDLE root = load(two, &rc);
    ASSERT_EQ(ANN_SUCCESS, rc);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(uint32_t(ANN_TYPE_CONTAINER), typeOf(root));
    HANDLE first = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetItem(root, &first));
    EXPECT_EQ(uint32_t(ANN_TYPE_RECTANGLE), typeOf(first));
    // Both are drawn where the page puts them.
    Canvas canvas(120, 80);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(canvas.dc(), nullptr, root));
    // The middle of the rectangle: x (10 + 40) / 2 = 25, y (10 + 30) / 2 = 20. The colour's low
    // byte is red, so xFF is red and xFF00 green.
    EXPECT_EQ(RGB(255, 0, 0), canvas.pixel(25, 20));
    EXPECT_EQ(RGB(0, 255, 0), canvas.pixel(75, 35));
    // x = 50 lies in the gap between the rectangle's right edge at 40 and the ellipse's left edge
    // at 60, so the white ground must show.
    EXPECT_EQ(RGB(255, 255, 255), canvas.pixel(50, 35));
    Z_AnnDestroy(root, 0);
}

TEST(XmlPageShape, ALoneObjectOfAnyTypeIsThePage) {
    KrnGuard guard;
    for (const char* type : {"AnnObjectRect", "AnnObjectEllipse", "AnnObjectHilite"}) {
        int rc = 0;
        HANDLE h = load(page(box(type, 10, 10, 40, 30, "xFF")), &rc);
        ASSERT_EQ(ANN_SUCCESS, rc) << type;
        ASSERT_NE(nullptr, h) << type;
        EXPECT_NE(uint32_t(ANN_TYPE_CONTAINER), typeOf(h)) << type;
        // Starts as a non-null value, so that the null expected below can come only from the call:
        // a lone object has no container.
        HANDLE container = HANDLE(1);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetContainer(h, &container));
        EXPECT_EQ(nullptr, container);
        Z_AnnDestroy(h, 0);
    }
}
