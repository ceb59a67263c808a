// Snap grid of an automation.
#pragma once
#include "core/object.h"

void annSetDefaultSnapGrid(AnnObject* automation);
