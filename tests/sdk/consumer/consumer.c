/* A host in C: creates a page with a rectangle, draws it onto a DIB, saves
   the page as XML and loads it back. Prints what failed; exit status 0 when
   everything did what a host expects. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "zwann.h"

/* Drives the library through its C interface, with each outcome passed to check(), which prints a
   failure and counts it here. main builds a page with one rectangle, draws it into memory and
   judges the pixels, then saves the page, loads it as a second tree and compares the rectangle. A
   failure does not stop the run by itself; main returns early only where the next steps need what
   has just failed. The count decides the exit status. */
static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(int argc, char** argv) {
    /* Enumerators are constant expressions in C, which const int variables are not. */
    enum { W = 100, H = 100 };
    const wchar_t* path = L"consumer_page.xml";
    AnnRectD page = {0, 0, W, H};
    AnnRectD box = {20, 20, 80, 80};
    AnnRectD back;
    HANDLE root = NULL, rect = NULL, loaded = NULL, item = NULL;
    BITMAPINFO bi;
    void* bits = NULL;
    HDC dc;
    HBITMAP dib, old;
    RECT all = {0, 0, W, H};
    const DWORD* px;
    int y, x, drawn = 0, outside = 0;
    (void)argc;
    (void)argv;

    check(Z_AnnCreateContainer(NULL, &page, 1, &root) == ANN_SUCCESS, "Z_AnnCreateContainer");
    check(Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect) == ANN_SUCCESS, "Z_AnnCreateItem");
    check(Z_AnnSetRect(rect, &box) == ANN_SUCCESS, "Z_AnnSetRect");
    check(Z_AnnSetForeColor(rect, RGB(255, 0, 0), 0) == ANN_SUCCESS, "Z_AnnSetForeColor");
    check(Z_AnnSetLineWidth(rect, 4, 0) == ANN_SUCCESS, "Z_AnnSetLineWidth");
    if (failures) return 1;

    /* A white 32-bit top-down DIB; the rectangle's red outline must appear on
       its edges and nothing outside it. */
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = W;
    /* The negative height puts the top row first, so px[y * W + x] below is the pixel at (x, y). */
    bi.bmiHeader.biHeight = -H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(NULL);
    dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    check(dc && dib && bits, "the DIB");
    /* Without the DIB, bits may be null and the memset below would write through it. */
    if (failures) return 1;
    old = (HBITMAP)SelectObject(dc, dib);
    /* Rows of 32-bit pixels have no padding, so W * H * 4 bytes cover the whole picture. */
    memset(bits, 0xFF, W * H * 4);
    check(Z_AnnDraw(dc, &all, root) == ANN_SUCCESS, "Z_AnnDraw");
    /* GDI may hold drawing calls back in a batch; they must be carried out before the memory is
       read directly. */
    GdiFlush();
    px = (const DWORD*)bits;
    for (y = 0; y < H; ++y)
        for (x = 0; x < W; ++x) {
            /* The mask drops the fourth byte, which carries no colour in this format. */
            DWORD c = px[y * W + x] & 0xFFFFFF;
            if (c == 0xFFFFFF) continue;
            /* The box runs from 20 to 80; five pixels more on each side leave room for the line's
               width of 4. */
            if (x >= 15 && x <= 85 && y >= 15 && y <= 85) {
                if (c == 0xFF0000) ++drawn; /* red in the DIB's BGR order */
            } else {
                ++outside;
            }
        }
    check(drawn > 4 * 50, "the outline is drawn in red");
    check(outside == 0, "nothing is drawn outside the rectangle");
    check((px[50 * W + 50] & 0xFFFFFF) == 0xFFFFFF, "the inside is left as it was");
    /* A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first. */
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);

    check(Z_AnnSave(path, root, ANN_FMT_XML, 0, NULL) == ANN_SUCCESS, "Z_AnnSave");
    check(Z_AnnLoad(path, &loaded, NULL) == ANN_SUCCESS && loaded, "Z_AnnLoad");
    if (loaded) {
        check(Z_AnnGetItem(loaded, &item) == ANN_SUCCESS && item, "the loaded page holds the rectangle");
        if (item) {
            check(Z_AnnGetRect(item, &back, NULL) == ANN_SUCCESS, "Z_AnnGetRect");
            check(back.left == box.left && back.top == box.top && back.right == box.right &&
                      back.bottom == box.bottom,
                  "the loaded rectangle has its place");
        }
        /* The loaded page is a tree of its own and is destroyed separately from root. */
        Z_AnnDestroy(loaded, 0);
    }
    /* Runs whether or not loading worked, so that no file is left behind. */
    DeleteFileW(path);
    check(Z_AnnDestroy(root, 0) == ANN_SUCCESS, "Z_AnnDestroy");
    if (!failures) printf("consumer: created, drew, saved and loaded\n");
    return failures ? 1 : 0;
}
