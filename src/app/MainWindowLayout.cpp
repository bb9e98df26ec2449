/*
 * Describes the main window's menus, toolbar, exit buttons and status panels as constant tables,
 * which frmMain's build methods read through the four functions at the end. Each row ties a piece
 * of interface to a frmMain member and, where it acts, to the handler that runs. Row order is part
 * of the data: a Title opens a menu and the Entry and Separator rows after it go into that menu. A
 * BarCommand goes on the bar itself and ends the current menu, so the row after it must be a Title
 * or another BarCommand.
 */
#include "MainWindowLayout.h"

#include "document/ToolbarKeys.h"
#include "frmMain.h"

namespace layout {
namespace {
using K = MenuKind;
using M = frmMain;
using namespace toolkeys;

// clang-format off
constexpr MenuItem Menus[] = {
    {K::Title, "mnuFile", "&File", "", false, false, &M::mnuFile, nullptr},
    {K::Entry, "mnuFileNew", "&Nuovo", "Ctrl+N", false, false, &M::mnuFileNew, &M::mnuFileNew_Click},
    {K::Entry, "mnuFileOpen", "&Apri", "Ctrl+O", false, false, &M::mnuFileOpen, &M::mnuFileOpen_Click},
    {K::Separator, "mnuFileBar0", "-", "", false, false, &M::mnuFileBar0, nullptr},
    {K::Entry, "mnuFileSave", "&Salva", "", false, false, &M::mnuFileSave, &M::mnuFileSave_Click},
    {K::Entry, "mnuFileSaveAs", "Salva &come..", "", false, false, &M::mnuFileSaveAs, &M::mnuFileSaveAs_Click},
    {K::Separator, "mnuFileBar1", "-", "", false, false, &M::mnuFileBar1, nullptr},
    {K::Entry, "mnuFilePrint", "&Stampa", "", false, false, &M::mnuFilePrint, &M::mnuFilePrint_Click},
    {K::Separator, "mnuFileBar3", "-", "", false, false, &M::mnuFileBar3, nullptr},
    {K::Entry, "mnuFileExit", "E&sci", "", false, false, &M::mnuFileExit, &M::mnuFileExit_Click},
    {K::Title, "mnuEdit", "&Modifica", "", false, false, &M::mnuEdit, nullptr},
    {K::Entry, "mnuEditCut", "Tagl&ia", "Ctrl+X", false, false, &M::mnuEditCut, &M::mnuEditCut_Click},
    {K::Entry, "mnuEditCopy", "&Copia", "Ctrl+C", false, false, &M::mnuEditCopy, &M::mnuEditCopy_Click},
    {K::Entry, "mnuEditPaste", "&Incolla", "Ctrl+V", false, false, &M::mnuEditPaste, &M::mnuEditPaste_Click},
    {K::Title, "mnuView", "&Visualizza", "", false, false, &M::mnuView, nullptr},
    {K::Entry, "mnuViewToolbar", "&Barra degli strumenti", "", true, false, &M::mnuViewToolbar, &M::mnuViewToolbar_Click},
    {K::Entry, "mnuViewStatusBar", "Barra di &Stato", "", true, false, &M::mnuViewStatusBar, &M::mnuViewStatusBar_Click},
    {K::Separator, "mnuViewBar0", "-", "", false, false, &M::mnuViewBar0, nullptr},
    {K::Entry, "mnuViewWebBrowser", "&Web Browser", "", false, false, &M::mnuViewWebBrowser, &M::mnuViewWebBrowser_Click},
    {K::Title, "mnuWindow", "&Finestre", "", false, true, &M::mnuWindow, nullptr},
    {K::Entry, "mnuWindowNewWindow", "&Nuova finestra", "", false, false, &M::mnuWindowNewWindow, &M::mnuWindowNewWindow_Click},
    {K::Separator, "mnuWindowBar0", "-", "", false, false, &M::mnuWindowBar0, nullptr},
    {K::Entry, "mnuWindowCascade", "&Visualizza in ordine", "", false, false, &M::mnuWindowCascade, &M::mnuWindowCascade_Click},
    {K::BarCommand, "mnuHelpAbout", "&Info", "", false, false, &M::mnuHelpAbout, &M::mnuHelpAbout_Click},
};

// The first field is the key that frmMain::tbToolBar_ButtonClick compares to choose a command, so
// a new button also needs a branch there. Separator rows carry null strings; the builder checks
// the style first and moves on before it reads them.
constexpr ToolItem Tools[] = {
    {New, "Nuovo", New, "document-new", ButtonStyle::Plain},
    {Open, "Apri", Open, "document-open", ButtonStyle::Plain},
    {Save, "Salva", Save, "document-save", ButtonStyle::Plain},
    {nullptr, nullptr, nullptr, nullptr, ButtonStyle::Separator},
    {Print, "Stampa", Print, "document-print", ButtonStyle::Plain},
    {nullptr, nullptr, nullptr, nullptr, ButtonStyle::Separator},
    {Cut, "Taglia", Cut, "edit-cut", ButtonStyle::Plain},
    {Copy, "Copia", Copy, "edit-copy", ButtonStyle::Plain},
    {Paste, "Incolla", Paste, "edit-paste", ButtonStyle::Plain},
    {nullptr, nullptr, nullptr, nullptr, ButtonStyle::Separator},
    {Bold, "Grassetto", Bold, "format-text-bold", ButtonStyle::Plain},
    {Italic, "Corsivo", Italic, "format-text-italic", ButtonStyle::Plain},
    {Underline, "Sottolineato", Underline, "format-text-underline", ButtonStyle::Plain},
    {nullptr, nullptr, nullptr, nullptr, ButtonStyle::Separator},
    {AlignLeft, "Allinea a sinistra", AlignLeft, "format-justify-left", ButtonStyle::Group},
    {Center, "Allinea al centro", Center, "format-justify-center", ButtonStyle::Group},
    {AlignRight, "Allinea a destra", AlignRight, "format-justify-right", ButtonStyle::Group},
};

// The colours are 0xRRGGBB: the background 0xFF8000 is red 255, green 128, blue 0. The table below
// keeps a pointer to this object, so it has to live as long as the program.
constexpr ButtonLook Orange{"MS Sans Serif", 8.25, true, 0xFF8000, 0x804000, 0xE07000};

// Positions are fixed, so a wider caption does not push its neighbour: Command2 ends at 6000 +
// 1815 = 7815 twips, 345 short of Command3 at 8160. Command1 starts at 1320, below the band's
// height of 420.
constexpr BandButton Band[] = {
    {"Command2", "Esci e salva", 6000, 0, 1815, 375, &Orange, &M::Command2, &M::Command2_Click},
    {"Command3", "Esci senza salvare", 8160, 0, 1815, 375, &Orange, &M::Command3, &M::Command3_Click},
    {"Command1", "Esci", 5760, 1320, 2775, 195, nullptr, &M::Command1, &M::Command1_Click},
};

// The Date and Time rows must both be present, because updateClock writes to their labels without
// testing for null. Only the first panel stretches; the other two keep to the width their text and
// the minimum of 1440 twips, one inch, call for.
constexpr StatusPanel Panels[] = {
    {StatusPanel::Text, "Status", 1440, true},
    {StatusPanel::Date, "", 1440, false},
    {StatusPanel::Time, "", 1440, false},
};
// clang-format on
} // namespace

// The spans returned here and below point into static arrays, so callers may keep them and no one
// frees them.
std::span<const MenuItem> menus()
{
    return Menus;
}
std::span<const ToolItem> toolbar()
{
    return Tools;
}
std::span<const BandButton> bandButtons()
{
    return Band;
}
std::span<const StatusPanel> statusPanels()
{
    return Panels;
}

} // namespace layout
