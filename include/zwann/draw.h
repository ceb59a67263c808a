// Drawing annotations on a host's device context.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Draws the object, its subtree and every following sibling with their
// subtrees, in drawing order, clipped to the update rectangle (null: the
// object's own update rectangle); then the selection handles, lock marks and,
// for a container, the multi-selection frame. 1; -13 for a bad handle; -200
// when the display library cannot be loaded.
ZWANN_IMPORT int ZWANN_API Z_AnnDraw(HDC dc, const RECT* update, HANDLE object);

#ifdef __cplusplus
}
#endif
