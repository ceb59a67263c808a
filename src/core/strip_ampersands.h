// Menu and label texts without their mnemonic marks.
#pragma once

// A new copy of the text without any "&" (Z_KrnGlobalAllocPtr, freed by the
// caller with Z_KrnGlobalFreePtr); null for a null text or when memory runs out.
wchar_t* annStripAmpersands(const wchar_t* text);
