#include "FileCommands.h"

// Filled in by the files work.
namespace files {
void mnuFileOpen(MainForm&) {}
void mnuFileSave(MainForm&) {}
void mnuFileSaveAs(MainForm&) {}
void toolbarSave(MainForm&) {}
void Command2(MainForm&) {}
void mnuFilePrint(MainForm&) {}
} // namespace files
