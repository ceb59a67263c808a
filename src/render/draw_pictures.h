// Pictures of the object drawers that come with the library: audio active
// 26170 and inactive 26171, video active 26173 and inactive 26174, the
// rich-text placeholder 26206. Loaded at first use and kept until shut-down.
#pragma once
#include "zwann/values.h"

// The picture, or null when it cannot be loaded (tried again next time).
AnnDrawing* annDrawPicture(int id);
