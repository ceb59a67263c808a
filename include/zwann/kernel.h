// Kernel library Zwkrnu, the parts a host uses: bitmap records (the
// pictures the annotation library burns into, scrambles and takes as stamps,
// AnnBitmap of zwann/types.h is the same 216-byte record) and binary file
// descriptors (for Z_AnnSaveMultiOffset). Link Zwkrnu.lib or libZwkrnu.dll.a.
// Call it from one thread at a time.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef ZWKRN_BUILD
#define ZWKRN_IMPORT
#else
#define ZWKRN_IMPORT __declspec(dllimport)
#endif
#define ZWKRN_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// Results of the kernel's calls that return a status.
enum {
    ZWKRN_OK = 1,
    ZWKRN_ERR_NO_MEMORY = -1,
    ZWKRN_ERR_FORMAT = -7,        // outside bytes (a packed DIB) that contradict themselves or their block
    ZWKRN_ERR_PARAM = -13,        // null record, wrong record size, bad value
};
enum { ZWKRN_DEFAULT_DPI = 96 };

#pragma pack(push, 4)

// Bitmap record. Every call that takes one also takes its size.
// The has-data flag is the record's mark of ownership: while it is set the
// record owns data, palette, region and device context; while it is clear
// those pointers mean nothing (they may be a byte copy of another record's)
// and are never freed through it. A record is made usable by
// Z_KrnInitBitmap or by zero-filling it.
// A record without image data may still own a region (set by the display
// library, for instance to count the pixels of a shape): ZWKRN_BMF_OWNREGION
// marks it, and Z_KrnFreeBitmap deletes that region too.
// Regions of a bitmap are in the pixels of the picture as displayed (see the
// view perspective), not in storage order.
enum { ZWKRN_BITMAP_SIZE = 216 };
enum { ZWKRN_BMF_HASDATA = 0x01, ZWKRN_BMF_OWNREGION = 0x02 };
// View perspectives follow the TIFF orientation values: 1 rows top-down with
// columns left to right, 2 columns mirrored, 3 turned by 180 degrees,
// 4 rows bottom-up, 5 to 8 rows and columns exchanged (stored row r is the
// displayed column: 5 r from the left, 6 r from the right; stored column c is
// the displayed row: 5 and 6 c from the top, 7 from the right and bottom, 8
// from the left and bottom). For 5 to 8 the displayed width is the record's
// height and the displayed height its width.
enum { ZWKRN_VIEW_TOPDOWN = 1, ZWKRN_VIEW_BOTTOMUP = 4 };
enum { ZWKRN_ORDER_BGR = 0, ZWKRN_ORDER_RGB = 1 };
typedef struct ZwBitmap {
    int32_t width;
    int32_t height;            // rows
    int32_t bitsPerPixel;      // 1, 4, 8, 24 or 32
    int32_t bytesPerRow;       // stored row length, a multiple of 4
    uint32_t flags;            // ZWKRN_BMF_HASDATA while it holds image data
    int32_t colors;            // palette entries in use
    int32_t viewPerspective;   // 1 top-down .. 8
    int32_t colorOrder;        // ZWKRN_ORDER_*
    int32_t xResolution;       // dots per inch
    int32_t yResolution;
    uint8_t* data;             // rows in storage order, owned (Z_KrnAlloc, tracked)
    RGBQUAD* palette;          // 256 entries when bitsPerPixel <= 8, owned (Z_KrnAlloc), null above
    HRGN region;               // optional region of the picture, owned
    uint32_t dataSize;         // bytesPerRow * height
    HDC dc;                    // device context made by Z_KrnCreateBitmapDC
    HBITMAP dib;
    HGDIOBJ oldBitmap;
    uint32_t paintFlags;       // byte 68: ZWKRN_PAINT_ bits, how the display library paints the record
    uint32_t accessCount;
    uint8_t reserved[216 - 76];
} ZwBitmap;
// Paint flags (byte 68 of the record): with ZWKRN_PAINT_REGION the display
// library's Z_DisPaintBitmap paints only the pixels inside the record's
// region, as Z_DisPaintBitmapRgn does. Copies keep the flags.
enum { ZWKRN_PAINT_REGION = 0x01 };
#pragma pack(pop)

// Frees a movable global block the kernel library made (the packed DIB of
// Z_KrnBitmapToPackedDib); null on success, the block when it cannot be freed.
// line and file name the caller's source position, for the kernel's
// diagnostics (__LINE__, __FILE__).
ZWKRN_IMPORT HGLOBAL ZWKRN_API Z_KrnGlobalFree(HGLOBAL block, int line, const char* file);

