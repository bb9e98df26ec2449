#pragma once

#include <span>
#include <variant>

class frmAbout;
class QGroupBox;
class QLabel;
class QPushButton;

// The About box as data; frmAbout's builder turns it into widgets.
namespace about::layout {

enum class Kind {
    PictureBox, // a picture inside a single-line border
    Frame,      // a frame with a caption, holding the controls marked inFrame
    Image,
    Label,
    WrappingLabel, // its text wraps within its box
    Button,
};

using Member =
    std::variant<QLabel * frmAbout::*, QGroupBox * frmAbout::*, QPushButton * frmAbout::*>;

struct Control
{
    const char* control;
    Kind kind;
    const char* content; // the caption, or the picture's resource
    int picturePixels;   // the picture's width and height
    bool inFrame;        // placed from Frame1's top left corner, else from the inner area's
    double left, top, width, height; // twips
    Member member;
    void (frmAbout::*handler)();
};

struct Line
{
    const char* control;
    int index;
    int red, green, blue;
    int pixels;            // the pen's width
    double x1, y1, x2, y2; // twips; horizontal lines only
};

inline constexpr const char* Caption = "About Vantorel";
inline constexpr double InnerWidth = 4410;
inline constexpr double InnerHeight = 2970;

// In the order they are made, which is also the tab order; a frame comes before its controls.
std::span<const Control> controls();
// In drawing order: a later line lies over an earlier one.
std::span<const Line> lines();

} // namespace about::layout
