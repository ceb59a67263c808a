/*
 * Keeps the handlers installed for context-menu commands in one process-wide set of tables and
 * hands them back on lookup. The register functions store an entry under the command number less
 * 100 and the find functions read the same slot, so registration has to come first. A number out
 * of range is ignored on registering and yields null or 0 on lookup.
 */
#include "automation/ui_commands.h"

#include "core/library.h"

namespace {
// Context-menu commands are numbered 100 to 153.
constexpr UINT kFirst = 100, kCount = 54;

struct Registry {
    AnnPropertyDialog dialogs[kCount];
    AnnPropertyPage pages[kCount];
    AnnUiCommandFn commands[kCount];
    AnnTabDialogFn tabDialog;
};
// The dialogs and commands the ui floor installs at start-up serve every
// automation of the process alike.
Registry g_registry;

// Guards each table index: 100 maps to slot 0, 153 to slot 53, and 154 is refused.
bool inRange(UINT command) { return command >= kFirst && command < kFirst + kCount; }
}  // namespace

void annRegisterPropertyDialog(UINT command, UINT templateId, DLGPROC proc) {
    if (inRange(command)) g_registry.dialogs[command - kFirst] = {templateId, proc};
}

const AnnPropertyDialog* annFindPropertyDialog(UINT command) {
    if (!inRange(command) || !g_registry.dialogs[command - kFirst].proc) return nullptr;
    // Points into the registry itself, so a later registration or reset changes what the caller
    // sees.
    return &g_registry.dialogs[command - kFirst];
}

void annRegisterPropertyPage(UINT command, const AnnPropertyPage& page) {
    if (inRange(command)) g_registry.pages[command - kFirst] = page;
}

const AnnPropertyPage* annFindPropertyPage(UINT command) {
    if (!inRange(command) || !g_registry.pages[command - kFirst].proc) return nullptr;
    return &g_registry.pages[command - kFirst];
}

UINT annPropertyPageTemplate(UINT command) {
    const AnnPropertyPage* p = annFindPropertyPage(command);
    if (!p) return 0;
    // The option word is read on each call, so the answer can change between two calls.
    return p->optionsTemplateId && (annGetOptions() & ANN_OPT_TEXT_OPTIONS) ? p->optionsTemplateId : p->templateId;
}

void annRegisterUiCommand(UINT command, AnnUiCommandFn fn) {
    if (inRange(command)) g_registry.commands[command - kFirst] = fn;
}

AnnUiCommandFn annFindUiCommand(UINT command) {
    return inRange(command) ? g_registry.commands[command - kFirst] : nullptr;
}

void annRegisterTabDialog(AnnTabDialogFn fn) { g_registry.tabDialog = fn; }

AnnTabDialogFn annFindTabDialog() { return g_registry.tabDialog; }

void annResetUiCommands() { g_registry = Registry{}; }
