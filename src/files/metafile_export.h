// The metafile formats of the saves: a Windows metafile behind its placeable
// header, or an enhanced metafile, of the tree drawn at window scale.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"
#include "files/stream.h"

enum { ANN_WMF_HEADER_SIZE = 22, ANN_EMF_HEADER_MIN = 100 };

// The 22-byte placeable header for window bounds: key 0x9AC6CDD7, the bounds
// as 16-bit values, 96 units per inch and the XOR checksum of the ten words
// before it.
void annBuildPlaceableHeader(const RECT* bounds, uint8_t out[ANN_WMF_HEADER_SIZE]);
// Writes the tree as format 1 (WMF) or 6 (EMF) at the stream's position and
// ends the stream there. 1; -1 when the metafile cannot be made or its bits
// not held; -5 when the stream takes fewer bytes than asked.
int annWriteMetafile(AnnStream* s, AnnObject* obj, uint32_t selectedOnly, uint32_t menuFilter, int menuItem,
                     uint32_t format);
// Rewrites the enhanced-metafile header at the start of the file from the
// top container of the object: bounds, frame (from the container's bitmap
// resolution, 96 where it has none), signature, version and device sizes.
// 1; -14 the file cannot be opened; -7 the header is short or claims a size
// it cannot have; -1 memory; -5 a short write.
int annRewriteEmfHeader(const wchar_t* fileName, AnnObject* obj);
