/*
 * Keeps a list of keyed buttons and separators beside the QActions that draw them. A user's click
 * reaches clicked(), which settles the pressed states first and only then emits ButtonClick.
 */
#include "Toolbar.h"

#include "ControlError.h"

#include <QAction>

ToolbarButton::ToolbarButton(QString k, ButtonStyle s, QAction* a)
    : key(std::move(k)), style(s), act(a)
{
}

void ToolbarButton::setValue(int v)
{
    if (v != 0 && v != 1)
        throw ControlError(ControlError::InvalidValue,
                           QStringLiteral("Invalid button value %1").arg(v));
    value = v;
    // setChecked does not emit triggered, so setting a value from code never runs clicked().
    if (act)
        act->setChecked(v == 1);
}

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

Toolbar::~Toolbar() = default;

ToolbarButton& Toolbar::addButton(const QString& key, const QString& tooltip, const QIcon& icon,
                                  ButtonStyle style)
{
    QAction* a = addAction(icon, QString());
    a->setToolTip(tooltip);
    a->setObjectName(key);
    // Checkable so that a pressed state can be shown; plain buttons get it reset on click.
    a->setCheckable(true);
    items.push_back(std::make_unique<ToolbarButton>(key, style, a));
    ToolbarButton& b = *items.back();
    // Capturing the reference is sound because items holds pointers: the button stays put when the
    // vector grows.
    connect(a, &QAction::triggered, this, [this, &b] { clicked(b); });
    return b;
}

void Toolbar::addSeparatorPosition()
{
    items.push_back(
        std::make_unique<ToolbarButton>(QString(), ButtonStyle::Separator, addSeparator()));
}

ToolbarButton& Toolbar::Buttons(const QString& key) const
{
    for (const auto& b : items) {
        // A separator's key is empty, so it is skipped before keys are compared.
        if (b->Style() != ButtonStyle::Separator && b->Key() == key)
            return *b;
    }
    throw ControlError(ControlError::KeyNotFound, QStringLiteral("Element not found: %1").arg(key));
}

void Toolbar::clicked(ToolbarButton& button)
{
    if (button.Style() == ButtonStyle::Group) {
        for (const auto& b : items) {
            if (b->Style() == ButtonStyle::Group)
                b->setValue(b.get() == &button ? 1 : 0);
        }
    } else {
        // Qt has already toggled the action by now. With Value 0 the click left it checked, and
        // writing the 0 back unchecks it.
        button.setValue(button.Value());
    }
    emit ButtonClick(button);
}
