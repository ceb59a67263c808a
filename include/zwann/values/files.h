// Records, constants and callback types of the exports in zwann/files.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Formats of the save exports. The loads recognise the stored format
// themselves; only XML holds several pages.
enum {
    ANN_FMT_NATIVE_TEXT = 0,   // read only
    ANN_FMT_WMF = 1,           // a picture of the annotations (saved, never loaded)
    ANN_FMT_WANG = 2,          // Wang annotation data; each object also carries its full
                               // description, so that this library reads it back exactly
                               // (nesting, every type); other readers see the Wang marks
    ANN_FMT_WANG_ONLY = 3,     // plain Wang marks: types without a Wang form are left out
                               // and a reload comes back flat under a new root
    ANN_FMT_NATIVE_CODED = 4,  // read only
    ANN_FMT_XML = 5,           // the library's own document, one or more pages
    ANN_FMT_EMF = 6            // a picture of the annotations (saved, never loaded)
};
// Bit of the save options' flag word: keep the extended properties.
enum { ANN_SAVE_EXTENDED = 0x20 };
enum { ANN_SAVE_OPTIONS_SIZE = 1614, ANN_SAVE_OPTIONS_SIZE_A = 1359, ANN_LOAD_OPTIONS_SIZE = 76,
       ANN_FILE_INFO_SIZE = 24 };

#pragma pack(push, 1)
// The file library's save options (1614 bytes). The library reads size,
// flags (page edits of XML files: 0x400 replace page, 0x800 insert page; not
// both), page (from 1; -1 with insert appends) and the flag word.
typedef struct AnnSaveOptions {
    uint32_t size;             // 1614
    uint32_t reserved4[2];
    uint32_t flags;            // byte 12
    uint32_t reserved16;
    int32_t page;              // byte 20
    uint8_t fileLibrary[1080 - 24];
    wchar_t fileName[255];     // byte 1080
    uint32_t options[3];       // byte 1590
    uint32_t flagWord;         // byte 1602: ANN_SAVE_EXTENDED
    uint8_t reserved1606[8];
} AnnSaveOptions;
// Its ANSI form (1359 bytes): the same members, the file name as bytes.
typedef struct AnnSaveOptionsA {
    uint32_t size;             // 1359
    uint32_t reserved4[2];
    uint32_t flags;
    uint32_t reserved16;
    int32_t page;
    uint8_t fileLibrary[1080 - 24];
    char fileName[255];        // byte 1080
    uint32_t options[3];       // byte 1335
    uint32_t flagWord;         // byte 1347
    uint8_t reserved1351[8];
} AnnSaveOptionsA;
#pragma pack(pop)

#pragma pack(push, 4)
// The file library's load options (76 bytes): the page to load (0 means 1).
typedef struct AnnLoadOptions {
    uint32_t size;             // 76
    uint32_t reserved4[4];
    int32_t page;              // byte 20
    uint8_t fileLibrary[76 - 24];
} AnnLoadOptions;
// What an annotation stream holds (24 bytes).
typedef struct AnnFileInfo {
    uint32_t size;             // 24
    int32_t offset;            // in: where the stream begins in the file
    uint32_t version;          // 12 unpaged, 13 paged native, XML: the root's Version
    uint32_t format;           // ANN_FMT_NATIVE_TEXT, ANN_FMT_WANG_ONLY, ANN_FMT_NATIVE_CODED, ANN_FMT_XML
    uint32_t pageCount;
    uint32_t reserved;
} AnnFileInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnSaveOptions) == 1614, "AnnSaveOptions is 1614 bytes");
static_assert(sizeof(AnnSaveOptionsA) == 1359, "AnnSaveOptionsA is 1359 bytes");
static_assert(sizeof(AnnLoadOptions) == 76, "AnnLoadOptions is 76 bytes");
static_assert(sizeof(AnnFileInfo) == 24, "AnnFileInfo is 24 bytes");
#endif

#ifdef __cplusplus
}
#endif
