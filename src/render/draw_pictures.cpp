// The object drawers' own pictures, loaded from the library's resources at
// their first use and released at shut-down.
#include "render/draw_pictures.h"

#include <cstring>

#include "core/companions.h"
#include "core/library.h"

namespace {
struct Cached {
    int id;
    AnnDrawing drawing;
    bool loaded;
};
Cached g_pictures[] = {{26170, {}, false}, {26171, {}, false}, {26173, {}, false},
                       {26174, {}, false}, {26206, {}, false}};
bool g_hooked = false;

void freePictures() {
    const AnnDisplayApi* display = annDisplay();
    for (Cached& c : g_pictures) {
        if (c.loaded && display) display->freeDrawing(reinterpret_cast<ZwDrawing*>(&c.drawing));
        std::memset(&c.drawing, 0, sizeof c.drawing);
        c.loaded = false;
    }
}
}  // namespace

AnnDrawing* annDrawPicture(int id) {
    for (Cached& c : g_pictures) {
        if (c.id != id) continue;
        if (c.loaded) return &c.drawing;
        if (annLoadResMetafile(id, &c.drawing) != ANN_SUCCESS || !c.drawing.metafile) {
            std::memset(&c.drawing, 0, sizeof c.drawing);
            return nullptr;
        }
        c.loaded = true;
        if (!g_hooked) g_hooked = annRegisterLibraryHook(ANN_HOOK_SHUTDOWN, freePictures);
        return &c.drawing;
    }
    return nullptr;
}
