// File library Zwfilu, the parts a host uses: image information, loading
// images into bitmap records (zwann/kernel.h) and saving them as TIFF files
// with queued tags (the Wang annotation data of Z_AnnSaveTag). Link
// Zwfilu.lib or libZwfilu.dll.a. Call it from one thread at a time.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "zwann/kernel.h"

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
    uint8_t reserved48[1032 - 48];
    // The same size and resolution again where the path form's callers read them.
    int32_t imageWidth;      // byte 1032
    int32_t imageHeight;     // byte 1036
    uint8_t reserved1040[1116 - 1040];
    int32_t imageXResolution;  // byte 1116
    int32_t imageYResolution;  // byte 1120
    uint8_t reserved1124[2312 - 1124];
} ZwFileInfo;
#pragma pack(pop)
// Formats of the information record. BMP is read by the library itself; the
// others through the platform's imaging component.
enum { ZWFIL_FMT_TIFF = 1, ZWFIL_FMT_BMP = 6, ZWFIL_FMT_JPEG = 10, ZWFIL_FMT_GIF = 11, ZWFIL_FMT_PNG = 12 };

// Describes an image held in memory (size bytes) into a ZwFileInfo of
// infoSize (2312) bytes; ZWFIL_OK or a negative ZWFIL_ERR_ value.
int ZWFIL_API Z_FilFileInfoMemory(const void* bytes, uint32_t size, ZwFileInfo* info, uint32_t infoSize);
// The same for a file; the two last arguments are reserved and must be 0.
int ZWFIL_API Z_FilFileInfo(LPCWSTR path, ZwFileInfo* info, uint32_t infoSize, uint32_t reserved1, uint32_t reserved2);
// Loads an image (BMP: 1, 4, 8, 24, 32 bits per pixel, uncompressed; PNG,
// JPEG, GIF and TIFF, first frame, through the platform's imaging component
// as 24 bits, or 32 with alpha) into a bitmap record, top-down, BGR, with the
// file's resolution; bpp 0 keeps that depth, else the image is converted
// (Z_KrnChangeBitmapColorRes). What the record held is released on success;
// on failure it is unchanged.
int ZWFIL_API Z_FilLoadMemory(const void* bytes, uint32_t size, ZwBitmap* bmp, uint32_t bmpSize, int bpp);
int ZWFIL_API Z_FilLoadFile(LPCWSTR path, ZwBitmap* bmp, uint32_t bmpSize, int bpp);

// --- TIFF tags ---------------------------------------------------------------
// TIFF field types and their sizes: 1 BYTE, 2 ASCII, 6 SBYTE, 7 UNDEFINED (1
// byte); 3 SHORT, 8 SSHORT (2); 4 LONG, 9 SLONG, 11 FLOAT (4); 5 RATIONAL,
// 10 SRATIONAL, 12 DOUBLE (8).
// Reads a tag of a TIFF file ("II" or "MM") from the image file directory of
// the load options' page (the first without options or for page 0 or 1).
// With a null buffer: the value's size in bytes, 0 when the tag is missing.
// With a buffer (of that size): the value in the machine's byte order, and
// the size. *type and *count (when not null) receive the tag's type and
// count. Negative ZWFIL_ERR_ values: -14 the file cannot be opened, -7 not a
// TIFF file or a directory that lies about its sizes.
int ZWFIL_API Z_FilReadTag(LPCWSTR path, uint32_t tag, uint32_t* type, uint32_t* count, void* buffer,
                           const void* loadOptions);
// Queues a tag (copied) for the next image save (Z_FilSaveFile), replacing a
// queued tag of the same number; count 0 or a null data removes it. 1, -13
// for an unknown type or a size above 64 MB, -1 no memory.
int ZWFIL_API Z_FilSetTag(uint32_t tag, uint32_t type, uint32_t count, const void* data);
// The number of queued tags; Z_FilClearTags drops them all.
int ZWFIL_API Z_FilQueuedTagCount(void);
void ZWFIL_API Z_FilClearTags(void);
// Saves a bitmap as an uncompressed 24-bit RGB TIFF file (one strip) with the
// queued tags, which are then dropped. 1, -13 bad record, -14 the file cannot
// be written, -1 no memory.
int ZWFIL_API Z_FilSaveFile(LPCWSTR path, const ZwBitmap* bmp, uint32_t bmpSize, const void* saveOptions);

// --- option records ------------------------------------------------------------
enum { ZWFIL_LOAD_OPTIONS_SIZE = 76, ZWFIL_SAVE_OPTIONS_SIZE = 1614 };
// Fill the record of the given size (76 or 1614) with the defaults: size,
// page 1 and zeros. 1, or -13 for a null record or a wrong size.
int ZWFIL_API Z_FilGetDefaultLoadOptions(void* record, uint32_t size);
int ZWFIL_API Z_FilGetDefaultSaveOptions(void* record, uint32_t size);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ZwFileInfo) == ZWFIL_INFO_SIZE, "information record");
static_assert(offsetof(ZwFileInfo, imageWidth) == 1032 && offsetof(ZwFileInfo, imageYResolution) == 1120,
              "information record fields of the path form");
#endif
