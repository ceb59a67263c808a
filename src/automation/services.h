#pragma once

// Installs the editor operations the object model sets off.
void annInstallAutomationServices();
