// File library Zwfilu: image information and loading, TIFF tags, option
// records and memory redirection. It knows nothing of annotations.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "zwkrn.h"

#define ZWFIL_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// Results.
enum {
    ZWFIL_OK = 1,
    ZWFIL_ERR_NO_MEMORY = -1,
    ZWFIL_ERR_FORMAT = -7,         // a header that contradicts itself or the buffer (truncated, lying)
    ZWFIL_ERR_WRONG_FORMAT = -9,   // not a format the library reads
    ZWFIL_ERR_PARAM = -13,         // null pointer, wrong record size, bad bits per pixel
    ZWFIL_ERR_FILE_OPEN = -14,     // the file cannot be opened or read
    ZWFIL_ERR_NOT_SUPPORTED = -16, // a variant of the format not read (compression, depth)
};

#pragma pack(push, 4)
// Image information (2312 bytes).
enum { ZWFIL_INFO_SIZE = 2312 };
typedef struct ZwFileInfo {
    uint32_t size;           // 2312
    int32_t format;          // ZWFIL_FMT_*
    int32_t width, height;   // height: rows, positive
    int32_t bitsPerPixel;
    int32_t xResolution, yResolution;  // dots per inch (96 when the file gives none)
    int32_t pageCount;
    int32_t colors;          // palette entries stored (8 bits per pixel or fewer)
    int32_t bytesPerRow;     // stored row length
    int32_t viewPerspective; // row order in the file: 1 top-down, 4 bottom-up
    uint32_t fileSize;       // bytes given
    uint8_t reserved[2312 - 48];
} ZwFileInfo;
#pragma pack(pop)
enum { ZWFIL_FMT_BMP = 6 };

// Describes an image held in memory (size bytes) into a ZwFileInfo of
// infoSize (2312) bytes; ZWFIL_OK or a negative ZWFIL_ERR_ value.
int ZWFIL_API Z_FilFileInfoMemory(const void* bytes, uint32_t size, ZwFileInfo* info, uint32_t infoSize);
// Loads an image (BMP: 1, 4, 8, 24, 32 bits per pixel, uncompressed) into a
// bitmap record, top-down, BGR, with the file's resolution; bpp 0 keeps the
// stored depth, else the image is converted (Z_KrnChangeBitmapColorRes). What
// the record held is released on success; on failure it is unchanged.
int ZWFIL_API Z_FilLoadMemory(const void* bytes, uint32_t size, ZwBitmap* bmp, uint32_t bmpSize, int bpp);
int ZWFIL_API Z_FilLoadFile(LPCWSTR path, ZwBitmap* bmp, uint32_t bmpSize, int bpp);
// The process-wide pair used when vector images are loaded.
void ZWFIL_API Z_FilGetLoadResolution(int32_t* x, int32_t* y);
void ZWFIL_API Z_FilSetLoadResolution(int32_t x, int32_t y);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ZwFileInfo) == ZWFIL_INFO_SIZE, "information record");
#endif
