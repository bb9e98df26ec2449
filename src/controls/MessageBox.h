#pragma once

class QString;
class QWidget;

// A message with an OK button, shown modally over its owner; returns when it has closed.
class MessageBox
{
public:
    enum class Icon { None, Warning };

    virtual ~MessageBox() = default;
    virtual void show(QWidget* owner, const QString& title, const QString& text, Icon icon) = 0;
};
