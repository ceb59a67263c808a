#pragma once
#include "core/object.h"

// Finishes one object a reader has filled: a video object gets its player
// when the multimedia kit can be made, a poly-ruler room for its segment
// measurements and its fromClient, every object its rotate handles.
// 1, or -13 for a null object.
int annFixupLoadedObject(AnnObject* obj);
// The same without the rotate handles, for a reader that read them (or
// leaves them to be built when first shown).
int annFixupLoadedParts(AnnObject* obj);

