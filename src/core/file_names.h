// File names that come from annotation files, the clipboard or a host's
// objects: which of them may reach the file system or MCI. Such a name is
// anyone's choice, so only plain local names pass: no network share (which
// would hand the user's credentials to its host), no \\?\ or \\.\ namespace,
// no device (CON, NUL, AUX, PRN, COM0-9, LPT0-9 with the superscript digits,
// CONIN$, CONOUT$, CLOCK$, in any component, with any extension, trailing
// dots or blanks), no alternate data stream, and no climbing out of the
// folder a relative name starts in.
#pragma once
#include <stddef.h>

// True for an absolute local name ("X:\...") or a relative one ("a.wav",
// "sub\a.wav") that stays inside its folder. Refused: null or empty names,
// names of MAX_PATH characters or more, control characters and * ? " < > |,
// two leading separators (UNC, \\?\, \\.\), names rooted on the current
// drive ("\a") or relative to a drive ("C:a"), a colon past the drive,
// empty components, components of dots only ("." and ".." included) or
// ending in a dot or a blank, and devices.
bool annIsSafeFileName(const wchar_t* name);

// The path to open for a name: an absolute local name as it is, a relative
// one appended to folder (the folder of the file the name came from, as the
// caller gave it; not a network folder). '/' becomes '\'. False when the
// name or the folder is refused, when a relative name has no folder, or when
// the result would not fit in room characters.
bool annResolveFileName(const wchar_t* name, const wchar_t* folder, wchar_t* out, size_t room);
