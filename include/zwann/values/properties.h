// Records, constants and callback types of the exports in zwann/properties.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The mask bit of AnnPointerOptions that selects factor and offset (it must be set).
enum { ANN_POINTER_ARROW = 1 };

#pragma pack(push, 4)
// Arrow size of pointers: length = trunc(factor * scaled line width + offset) (20 bytes).
typedef struct AnnPointerOptions {
    uint32_t size;            // 20
    uint32_t mask;            // ANN_POINTER_ARROW
    int32_t factor;
    int32_t offset;
    uint32_t reserved;        // 0
} AnnPointerOptions;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(AnnPointerOptions) == 20, "AnnPointerOptions is 20 bytes");
static_assert(sizeof(AnnExtProperties) == 212, "AnnExtProperties is 212 bytes");
static_assert(offsetof(AnnExtProperties, extRulerShowAngle) == 200, "ruler group at 200");
#endif

// Line styles (lineStyle, Z_AnnSetLineStyle), each drawn with the pen style of
// the same name; ANN_LINESTYLE_NONE draws no outline.
enum {
    ANN_LINESTYLE_SOLID = 0,
    ANN_LINESTYLE_DASH = 1,
    ANN_LINESTYLE_DOT = 2,
    ANN_LINESTYLE_DASHDOT = 3,
    ANN_LINESTYLE_DASHDOTDOT = 4,
    ANN_LINESTYLE_NONE = 5
};

// Fill patterns (fillPattern, Z_AnnSetFillPattern): none, or a hatch in the
// fore colour.
enum {
    ANN_FILLPATTERN_NONE = 0,
    ANN_FILLPATTERN_BDIAGONAL = 1,
    ANN_FILLPATTERN_CROSS = 2,
    ANN_FILLPATTERN_DIAGCROSS = 3,
    ANN_FILLPATTERN_FDIAGONAL = 4,
    ANN_FILLPATTERN_HORIZONTAL = 5,
    ANN_FILLPATTERN_VERTICAL = 6
};

// Fill modes (fillMode, Z_AnnSetFillMode): translucent fills with the back
// colour through ANN_ROP2_AND; alpha blends the back colour at fillAlpha.
enum {
    ANN_FILLMODE_TRANSPARENT = 0,
    ANN_FILLMODE_TRANSLUCENT = 1,
    ANN_FILLMODE_OPAQUE = 2,
    ANN_FILLMODE_ALPHA = 3
};
// The alpha of Z_AnnSetFillMode that keeps the object's fillAlpha.
enum { ANN_FILLALPHA_KEEP = -1 };

// Polygon fill rules (polyFillMode, Z_AnnSetPolyFillMode).
enum { ANN_POLYFILL_WINDING = 0, ANN_POLYFILL_ALTERNATE = 1 };

// Raster operations (rop2, Z_AnnSetROP2): copy, AND (highlighting), XOR.
enum { ANN_ROP2_COPY = 0, ANN_ROP2_AND = 1, ANN_ROP2_XOR = 2 };

// What a measurement object shows (showFlags): its length label, gauge bars
// and tic marks; other bits are kept as they are.
enum { ANN_RULERSHOW_LENGTH = 1, ANN_RULERSHOW_GAUGE = 2, ANN_RULERSHOW_TICMARKS = 4 };

enum { ANN_EXTRA_RESTORE_RECT = 2 };           // kind of Z_AnnExtraData
enum { ANN_DEFINE2_CORNER_MOVE = 11, ANN_DEFINE2_ANCHOR = 13 };  // states of Z_AnnDefine2

#ifdef __cplusplus
}
#endif
