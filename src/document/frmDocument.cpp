/*
 * Lays out a document window around its rich-text control and shows the selection's formats on the
 * main toolbar. Construction and every resize go through Form_Resize, while the control's
 * SelChange signal drives the toolbar update. The free functions at the end find the active
 * document for the commands.
 */
#include "frmDocument.h"

#include "MainForm.h"
#include "ToolbarKeys.h"
#include "controls/ControlError.h"
#include "controls/ErrorModes.h"
#include "controls/RichTextBox.h"
#include "controls/Toolbar.h"
#include "controls/Twips.h"

#include <QPalette>

frmDocument::frmDocument(QWidget* parent) : QWidget(parent), rtfText(new RichTextBox(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Documento"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/document.svg")));
    // The margin around the text shows the muted tone of inactive caption text.
    QPalette p = palette();
    // Without a colour group, setColor changes the role in all groups, so the tone is the same in
    // active and inactive windows.
    p.setColor(QPalette::Window, p.color(QPalette::Disabled, QPalette::WindowText));
    setPalette(p);
    // Makes Qt fill the window with the palette's Window colour; otherwise the parent's background
    // would show in the margin.
    setAutoFillBackground(true);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    connect(rtfText, &RichTextBox::SelChange, this, &frmDocument::rtfText_SelChange);
    Form_Load();
}

double frmDocument::ScaleWidth() const
{
    return twips::fromPixelsX(width());
}
double frmDocument::ScaleHeight() const
{
    return twips::fromPixelsY(height());
}

void frmDocument::Form_Load()
{
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    ResumeNext r;
    // The width loses 100 twips on each side: 5000 becomes 4800. Move refuses a negative size, as
    // in a window under 200 twips wide.
    r.step([&] { rtfText->Move(100, 100, ScaleWidth() - 200, ScaleHeight() - 200); });
    // Must follow Move, because Width() is read from the control's new size.
    r.step([&] { rtfText->setRightMargin(rtfText->Width() - 400); });
}

void frmDocument::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmDocument::rtfText_SelChange()
{
    // A selection can change while no main window is set, and then there is no toolbar to update.
    if (!gMainForm)
        return;
    runHandler([&] {
        Toolbar& tb = gMainForm->mainToolbar();
        const auto pressed = [](bool on) { return on ? 1 : 0; };
        // Mixed counts as unpressed, like Unset.
        tb.Buttons(toolkeys::Bold).setValue(pressed(rtfText->SelBold() == TriState::Set));
        tb.Buttons(toolkeys::Italic).setValue(pressed(rtfText->SelItalic() == TriState::Set));
        tb.Buttons(toolkeys::Underline).setValue(pressed(rtfText->SelUnderline() == TriState::Set));
        // For mixed paragraphs SelAlignment is std::nullopt, which equals no Alignment, so all
        // three buttons come up.
        tb.Buttons(toolkeys::AlignLeft)
            .setValue(pressed(rtfText->SelAlignment() == Alignment::Left));
        tb.Buttons(toolkeys::Center)
            .setValue(pressed(rtfText->SelAlignment() == Alignment::Center));
        tb.Buttons(toolkeys::AlignRight)
            .setValue(pressed(rtfText->SelAlignment() == Alignment::Right));
    });
}

frmDocument* activeDocument(const MainForm& main)
{
    return qobject_cast<frmDocument*>(main.ActiveForm());
}

RichTextBox& activeRtf(const MainForm& main)
{
    // Two errors are kept apart: no child at all gives NoObject, a child of another kind gives
    // ObjectMissing.
    QWidget* child = main.ActiveForm();
    if (!child)
        throw ControlError(ControlError::NoObject, QStringLiteral("No active window"));
    frmDocument* doc = qobject_cast<frmDocument*>(child);
    if (!doc)
        throw ControlError(ControlError::ObjectMissing,
                           QStringLiteral("Object doesn't support this property or method"));
    return *doc->rtfText;
}
