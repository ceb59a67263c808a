// Records, constants and callback types of the exports in zwann/features.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Hyperlink kinds. A link is followed only when the user clicks it in run
// mode, and never starts a program:
// - NOTIFY sends ANN_MSG_NOTIFY / ANN_NOTIFY_HYPERLINK to the host window;
// - MESSAGE sends its message (with its parameter) to the host window only
//   when it lies in the application range WM_APP (0x8000) to 0xBFFF; other
//   messages are stored but never sent;
// - SHELL opens an http, https or mailto address, or an existing local file
//   named by an absolute path ("X:\...") whose type is plain text (.txt,
//   .rtf), PDF, a picture (.bmp .png .jpg .jpeg .gif .tif .tiff) or an office
//   document (.doc .docx .xls .xlsx .ppt .pptx .odt .ods .odp) and that does
//   not start like a program (an executable, shell link, script or cabinet
//   whatever its name); network, device and stream names, names without an
//   extension and every other type are refused;
// - BROWSER gives an http, https or mailto address to the browser
//   registered under http\shell\open\command, its program quoted.
enum {
    ANN_HYPERLINK_NONE = 0,
    ANN_HYPERLINK_NOTIFY = 1,
    ANN_HYPERLINK_MESSAGE = 2,   // message and parameter
    ANN_HYPERLINK_SHELL = 3,     // text
    ANN_HYPERLINK_BROWSER = 4    // text
};

// Objects owned by oldName (empty: no owner) get newName. 1 all changed,
// ANN_USER_PARTLY_CHANGED some kept another owner, -13 none changed.
enum { ANN_USER_PARTLY_CHANGED = 8 };

// --- encryptors -------------------------------------------------------------------
// Scrambling is keyed obfuscation, not encryption: a 32-bit key drives a
// reversible pixel scramble that anyone can undo who tries the keys. Do not
// rely on it to keep an image secret.
enum {
    ANN_ENCRYPT_MASK_ENCRYPTOR = 0x1,
    ANN_ENCRYPT_MASK_KEY = 0x2,
    ANN_ENCRYPT_MASK_NEVER_ENCRYPTED = 0x8,
    ANN_ENCRYPT_MASK_BITMAP = 0x10,
    ANN_ENCRYPT_MASK_SAVE_ENCRYPTOR_KEY = 0x20,
    ANN_ENCRYPT_MASK_SAVE_DECRYPTOR_KEY = 0x40,
    ANN_ENCRYPT_MASK_CLEAR_ENCRYPTOR_KEY = 0x80,
    ANN_ENCRYPT_MASK_CLEAR_DECRYPTOR_KEY = 0x100,
    ANN_ENCRYPT_MASK_VIEW_PERSPECTIVE = 0x200
};
// Modes of Z_AnnEncryptApply.
enum { ANN_ENCRYPT_APPLY = 1, ANN_DECRYPT_APPLY = 2 };

#pragma pack(push, 4)
// Encrypt options of an encryptor or the automation's defaults (48 bytes).
typedef struct AnnEncryptOptions {
    uint32_t size;                // 48
    uint32_t mask;
    uint32_t encryptor;           // 1 encryptor, 0 decryptor
    uint32_t key;                 // the scramble key; see above
    uint32_t neverEncrypted;
    AnnBitmap* bitmap;            // the host's image, not owned by the library
    uint32_t saveEncryptorKey;    // set: saves write the key in clear (a plain number)
    uint32_t saveDecryptorKey;    // likewise for a decryptor
    uint32_t clearEncryptorKey;
    uint32_t clearDecryptorKey;
    uint32_t reserved;
    uint32_t viewPerspective;     // 0..8
} AnnEncryptOptions;

// How point objects are drawn, or the automation's defaults (52 bytes).
typedef struct AnnPointOptions {
    uint32_t size;                // 52
    uint32_t mask;                // 1 use bitmap, 2 picture, 4 transparent, 8 transparent colour,
                                  // 0x10 radius, 0x20 border, 0x40 fill colour, 0x80 transparent fill,
                                  // 0x100 fixed size
    uint32_t useBitmap;
    AnnBitmap* bitmap;
    uint32_t bitmapSize;          // 216
    uint32_t transparent;
    COLORREF transparentColor;
    uint32_t radius;
    COLORREF borderColor;
    uint32_t transparentFill;
    COLORREF fillColor;
    uint32_t fixedSize;
    uint32_t reserved;
} AnnPointOptions;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnEncryptOptions) == 48, "AnnEncryptOptions is 48 bytes");
static_assert(offsetof(AnnEncryptOptions, viewPerspective) == 44, "view perspective at 44");
static_assert(sizeof(AnnPointOptions) == 52, "AnnPointOptions is 52 bytes");
static_assert(offsetof(AnnPointOptions, fillColor) == 40, "fill colour at 40");
#endif

// --- name and point options --------------------------------------------------------
// Name mask bits.
enum {
    ANN_NAME_SHOW = 0x1,
    ANN_NAME_TEXT = 0x2,          // get: into text, length being its capacity
    ANN_NAME_LENGTH = 0x4,        // get: length := characters needed with the terminator
    ANN_NAME_OFFSET = 0x8,
    ANN_NAME_RESTRICT = 0x10,
    ANN_NAME_FORE_COLOR = 0x20,
    ANN_NAME_BACK_COLOR = 0x40,
    ANN_NAME_BACK_TRANSPARENT = 0x80,
    ANN_NAME_BOLD = 0x100,
    ANN_NAME_ITALIC = 0x200,
    ANN_NAME_STRIKEOUT = 0x400,
    ANN_NAME_UNDERLINE = 0x800,
    ANN_NAME_FACE = 0x1000,
    ANN_NAME_SIZE = 0x2000
};
// A name that does not fit the caller's buffer is cut, terminated, and -290 returned.

// --- drawing records and predefined pictures ------------------------------------------
// Picture ids: 0..25 the predefined stamps, 26 hotspot, 27 encryptor, 28
// decryptor; ANN_PICTURE_SECONDARY stores the given metafile as the
// secondary record; any other id (not negative) the given metafile.
enum {
    ANN_PICTURE_STAMP_COUNT = 26,
    ANN_PICTURE_HOTSPOT = 26,
    ANN_PICTURE_ENCRYPTOR = 27,
    ANN_PICTURE_DECRYPTOR = 28,
    ANN_PICTURE_SECONDARY = 32766
};
// The object keeps its own copy of the picture; the caller keeps its metafile.

#ifdef __cplusplus
}
#endif
