// Object creation, copy and destruction.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

ZWANN_IMPORT int ZWANN_API Z_AnnCreate(uint32_t type, HANDLE* out);
ZWANN_IMPORT int ZWANN_API Z_AnnCreateContainer(HWND window, const AnnRectD* rect, uint32_t visible, HANDLE* out);
ZWANN_IMPORT int ZWANN_API Z_AnnCreateItem(HANDLE container, uint32_t type, uint32_t visible, HANDLE* out);
ZWANN_IMPORT int ZWANN_API Z_AnnCopy(HANDLE object, HANDLE* out);
ZWANN_IMPORT int ZWANN_API Z_AnnDestroy(HANDLE object, uint32_t flags);

#ifdef __cplusplus
}
#endif
