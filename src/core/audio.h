#pragma once
#include <windows.h>

#include "core/object.h"

// MCI through "WinMM.dll", loaded on first use and kept: the MCI error code
// (0 success); 274 (MCIERR_CANNOT_LOAD_DRIVER) when the library or its entry
// point is missing, and then nothing is sent.
uint32_t annMciSendCommandW(uint32_t device, uint32_t message, uint32_t flags, DWORD_PTR params);
uint32_t annMciSendCommandA(uint32_t device, uint32_t message, uint32_t flags, DWORD_PTR params);

// Works on the object's root container (-13 when the root is not a
// container): unless option 2 is given the playing audio object is switched
// off, repainted and ANN_NOTIFY_DEACTIVATED goes to its window; the root's
// MCI device is closed, waiting, and the device and the link to the playing
// object are cleared; with option 1 one pending MM_MCINOTIFY at the head of
// the queue is dispatched. 1.
int annStopAudio(AnnObject* obj, int options);

// Plays the audio object's file through the "waveaudio" device, stopping the
// sound its tree plays first. 1 when the sound started (the object active,
// the root recording the device and the object); -10 when it cannot start
// (the object then inactive, ANN_NOTIFY_DEACTIVATED sent); -13 for a null
// object or one that is not audio.
int annPlayAudio(AnnObject* obj);

// MM_MCINOTIFY (flags, device) that reached a window of the tree under
// `root`: when the device is the one the tree plays and the play ended
// (successful or failed), the playing object is switched off and the device
// closed. Aborted and superseded notices of closed devices are ignored.
// True when a sound was stopped.
bool annAudioOnMciNotify(AnnObject* root, WPARAM flags, LPARAM device);

// Freeing an audio object: when it plays (in its tree, or as its own root)
// its device is closed and the link to it cleared; nothing is sent.
void annReleaseAudio(AnnObject* obj);
