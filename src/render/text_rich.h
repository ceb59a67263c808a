// Where the text exports meet rich-text objects (type 29), whose content is
// RTF held by the rich-text operations. The text exports call only these.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"
#include "zwann/text_objects.h"

// Z_AnnSetText on a rich-text object: the text becomes its content as plain
// text, for the objects the walk flags reach. A status like annSetField's.
int annSetRichPlainText(AnnObject* obj, const wchar_t* text, uint32_t flags);
// The content of a rich-text object as plain text: 1 with a new string in
// *out (free with Z_KrnFree; null for an empty content), or an error.
int annGetRichPlainText(AnnObject* obj, wchar_t** out);
// The rich-text steps of Z_AnnSetTextOptions for the colours: on the
// automation object the defaults it gives new rich text; on rich text its
// whole content; on a container the rich text of its walk.
int annRtfApplyTextColors(AnnObject* obj, const AnnTextOptions* options, uint32_t flags);
