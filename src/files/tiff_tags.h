// Annotations in TIFF files: the locale hint of tag 32933, the image values
// of the TIFF tags that place Wang marks, and the annotation tags queued for
// the file library's next image save.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann.h"

// The locale named by the TIFF file being loaded ("Arabic" or "Japanese"), or
// null: ANSI text of Wang data converts under it. Set by Z_AnnLoad of a TIFF
// file for the length of its call.
extern const char* annTagLocaleHint;
