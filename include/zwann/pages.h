// Pages of multi-page annotation streams: removing one page of a native text
// or coded stream or of an XML document, in a named file, an open file at an
// offset, or a memory block.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Removes page `page` (from 1). 1; -311 a stream of one page or an unpaged
// one (Wang data); -310 no such page; -7 not an annotation stream; -13 bad
// arguments; -14 the file cannot be opened; -4 the offset cannot be reached;
// -5 or -7 a move that failed (the stream is then left uncut).
ZWANN_IMPORT int ZWANN_API Z_AnnDeletePage(const wchar_t* fileName, int32_t page);
ZWANN_IMPORT int ZWANN_API Z_AnnDeletePageA(const char* fileName, int32_t page);
ZWANN_IMPORT int ZWANN_API Z_AnnDeletePageOffset(HANDLE file, int32_t offset, int32_t page);
// The stream is the first *size bytes of the block (the whole block when
// size is null); on success the block is shrunk to what remains and *size
// receives its length. On failure the block stays as it was.
ZWANN_IMPORT int ZWANN_API Z_AnnDeletePageMemory(HGLOBAL memory, uint32_t* size, int32_t page);

#ifdef __cplusplus
}
#endif
