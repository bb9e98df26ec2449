#pragma once

class MainForm;

// Opening, saving and printing the active document through the main window's dialog.
namespace files {
void mnuFileOpen(MainForm& main);
void mnuFileSave(MainForm& main);
void mnuFileSaveAs(MainForm& main);
// The toolbar's Save: always asks for a name.
void toolbarSave(MainForm& main);
// "Esci e salva": the Save As steps, then the main window closes when they reached their end.
void Command2(MainForm& main);
void mnuFilePrint(MainForm& main);
} // namespace files
