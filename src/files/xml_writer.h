// The XML object writer: turns object trees into Object and Block elements of
// a parser document or of the written form (see xml_sink.h). It only reads the objects: the extended-properties mask
// and the pen group it writes are worked out on a copy, never stored back.
#pragma once
#include <stdint.h>

#include "core/object.h"
#include "files/xml_sink.h"

// Writes the tree from first into the element (a Page or a Block). Without
// walkSiblings only first is written, preceded by its container and a Block
// when it is not a container itself. Non-containers are filtered by the
// selection (selectedOnly) and by their menu item (menuFilter); a container is
// written when it is a root or when something below it passes the filters.
// 1, or the first failure of annXmlWriteObject.
int annXmlWriteObjects(AnnXmlNode element, const AnnObject* first, uint32_t selectedOnly, uint32_t walkSiblings,
                       uint32_t menuFilter, int menuItem, int32_t pageField, uint32_t extended);
// Appends one Object element. 1; -13 null object or unknown type, or data that
// cannot be encoded; -1 no memory; -200 the display library is needed for a
// metafile and cannot be loaded.
int annXmlWriteObject(AnnXmlNode element, const AnnObject* obj, uint32_t extended);

// --- shared by the writer's sources ------------------------------------------------
struct AnnXmlWriter {
    const AnnObject* obj;   // the object written
    const AnnObject* view;  // what is written: the object with the mask and pen group of this save
    int status;             // the first failure (1 while all is well)
};
// Appends a child element; null (and status -1) when memory runs out.
AnnXmlNode annXmlAddElement(AnnXmlWriter& w, AnnXmlNode parent, const char* name);
void annXmlAddText(AnnXmlWriter& w, AnnXmlNode element, const char* text);
void annXmlAddAttr(AnnXmlWriter& w, AnnXmlNode element, const char* name, const char* value);
// A wide text, escaped, as UTF-8; an element named Text first gets Version "16".
// Nothing for a null or empty text.
void annXmlAddWideText(AnnXmlWriter& w, AnnXmlNode element, const wchar_t* text);
// A wide text, escaped, as an attribute value (empty for null).
void annXmlAddWideAttr(AnnXmlWriter& w, AnnXmlNode element, const char* name, const wchar_t* text);
// A child element holding the Base64 of the bytes (no text for 0 bytes); the element or null.
AnnXmlNode annXmlAddBase64(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const uint8_t* bytes,
                               uint32_t count, bool scramble);
// The Bitmap or SecondaryBitmap element of a picture (nothing without image data).
void annXmlAddBitmap(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const AnnBitmap& bmp, bool scramble);
// The MetaBitmap or MetaBitmap2 element of a drawing (nothing without a metafile).
void annXmlAddDrawing(AnnXmlWriter& w, AnnXmlNode parent, const char* name, const AnnDrawing& drawing);
