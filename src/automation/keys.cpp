#include "automation/handlers.h"

void annAutoOnKeyDown(HWND, UINT, UINT, UINT) {}
