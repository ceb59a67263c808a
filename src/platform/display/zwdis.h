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

#pragma pack(push, 4)
// One WMF or EMF metafile.
typedef struct ZwDrawing {
    HANDLE metafile;     // HENHMETAFILE or HMETAFILE, owned
    uint32_t enhanced;   // 1 EMF, 0 WMF
    int32_t windowLeft, windowTop, windowWidth, windowHeight;
    int32_t viewportWidth, viewportHeight;
    int32_t xResolution, yResolution;
} ZwDrawing;
#pragma pack(pop)

// Entry points, resolved by the annotation library at first use.
typedef void (ZWDIS_API *ZwDisProbeProc)(void);
int ZWDIS_API Z_DisLoadDrawingMemory(const void* bytes, uint32_t size, ZwDrawing* drawing, int flags);
int ZWDIS_API Z_DisDrawingFromMetafile(HANDLE metafile, ZwDrawing* drawing);
int ZWDIS_API Z_DisCopyDrawing(ZwDrawing* dst, const ZwDrawing* src);
int ZWDIS_API Z_DisFreeDrawing(ZwDrawing* drawing);
int ZWDIS_API Z_DisGetDrawingData(const ZwDrawing* drawing, HGLOBAL* out, uint32_t* size);
int ZWDIS_API Z_DisPlayDrawing(HDC dc, const ZwDrawing* drawing, const RECT* rect);
void ZWDIS_API Z_DisProbe(void);

#ifdef __cplusplus
}
#endif
