#include "automation/handlers.h"

void annAutoOnLButtonDown(HWND, int, int, int, UINT) {}
