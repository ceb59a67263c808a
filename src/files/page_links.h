// Pages of native annotation streams: the page links of the coded form, the
// "ZWANNEND" separated pages of the text form, and the removal of a page.
// Positions are relative to the stream's base unless said otherwise.
#pragma once
#include <stdint.h>

#include "zwann/values.h"
#include "files/stream.h"

enum { ANN_LINK_AT = 2, ANN_LINK_RESTORE = 4 };
enum { ANN_MOVE_CHUNK = 32768 };

// One 6-byte link record (u16 tag 52, u32 offset of the next link), at the
// current position or with ANN_LINK_AT at base + position; ANN_LINK_RESTORE
// puts the stream back. 1, or -7 when it cannot be read or its tag is wrong.
int annReadPageLink(AnnStream* s, uint32_t position, uint32_t* offset, uint32_t flags, uint32_t* entry);
int annWritePageLink(AnnStream* s, uint32_t position, uint32_t offset, uint32_t flags, uint32_t* entry);
// The page count of a paged coded stream, and the positions of its last two
// links. The chain ends at an offset of 0; a chain that comes back to a link
// already passed, or runs longer than the stream could hold, is -7.
int annCodedPageChain(AnnStream* s, uint32_t* count, uint32_t* secondLast, uint32_t* last);
// Leaves the stream right after page N's link (page N's first record). 1,
// -310 past the last page, -7 a broken chain.
int annCodedFindPage(AnnStream* s, int32_t page);
// The pages of a text stream and the position after the last "ZWANNEND" line.
int annTextCountPages(AnnStream* s, uint32_t* count, uint32_t* endPosition);
// Page N of a text stream: *start its first line (absolute), *size its bytes
// up to and including its "ZWANNEND" line. flags: ANN_LINK_RESTORE puts the
// stream back, ANN_LINK_AT leaves it at the page's start. 1, or -310.
int annTextFindPage(AnnStream* s, int32_t page, uint32_t* start, uint32_t* size, uint32_t flags);
// Moves count bytes at the absolute position by delta, in chunks, checking
// every read (-7) and write (-5).
int annStreamMoveBytes(AnnStream* s, uint32_t from, uint32_t count, int32_t delta);
// Removes page N: text streams move what follows and are cut; coded streams
// have the link that led to the page skip it. 1, -310, -311, -7, -5, -16.
int annDeletePageImpl(AnnStream* s, int32_t page);
