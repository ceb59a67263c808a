// Internal: checking and describing the bytes of enhanced and Windows
// metafiles (with or without the 22-byte placeable header).
#pragma once
#include "zwdis.h"

namespace dis {
struct MetafileBytes {
    bool enhanced;
    const uint8_t* bits;    // what SetEnhMetaFileBits / SetMetaFileBitsEx take
    uint32_t size;
    // The drawing record's fields other than the handle.
    int32_t windowLeft, windowTop, windowWidth, windowHeight;
    int32_t viewportWidth, viewportHeight;
    int32_t xResolution, yResolution;
};

// Checks every size, count and record length against the buffer; ZWDIS_OK,
// ZWDIS_ERR_WRONG_FORMAT (neither kind) or ZWDIS_ERR_FORMAT (inconsistent).
int parseMetafile(const uint8_t* bytes, uint32_t size, MetafileBytes* out);
}  // namespace dis
