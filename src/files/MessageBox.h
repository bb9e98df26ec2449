#pragma once

class QString;
class QWidget;

// A message with an OK button, shown modally over its owner; returns when it has closed.
class MessageBox
{
public:
    virtual ~MessageBox() = default;
    virtual void show(QWidget* owner, const QString& title, const QString& text) = 0;
};
