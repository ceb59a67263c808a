#include "automation/handlers.h"

LRESULT annAutoSetCursor(HWND, WPARAM, UINT, UINT) { return 0; }
