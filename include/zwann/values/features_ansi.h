// Records, constants and callback types of the exports in zwann/features_ansi.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
// The font of ANSI records (64 bytes).
typedef struct AnnFontA {
    uint32_t size;            // 64
    char face[32];
    uint32_t bold, italic, strikeOut, underline;
    double fontSize;
    COLORREF color;
} AnnFontA;

// AnnNameOptions with an ANSI text and font (120 bytes).
typedef struct AnnNameOptionsA {
    uint32_t size;            // 120
    uint32_t mask;
    uint32_t show;
    char* text;
    uint32_t length;
    AnnPointD offset;
    uint32_t restrictToContainer;
    COLORREF foreColor;
    COLORREF backColor;
    AnnFontA font;
    uint32_t backTransparent;
    uint32_t reserved;
} AnnNameOptionsA;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnFontA) == 64, "AnnFontA is 64 bytes");
static_assert(offsetof(AnnFontA, fontSize) == 52, "font size at 52");
static_assert(sizeof(AnnNameOptionsA) == 120, "AnnNameOptionsA is 120 bytes");
static_assert(offsetof(AnnNameOptionsA, font) == 48, "font at 48");
static_assert(offsetof(AnnNameOptionsA, backTransparent) == 112, "back transparent at 112");
#endif

#ifdef __cplusplus
}
#endif
