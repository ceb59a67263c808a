// Printing annotations onto any device context, burning them into a bitmap
// and taking burned-in redactions back out of it.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Draws the object (a container with its following siblings and all their
// children) scaled so that the object's window bounds fill the destination
// (null: at window scale). A destination with bottom above top is drawn
// upright inside it. No handles, lock marks or selection frame. 1; -13 for a
// bad handle, a destination narrower or lower than one pixel, or an object
// whose window bounds are empty.
ZWANN_IMPORT int ZWANN_API Z_AnnPrint(HDC dc, const RECT* destination, HANDLE object);
// Burns the tree into the bitmap, the reference rectangle landing on rect
// (null: the whole bitmap). With redactOnly only redactions are burned, and
// the pixels under each one not yet burned in are kept for Z_AnnUnrealize.
// Encryptors never burn their picture or name; their render modes are kept.
// 1; -13 bad handle, null bitmap, a bitmap without image data or an empty
// rectangle; -1 when no device context can be made on the bitmap.
ZWANN_IMPORT int ZWANN_API Z_AnnRealize(AnnBitmap* bitmap, const RECT* rect, HANDLE object, uint32_t redactOnly);
// Paints back the pixels kept under burned-in redactions (only selected ones
// with selectedOnly), exactly where they were taken. 1; -13 as for
// Z_AnnRealize and for 12- or 16-bit grey images; -1 no device context;
// -148 when a locked redaction was met (the others are still restored).
ZWANN_IMPORT int ZWANN_API Z_AnnUnrealize(AnnBitmap* bitmap, const RECT* rect, HANDLE object, uint32_t selectedOnly);
// Sets the render mode of encryptors (walk flags as for the property
// setters); -16 for another type.
ZWANN_IMPORT int ZWANN_API Z_AnnSetRenderMode(HANDLE object, uint32_t mode, uint32_t flags);

#ifdef __cplusplus
}
#endif
