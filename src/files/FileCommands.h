#pragma once

#include <QStringList>

#include <memory>

class MainForm;
class MessageBox;

// Opening, saving and printing the active document through the main window's dialog.
// Commands act on the active document window; a browser window counts as none for all of them
// but Open, which then opens the file in a new document window.
namespace files {
void mnuFileOpen(MainForm& main);
void mnuFileSave(MainForm& main);
void mnuFileSaveAs(MainForm& main);
// The toolbar's Save: always asks for a name.
void toolbarSave(MainForm& main);
// "Esci e salva": the Save As steps, then the main window closes when they reached their end.
void Command2(MainForm& main);
void mnuFilePrint(MainForm& main);

// Opens each file in a document window of its own, in the order given, as Open does after its
// dialog: a file that cannot be read is reported as Open reports it, its window goes again, and
// the others still open. Returns how many opened.
int openFiles(MainForm& main, const QStringList& paths);
// Whether a file of that name is one the editor opens from the desktop (.vtl, .rtf).
bool isDocumentFile(const QString& path);

// Where a failed open or save is reported; a QtMessageBox until replaced, and again after
// nullptr is given.
void setMessageBox(std::unique_ptr<MessageBox> box);
} // namespace files
