// An object's rectangle in document units.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// The object's document rectangle and, when it shows its name, the name
// label's rectangle in document units (zeroed otherwise); either may be null.
ZWANN_IMPORT int ZWANN_API Z_AnnGetRect(HANDLE object, AnnRectD* rect, AnnRectD* nameRect);
// Sets the rectangle of a rectangle-based object, a line or a pointer and
// repaints it. A rectangle with bottom above top or right left of left keeps
// that orientation.
ZWANN_IMPORT int ZWANN_API Z_AnnSetRect(HANDLE object, const AnnRectD* rect);

#ifdef __cplusplus
}
#endif
