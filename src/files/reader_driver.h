// The single-page reader of annotation streams: it recognises Wang data,
// native text, native coded and XML streams and reads one page of them into a
// new object tree; and the file information of any annotation stream.
#pragma once
#include <stdint.h>

#include "zwann/values.h"
#include "core/object.h"
#include "files/stream.h"

enum { ANN_KIND_NATIVE_TEXT = 0, ANN_KIND_NATIVE_CODED = 1, ANN_KIND_XML = 4 };
enum { ANN_VERSION_UNPAGED = 12, ANN_VERSION_PAGED = 13 };

// Reads page `page` (from 1) of the stream from its current position into a
// new tree; *first receives its root container (left null by a page without
// objects). Called with level 0 and kind 0: the format is detected. The image
// values are those of a TIFF file the data came from (0 otherwise).
// Wang data hold one page; native text and coded streams are placed at the
// page (page links, or the pages between "ZWANNEND" lines) and read with
// their blocks. 1; -7 not an annotation stream or broken content; -310 no
// such page; the statuses of the Wang, native and XML readers. After a
// failure no part of the tree is left and *first is not set.
int annReadAnnStream(AnnStream* s, AnnObject** first, int level, int kind, int32_t page, int32_t imageWidth,
                     int32_t imageHeight, int32_t yResolution);

// Fills version, format and page count of the record from the stream that
// begins at its base; the stream is put back where it stood. 1; -7 not an
// annotation stream (the record is untouched) or a broken page chain (the
// version and format are written, the page count stays 1).
int annReadPageInfo(AnnStream* s, AnnFileInfo* info);
