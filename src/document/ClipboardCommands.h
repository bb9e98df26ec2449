#pragma once

class MainForm;

// Cut, Copy and Paste between the active document's selection and the system clipboard.
namespace clipboard {
void mnuEditCut(MainForm& main);
void mnuEditCopy(MainForm& main);
void mnuEditPaste(MainForm& main);
} // namespace clipboard
