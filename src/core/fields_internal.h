// Pieces of the generic setter shared by its files.
#pragma once
#include "core/fields.h"

// Stores a value of one kind into one object (the per-object step of
// annSetField). *stored tells whether the field took the value (the flag rules
// may refuse it). 1 or an error.
int annStoreField(AnnObject* obj, AnnFieldId field, uintptr_t value, int kind, uint32_t size, bool* stored);

// Rich text from a wide string into a rich-text object: format 1 plain text
// (null or empty: the object keeps no RTF), 2 RTF held in a wide string. 1;
// -1 out of memory; -16 not rich text or no RichEdit; -13 another format, or
// null RTF or RTF with characters that have no single-byte form.
int annStoreRichText(AnnObject* obj, const wchar_t* text, uint32_t format);

// The built-in default pictures (hotspot 26203, encryptor 26204, decryptor
// 26205), loaded at their first use and kept until shut-down; null when they
// cannot be loaded (*status then holds the loader's error).
const AnnDrawing* annBuiltinPicture(int resourceId, int* status);
// True when the record's metafile is one of the built-in pictures loaded so far.
bool annIsBuiltinPicture(const AnnDrawing* drawing);
