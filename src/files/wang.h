// Wang annotation data (the layout of TIFF tag 32932): an 8-byte header (u32 0,
// u32 layout: 1 for 32-bit records, 0 for the older 16-bit ones) and a flat
// run of records: a mark-attributes record per annotation, each followed by
// its named data blocks. Every object is written as its nearest mark and, in
// format ANN_FMT_WANG, also with a private block holding its full XML
// description, which the reader lays over the object the mark made.
#pragma once
#include <stdint.h>

#include "core/object.h"
#include "files/stream.h"

enum { ANN_TIFFTAG_WANG = 32932, ANN_TIFFTAG_LOCALE = 32933 };

// Record types.
enum { ANN_WANG_DEFAULT_BLOCK = 2, ANN_WANG_MARK = 5, ANN_WANG_BLOCK = 6 };
// Sizes of the mark records and of a named block's header.
enum { ANN_WANG_MARK_SIZE = 164, ANN_WANG_MARK16_SIZE = 138, ANN_WANG_BLOCK_HEAD = 20, ANN_WANG_NAME_MAX = 264 };
// Mark types.
enum {
    ANN_WANG_IMAGE_EMBEDDED = 1,
    ANN_WANG_IMAGE_REFERENCE = 2,
    ANN_WANG_STRAIGHT_LINE = 3,
    ANN_WANG_FREEHAND_LINE = 4,
    ANN_WANG_HOLLOW_RECT = 5,
    ANN_WANG_FILLED_RECT = 6,
    ANN_WANG_TYPED_TEXT = 7,
    ANN_WANG_TEXT_FROM_FILE = 8,
    ANN_WANG_TEXT_STAMP = 9,
    ANN_WANG_ATTACHED_NOTE = 10,
    ANN_WANG_FORM = 12,
    ANN_WANG_HOLLOW_POLYGON = 14,
    ANN_WANG_FILLED_POLYGON = 15
};
enum : uint32_t { ANN_WANG_PERMISSIONS = 0xFF83F };

// One mark record, decoded (both layouts give the same fields).
struct AnnWangMark {
    uint32_t type;
    int32_t left, top, right, bottom;
    uint8_t color1[4], color2[4];  // blue, green, red, 0
    uint32_t highlighting;
    uint32_t transparent;
    uint32_t lineSize;
    int32_t fontHeight, fontWidth, escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
    char face[32];                 // zero-terminated within its 32 bytes once decoded
    uint32_t visible;
    uint32_t permissions;
};

// Decodes a record of ANN_WANG_MARK_SIZE (or with is16 ANN_WANG_MARK16_SIZE) bytes.
void annWangDecodeMark(const uint8_t* bytes, int is16, AnnWangMark* out);
// Encodes the 32-bit record (ANN_WANG_MARK_SIZE bytes).
void annWangEncodeMark(const AnnWangMark& mark, uint8_t* out);

// Reads Wang data from the header to the end of the stream into a new tree:
// *root its root container (null when no mark made an object). is16: the
// 16-bit layout. The image size places a new root (32,000 where unknown).
// 1; -7 broken data; -1 no memory; -201 the file library for a named image;
// other statuses of the object operations. On failure nothing is left.
int annReadWang(AnnStream* s, AnnObject** root, int is16, int32_t imageWidth, int32_t imageHeight);
// The object a mark makes (*out null for marks that make none): 1 or -1.
int annWangMarkToObject(AnnObject** out, const AnnWangMark& mark);

// Writes the tree as Wang data into the stream: at level 0 the header first,
// then the object (not its siblings) and, for containers, their children.
// wangOnly: format ANN_FMT_WANG_ONLY (types without a mark are left out, no
// private blocks). 1; 2 when nothing but the header was written; -5 a short
// write; -1 no memory; -4 a seek failed.
int annWriteWangTree(AnnStream* s, AnnObject* obj, uint32_t selectedOnly, int level, uint32_t* counter,
                     int wangOnly, uint32_t menuFilter, int menuItem, uint32_t extended);
// The mark of an object: 1, or 0 when it has none in format ANN_FMT_WANG_ONLY.
int annObjectToWangMark(AnnObject* obj, AnnWangMark* mark, int wangOnly);

// The folder against which a referenced image's relative name is resolved
// while Wang data are read from a file (null: relative names are not opened).
// The loads set it for the length of their call.
void annWangSetSourceFolder(const wchar_t* folder);
const wchar_t* annWangSourceFolder();
// The file name a referenced-image block may open: true with the full path in
// out (MAX_PATH characters), false for names that are refused (those
// annResolveFileName refuses: network, namespace, device and stream names,
// relative names that climb out or have no source folder, names too long).
bool annWangResolveImageName(const wchar_t* name, const wchar_t* folder, wchar_t* out);
