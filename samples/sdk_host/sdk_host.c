/* A host built from the SDK alone: a window with the editor attached, a
   rectangle and a note drawn with posted mouse messages and the note's text
   typed with posted key messages, the annotations burned into a picture the
   kernel library makes, saved as XML and as Wang data inside a TIFF file of
   that picture, and both loaded back. Exit code 0 when every step did what a
   host expects; the first failed step is printed.

   usage: sdk_host.exe [output folder] */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "zwann.h"
#include "zwann/image_file.h"
#include "zwann/kernel.h"

enum { WIDTH = 400, HEIGHT = 300 };
static HANDLE g_root;

static LRESULT CALLBACK hostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        /* The host paints its page, then the annotations over it. */
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
        if (g_root) Z_AnnDraw(dc, &ps.rcPaint, g_root);
        EndPaint(wnd, &ps);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

/* Dispatches what is queued, for ms milliseconds at least. */
static void pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageW(&m, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(1);
    } while (GetTickCount() < end);
}

/* A mouse message at a client point. The editor takes a press where the
   cursor is, so the cursor is put there first, as the user's hand would. */
static void mouse(HWND wnd, UINT msg, WPARAM keys, int x, int y) {
    POINT at;
    at.x = x;
    at.y = y;
    ClientToScreen(wnd, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(wnd, msg, keys, MAKELPARAM(x, y));
    pump(10);
}

static void drag(HWND wnd, int x0, int y0, int x1, int y1) {
    mouse(wnd, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    mouse(wnd, WM_MOUSEMOVE, MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
    mouse(wnd, WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
    mouse(wnd, WM_LBUTTONUP, 0, x1, y1);
}

static int ZWANN_API countOne(HANDLE object, void* count) {
    (void)object;
    ++*(int*)count;
    return 1;
}

static int countChildren(HANDLE container) {
    int n = 0;
    Z_AnnEnumerate(container, countOne, &n, ANN_FLAG_CHILDREN, NULL);
    return n;
}

struct Find {
    uint32_t type;
    HANDLE found;
};

static int ZWANN_API findType(HANDLE object, void* context) {
    struct Find* f = (struct Find*)context;
    uint32_t type = 0;
    if (!f->found && Z_AnnGetType(object, &type) == ANN_SUCCESS && type == f->type) f->found = object;
    return 1;
}

/* The first child of the type (a handle lent by the tree), or null. */
static HANDLE childOfType(HANDLE container, uint32_t type) {
    struct Find f;
    f.type = type;
    f.found = NULL;
    Z_AnnEnumerate(container, findType, &f, ANN_FLAG_CHILDREN, NULL);
    return f.found;
}

/* The text of the first note among the container's children. */
static int noteTextOf(HANDLE container, wchar_t* text, uint32_t capacity) {
    HANDLE note = childOfType(container, ANN_TYPE_NOTE);
    return note && Z_AnnGetText(note, text, &capacity) == ANN_SUCCESS;
}

/* The rectangle lies where it was dragged, within a pixel or two. */
static int rectangleWhereDragged(HANDLE container) {
    AnnRectD r;
    HANDLE rect = childOfType(container, ANN_TYPE_RECTANGLE);
    if (!rect || Z_AnnGetRect(rect, &r, NULL) != ANN_SUCCESS) return 0;
    printf("rectangle at (%.0f, %.0f)-(%.0f, %.0f)\n", r.left, r.top, r.right, r.bottom);
    return r.left > 37 && r.left < 43 && r.top > 37 && r.top < 43 && r.right > 177 && r.right < 183 &&
           r.bottom > 127 && r.bottom < 133;
}

static int nonWhitePixels(const ZwBitmap* bmp) {
    int n = 0, row, column;
    for (row = 0; row < bmp->height; ++row)
        for (column = 0; column < bmp->width; ++column)
            if (Z_KrnGetPixelColor(bmp, sizeof *bmp, row, column) != RGB(255, 255, 255)) ++n;
    return n;
}

#define CHECK(what, ok)                                   \
    do {                                                  \
        if (!(ok)) {                                      \
            printf("failed: %s\n", what);                 \
            return 1;                                     \
        }                                                 \
        printf("ok: %s\n", what);                         \
    } while (0)

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : ".";
    wchar_t xmlPath[MAX_PATH], tiffPath[MAX_PATH], text[64];
    AnnRectD page = {0, 0, WIDTH, HEIGHT};
    HANDLE automation = NULL, xmlTree = NULL, tiffTree = NULL;
    ZwBitmap picture, reread;
    WNDCLASSW wc;
    HWND wnd, edit;
    RECT frame = {0, 0, WIDTH, HEIGHT};
    const wchar_t* typed = L"Checked";
    int drawn, i;

    swprintf(xmlPath, MAX_PATH, L"%hs\\drawn.xml", dir);
    swprintf(tiffPath, MAX_PATH, L"%hs\\drawn.tif", dir);

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.lpszClassName = L"SdkHost";
    RegisterClassW(&wc);
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    wnd = CreateWindowW(L"SdkHost", L"SDK host", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                        frame.bottom - frame.top, NULL, NULL, wc.hInstance, NULL);
    CHECK("the host window", wnd != NULL);
    ShowWindow(wnd, SW_SHOW);
    UpdateWindow(wnd);
    pump(50);

    /* Attach: a root container on the window, an automation bound to it,
       then activated; the tool chooses what the mouse draws. */
    CHECK("Z_AnnCreateContainer on the window", Z_AnnCreateContainer(wnd, &page, 1, &g_root) == ANN_SUCCESS);
    CHECK("Z_AnnCreate of the automation", Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation) == ANN_SUCCESS);
    CHECK("Z_AnnSetAutoContainer", Z_AnnSetAutoContainer(automation, g_root) == ANN_SUCCESS);
    CHECK("Z_AnnSetActiveState 1 (attach)", Z_AnnSetActiveState(automation, 1) == ANN_SUCCESS);

    Z_AnnSetTool(automation, ANN_TOOL_RECT);
    drag(wnd, 40, 40, 180, 130);
    Z_AnnSetTool(automation, ANN_TOOL_NOTE);
    drag(wnd, 220, 60, 360, 160);
    /* The in-place editor opens by itself over the new note and takes the
       focus; Enter ends it and stores the text. */
    pump(100);
    edit = GetFocus();
    CHECK("the in-place editor has the focus", edit != NULL && edit != wnd);
    for (i = 0; typed[i]; ++i) PostMessageW(edit, WM_CHAR, typed[i], 1);
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    pump(50);
    drawn = countChildren(g_root);
    printf("objects drawn: %d\n", drawn);
    CHECK("a rectangle and a note drawn", drawn == 2);
    CHECK("the rectangle where the mouse drew it", rectangleWhereDragged(g_root));
    CHECK("the note holds the typed text", noteTextOf(g_root, text, 64) && wcscmp(text, typed) == 0);

    /* Burn: a white 24-bit picture of the window's size made by the kernel
       library, the annotations realized into it. */
    Z_KrnInitBitmap(&picture, sizeof picture);
    CHECK("Z_KrnAllocBitmap", Z_KrnAllocBitmap(&picture, sizeof picture, WIDTH, HEIGHT, 24, ZWKRN_ORDER_BGR, NULL,
                                               ZWKRN_VIEW_TOPDOWN) == ZWKRN_OK);
    Z_KrnFillBitmap(&picture, sizeof picture, RGB(255, 255, 255));
    CHECK("Z_AnnRealize", Z_AnnRealize((AnnBitmap*)&picture, NULL, g_root, 0) == ANN_SUCCESS);
    printf("pixels burned in: %d\n", nonWhitePixels(&picture));
    CHECK("the annotations are in the picture", nonWhitePixels(&picture) > 200);

    /* Save: the tree as XML, and as Wang data in a TIFF file of the picture
       (Z_AnnSaveTag queues the data for the file library's next save). */
    CHECK("Z_AnnSave XML", Z_AnnSave(xmlPath, g_root, ANN_FMT_XML, 0, NULL) == ANN_SUCCESS);
    CHECK("Z_AnnSaveTag Wang", Z_AnnSaveTag(g_root, ANN_FMT_WANG, 0) == ANN_SUCCESS);
    CHECK("Z_FilSaveFile TIFF", Z_FilSaveFile(tiffPath, &picture, sizeof picture, NULL) == ZWFIL_OK);

    /* Detach, then tear down: the automation first, then the tree. */
    CHECK("Z_AnnSetActiveState 0 (detach)", Z_AnnSetActiveState(automation, 0) == ANN_SUCCESS);
    Z_AnnDestroy(automation, 0);
    Z_AnnDestroy(g_root, 0);
    g_root = NULL;

    /* Load back: both files give the two objects and the note's text, and
       the TIFF file's picture is the one burned. */
    CHECK("Z_AnnLoad XML", Z_AnnLoad(xmlPath, &xmlTree, NULL) == ANN_SUCCESS && xmlTree);
    CHECK("the XML tree", countChildren(xmlTree) == 2 && noteTextOf(xmlTree, text, 64) && wcscmp(text, typed) == 0 &&
                              rectangleWhereDragged(xmlTree));
    CHECK("Z_AnnLoad TIFF", Z_AnnLoad(tiffPath, &tiffTree, NULL) == ANN_SUCCESS && tiffTree);
    CHECK("the Wang tree", countChildren(tiffTree) == 2 && noteTextOf(tiffTree, text, 64) && wcscmp(text, typed) == 0);
    Z_KrnInitBitmap(&reread, sizeof reread);
    CHECK("Z_FilLoadFile TIFF", Z_FilLoadFile(tiffPath, &reread, sizeof reread, 24) == ZWFIL_OK);
    CHECK("the TIFF picture", reread.width == WIDTH && reread.height == HEIGHT &&
                                  nonWhitePixels(&reread) == nonWhitePixels(&picture));

    Z_AnnDestroy(xmlTree, 0);
    Z_AnnDestroy(tiffTree, 0);
    Z_KrnFreeBitmap(&reread, sizeof reread);
    Z_KrnFreeBitmap(&picture, sizeof picture);
    DestroyWindow(wnd);
    return 0;
}
