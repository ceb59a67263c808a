// A header whose exports the comment check must sort: the names ending in
// "Bare" have no comment of their own.
#pragma once

// One comment for a pair.
ZWANN_IMPORT int ZWANN_API Z_AnnPairOne(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnPairTwo(HANDLE object, uint32_t value,
                                        uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnTrailing(HANDLE object); // a comment at the end

ZWANN_IMPORT int ZWANN_API Z_AnnAfterBlankBare(HANDLE object);
// --- a banner ---------------------------------------------------------------
ZWANN_IMPORT int ZWANN_API Z_AnnUnderBannerBare(HANDLE object);

/* A C comment for a group too long for one comment. */
ZWANN_IMPORT int ZWANN_API Z_AnnGroup1(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroup2(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroup3(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroup4(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroup5(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroup6(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnGroupSeventhBare(HANDLE object);
int ZWFIL_API Z_FilAlsoBare(const void* bytes);
