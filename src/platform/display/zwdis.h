// Display library Zwdisu: drawing records (metafiles), bitmap painting,
// bitmap regions and curve points. It knows nothing of annotations.
#pragma once
#include <windows.h>
#include <stddef.h>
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

// A request to the spline routine: a cardinal spline through every input
// point, as a chain of cubic Bezier segments.
enum { ZWDIS_CURVE_REQUEST_SIZE = 36, ZWDIS_CURVE_CARDINAL = 2 };
typedef struct ZwCurveRequest {
    uint32_t size;         // ZWDIS_CURVE_REQUEST_SIZE
    int32_t kind;          // ZWDIS_CURVE_CARDINAL
    int32_t count;         // input points, at least 1
    const POINT* points;   // input points (window pixels)
    int32_t reserved1;     // 0
    double tension;        // 0.5 for the usual curve; 0 gives straight segments
    int32_t closed;        // 0 open, 1 closed (the chain comes back to the first point)
    int32_t reserved2;     // 0
} ZwCurveRequest;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(ZwCurveRequest) == 36, "ZwCurveRequest is 36 bytes");
static_assert(offsetof(ZwCurveRequest, tension) == 20, "tension at byte 20");
static_assert(offsetof(ZwCurveRequest, closed) == 28, "closed flag at byte 28");
#endif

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

// Painting bitmap records. The source rectangle is in pixels of the picture
// as displayed (null: all of it); it is stretched onto the destination (DC
// logical units; a negative extent mirrors), clipped to the clip rectangle
// (null: no clip) besides the DC's own clip, with the raster operation. The
// DC's clip and stretch mode are left as they were. PaintBitmapRgn paints only
// the pixels inside the bitmap's region, or all of them when it has none.
// reserved: 0. 1 on success, ZWDIS_ERR_PARAM on bad arguments, 0 when GDI fails.
int ZWDIS_API Z_DisPaintBitmap(HDC dc, const ZwBitmap* bitmap, const RECT* src, int reserved, const RECT* dst,
                               const RECT* clip, DWORD rop);
int ZWDIS_API Z_DisPaintBitmapRgn(HDC dc, const ZwBitmap* bitmap, const RECT* src, int reserved, const RECT* dst,
                                  const RECT* clip, DWORD rop);
// A logical palette of the bitmap's colours (8 bits or fewer), a halftone
// palette for a deeper bitmap on a palette device, else null. Tracked; the
// caller deletes it with Z_KrnDeleteObject.
HPALETTE ZWDIS_API Z_DisCreatePaintPalette(HDC dc, const ZwBitmap* bitmap);
// Process-wide paint flags: flags = (flags & ~mask) | (value & mask); returns
// the previous flags, so (-1, previous) puts them back. Bits other than these
// two are kept and returned but change nothing (0x80 is set by default).
// Without either bit the DC's own stretch mode is used.
enum {
    ZWDIS_PAINT_COLORONCOLOR = 0x01,  // stretch by dropping pixels (exact, no blending)
    ZWDIS_PAINT_HALFTONE = 0x04,      // blend when the picture is shrunk (wins over COLORONCOLOR then)
    ZWDIS_PAINT_DEFAULT = 0x81,
};
uint32_t ZWDIS_API Z_DisSetPaintFlags(uint32_t mask, uint32_t value);

// Regions of bitmap records, in pixels of the picture as displayed. The
// record owns its region (a record without image data too, see
// ZWKRN_BMF_OWNREGION); regions handed out are new, tracked and the caller's.
// HasRegion: 1 or 0. SetRegionColor: the pixels whose colour differs from
// `color` (RGB, or ZWKRN_PALETTE_INDEX | index for palette images); mode must
// be ZWDIS_RGN_DIFFERENT. SetRegionRgn: a copy of `region` (null clears),
// through the transform when one is given; flags: 1. SetRegionFull: the whole
// picture; the other arguments: 0, 0, 1. GetRegion: *out = a copy through
// the transform, or null and result 0 when the record has no region.
// GetRegionArea: *out = the pixels inside (result 0 and 0 pixels without a
// region). FreeRegion: deletes it; safe without one.
enum { ZWDIS_RGN_DIFFERENT = 6 };
int ZWDIS_API Z_DisBitmapHasRegion(const ZwBitmap* bitmap);
int ZWDIS_API Z_DisSetBitmapRegionColor(ZwBitmap* bitmap, COLORREF color, int mode);
int ZWDIS_API Z_DisSetBitmapRegionRgn(ZwBitmap* bitmap, const XFORM* transform, HRGN region, int flags);
int ZWDIS_API Z_DisSetBitmapRegionFull(ZwBitmap* bitmap, int reserved1, int reserved2, int flags);
int ZWDIS_API Z_DisGetBitmapRegion(const ZwBitmap* bitmap, const XFORM* transform, HRGN* out);
int ZWDIS_API Z_DisGetBitmapRegionArea(const ZwBitmap* bitmap, uint32_t* out);
int ZWDIS_API Z_DisFreeBitmapRegion(ZwBitmap* bitmap);

// The Bezier chain of a cardinal spline through the request's points: with
// a null buffer *count = the number of chain points (1 + 3 per segment: open
// 3(n - 1) + 1, closed 3n + 1); with a buffer of *count points (at least
// that many) the chain is written and *count set to its length. Chain point
// 3i is input point i (closed: the last is the first again); the control
// points of segment i are P(i) + t/3 (P(i+1) - P(i-1)) and
// P(i+1) - t/3 (P(i+2) - P(i)), the ends of an open curve repeating their
// point; rounded half away from zero. ZWDIS_ERR_PARAM on a bad request or a
// short buffer.
int ZWDIS_API Z_DisComputeCurve(const ZwCurveRequest* request, uint32_t* count, POINT* buffer);

#ifdef __cplusplus
}
#endif
