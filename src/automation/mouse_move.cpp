#include "automation/handlers.h"

void annAutoOnMouseMove(HWND, int, int, UINT) {}
void annAutoOnLButtonUp(HWND, int, int, UINT) {}
void annAutoOnRButtonDown(HWND, int, int, UINT) {}
