// Annotations in TIFF files: the locale hint of tag 32933, the image values
// of the TIFF tags that place Wang marks, and the annotation tags queued for
// the file library's next image save.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"
#include "core/object.h"

// The locale named by the TIFF file being loaded ("Arabic" or "Japanese"), or
// null: ANSI text of Wang data converts under it. Set by Z_AnnLoad of a TIFF
// file for the length of its call.
extern const char* annTagLocaleHint;

// Loads the annotations of a TIFF file's tag 32932 (the load options' page)
// into a new tree: 1 with *object (null when the file has no such tag); -201
// without the file library; the file library's -14 or -7; -1 no memory; the
// reader's statuses. The locale hint of tag 32933 and the image's width,
// height and vertical resolution (tags 256, 257, 283) go with the load.
int annLoadTiffTags(const wchar_t* fileName, HANDLE* object, const AnnLoadOptions* options);
// The same for TIFF bytes in memory, read through the file library's memory
// redirection (the name "DUMMY" is never opened as a file).
int annLoadTiffMemory(const void* bytes, uint32_t count, HANDLE* object, const AnnLoadOptions* options);
// The named locale ("Japanese" or "Arabic") the tree's text needs to convert
// to multibyte text, or null.
const char* annFindTagLocale(const AnnObject* obj);
