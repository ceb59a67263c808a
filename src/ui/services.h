#pragma once

// Installs the media player that object creation and the readers make.
void annInstallUiServices();
