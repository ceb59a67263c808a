// The text of a text file for the Text page: an open dialog, a read of the
// whole file and its decoding by byte-order mark.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// Files longer than this are refused with a message: more than the page's
// edit is meant to hold.
constexpr uint32_t ANN_IMPORT_MAX_BYTES = 16u << 20;

// 1 and a new string (KRN_FREE) through the out pointer, with an undo step
// pushed; 0 when cancelled, unreadable or refused (no undo step).
int annImportTextFromFile(HWND owner, AnnObject* automation, wchar_t** text);
// Decodes count bytes: UTF-8 with its whole mark, UTF-32 LE (code points
// above U+FFFF as surrogate pairs), UTF-16 LE or BE (an odd last byte is a
// unit of its own), else the ANSI code page; every U+0000 becomes U+FFFD, so
// that nothing after it is lost. 1 and a new string (empty for no bytes or a
// mark alone), or 0.
int annDecodeTextFile(const uint8_t* bytes, wchar_t** text, uint32_t count);
