#pragma once

#include "controls/Toolbar.h"

#include <span>

class frmMain;
class QAction;
class QPushButton;

// The main window's command surface as data; frmMain's builder turns it into widgets.
namespace layout {

enum class MenuKind { Title, Entry, Separator, BarCommand };

struct MenuItem
{
    MenuKind kind;
    const char* control;
    const char* caption;
    const char* shortcut; // "" for none
    bool checked;         // starts with its check mark
    bool windowList;      // the menu lists the child windows
    QAction* frmMain::*member;
    void (frmMain::*handler)();
};

struct ToolItem
{
    const char* key; // nullptr for a separator
    const char* tooltip;
    const char* picture;   // picture key, also the resource name under :/icons/toolbar/
    const char* themeIcon; // preferred where the desktop theme has it
    ButtonStyle style;
};

// A button's own colours and font, where it does not take the platform's.
struct ButtonLook
{
    const char* fontFamily;
    double pointSize;
    bool bold;
    unsigned background; // 0xRRGGBB
    unsigned border;
    unsigned pressed; // the background while pressed
};

struct BandButton
{
    const char* control;
    const char* caption;
    double left, top, width, height; // twips, from the band's top left corner
    const ButtonLook* look;          // nullptr: the platform's
    QPushButton* frmMain::*member;
    void (frmMain::*handler)();
};

struct StatusPanel
{
    enum Content { Text, Date, Time } content;
    const char* text;
    double minWidth; // twips
    bool stretch;    // takes the width the others leave
};

inline constexpr const char* MainCaption = "Vantorel";
inline constexpr double ToolbarHeight = 420;
inline constexpr double ToolButtonWidth = 345;
inline constexpr double ToolButtonHeight = 330;
inline constexpr double StatusBarHeight = 270;

std::span<const MenuItem> menus();
std::span<const ToolItem> toolbar();
std::span<const BandButton> bandButtons();
std::span<const StatusPanel> statusPanels();

} // namespace layout
