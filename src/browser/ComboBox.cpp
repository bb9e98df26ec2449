#include "ComboBox.h"

#include "controls/ControlError.h"
#include "controls/Twips.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
[[noreturn]] void badIndex(int index)
{
    throw ControlError(ControlError::InvalidArrayIndex,
                       QStringLiteral("Invalid property array index %1").arg(index));
}
} // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The list changes only through AddItem and RemoveItem; Enter neither adds the text nor
    // picks an entry that resembles it, and nothing completes what is typed.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setCompleter(nullptr);
    setMaxCount(MaxEntries);
    // Qt's editable combo also picks the entry that matches the text whenever editing finishes
    // (Enter, or the focus leaving the field) and reports it as activated; only a choice from
    // the list is a Click here.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

QString ComboBox::Text() const
{
    return currentText();
}

void ComboBox::setText(const QString& text)
{
    setEditText(text);
}

void ComboBox::AddItem(const QString& item)
{
    AddItem(item, count());
}

void ComboBox::AddItem(const QString& item, int index)
{
    if (index < 0 || index > count())
        badIndex(index);
    if (count() >= MaxEntries)
        throw ControlError(ControlError::InvalidValue, QStringLiteral("The list is full"));
    const QString text = Text();
    const QSignalBlocker block(this);
    insertItem(index, item);
    setEditText(text);
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        throw ControlError(ControlError::InvalidProcedureCall,
                           QStringLiteral("Invalid procedure call or argument"));
    const QString text = Text();
    const QSignalBlocker block(this);
    removeItem(index);
    setEditText(text);
}

QString ComboBox::List(int index) const
{
    if (index < 0 || index >= count())
        badIndex(index);
    return itemText(index);
}

qint16 ComboBox::ListCount() const
{
    return static_cast<qint16>(count());
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw ControlError(ControlError::InvalidValue, QStringLiteral("Invalid property value"));
    {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
        setEditText(index >= 0 ? itemText(index) : QString());
    }
    emit Click();
}

void ComboBox::Move(double left, double top)
{
    move(twips::toPixelsX(left), twips::toPixelsY(top));
}

void ComboBox::setWidth(double twips)
{
    if (twips < 0)
        throw ControlError(ControlError::InvalidValue, QStringLiteral("Invalid property value"));
    resize(twips::toPixelsX(twips), height());
}

void ComboBox::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    if (!typed.isEmpty())
        emit KeyPress(static_cast<qint16>(typed.at(0).unicode()));
    QComboBox::keyPressEvent(e);
}
