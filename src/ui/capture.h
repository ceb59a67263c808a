// Video capture: the settings record and the capture control, and the
// capture dialog with its capture window.
#pragma once
#include <windows.h>

#include "core/object.h"

// Copies the groups named by the mask from the control into the record.
void annCaptureReadSettings(AnnCaptureSettings* s, uint32_t mask);
// Applies the groups named by the mask from the record to the control, in
// increasing bit order.
void annCaptureWriteSettings(AnnCaptureSettings* s, uint32_t mask);
// The size of an existing file in bytes; 0 when it cannot be opened.
uint64_t annGetFileSize64(const wchar_t* path);

INT_PTR CALLBACK annCaptureDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void annCaptureFitWindow(HWND dialog, AnnCaptureSettings* s);
void annCaptureDlgShowPreview(HWND dialog, AnnCaptureSettings* s);
// Reads a non-negative number of at most 63 characters, blanks around it
// allowed; 0 and *valid 0 when the text is no such number.
double annGetDlgItemNumber(HWND dialog, int id, BOOL* valid);
// The capture command of the context menu.
void annCaptureCommand(HWND window, AnnObject* automation, UINT command);
// Registers the capture command with the engine's command registry.
void annRegisterCaptureCommand();
