#include "automation/handlers.h"

void annAutoOnCommand(HWND, UINT, LPARAM, UINT) {}
