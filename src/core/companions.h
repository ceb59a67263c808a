// The display and file libraries, loaded from this library's folder at their
// first use. A call that needs one of them returns -200 (display) or -201
// (file) when it cannot be loaded.
#pragma once
#include "zwdis.h"
#include "zwfil.h"

struct AnnDisplayApi {
    decltype(&Z_DisLoadDrawingMemory) loadDrawingMemory;
    decltype(&Z_DisDrawingFromMetafile) drawingFromMetafile;
    decltype(&Z_DisCopyDrawing) copyDrawing;
    decltype(&Z_DisFreeDrawing) freeDrawing;
    decltype(&Z_DisGetDrawingData) getDrawingData;
    decltype(&Z_DisPlayDrawing) playDrawing;
    decltype(&Z_DisProbe) probe;
    decltype(&Z_DisPaintBitmap) paintBitmap;
    decltype(&Z_DisPaintBitmapRgn) paintBitmapRgn;
    decltype(&Z_DisCreatePaintPalette) createPaintPalette;
    decltype(&Z_DisSetPaintFlags) setPaintFlags;
    decltype(&Z_DisBitmapHasRegion) bitmapHasRegion;
    decltype(&Z_DisSetBitmapRegionColor) setBitmapRegionColor;
    decltype(&Z_DisSetBitmapRegionRgn) setBitmapRegionRgn;
    decltype(&Z_DisSetBitmapRegionFull) setBitmapRegionFull;
    decltype(&Z_DisGetBitmapRegion) getBitmapRegion;
    decltype(&Z_DisGetBitmapRegionArea) getBitmapRegionArea;
    decltype(&Z_DisFreeBitmapRegion) freeBitmapRegion;
    decltype(&Z_DisComputeCurve) computeCurve;
};

struct AnnFileApi {
    decltype(&Z_FilFileInfoMemory) fileInfoMemory;
    decltype(&Z_FilLoadMemory) loadMemory;
    decltype(&Z_FilLoadFile) loadFile;
    decltype(&Z_FilGetLoadResolution) getLoadResolution;
    decltype(&Z_FilSetLoadResolution) setLoadResolution;
    decltype(&Z_FilReadTag) readTag;
    decltype(&Z_FilSetTag) setTag;
    decltype(&Z_FilRedirectToMemory) redirectToMemory;
    decltype(&Z_FilEndRedirect) endRedirect;
    decltype(&Z_FilGetDefaultLoadOptions) getDefaultLoadOptions;
    decltype(&Z_FilGetDefaultSaveOptions) getDefaultSaveOptions;
};

// The entry points, or null when the library cannot be loaded.
const AnnDisplayApi* annDisplay();
const AnnFileApi* annFileLibrary();
// Unloads both (shut-down).
void annUnloadCompanions();
// Tests point the loader at another folder (null: this library's own folder).
void annSetCompanionFolder(const wchar_t* folder);
