#include "ClipboardCommands.h"

// Filled in by the clipboard work.
namespace clipboard {
void mnuEditCut(MainForm&) {}
void mnuEditCopy(MainForm&) {}
void mnuEditPaste(MainForm&) {}
} // namespace clipboard
