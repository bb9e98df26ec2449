/*
 * Holds the About box as two constant tables and hands each out as a span. frmAbout walks them
 * while it is built: every control row names the field that receives the widget and, for buttons,
 * the method a click runs. The field's type must match the widget made for the row's kind.
 */
#include "AboutLayout.h"

#include "frmAbout.h"

namespace about::layout {
namespace {
using F = frmAbout;
constexpr const char* Logo = ":/icons/vantorel.svg";

// clang-format off
constexpr Control Controls[] = {
    {"Picture1", Kind::PictureBox, Logo, 55, false, 120, 120, 855, 855, &F::Picture1, nullptr},
    {"Frame1", Kind::Frame, "Info", 0, false, 1200, 120, 2535, 1455, &F::Frame1, nullptr},
    {"Image1", Kind::Image, Logo, 32, true, 120, 240, 480, 480, &F::Image1, nullptr},
    {"Label1", Kind::Label, "Vantorel", 0, true, 600, 360, 975, 255, &F::Label1, nullptr},
    {"Label4", Kind::WrappingLabel, "Mirelda corp. Software Studios", 0, true,
        120, 840, 2055, 495, &F::Label4, nullptr},
    {"Label2", Kind::Label, "Versione 2.5", 0, false, 120, 1080, 975, 255, &F::Label2, nullptr},
    {"Label3", Kind::Label, "Programma creato da Orsello", 0, false,
        120, 1920, 2175, 255, &F::Label3, nullptr},
    {"cmdOK", Kind::Button, "OK", 0, false, 2805, 2025, 1467, 345, &F::cmdOK, &F::cmdOK_Click},
    {"cmdSysInfo", Kind::Button, "&System Info...", 0, false,
        2820, 2475, 1452, 345, &F::cmdSysInfo, &F::cmdSysInfo_Click},
};

// The grey line over the white one gives an etched rule.
constexpr Line Lines[] = {
    {"Line1", 0, 255, 255, 255, 2, 120, 1680, 4320, 1680},
    {"Line1", 1, 128, 128, 128, 1, 120, 1680, 4335, 1680},
};
// clang-format on
} // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const Control> controls()
{
    return Controls;
}
std::span<const Line> lines()
{
    return Lines;
}

} // namespace about::layout
