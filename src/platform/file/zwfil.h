// File library Zwfilu: what the public zwann/image_file.h declares (image
// information and loading, TIFF tags, option records) and the load
// resolution and memory redirection the annotation library uses. It knows
// nothing of annotations.
#pragma once
#include "zwkrn.h"
#include "zwann/image_file.h"

#ifdef __cplusplus
extern "C" {
#endif

// The file name "DUMMY" of the information, load and tag calls reads a
// standing memory redirection (below).

// The process-wide pair used when vector images are loaded.
void ZWFIL_API Z_FilGetLoadResolution(int32_t* x, int32_t* y);
void ZWFIL_API Z_FilSetLoadResolution(int32_t x, int32_t y);

// --- memory redirection --------------------------------------------------------
// While a redirection stands, the reads of the file name "DUMMY" (tag reads,
// image information and loads) take the memory block instead. The name is
// never opened as a file: without a redirection it cannot be read (-14).
// The state record belongs to the caller and stays valid until the end;
// redirections nest (the end restores the one before).
enum { ZWFIL_SOURCE_MEMORY = 0x4D454D31 };  // the kind of a redirected source
typedef struct ZwRedirect {
    uint32_t kind;            // ZWFIL_SOURCE_MEMORY while it stands
    const uint8_t* bytes;
    uint32_t size;
    struct ZwRedirect* previous;
} ZwRedirect;
int ZWFIL_API Z_FilRedirectToMemory(ZwRedirect* state, const void* bytes, uint32_t size);
// Ends the redirection; returns lastResult.
int ZWFIL_API Z_FilEndRedirect(ZwRedirect* state, int reserved1, int reserved2, int lastResult);

#ifdef __cplusplus
}
#endif
