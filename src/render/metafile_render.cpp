// A tree recorded into an enhanced metafile, for the clipboard and the
// metafile export.
#include "core/menu_items.h"
#include "render/print.h"
#include "zwkrn.h"

HENHMETAFILE annRenderEnhMetaFile(AnnObject* obj, int selectedOnly, int menuFilter, int menuItem) {
    if (!obj) return nullptr;
    const AnnObject* top = annTopObject(obj);
    const RECT cb = top->clientBounds;
    HDC screen = Z_KrnGetDC(nullptr, __LINE__, __FILE__);
    if (!screen) return nullptr;
    const int mmX = GetDeviceCaps(screen, HORZSIZE), mmY = GetDeviceCaps(screen, VERTSIZE);
    const int pxX = GetDeviceCaps(screen, HORZRES), pxY = GetDeviceCaps(screen, VERTRES);
    // The frame in 0.01 mm from the screen's size, truncated toward zero.
    RECT frame{};
    if (pxX > 0 && pxY > 0) {
        frame.left = LONG(int64_t(cb.left) * mmX * 100 / pxX);
        frame.top = LONG(int64_t(cb.top) * mmY * 100 / pxY);
        frame.right = LONG(int64_t(cb.right) * mmX * 100 / pxX);
        frame.bottom = LONG(int64_t(cb.bottom) * mmY * 100 / pxY);
    }
    HDC dc = Z_KrnCreateEnhMetaFile(screen, nullptr, &frame, nullptr, __LINE__, __FILE__);
    Z_KrnReleaseDC(nullptr, screen);
    if (!dc) return nullptr;
    // The metafile's logical units are the tree's window pixels.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, cb.left, cb.top, nullptr);
    SetWindowExtEx(dc, cb.right - cb.left, cb.bottom - cb.top, nullptr);
    AnnPaintFilter f{};
    f.selectedOnly = selectedOnly ? 1 : 0;
    f.menuFilter = menuFilter ? 1 : 0;
    f.menuItem = menuItem;
    f.siblings = obj->type == ANN_TYPE_CONTAINER;
    annPaintTree(dc, nullptr, obj, nullptr, f);
    return Z_KrnCloseEnhMetaFile(dc, __LINE__, __FILE__);
}