// File descriptors (binary, like the run-time's _open): a descriptor or -1.
// Read and write move at most 32767 bytes and return the count moved, 0 at the
// end, -1 on failure; a write of 0 bytes with a null buffer ends the file at
// the current position. Seek: offset = low | high << 32, origin 0 start,
// 1 current, 2 end; the new position or -1. FromOsHandle: 1 with a private
// descriptor holding a duplicate of the caller's handle (closing it leaves the
// caller's handle open), -13 bad arguments, -1 no descriptor.
enum { ZWKRN_O_READ = 0x8000, ZWKRN_O_RDWR = 0x8002, ZWKRN_O_CREATE_RDWR = 0x8302 };
// Bits that may be added to the access: create a missing file, empty an existing one.
enum { ZWKRN_O_CREATE = 0x0100, ZWKRN_O_TRUNCATE = 0x0200 };
enum { ZWKRN_S_READ = 0x100, ZWKRN_S_WRITE = 0x80 };
// Open (ZWKRN_O_ access, ZWKRN_S_ permission of a created file), read, write,
// seek, close, and the descriptor's file handle (which stays the descriptor's).
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdOpen(LPCWSTR path, int flags, int permission);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdRead(int fd, void* buffer, int count);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdWrite(int fd, const void* buffer, int count);
ZWKRN_IMPORT int64_t ZWKRN_API Z_KrnFdSeek(int fd, int32_t low, int32_t high, int origin);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdClose(int fd);
ZWKRN_IMPORT intptr_t ZWKRN_API Z_KrnFdToOsHandle(int fd);
// A descriptor of the caller's file handle (see above); close it with Z_KrnFdClose.
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdFromOsHandle(HANDLE h, int* fd);

