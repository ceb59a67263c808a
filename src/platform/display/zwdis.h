// Display library Zwdisu: drawing records (metafiles), bitmap painting,
// bitmap regions and curve points. It knows nothing of annotations.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "zwkrn.h"

#ifdef ZWDIS_BUILD
#define ZWDIS_EXPORT
#else
#define ZWDIS_EXPORT
#endif
#define ZWDIS_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// Results.
enum {
    ZWDIS_OK = 1,
    ZWDIS_ERR_NO_MEMORY = -1,
    ZWDIS_ERR_FORMAT = -7,        // metafile bytes that contradict themselves or the buffer
    ZWDIS_ERR_WRONG_FORMAT = -9,  // neither an enhanced nor a Windows metafile
    ZWDIS_ERR_PARAM = -13,        // null pointer, empty record, not a metafile handle
};

#pragma pack(push, 4)
// One WMF or EMF metafile. Window: the picture's rectangle in its own units
// (EMF: the frame in pixels of the reference device; placeable WMF: the
// header's box; plain WMF: its first SetWindowOrg/SetWindowExt records).
// Viewport: the picture's size in 96-dpi pixels (0 for a plain WMF, which has
// no physical size). Resolution: units per inch (EMF: of the reference
// device; placeable WMF: the header's; plain WMF: 96).
typedef struct ZwDrawing {
    HANDLE metafile;     // HENHMETAFILE or HMETAFILE, owned
    uint32_t enhanced;   // 1 EMF, 0 WMF
    int32_t windowLeft, windowTop, windowWidth, windowHeight;
    int32_t viewportWidth, viewportHeight;
    int32_t xResolution, yResolution;
} ZwDrawing;
#pragma pack(pop)

// Entry points, resolved by the annotation library at first use. Each returns
// ZWDIS_OK or a negative ZWDIS_ERR_ value unless said otherwise.
typedef void (ZWDIS_API *ZwDisProbeProc)(void);
// bytes of an EMF, or of a WMF with or without the 22-byte placeable header;
// the record is filled only on success; flags are not used.
int ZWDIS_API Z_DisLoadDrawingMemory(const void* bytes, uint32_t size, ZwDrawing* drawing, int flags);
// The record takes over an HENHMETAFILE or HMETAFILE (tracked from then on).
int ZWDIS_API Z_DisDrawingFromMetafile(HANDLE metafile, ZwDrawing* drawing);
// A copy with its own metafile handle; an empty source gives an empty copy.
int ZWDIS_API Z_DisCopyDrawing(ZwDrawing* dst, const ZwDrawing* src);
// Deletes the metafile and zeroes the record; safe on an empty record.
int ZWDIS_API Z_DisFreeDrawing(ZwDrawing* drawing);
// out null: *size only. Else *out is the handle of a new movable global block
// from Z_KrnGlobalAllocPtr (still locked, as that call leaves it) holding the
// metafile's bytes (no placeable header), which the caller frees with
// Z_KrnGlobalFreePtr(GlobalLock(*out)) (or with the pointer it already has).
int ZWDIS_API Z_DisGetDrawingData(const ZwDrawing* drawing, HGLOBAL* out, uint32_t* size);
// Plays the metafile stretched into the rectangle: 1, 0 when the play fails;
// three nulls are a probe and give 1.
int ZWDIS_API Z_DisPlayDrawing(HDC dc, const ZwDrawing* drawing, const RECT* rect);
void ZWDIS_API Z_DisProbe(void);

#ifdef __cplusplus
}
#endif
