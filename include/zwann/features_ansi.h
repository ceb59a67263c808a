// ANSI twins of the feature exports that take or return text, and the ANSI
// form of the name options record.
#pragma once
#include <stddef.h>

#include "zwann/features.h"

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

ZWANN_IMPORT int ZWANN_API Z_AnnLockA(HANDLE object, const char* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnUnlockA(HANDLE object, const char* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlinkA(HANDLE object, uint32_t kind, uint32_t message, uint32_t param,
                                              const char* text, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkA(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param,
                                              char* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetUserA(HANDLE object, const char* oldName, const char* newName, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetNameOptionsA(HANDLE object, const AnnNameOptionsA* options, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetNameOptionsA(HANDLE object, AnnNameOptionsA* options, uint32_t size);

#ifdef __cplusplus
}
#endif
