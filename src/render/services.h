#pragma once

// Installs the drawing operations the object model sets off (the immediate
// redraw of a pressed button).
void annInstallRenderServices();
