// Records, constants and callback types of the exports in zwann/text_objects.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Mask bits of AnnTextOptions.
enum {
    ANN_TEXTOPT_SHOWTEXT = 1,
    ANN_TEXTOPT_SHOWBORDER = 2,
    ANN_TEXTOPT_COLOR = 4,
    ANN_TEXTOPT_BACKCOLOR = 8,
    ANN_TEXTOPT_RICHTEXT = 16,
};

#pragma pack(push, 4)
typedef struct AnnTextOptions {
    uint32_t size;            // 24
    uint32_t mask;            // ANN_TEXTOPT_*
    uint32_t showText;        // 0 or 1
    uint32_t showBorder;      // 0 or 1
    COLORREF textColor;
    COLORREF backColor;       // rich text only (with BACKCOLOR and RICHTEXT); 0 for the getter
} AnnTextOptions;
#pragma pack(pop)

// Token kinds of a token table.
enum {
    ANN_TOKEN_KIND_NONE = 0,
    ANN_TOKEN_KIND_SEPARATOR = 1,  // a separator of the Insert Token menu
    ANN_TOKEN_KIND_TEXT = 2,       // the host's replacement text
    ANN_TOKEN_KIND_YEAR4 = 3,
    ANN_TOKEN_KIND_YEAR2 = 4,
    ANN_TOKEN_KIND_MONTH = 5,
    ANN_TOKEN_KIND_DAY = 6,
    ANN_TOKEN_KIND_MONTH_NAME = 7,
    ANN_TOKEN_KIND_DAY_NAME = 8,
    ANN_TOKEN_KIND_HOUR12 = 9,
    ANN_TOKEN_KIND_HOUR24 = 10,
    ANN_TOKEN_KIND_MINUTE = 11,
    ANN_TOKEN_KIND_SECOND = 12,
    ANN_TOKEN_KIND_MILLISECOND = 13,
    ANN_TOKEN_KIND_AMPM = 14,
};

#pragma pack(push, 1)
// One token: "#" followed by the token character in a text.
typedef struct AnnTextToken {
    uint32_t size;              // 22
    wchar_t token;              // a character 1..255
    const wchar_t* description; // may be null
    const wchar_t* replacement; // kind 2: the text put in; may be null
    uint32_t kind;              // ANN_TOKEN_KIND_*
    uint32_t reserved;          // 0 when the library fills the record
} AnnTextToken;
// The ANSI form of the twins.
typedef struct AnnTextTokenA {
    uint32_t size;              // 21
    char token;
    const char* description;
    const char* replacement;
    uint32_t kind;
    uint32_t reserved;
} AnnTextTokenA;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnTextOptions) == 24, "AnnTextOptions is 24 bytes");
static_assert(sizeof(AnnTextToken) == 22, "AnnTextToken is 22 bytes");
static_assert(offsetof(AnnTextToken, description) == 6, "description at 6");
static_assert(offsetof(AnnTextToken, replacement) == 10, "replacement at 10");
static_assert(offsetof(AnnTextToken, kind) == 14, "kind at 14");
static_assert(sizeof(AnnTextTokenA) == 21, "AnnTextTokenA is 21 bytes");
#endif

// Called for each token in insertion order; the record's strings live only
// during the call. The result is not used.
typedef int(ZWANN_API* AnnTextTokenProc)(int32_t count, int32_t index, AnnTextToken* token, void* userData);
typedef int(ZWANN_API* AnnTextTokenProcA)(int32_t count, int32_t index, AnnTextTokenA* token, void* userData);

#ifdef __cplusplus
}
#endif
