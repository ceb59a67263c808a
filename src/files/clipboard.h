// The clipboard core that the exports and the automation's edit commands share.
#pragma once
#include <windows.h>
#include <stdint.h>

// Puts the tree (its selected objects with selectedOnly; with menuFilter only
// objects whose menu item is enabled) on the clipboard: the XML annotation
// data for the stream formats, and a picture of it in every case. 1 only when
// everything is on the clipboard; 0 when the clipboard cannot be opened or
// refuses the data; -13 bad handle; -16 another format; an error of the writer.
int annCopyToClipboardCore(HANDLE object, uint32_t format, uint32_t selectedOnly, uint32_t emptyFirst,
                           uint32_t menuFilter, int menuItem);
