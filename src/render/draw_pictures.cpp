// The object drawers' own pictures, loaded from the library's resources at
// their first use and released at shut-down.
#include "render/draw_pictures.h"

#include "core/picture_cache.h"

namespace {
constinit AnnPictureCache<AnnDrawing, 5> g_pictures({26170, 26171, 26173, 26174, 26206}, annLoadMetafilePicture,
                                                    annReleaseMetafilePicture);
}  // namespace

AnnDrawing* annDrawPicture(int id) { return g_pictures.get(id); }