// Bitmap records: 1 (ZWKRN_OK) on success, ZWKRN_ERR_PARAM for a null record,
// a size other than 216 or a bad value, ZWKRN_ERR_NO_MEMORY.
// Init: zero, no image data, top-down, BGR, 96 dpi.
// Alloc: zero-filled image (palette null: a grey ramp); what the record held is
// released; the resolution stays (96 where it is not positive).
// Free: releases what the record owns and clears the has-data flag; the
// geometry stays; safe on an empty record.
// Copy: deep (image, palette, region; no device context); what dst held is released.
// ChangeBitmapColorRes: to any of 1, 4, 8, 24, 32 bits per pixel; reductions map
// into a grey ramp (grey images, 1 bit), a 6x6x6 cube (8 bits) or the 16 VGA
// colours (4 bits).
ZWKRN_IMPORT int ZWKRN_API Z_KrnInitBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnAllocBitmap(ZwBitmap* bmp, uint32_t size, int width, int height, int bpp, int order,
                                            const RGBQUAD* palette, int viewPerspective);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFreeBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnCopyBitmap(ZwBitmap* dst, const ZwBitmap* src, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnChangeBitmapColorRes(ZwBitmap* bmp, uint32_t size, int bpp);

// Bitmap operations: 1 (ZWKRN_OK) on success, a negative status otherwise,
// unless said otherwise.
//
// CopyBitmapRect: dst becomes a width x height image of src's depth, palette,
// colour order, view perspective and resolution, holding the pixels of the
// rectangle (left, top, width, height) of src in storage order; the parts of
// the rectangle outside src are 0, so the copy always has the size asked for.
// No region is copied. What dst held is released.
ZWKRN_IMPORT int ZWKRN_API Z_KrnCopyBitmapRect(ZwBitmap* dst, const ZwBitmap* src, uint32_t size, int left, int top,
                                               int width, int height);
// DibToBitmap: a DIB (BITMAPINFOHEADER or a later header; BI_RGB at 1, 4, 8,
// 16, 24 or 32 bits, BI_BITFIELDS at 16 or 32) and its rows. 16 bits and
// 32-bit bit fields become 24 and 32-bit BGR; other depths are kept, and so is
// the row order (bottom-up rows give view perspective 4, top-down 1). The
// resolution comes from the header (96 dpi where it has none). What the record
// held is released, on success only. ZWKRN_ERR_FORMAT for headers it cannot take.
ZWKRN_IMPORT int ZWKRN_API Z_KrnDibToBitmap(ZwBitmap* bmp, uint32_t size, const BITMAPINFO* info, const void* bits);
// PackedDibToBitmap: the same from a movable global block holding header,
// colour table (or bit masks) and rows; every size is checked against the
// block (ZWKRN_ERR_FORMAT when the bytes lie or are short).
ZWKRN_IMPORT int ZWKRN_API Z_KrnPackedDibToBitmap(ZwBitmap* bmp, uint32_t size, HGLOBAL block);
// BitmapToPackedDib: *out = a new movable global block (Z_KrnGlobalAlloc,
// unlocked, tracked) of a BITMAPINFOHEADER, the palette (biClrUsed entries
// for 8 bits or fewer) and the rows, which the caller frees with
// Z_KrnGlobalFree. Top-down and bottom-up records keep their row order; other
// view perspectives are written top-down as displayed; RGB records are written BGR.
ZWKRN_IMPORT int ZWKRN_API Z_KrnBitmapToPackedDib(const ZwBitmap* bmp, uint32_t size, HGLOBAL* out);
// CreateBitmapDC: a memory DC holding a DIB section of the picture as
// displayed, which drawing calls change; the record's rows are brought up to
// date by DeleteBitmapDC (which also frees the DC). Null on failure, for a
// record without image data and while the record already has a DC.
ZWKRN_IMPORT HDC ZWKRN_API Z_KrnCreateBitmapDC(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnDeleteBitmapDC(ZwBitmap* bmp, uint32_t size);
// Row access: GetBitmapRow and PutBitmapRow copy min(bytes, bytesPerRow) bytes
// of the stored row `row` (storage order) and need an open access
// (AccessBitmap ... ReleaseBitmap, which nest).
ZWKRN_IMPORT int ZWKRN_API Z_KrnAccessBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnReleaseBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnGetBitmapRow(const ZwBitmap* bmp, uint32_t size, int row, void* buffer, uint32_t bytes);
ZWKRN_IMPORT int ZWKRN_API Z_KrnPutBitmapRow(ZwBitmap* bmp, uint32_t size, int row, const void* buffer, uint32_t bytes);
// GetPixelColor: the pixel at (stored row, column): RGB(r, g, b) for 24 and 32
// bits, ZWKRN_PALETTE_INDEX | index for 8 bits or fewer; a negative status on
// bad arguments (no valid result is negative).
enum { ZWKRN_PALETTE_INDEX = 0x01000000 };
ZWKRN_IMPORT int32_t ZWKRN_API Z_KrnGetPixelColor(const ZwBitmap* bmp, uint32_t size, int row, int column);
// GetBitmapColors: copies the palette entries first .. first + count - 1 that
// exist into out; the number copied (0 for 24 and 32 bits).
ZWKRN_IMPORT int ZWKRN_API Z_KrnGetBitmapColors(const ZwBitmap* bmp, uint32_t size, int first, int count, RGBQUAD* out);
// IsGrayBitmap: 1 when every palette entry in use (8 bits or fewer) or every
// pixel (24, 32) has equal red, green and blue; 0 otherwise.
ZWKRN_IMPORT int ZWKRN_API Z_KrnIsGrayBitmap(const ZwBitmap* bmp, uint32_t size);
// MapRectToBitmap: the rectangle (right and bottom exclusive) mapped in place
// between the picture as displayed and storage order by the view perspective,
// and normalised. Direction 1 display to stored, 2 stored to display.
enum { ZWKRN_MAP_TO_STORED = 1, ZWKRN_MAP_TO_DISPLAY = 2 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnMapRectToBitmap(const ZwBitmap* bmp, uint32_t size, int direction, RECT* rect);
// FillBitmap: every pixel, or only those inside the record's region when it
// has one, set to the colour: RGB(r, g, b) (the nearest palette entry for 8
// bits or fewer) or ZWKRN_PALETTE_INDEX | index.
ZWKRN_IMPORT int ZWKRN_API Z_KrnFillBitmap(ZwBitmap* bmp, uint32_t size, COLORREF color);
// ScrambleBitmapRect: keyed obfuscation (not encryption) of the pixels of the
// displayed rectangle (left, top, width, height) that lie inside the image:
// mode ZWKRN_SCRAMBLE changes them, ZWKRN_UNSCRAMBLE with the same key and
// rectangle restores them, provided the storage order (view perspective) is
// the one they were scrambled under. Pixels outside the rectangle stay.
enum { ZWKRN_SCRAMBLE = 5, ZWKRN_UNSCRAMBLE = 6 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnScrambleBitmapRect(ZwBitmap* bmp, uint32_t size, int left, int top, int width,
                                                   int height, uint32_t key, int mode);
// ChangeViewPerspective: stores the image under another view perspective (1 to
// 8), reordering its rows and columns so that the picture as displayed stays.
ZWKRN_IMPORT int ZWKRN_API Z_KrnChangeViewPerspective(ZwBitmap* bmp, uint32_t size, int viewPerspective);

// Geometric operations. Each reads the picture as displayed and leaves a new
// top-down image of the same depth, palette and colour order in the record
// (on failure the record is unchanged).
// FlipBitmap: top to bottom; ReverseBitmap: left to right. The region moves
// with the pixels, exactly.
ZWKRN_IMPORT int ZWKRN_API Z_KrnFlipBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnReverseBitmap(ZwBitmap* bmp, uint32_t size);
// RotateBitmap: by hundredths of a degree, clockwise as displayed when
// positive, about the picture's centre (nearest neighbour). With grow 1 the
// picture becomes w' = ceil(|w cos a| + |h sin a|) by h' = ceil(|w sin a| +
// |h cos a|), else it keeps its size; the new picture's centre (w'/2, h'/2) is
// where the old centre (w/2, h/2) goes. Pixels from outside the old picture
// get the fill colour. Quarter turns are exact; the region turns too.
ZWKRN_IMPORT int ZWKRN_API Z_KrnRotateBitmap(ZwBitmap* bmp, uint32_t size, int hundredths, int grow, COLORREF fill);
// ShearBitmap: horizontal, by at most 4500 hundredths of a degree in
// magnitude; grow must be 1. The picture grows in width by ceil(h tan |a|);
// a positive angle moves the top to the right (row y shifted by
// (h - y - 0.5) tan a), a negative one the bottom (by (y + 0.5) tan |a|).
// The corners left over get the fill colour; the region is sheared too.
ZWKRN_IMPORT int ZWKRN_API Z_KrnShearBitmap(ZwBitmap* bmp, uint32_t size, int hundredths, int grow, COLORREF fill);
// ResizeBitmapInto: dst becomes a width x height top-down image of src as
// displayed, resampled by nearest neighbour (mode ZWKRN_RESIZE_NEAREST; no
// other mode), at bpp bits per pixel (0: src's depth). No region is copied.
// What dst held is released. CopyBitmapInfo then gives dst src's resolution.
enum { ZWKRN_RESIZE_NEAREST = 7 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnResizeBitmapInto(const ZwBitmap* src, ZwBitmap* dst, uint32_t size, int width,
                                                 int height, int bpp, int mode);
// ResizeBitmapPartInto: the same, dst holding only the part (inside 0, 0,
// width, height) of that width x height image, pixel for pixel as the
// whole one has them there.
ZWKRN_IMPORT int ZWKRN_API Z_KrnResizeBitmapPartInto(const ZwBitmap* src, ZwBitmap* dst, uint32_t size, int width,
                                                     int height, const RECT* part, int bpp, int mode);
// ResizeBitmap: the record itself becomes a width x height top-down image of
// its picture as displayed, of the same depth, palette, colour order and
// resolution; ZWKRN_RESIZE_NEAREST picks the pixel under each new pixel's
// centre, ZWKRN_RESIZE_SMOOTH interpolates 24 and 32-bit pixels (alpha
// included) between their four neighbours (palette images: nearest). Its
// region is dropped. On failure the record is unchanged.
enum { ZWKRN_RESIZE_SMOOTH = 2 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnResizeBitmap(ZwBitmap* bmp, uint32_t size, int width, int height, int mode);
ZWKRN_IMPORT int ZWKRN_API Z_KrnCopyBitmapInfo(const ZwBitmap* src, ZwBitmap* dst, uint32_t size);
// FreeBitmapParts: with ZWKRN_PART_IMAGE what Z_KrnFreeBitmap releases;
// with only ZWKRN_PART_REGION the region alone. ZWKRN_PART_ALL is both.
enum { ZWKRN_PART_IMAGE = 1, ZWKRN_PART_PALETTE = 2, ZWKRN_PART_REGION = 4, ZWKRN_PART_ALL = 7 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnFreeBitmapParts(ZwBitmap* bmp, uint32_t size, uint32_t parts);

#ifdef __cplusplus
}
#endif
