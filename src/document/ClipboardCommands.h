#pragma once

class Clipboard;
class MainForm;

// Cut, Copy and Paste between the active document's selection and the clipboard. Each runs in
// resume-next mode and does nothing when the active child is none or not a document window.
namespace clipboard {
// On the system clipboard.
void mnuEditCut(MainForm& main);
void mnuEditCopy(MainForm& main);
void mnuEditPaste(MainForm& main);

void mnuEditCut(MainForm& main, Clipboard& board);
void mnuEditCopy(MainForm& main, Clipboard& board);
void mnuEditPaste(MainForm& main, Clipboard& board);
} // namespace clipboard
